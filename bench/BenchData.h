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

// Our database with the synthetic store, built from scratch, or kept when this folder already
// notes it complete (the benchmarks of one run share it): a SQLite file in folder, or a database
// on the PostgreSQL server whose maintenance connection string is pgAdmin. Returns its
// connection string.
QString prepareStore(const QString &engine, int closedSales, const QString &folder,
                     const QString &pgAdmin);

// Ours as prepareStore gives it and, when withVerbatim, a fresh copy on primary keys only.
BenchDatabases prepareDatabases(const QString &engine, int closedSales, const QString &folder,
                                const QString &pgAdmin, bool withVerbatim);

} // namespace juntamesa::bench
