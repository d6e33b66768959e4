#include "platform/SqliteEngine.h"

#include "platform/AdoConnection.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>
#include <sqlite3.h>

namespace juntamesa {

namespace {

// The write-ahead log lets readers go on while a terminal writes. The mode stays with the file,
// so only the first connection switches it; one that finds another terminal switching it at the
// same moment goes on without.
void useWriteAheadLog(AdoConnection &connection)
{
    QSqlQuery query(connection.database());
    if (query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next()
        && query.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) == 0)
        return;
    query.finish();
    query.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
}

} // namespace

const SqliteEngine &SqliteEngine::instance()
{
    // Never destroyed: hosts close their connections from exit handlers that may run after this
    // file's statics are gone.
    static const auto *const engine = new SqliteEngine;
    return *engine;
}

// SQLite reads Oracle's INSTR and ||, so without a text of its own it takes Oracle's.
const QString &SqliteEngine::textOf(const DialectTexts &texts) const
{
    return texts.sqlite.isEmpty() ? texts.oracle : texts.sqlite;
}

// The busy wait is SQLite's only wait.
QStringList SqliteEngine::waitLimitStatements(int seconds) const
{
    return {QStringLiteral("PRAGMA busy_timeout = %1").arg(seconds * 1000)};
}

// SQLite takes its write lock at BEGIN IMMEDIATE, so that two terminals writing at once wait for
// each other at the start instead of failing half-way with "database is locked".
QString SqliteEngine::transactionStatement(TransactionStep step) const
{
    switch (step) {
    case TransactionStep::Begin:
        return QStringLiteral("BEGIN IMMEDIATE");
    case TransactionStep::Commit:
        return QStringLiteral("COMMIT");
    case TransactionStep::Rollback:
        break;
    }
    return QStringLiteral("ROLLBACK");
}

// Write-ahead log with synchronous FULL, so that a reported write survives a power loss on any
// SQLite build, and foreign keys, which SQLite checks only when asked, per connection.
void SqliteEngine::setUpSession(AdoConnection &connection) const
{
    useWriteAheadLog(connection);
    connection.execute(QStringLiteral("PRAGMA synchronous = FULL"));
    connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
}

DatabaseEngine::NativeCancel SqliteEngine::nativeCancel(const QSqlDatabase &db) const
{
    sqlite3 *lite = nativeSqlite(db);
    if (!lite)
        return {};
    return {[lite] { sqlite3_interrupt(lite); }, false, {}};
}

sqlite3 *nativeSqlite(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace juntamesa
