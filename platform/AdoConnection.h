#pragma once

#include "platform/Dialect.h"
#include "platform/QueryWatchdog.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

namespace juntamesa {

class AdoStatement;

// The database connection of a data module. Its connection string keeps the OLE DB form; the
// "Provider" key picks the Qt SQL driver:
//   Provider=SQLite;Data Source=PATH
//   Provider=PostgreSQL;Host=..;Port=..;Database=..;User ID=..;Password=..
//   Provider=MSDASQL;<an ODBC connection string: Driver={...};... or DSN=...>
//   Provider=MSDAORA.1 or OraOLEDB.Oracle;Data Source=..;User ID=..;Password=..  (Oracle, QOCI)
// A string that names no provider takes the stored default provider.
class AdoConnection
{
public:
    using Handler = std::function<void(AdoConnection &)>;

    explicit AdoConnection(QString defaultProvider = QStringLiteral("MSDAORA.1"));
    ~AdoConnection();
    AdoConnection(const AdoConnection &) = delete;
    AdoConnection &operator=(const AdoConnection &) = delete;

    void setConnectionString(const QString &text) { m_connectionString = text; }
    const QString &connectionString() const { return m_connectionString; }
    const QString &defaultProvider() const { return m_defaultProvider; }

    // Run before every connection attempt and after every successful one.
    void setBeforeConnect(Handler handler) { m_beforeConnect = std::move(handler); }
    void setAfterConnect(Handler handler) { m_afterConnect = std::move(handler); }

    // Activating runs the before-connect handler, connects and runs the after-connect handler;
    // a failure throws DatabaseError and leaves the connection inactive.
    void setConnected(bool active);
    bool connected() const;

    QSqlDatabase database() const;
    // True when the server ended the session (a restart, a dropped network): the connection is
    // still open here but can no longer be used.
    bool isBroken() const;
    // Connects anew when the session was lost between calls, so that an open screen recovers
    // after a server restart; a transaction in progress is never silently replaced.
    void reconnectIfBroken();
    Dialect dialect() const { return m_dialect; }
    // The password the connection string carries, so that no error text ever shows it.
    const QString &password() const { return m_password; }
    QString withoutPassword(QString text) const;

    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const { return m_inTransaction; }

    QueryWatchdog &watchdog() { return m_watchdog; }

    // Runs one statement that returns nothing, such as the session settings.
    void execute(const QString &sql);

    // Statements on this connection, released when it closes.
    void attach(AdoStatement *statement) { m_statements.append(statement); }
    void detach(AdoStatement *statement) { m_statements.removeOne(statement); }

private:
    void open();
    void close();
    void prepareCancel();

    QString m_defaultProvider;
    QString m_connectionString;
    QString m_name;
    QSqlDatabase m_database; // looked up once: the registry takes a lock and a hash per look-up
    QString m_password;
    Handler m_beforeConnect;
    Handler m_afterConnect;
    Dialect m_dialect = Dialect::Unknown;
    bool m_inTransaction = false;
    std::shared_ptr<void> m_cancelHandle;
    QList<AdoStatement *> m_statements;
    QueryWatchdog m_watchdog;
};

} // namespace juntamesa
