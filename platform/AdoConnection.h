#pragma once

#include "platform/DatabaseEngine.h"
#include "platform/DatabaseError.h"
#include "platform/QueryWatchdog.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class QSqlError;

namespace juntamesa {

class AdoStatement;

// The database connection of a data module. Its connection string keeps the OLE DB form; the
// "Provider" key picks the Qt SQL driver:
//   Provider=SQLite;Data Source=PATH
//   Provider=PostgreSQL;Host=..;Port=..;Database=..;User ID=..;Password=..
//   Provider=MSDASQL;<an ODBC connection string: Driver={...};... or DSN=...>
//   Provider=MSDAORA.1 or OraOLEDB.Oracle;Data Source=..;User ID=..;Password=..  (Oracle, QOCI)
// A string that names no provider takes the stored default provider. "Command Timeout=N" sets
// the wait limit of every engine (DefaultWaitLimit when absent).
class AdoConnection
{
public:
    using Handler = std::function<void(AdoConnection &)>;

    // The longest a call waits for a lock or for a server that does not answer.
    static constexpr std::chrono::seconds DefaultWaitLimit {10};

    explicit AdoConnection(QString defaultProvider = QStringLiteral("MSDAORA.1"));
    ~AdoConnection();
    AdoConnection(const AdoConnection &) = delete;
    AdoConnection &operator=(const AdoConnection &) = delete;

    // embeddedDefault: the string names the terminal's embedded database, which is created on
    // first use.
    void setConnectionString(const QString &text, bool embeddedDefault = false)
    {
        m_connectionString = text;
        m_embeddedDefault = embeddedDefault;
    }
    const QString &connectionString() const { return m_connectionString; }
    const QString &defaultProvider() const { return m_defaultProvider; }
    // A SQLite file that does not exist is created only when allowed (by this, as for
    // "juntamesa db init", or for the embedded default); otherwise connecting fails with a text
    // naming the path.
    void setCreateMissingFile(bool create) { m_createMissingFile = create; }
    // True when the session's SQLite file did not exist before it opened.
    bool createdFile() const { return m_createdFile; }
    // True when this session may write the schema into a database without one: "juntamesa db
    // init" and "db demo", or the embedded default's file made by this connection. Any other
    // SQLite file without our tables is refused as no database of ours.
    bool mayWriteSchema() const { return m_mayWriteSchema; }

    // Run before every connection attempt and after every successful one.
    void setBeforeConnect(Handler handler) { m_beforeConnect = std::move(handler); }
    void setAfterConnect(Handler handler) { m_afterConnect = std::move(handler); }

    // Activating runs the before-connect handler, connects and runs the after-connect handler;
    // a failure throws DatabaseError and leaves the connection inactive but asked for, so that
    // reconnectIfBroken() tries again.
    void setConnected(bool active);
    bool connected() const;

    QSqlDatabase database() const;
    // True when the session was lost (a restart, a dropped network, a server that stopped
    // answering): the connection is still open here but can no longer be used.
    bool isBroken() const;
    // Connects anew when the connection was asked for but is not there (its last attempt
    // failed, its file was replaced) or its session was lost, so that an open screen recovers
    // once the server is back; a transaction in progress is never silently replaced.
    void reconnectIfBroken();
    // Runs step; if it meets a session the server ended (which some drivers, ODBC's among them,
    // only find by using it) outside a transaction, connects anew and runs it once more. For
    // steps that write nothing on their own: a read, a BEGIN.
    template<class Step>
    auto retryingLostSession(Step &&step) -> decltype(step());
    // The engine of the open connection; the unknown engine's defaults while closed.
    const DatabaseEngine &engine() const { return *m_engine; }
    Dialect dialect() const { return m_engine->dialect(); }
    bool hasColumn(const QString &table, const QString &column)
    {
        return m_engine->hasColumn(*this, table, column);
    }
    // The database as staff may read it: the file, or the server and database; never the
    // password.
    const QString &databaseDescription() const { return m_description; }
    std::chrono::seconds waitLimit() const { return m_waitLimit; }
    // How many servers the connection string names (a primary and its standby: two).
    int serverCount() const { return m_serverCount; }
    // A longer limit for this session's bulk work (a synthetic store); the next session takes
    // the connection string's again.
    void setWaitLimit(std::chrono::seconds limit);
    // The password value of the connection parameters wherever a text echoes them.
    QString withoutPassword(QString text) const;

    void beginTrans();
    // A commit that the server took but whose synchronous standby did not confirm it within the
    // limit throws Fault::NotReplicated, with lastTransactionCommitted() true.
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const { return m_inTransaction; }
    // True from the commit of a transaction until the next one begins or the connection closes.
    bool lastTransactionCommitted() const { return m_committed; }
    // How many sessions have been opened so far; readable from any thread, so that a screen can
    // tell that a call of its own has found the server again.
    quint64 sessionsOpened() const { return m_sessionsOpened.load(); }

    QueryWatchdog &watchdog() { return m_watchdog; }
    // Told by the engine when the server stopped waiting for the standby of a commit.
    void noteUnreplicatedCommit() { m_unreplicated = true; }

    // One data-service call, connecting included, waits at most once for the wait limit: while
    // the outermost deadline lives, each statement is watched only for what is left of the limit
    // since the deadline began, so that a statement after a long wait cannot wait a limit again.
    class CallDeadline
    {
    public:
        explicit CallDeadline(AdoConnection &connection);
        ~CallDeadline();
        CallDeadline(const CallDeadline &) = delete;
        CallDeadline &operator=(const CallDeadline &) = delete;

    private:
        AdoConnection *m_connection; // null when a deadline outside this one already runs
    };
    // How long the next statement may run: its own limit, or what is left of the call's.
    std::chrono::milliseconds watchLimit(std::chrono::seconds limit) const;

    // Runs one statement that returns nothing, such as the session settings.
    void execute(const QString &sql);

    // Refuses to write into a SQLite file that is no longer the one the path names, or that was
    // truncated to nothing under the connection.
    void checkSameFile();
    // Waits until a cancel sent for an earlier statement has reached the server, so that it
    // cannot cancel the next one; run before every statement.
    void settleCancel();

    // Throws the staff's text for a failed statement; the watch tells a statement cut off by
    // its limit from one the engine refused.
    [[noreturn]] void fail(const QSqlError &error, const QueryWatchdog::Watch &watch,
                           std::chrono::seconds limit);

    // Statements on this connection, released when it closes.
    void attach(AdoStatement *statement) { m_statements.append(statement); }
    void detach(AdoStatement *statement) { m_statements.removeOne(statement); }

    // Prepared queries that statements no longer hold, by their text, for the next statement of
    // that text in the same session: on PostgreSQL each prepare and each drop is a round trip of
    // its own, two more for every short-lived statement. Dropped when the session closes.
    std::optional<QSqlQuery> takePrepared(const QString &session, const QString &sql);
    void keepPrepared(const QString &session, const QString &sql, QSqlQuery &&query);
    // Off by default: a connection that may close among the exit's last steps (the audit
    // layer's) keeps none, as Qt can no longer free a query's result then.
    void setKeepsPreparedQueries(bool on) { m_keepsPrepared = on; }

    // What a reader keeps of the open session in the engine's own terms (its prepared
    // statements); dropped before the session's handle closes, which it would otherwise hold.
    class SessionState
    {
    public:
        virtual ~SessionState() = default;
    };
    SessionState *sessionState() const { return m_sessionState.get(); }
    void setSessionState(std::unique_ptr<SessionState> state) { m_sessionState = std::move(state); }

private:
    struct PendingCancels;
    struct FileIdentity
    {
        quint64 device;
        quint64 inode;
    };

    void open();
    void openDriver(const QString &driver, const QString &provider);
    void close();
    void prepareCancel();
    void rememberFile();
    void applyWaitLimit();
    // Both return true when the watch cut the statement short, though it may have succeeded.
    bool runStatement(const QString &sql, std::chrono::milliseconds limit);
    bool runTransactionStep(DatabaseEngine::TransactionStep step, bool (QSqlDatabase::*call)());

    QString m_defaultProvider;
    QString m_connectionString;
    QString m_name;
    QSqlDatabase m_database; // looked up once: the registry takes a lock and a hash per look-up
    Handler m_beforeConnect;
    Handler m_afterConnect;
    const DatabaseEngine *m_engine = &DatabaseEngine::of(Dialect::Unknown);
    QString m_description;
    QString m_sqlitePath;
    std::optional<FileIdentity> m_file;
    std::chrono::seconds m_waitLimit = DefaultWaitLimit;
    std::optional<std::chrono::steady_clock::time_point> m_callStart;
    int m_serverCount = 1;
    bool m_createMissingFile = false;
    bool m_createdFile = false;
    bool m_mayWriteSchema = false;
    bool m_embeddedDefault = false;
    bool m_wanted = false;
    bool m_lost = false;
    bool m_inTransaction = false;
    bool m_committed = false;
    bool m_unreplicated = false;
    std::atomic<quint64> m_sessionsOpened {0};
    QList<AdoStatement *> m_statements;
    std::unordered_map<QString, QSqlQuery> m_prepared;
    bool m_keepsPrepared = false;
    std::unique_ptr<SessionState> m_sessionState;
    std::shared_ptr<PendingCancels> m_pendingCancels;
    QueryWatchdog m_watchdog;
};

template<class Step>
auto AdoConnection::retryingLostSession(Step &&step) -> decltype(step())
{
    try {
        return step();
    } catch (const DatabaseError &error) {
        if (error.fault() != Fault::ServerGone || m_inTransaction || !m_wanted)
            throw;
    }
    close();
    open();
    return step();
}

} // namespace juntamesa
