#pragma once

#include "platform/Dialect.h"

#include <QSqlDriver>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QSqlDatabase;

namespace juntamesa {

class AdoConnection;

// What an engine tells of how a reported write survives the loss of a machine: facts for the
// report, each "name: value", and the reasons, in Portuguese, that a write reported as done can
// still be lost (none when it cannot).
struct Durability
{
    QStringList facts;
    QStringList risks;
};

// Everything the system does differently on one database engine, behind one object per engine:
// how a write transaction begins, how a session is readied, the session's wait limits, the case
// of the names it reports, how a running statement is cancelled and a lost session noticed, how
// it learns of other sessions' changes, its schema script and its text of each statement.
//
// Adding an engine: write one class deriving from DatabaseEngine in platform/ (a header and a
// source, as SqliteEngine) that overrides what differs from the defaults here, and list it in
// knownEngines() in DatabaseEngine.cpp. Only an engine whose SQL differs from every known one's
// needs a Dialect value and a DialectTexts text of its own, and only one behind a Qt driver other
// than the four known needs its provider in AdoConnection's settingsFor(). An engine whose schema
// this system creates returns its script's name from schemaName() and marks its own lines of
// db/schema.sql (see db/CMakeLists.txt), which the build turns into the installed
// db/schema.NAME.sql.
class DatabaseEngine
{
public:
    // What the watchdog may do to a statement of a session that outruns its limit.
    struct NativeCancel
    {
        std::function<void()> cancel; // asks the engine to end the running statement
        bool cancelWaitsForServer = false; // then it runs on a thread of its own
        std::function<void()> abandon; // ends the session, so that a wait for a silent server ends
    };

    enum class TransactionStep { Begin, Commit, Rollback };

    virtual ~DatabaseEngine() = default;
    DatabaseEngine(const DatabaseEngine &) = delete;
    DatabaseEngine &operator=(const DatabaseEngine &) = delete;

    // The engine of an open connection's driver: the one place that tells the engines apart.
    static const DatabaseEngine &of(const QSqlDriver *driver);
    static const DatabaseEngine &of(QSqlDriver::DbmsType type);
    static const DatabaseEngine &of(Dialect dialect);

    // True when the engine is the database behind a driver that reports this type.
    virtual bool serves(QSqlDriver::DbmsType type) const = 0;
    virtual Dialect dialect() const = 0;
    // The engine's name as staff read it.
    virtual QString name() const = 0;
    // The text among a statement's texts that this engine runs.
    virtual const QString &textOf(const DialectTexts &texts) const = 0;

    virtual ChangeSignal changeSignal() const { return ChangeSignal::None; }
    // The session settings that bound every wait of a connection to its limit in seconds.
    virtual QStringList waitLimitStatements(int /*seconds*/) const { return {}; }
    // The statement that runs a step of a write transaction; empty where the driver's own call
    // does it.
    virtual QString transactionStatement(TransactionStep /*step*/) const { return {}; }
    // Readies a session just made, after its wait limits are set.
    virtual void setUpSession(AdoConnection & /*connection*/) const { }
    // Takes the server's notices of a session just opened into the developer log, and tells the
    // connection those it acts on; the drivers that keep them to themselves need nothing.
    virtual void receiveNotices(AdoConnection & /*connection*/) const { }
    // True when the database is a file of the terminal's own, made on first use: its schema is
    // created by the first session that finds it missing.
    virtual bool embedded() const { return false; }
    // True when the engine reports the names of unquoted columns in lower case, so that a data
    // packet's names are put back in the case the statements write them.
    virtual bool lowerCaseNames() const { return false; }
    // True when Qt's driver reads a query's rows cheaper all at once than one at a time, as it
    // reads a forward-only query: PostgreSQL's driver then makes one result per row.
    virtual bool readsWholeResults() const { return false; }
    virtual NativeCancel nativeCancel(const QSqlDatabase & /*db*/) const { return {}; }
    // True when the server ended the session while it was idle; the engines that cannot tell
    // without using the session find out at its next statement.
    virtual bool sessionEnded(const QSqlDatabase & /*db*/) const { return false; }
    // True when the table has the column, whatever the case the engine keeps names in; the
    // look-up waits for no lock another session holds on the table.
    virtual bool hasColumn(AdoConnection &connection, const QString &table,
                           const QString &column) const;
    // True when a commit may wait for a standby to confirm it, so that one cut short by its limit
    // can be on the primary alone.
    virtual bool commitsWaitForStandbys() const { return false; }
    // Reads the settings that decide whether a committed write survives the loss of the machine
    // it was written on (or of the primary, where a standby takes over).
    virtual Durability durability(AdoConnection &connection) const;
    // A value that changes whenever a table, column or index is added; null where the engine
    // cannot tell.
    virtual QVariant schemaVersion(AdoConnection & /*connection*/) const { return {}; }
    // The name of the engine's schema script, db/schema.NAME.sql; empty when this system creates
    // no schema on the engine (the point-of-sale's own scripts do).
    virtual QString schemaName() const { return {}; }

protected:
    DatabaseEngine() = default;
};

} // namespace juntamesa
