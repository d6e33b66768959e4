#include "platform/PostgresEngine.h"

#include "platform/AdoConnection.h"
#include "platform/AdoStatement.h"
#include "platform/DriverLog.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <libpq-fe.h>
#include <memory>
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

void PostgresEngine::setUpSession(AdoConnection &connection) const
{
    connection.execute(QStringLiteral("SET client_encoding TO 'UTF8'"));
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

pg_conn *nativePostgres(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    // Qt names the handle after the struct behind libpq's PGconn.
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

} // namespace juntamesa
