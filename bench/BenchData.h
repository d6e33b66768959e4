#pragma once

#include <QString>

namespace juntamesa::bench {

// The two databases of one engine and history size: ours with the full schema, and the same
// rows with primary keys only for the statements as first worded.
struct BenchDatabases
{
    QString engine; // "sqlite" or "postgresql"
    QString ours;
    QString verbatim;
};

// Builds both from scratch with the synthetic store: SQLite files in folder, or databases on the
// PostgreSQL server whose maintenance connection string is pgAdmin.
BenchDatabases prepareDatabases(const QString &engine, int closedSales, const QString &folder,
                                const QString &pgAdmin);

} // namespace juntamesa::bench
