#include "platform/SqliteEngine.h"

#include "platform/AdoConnection.h"
#include "platform/AdoStatement.h"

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

// A write-ahead log synced at every commit (FULL or EXTRA) keeps what was reported through a
// power loss; the file is on the terminal's own disk.
Durability SqliteEngine::durability(AdoConnection &connection) const
{
    static const char *const levels[] = {"OFF", "NORMAL", "FULL", "EXTRA"};
    const QString journal
        = queryValue(connection, QStringLiteral("PRAGMA journal_mode")).toString();
    const int synchronous = queryValue(connection, QStringLiteral("PRAGMA synchronous")).toInt();
    const QString level = synchronous >= 0 && synchronous <= 3
        ? QString::fromLatin1(levels[synchronous])
        : QString::number(synchronous);
    Durability result {
        {QStringLiteral("motor: SQLite %1")
             .arg(queryValue(connection, QStringLiteral("SELECT sqlite_version()")).toString()),
         QStringLiteral("journal_mode: %1").arg(journal),
         QStringLiteral("synchronous: %1").arg(level)},
        {}};
    if (synchronous < 2)
        result.risks << QStringLiteral("synchronous = %1: uma queda de energia pode perder o que "
                                       "foi informado como gravado")
                            .arg(level);
    if (journal.compare(QStringLiteral("off"), Qt::CaseInsensitive) == 0
        || journal.compare(QStringLiteral("memory"), Qt::CaseInsensitive) == 0)
        result.risks << QStringLiteral("journal_mode = %1: uma queda no meio de uma gravação pode "
                                       "danificar o banco")
                            .arg(journal);
    return result;
}

QVariant SqliteEngine::schemaVersion(AdoConnection &connection) const
{
    return queryValue(connection, QStringLiteral("PRAGMA schema_version"));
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
