#include "platform/PostgresEngine.h"

#include "platform/AdoConnection.h"
#include "platform/AdoStatement.h"
#include "platform/DriverLog.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <libpq-fe.h>
#include <memory>
#include <openssl/crypto.h>
#include <poll.h>
#include <sys/socket.h>

namespace juntamesa {

namespace {

// to_regclass looks the table up without locking it, where Qt's driver reads a column's default
// with pg_get_expr, which waits for any lock another session holds on the table.
const auto ColumnCount = QStringLiteral(R"(SELECT COUNT(*) FROM pg_catalog.pg_attribute
WHERE attrelid = to_regclass(:P_TABLE) AND LOWER(attname) = LOWER(:P_COLUMN)
  AND attnum > 0 AND NOT attisdropped)");

// The server's notices and warnings go to the developer log rather than libpq's stderr; the one
// that says a commit stopped waiting for its synchronous standby tells the connection. Its
// source function is named whatever the server's language.
void receiveNotice(void *connection, const PGresult *notice)
{
    qCInfo(driverLog).noquote() << QString::fromUtf8(PQresultErrorMessage(notice)).trimmed();
    const char *function = PQresultErrorField(notice, PG_DIAG_SOURCE_FUNCTION);
    if (function && qstrcmp(function, "SyncRepWaitForLSN") == 0)
        static_cast<AdoConnection *>(connection)->noteUnreplicatedCommit();
}

const auto StandbyStates = QStringLiteral(R"(SELECT COALESCE(application_name, ''),
       COALESCE(state, ''), COALESCE(sync_state, '')
FROM pg_stat_replication ORDER BY application_name)");

struct Standby
{
    QString name;
    QString state; // streaming once it has caught up
    QString syncState; // sync or quorum: the primary's commits wait for it
    bool inSync() const
    {
        return state == QStringLiteral("streaming")
            && (syncState == QStringLiteral("sync") || syncState == QStringLiteral("quorum"));
    }
    QString described() const
    {
        return QStringLiteral("%1 (sync_state %2, state %3)")
            .arg(name, syncState.isEmpty() ? QStringLiteral("?") : syncState,
                 state.isEmpty() ? QStringLiteral("?") : state);
    }
};

QList<Standby> standbys(AdoConnection &connection)
{
    AdoQuery query(connection, StandbyStates);
    query.open();
    QList<Standby> result;
    while (query.cursor().next())
        result.append({query.cursor().value(0).toString(), query.cursor().value(1).toString(),
                       query.cursor().value(2).toString()});
    query.close();
    return result;
}

const auto Setting = QStringLiteral("SELECT current_setting(:P_NAME)");

QString setting(AdoConnection &connection, const char *name)
{
    AdoQuery query(connection, Setting);
    query.setParameter(QStringLiteral("P_NAME"), QString::fromLatin1(name));
    query.open();
    QString value = query.cursor().next() ? query.cursor().value(0).toString() : QString();
    query.close();
    return value;
}

// With standbys, a write survives the primary's loss when each of them confirmed it; alone, when
// the primary flushed it to its disk.
QStringList risksOf(const QList<Standby> &servers, int named, const QString &synchronousCommit,
                    const QString &fsync)
{
    QStringList risks;
    if (servers.isEmpty()) {
        if (named > 1)
            risks << QStringLiteral("a string de conexão nomeia %1 servidores, mas nenhum servidor "
                                    "de reserva está conectado ao principal: o que for gravado "
                                    "fica só no principal")
                         .arg(named);
        if (fsync != QStringLiteral("on"))
            risks << QStringLiteral("fsync está desligado (fsync = %1): uma queda do servidor pode "
                                    "perder o que foi informado como gravado")
                         .arg(fsync);
        if (synchronousCommit == QStringLiteral("off"))
            risks << QStringLiteral("synchronous_commit = off: a confirmação vem antes de a "
                                    "gravação chegar ao disco");
        return risks;
    }
    for (const Standby &standby : servers) {
        if (!standby.inSync())
            risks << QStringLiteral("o servidor de reserva %1 não é síncrono ou não está em dia: "
                                    "um agrupamento informado como gravado pode não estar nele "
                                    "quando o principal se perder")
                         .arg(standby.described());
    }
    if (synchronousCommit == QStringLiteral("off") || synchronousCommit == QStringLiteral("local"))
        risks << QStringLiteral("synchronous_commit = %1: a confirmação não espera o servidor de "
                                "reserva")
                     .arg(synchronousCommit);
    return risks;
}

// Every table, index and column of the schema in use has a row of pg_attribute.
const auto SchemaAttributes = QStringLiteral(R"(SELECT COUNT(*) FROM pg_catalog.pg_attribute a
JOIN pg_catalog.pg_class c ON c.oid = a.attrelid
WHERE c.relnamespace = to_regnamespace(current_schema()) AND NOT a.attisdropped)");

} // namespace

const PostgresEngine &PostgresEngine::instance()
{
    // Never destroyed: hosts close their connections from exit handlers that may run after this
    // file's statics are gone.
    static const auto *const engine = new PostgresEngine;
    return *engine;
}

QStringList PostgresEngine::waitLimitStatements(int seconds) const
{
    return {QStringLiteral("SET lock_timeout = %1").arg(seconds * 1000),
            QStringLiteral("SET statement_timeout = %1").arg(seconds * 1000)};
}

// A site that named two servers relies on its standby; one that would lose what it was told is
// written is named once a session.
void PostgresEngine::setUpSession(AdoConnection &connection) const
{
    connection.execute(QStringLiteral("SET client_encoding TO 'UTF8'"));
    if (connection.serverCount() < 2 || !replicationLog().isInfoEnabled())
        return;
    const QList<Standby> servers = standbys(connection);
    if (servers.isEmpty())
        qCInfo(replicationLog).noquote()
            << "two servers named, but no standby is connected to the primary:"
            << connection.databaseDescription();
    for (const Standby &standby : servers) {
        if (!standby.inSync())
            qCInfo(replicationLog).noquote()
                << "two servers named, but a standby is not synchronous:" << standby.described()
                << "on" << connection.databaseDescription();
    }
}

Durability PostgresEngine::durability(AdoConnection &connection) const
{
    const QList<Standby> servers = standbys(connection);
    const QString synchronousCommit = setting(connection, "synchronous_commit");
    const QString fsync = setting(connection, "fsync");
    QStringList names;
    for (const Standby &standby : servers)
        names << standby.described();
    return {
        {QStringLiteral("motor: PostgreSQL %1").arg(setting(connection, "server_version")),
         QStringLiteral("synchronous_commit: %1").arg(synchronousCommit),
         QStringLiteral("fsync: %1").arg(fsync),
         QStringLiteral("synchronous_standby_names: %1")
             .arg(setting(connection, "synchronous_standby_names")),
         QStringLiteral("servidores de reserva: %1")
             .arg(names.isEmpty() ? QStringLiteral("nenhum") : names.join(QStringLiteral(", ")))},
        risksOf(servers, connection.serverCount(), synchronousCommit, fsync)};
}

// The connection outlives its libpq connection, which it closes.
void PostgresEngine::receiveNotices(AdoConnection &connection) const
{
    if (PGconn *pg = nativePostgres(connection.database()))
        PQsetNoticeReceiver(pg, receiveNotice, &connection);
}

// PQcancel waits for the server's answer. Shutting the socket ends the wait of a statement whose
// server answers nothing at all.
DatabaseEngine::NativeCancel PostgresEngine::nativeCancel(const QSqlDatabase &db) const
{
    PGconn *pg = nativePostgres(db);
    if (!pg)
        return {};
    std::shared_ptr<PGcancel> cancel(PQgetCancel(pg), PQfreeCancel);
    if (!cancel)
        return {};
    const int socket = PQsocket(pg);
    return {[cancel] {
                char message[256];
                PQcancel(cancel.get(), message, sizeof message);
            },
            true, [socket] { ::shutdown(socket, SHUT_RDWR); }};
}

// A server that ended an idle session (a restart, a terminated backend) has closed its socket or
// sent its last message: the socket reads without waiting, and libpq notices the end on reading
// it, after the messages before it (a warning, notifications).
bool PostgresEngine::sessionEnded(const QSqlDatabase &db) const
{
    PGconn *pg = nativePostgres(db);
    if (!pg)
        return false;
    for (int read = 0; read < 4 && PQstatus(pg) != CONNECTION_BAD; ++read) {
        pollfd socket {PQsocket(pg), POLLIN, 0};
        if (::poll(&socket, 1, 0) <= 0 || (socket.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            break;
        PQconsumeInput(pg);
    }
    return PQstatus(pg) == CONNECTION_BAD;
}

void PostgresEngine::releaseThreadState()
{
    OPENSSL_thread_stop();
}

bool PostgresEngine::hasColumn(AdoConnection &connection, const QString &table,
                               const QString &column) const
{
    AdoQuery query(connection, ColumnCount);
    query.setParameter(QStringLiteral("P_TABLE"), table);
    query.setParameter(QStringLiteral("P_COLUMN"), column);
    query.open();
    const bool found = query.cursor().next() && query.cursor().value(0).toLongLong() > 0;
    query.close();
    return found;
}

QVariant PostgresEngine::schemaVersion(AdoConnection &connection) const
{
    return queryValue(connection, SchemaAttributes);
}

pg_conn *nativePostgres(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    // Qt names the handle after the struct behind libpq's PGconn.
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

} // namespace juntamesa
