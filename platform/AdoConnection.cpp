#include "platform/AdoConnection.h"

#include "platform/AdoStatement.h"
#include "platform/ConnectionString.h"
#include "platform/DatabaseError.h"
#include "platform/PostgresConnectOptions.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>

namespace juntamesa {

namespace {

struct DriverSettings
{
    QString driver;
    QString databaseName;
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString options;
};

QString firstOf(const ConnectionString &text, std::initializer_list<QStringView> keys)
{
    for (const QStringView key : keys) {
        if (const auto value = text.value(key))
            return *value;
    }
    return {};
}

bool isOneOf(const QString &provider, std::initializer_list<QStringView> names)
{
    for (const QStringView name : names) {
        if (provider.compare(name, Qt::CaseInsensitive) == 0
            || provider.startsWith(name.toString() + u'.', Qt::CaseInsensitive))
            return true;
    }
    return false;
}

DriverSettings settingsFor(const ConnectionString &text, const QString &provider)
{
    DriverSettings settings;
    settings.user = firstOf(text, {u"User ID", u"UID", u"User"});
    settings.password = firstOf(text, {u"Password", u"PWD"});
    if (isOneOf(provider, {u"SQLite"})) {
        settings.driver = QStringLiteral("QSQLITE");
        settings.databaseName = firstOf(text, {u"Data Source", u"Database"});
    } else if (isOneOf(provider, {u"PostgreSQL", u"PgOleDb", u"Npgsql"})) {
        settings.driver = QStringLiteral("QPSQL");
        settings.databaseName = firstOf(text, {u"Database", u"Initial Catalog"});
        const PostgresConnectOptions server = postgresConnectOptions(text);
        settings.host = server.host;
        settings.port = server.port;
        settings.options = server.options;
    } else if (isOneOf(provider, {u"MSDASQL"})) {
        settings.driver = QStringLiteral("QODBC");
        settings.databaseName = text.toString({QStringLiteral("Provider")});
        // ODBC takes the login from its own connection string.
        settings.user.clear();
        settings.password.clear();
    } else if (isOneOf(provider, {u"MSDAORA", u"OraOLEDB"})) {
        settings.driver = QStringLiteral("QOCI");
        settings.databaseName = firstOf(text, {u"Data Source"});
    } else {
        throw DatabaseError(
            QStringLiteral("Provedor de banco de dados não suportado: %1. Use SQLite, PostgreSQL, "
                           "MSDASQL (ODBC) ou MSDAORA.1 (Oracle).")
                .arg(provider));
    }
    return settings;
}

Dialect dialectOf(const QSqlDriver *driver)
{
    switch (driver->dbmsType()) {
    case QSqlDriver::Oracle:
        return Dialect::Oracle;
    case QSqlDriver::MSSqlServer:
    case QSqlDriver::Sybase:
        return Dialect::MSSql;
    case QSqlDriver::PostgreSQL:
        return Dialect::PostgreSQL;
    case QSqlDriver::SQLite:
        return Dialect::SQLite;
    default:
        return Dialect::Unknown;
    }
}

QString nextConnectionName()
{
    static std::atomic<unsigned> counter {0};
    return QStringLiteral("juntamesa-%1").arg(++counter);
}

} // namespace

void throwDatabaseError(const QSqlError &error, const QString &context)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Erro desconhecido do banco de dados.");
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    throw DatabaseError(text, error.nativeErrorCode());
}

AdoConnection::AdoConnection(QString defaultProvider)
    : m_defaultProvider(std::move(defaultProvider))
{
}

AdoConnection::~AdoConnection()
{
    close();
}

void AdoConnection::setConnected(bool active)
{
    if (active == connected())
        return;
    if (active)
        open();
    else
        close();
}

bool AdoConnection::connected() const
{
    return !m_name.isEmpty() && m_database.isOpen();
}

QSqlDatabase AdoConnection::database() const
{
    if (m_name.isEmpty())
        throw DatabaseError(QStringLiteral("A conexão com o banco de dados não está ativa."));
    return m_database;
}

bool AdoConnection::isBroken() const
{
    if (m_name.isEmpty() || m_dialect != Dialect::PostgreSQL)
        return false;
    const QVariant handle = database().driver()->handle();
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return false;
    PGconn *pg = *static_cast<PGconn *const *>(handle.constData());
    return !pg || PQstatus(pg) == CONNECTION_BAD;
}

void AdoConnection::reconnectIfBroken()
{
    if (m_inTransaction || !isBroken())
        return;
    close();
    open();
}

void AdoConnection::open()
{
    if (m_beforeConnect)
        m_beforeConnect(*this);
    ConnectionString text;
    try {
        text = ConnectionString::parse(m_connectionString);
    } catch (const std::invalid_argument &) {
        throw DatabaseError(QStringLiteral("String de conexão inválida."));
    }
    const QString provider = text.valueOr(u"Provider", m_defaultProvider);
    const DriverSettings settings = settingsFor(text, provider);
    m_password
        = settings.password.isEmpty() ? firstOf(text, {u"Password", u"PWD"}) : settings.password;
    if (!QSqlDatabase::isDriverAvailable(settings.driver)) {
        throw DatabaseError(
            QStringLiteral("O driver %1 do provedor %2 não está instalado neste terminal.")
                .arg(settings.driver, provider));
    }
    m_name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, m_name);
        db.setDatabaseName(settings.databaseName);
        db.setHostName(settings.host);
        db.setPort(settings.port);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        db.setConnectOptions(settings.options);
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            m_name.clear();
            try {
                throwDatabaseError(error,
                                   QStringLiteral("Não foi possível conectar ao banco de dados"));
            } catch (const DatabaseError &e) {
                throw DatabaseError(withoutPassword(e.message()), e.nativeCode());
            }
        }
        m_dialect = dialectOf(db.driver());
        m_database = db;
    }
    prepareCancel();
    try {
        if (m_afterConnect)
            m_afterConnect(*this);
    } catch (...) {
        close();
        throw;
    }
}

QString AdoConnection::withoutPassword(QString text) const
{
    if (!m_password.isEmpty())
        text.replace(m_password, QStringLiteral("****"));
    return text;
}

void AdoConnection::close()
{
    if (m_name.isEmpty())
        return;
    m_watchdog.setCancel({});
    m_cancelHandle.reset();
    for (AdoStatement *statement : std::as_const(m_statements))
        statement->release();
    {
        QSqlDatabase db = std::exchange(m_database, QSqlDatabase());
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_inTransaction = false;
    m_dialect = Dialect::Unknown;
}

void AdoConnection::prepareCancel()
{
    const QVariant handle = database().driver()->handle();
    // Qt names the handle after the struct behind libpq's PGconn.
    if (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0) {
        PGconn *pg = *static_cast<PGconn *const *>(handle.constData());
        PGcancel *cancel = pg ? PQgetCancel(pg) : nullptr;
        if (!cancel)
            return;
        m_cancelHandle = std::shared_ptr<void>(
            cancel, [](void *p) { PQfreeCancel(static_cast<PGcancel *>(p)); });
        m_watchdog.setCancel([cancel] {
            char message[256];
            PQcancel(cancel, message, sizeof message);
        });
    } else if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3 *lite = *static_cast<sqlite3 *const *>(handle.constData());
        if (lite)
            m_watchdog.setCancel([lite] { sqlite3_interrupt(lite); });
    }
}

void AdoConnection::execute(const QString &sql)
{
    QSqlQuery query(database());
    if (!query.exec(sql))
        throwDatabaseError(query.lastError());
}

// SQLite takes its write lock at BEGIN IMMEDIATE, so that two terminals writing at once wait for
// each other at the start instead of failing half-way with "database is locked".
void AdoConnection::beginTrans()
{
    if (m_inTransaction)
        return;
    if (m_dialect == Dialect::SQLite) {
        execute(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        QSqlDatabase db = database();
        if (!db.transaction())
            throwDatabaseError(db.lastError());
    }
    m_inTransaction = true;
}

void AdoConnection::commitTrans()
{
    if (!m_inTransaction)
        return;
    if (m_dialect == Dialect::SQLite) {
        execute(QStringLiteral("COMMIT"));
    } else {
        QSqlDatabase db = database();
        if (!db.commit())
            throwDatabaseError(db.lastError());
    }
    m_inTransaction = false;
}

void AdoConnection::rollbackTrans()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (m_dialect == Dialect::SQLite) {
        execute(QStringLiteral("ROLLBACK"));
    } else {
        QSqlDatabase db = database();
        if (!db.rollback())
            throwDatabaseError(db.lastError());
    }
}

} // namespace juntamesa
