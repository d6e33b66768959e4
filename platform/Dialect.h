#pragma once

#include <QString>
#include <QStringList>

namespace juntamesa {

// The database engines whose SQL differs somewhere in the system.
enum class Dialect { Unknown, Oracle, MSSql, PostgreSQL, SQLite };

QString dialectName(Dialect dialect);

// The session settings that bound every wait of a connection to its limit in seconds: lock
// waits and statements on the server's side, the busy wait on SQLite's.
QStringList waitLimitStatements(Dialect dialect, int seconds);

// One statement written for each engine. Every difference of SQL between the engines lives in
// one of these, next to the statement it belongs to.
struct DialectTexts
{
    QString oracle;
    QString mssql;
    QString postgresql;
    QString sqlite;

    // The engines the system knows nothing of get the SQL Server text, the stored default.
    // SQLite reads Oracle's INSTR and ||, so without a text of its own it takes Oracle's.
    const QString &forDialect(Dialect dialect) const;
};

} // namespace juntamesa
