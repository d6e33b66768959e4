#pragma once

#include <QString>

namespace juntamesa {

// The database engines whose SQL differs somewhere in the system. Every difference between them
// lives in the engine's object (platform/DatabaseEngine.h); the statements written for each engine
// are DialectTexts next to the operation that runs them, and the engine picks its text.
enum class Dialect { Unknown, Oracle, MSSql, PostgreSQL, SQLite };

// How a session learns cheaply that other sessions changed the data: SQLite counts the commits
// of other connections (PRAGMA data_version), PostgreSQL delivers notifications (LISTEN/NOTIFY),
// the other engines offer neither and are read again.
enum class ChangeSignal { None, CommitCounter, Notifications };

ChangeSignal changeSignalOf(Dialect dialect);

// One statement written for each engine. Every difference of SQL between the engines lives in
// one of these, next to the statement it belongs to.
struct DialectTexts
{
    QString oracle;
    QString mssql;
    QString postgresql;
    QString sqlite;

    // The engine's text (DatabaseEngine::textOf).
    const QString &forDialect(Dialect dialect) const;
};

} // namespace juntamesa
