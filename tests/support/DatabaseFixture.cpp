/*
 * Gives each test an emptied database: a new SQLite file, or one PostgreSQL database that the
 * whole process shares, reached directly or through ODBC. The TestDatabase constructor settles the
 * connection string, or notes why the engine is unavailable and stops; prepare() then publishes
 * the string in JUNTAMESA_CONEXAO, adds the schema if absent and deletes old rows. That variable
 * belongs to the process, so only one TestDatabase should live at a time: the last one built sets
 * it and any destructor clears it.
 */
#include "DatabaseFixture.h"

#include "db/DbSchema.h"
#include "platform/ConnectionString.h"
#include "platform/DatabaseError.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/database/SetADODBSession.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

namespace juntamesa::testing {

namespace {

QString pgAdminString()
{
    // Read afresh on each call, because ClusterScreenTest sets the variable while the tests are
    // already running.
    return qEnvironmentVariable("JUNTAMESA_TEST_PG");
}

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// One database per test executable, created on first use and dropped at exit.
class ServerDatabase
{
public:
    // The first call decides for the whole process, failure included, so JUNTAMESA_TEST_PG has to
    // be set before it.
    static ServerDatabase &instance()
    {
        static ServerDatabase db;
        return db;
    }

    const QString &name() const { return m_name; }
    const QString &error() const { return m_error; }

    ~ServerDatabase()
    {
        if (m_name.isEmpty())
            return;
        // An exception that left a destructor would end the process, so a failed drop is ignored.
        try {
            AdoConnection admin(QStringLiteral("PostgreSQL"));
            admin.setConnectionString(pgAdminString());
            admin.setConnected(true);
            // FORCE ends sessions still open on the database, which would otherwise make the drop
            // fail.
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        } catch (...) {
        }
    }

private:
    ServerDatabase()
    {
        const QString admin = pgAdminString();
        if (admin.isEmpty()) {
            m_error = QStringLiteral("JUNTAMESA_TEST_PG is not set: no PostgreSQL server");
            return;
        }
        // Gives "jm_" and 16 lower-case hex digits, 19 characters in all: a valid SQL name without
        // quotes, and one that test executables running side by side do not share.
        const QString name
            = QStringLiteral("jm_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        try {
            AdoConnection connection(QStringLiteral("PostgreSQL"));
            connection.setConnectionString(admin);
            connection.setConnected(true);
            // PostgreSQL accepts an encoding that differs from the template's only with template0.
            connection.execute(
                QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
            // Set only once the database exists, so that the destructor never drops one that was
            // not created.
            m_name = name;
        } catch (const DatabaseError &e) {
            m_error = e.message();
        }
    }

    QString m_name;
    QString m_error;
};

// Drops each Database entry, in any letter case, and appends the wanted one: Host=h and
// Database=postgres with jm_1 become "Host=h;Database=jm_1".
QString withDatabase(const QString &connectionString, const QString &database)
{
    ConnectionString parsed = ConnectionString::parse(connectionString);
    QString result;
    for (const auto &entry : parsed.entries()) {
        if (entry.key.compare(QStringLiteral("Database"), Qt::CaseInsensitive) == 0)
            continue;
        result += entry.key + u'=' + entry.value + u';';
    }
    return result + QStringLiteral("Database=") + database;
}

// Returns an empty string when the driver file is absent, which the TestDatabase constructor
// reports as an unavailable engine. The single arg() call fills all places in one pass, so a
// password containing "%1" is not expanded again.
QString odbcString(const QString &pgString, const QString &database)
{
    const ConnectionString pg = ConnectionString::parse(pgString);
    const QString driver
        = qEnvironmentVariable("JUNTAMESA_TEST_ODBC_DRIVER",
                               QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so"));
    if (!QFile::exists(driver))
        return {};
    return QStringLiteral("Provider=MSDASQL;Driver={%1};Server=%2;Port=%3;Database=%4;UID=%5;"
                          "PWD={%6}")
        .arg(driver, pg.valueOr(u"Host", QStringLiteral("127.0.0.1")),
             pg.valueOr(u"Port", QStringLiteral("5432")), database,
             pg.valueOr(u"User ID", QStringLiteral("postgres")), pg.valueOr(u"Password", {}));
}

// Emptied from first to last by prepare(). A table with a foreign key to another has to stand
// before it, and a table left out would carry its rows over to the next test on the shared server
// database.
const QStringList kAllTables = {
    QStringLiteral("HISTLUGARMESA"),
    QStringLiteral("MESARENUMJUNCAO"),
    QStringLiteral("LOGCONTROLEACESSO"),
    QStringLiteral("VEKPROXCODIGO"),
    QStringLiteral("MOVCAIXAMOB"),
    QStringLiteral("MESAJUNCAO"),
    QStringLiteral("JUNCAOMESA"),
    QStringLiteral("ITCOMANDAVEN"),
    QStringLiteral("COMANDAVEN"),
    QStringLiteral("VENDAREST"),
    QStringLiteral("MESA"),
    QStringLiteral("LOJA"),
};

} // namespace

bool enginesRequired()
{
    return qEnvironmentVariable("JUNTAMESA_REQUIRE_ENGINES") == QStringLiteral("1");
}

// googletest appends this to the test name, so it must be unique for each engine and hold only
// letters, digits and underscores.
std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    switch (info.param) {
    case Engine::SQLite:
        return "SQLite";
    case Engine::PostgreSQL:
        return "PostgreSQL";
    case Engine::Odbc:
        return "ODBC";
    }
    return "unknown";
}

std::vector<Engine> allEngines()
{
    return {Engine::SQLite, Engine::PostgreSQL, Engine::Odbc};
}

std::vector<Engine> serverEngines()
{
    return {Engine::SQLite, Engine::PostgreSQL};
}

TestDatabase::TestDatabase(Engine engine) : m_engine(engine)
{
    if (engine == Engine::SQLite) {
        m_sqliteFile = scratch().filePath(QUuid::createUuid().toString(QUuid::Id128)
                                          + QStringLiteral(".db"));
        m_connectionString = QStringLiteral("Provider=SQLite;Data Source=") + m_sqliteFile;
    } else {
        ServerDatabase &server = ServerDatabase::instance();
        if (!server.error().isEmpty()) {
            // Both early returns skip prepare(), so the object has no schema or published
            // connection string and must not be queried.
            m_unavailable = server.error();
            return;
        }
        m_connectionString = engine == Engine::PostgreSQL
            ? withDatabase(pgAdminString(), server.name())
            : odbcString(pgAdminString(), server.name());
        if (m_connectionString.isEmpty()) {
            m_unavailable = QStringLiteral("no ODBC driver for PostgreSQL installed");
            return;
        }
    }
    prepare();
}

// The file belongs to this object from here on: rows already in its tables are deleted now, and
// the destructor removes the file.
TestDatabase::TestDatabase(const QString &sqliteFile)
    : m_engine(Engine::SQLite)
    , m_connectionString(QStringLiteral("Provider=SQLite;Data Source=") + sqliteFile)
    , m_sqliteFile(sqliteFile)
{
    prepare();
}

void TestDatabase::prepare()
{
    qputenv("JUNTAMESA_CONEXAO", m_connectionString.toUtf8());
    AdoConnection &connection = admin();
    // A new SQLite file needs the schema each time; the shared server database gets it from the
    // first test and keeps it.
    if (!hasSchema(connection))
        createSchema(connection);
    for (const QString &table : kAllTables)
        connection.execute(QStringLiteral("DELETE FROM ") + table);
}

TestDatabase::~TestDatabase()
{
    // Closed before the files are removed, so that SQLite no longer holds them; the two suffixes
    // below are its write-ahead log and shared-memory files.
    m_admin.reset();
    qunsetenv("JUNTAMESA_CONEXAO");
    if (!m_sqliteFile.isEmpty()) {
        QFile::remove(m_sqliteFile);
        QFile::remove(m_sqliteFile + QStringLiteral("-wal"));
        QFile::remove(m_sqliteFile + QStringLiteral("-shm"));
    }
}

// Opens the connection on first use and keeps it. The reference is valid only until closeAdmin()
// or the destructor.
AdoConnection &TestDatabase::admin()
{
    if (!m_admin) {
        // The test's own connection goes straight to the database: PostgreSQL directly even
        // for the ODBC engine, so that arranging rows does not depend on the driver under test.
        const QString text = m_engine == Engine::Odbc
            ? withDatabase(pgAdminString(), ServerDatabase::instance().name())
            : m_connectionString;
        m_admin = std::make_unique<AdoConnection>(QStringLiteral("SQLite"));
        m_admin->setConnectionString(text);
        m_admin->setCreateMissingFile(true);
        m_admin->setConnected(true);
        SetADODBSession(*m_admin);
    }
    return *m_admin;
}

void TestDatabase::exec(const QString &sql)
{
    try {
        admin().execute(sql);
    } catch (const DatabaseError &e) {
        // Not a fatal failure: the test goes on, and execScript() still runs the statements that
        // follow.
        ADD_FAILURE() << "SQL failed: " << e.what() << "\n" << sql.toStdString();
    }
}

void TestDatabase::execScript(const QStringList &statements)
{
    for (const QString &statement : statements)
        exec(statement);
}

QList<QStringList> TestDatabase::rows(const QString &sql)
{
    QList<QStringList> result;
    QSqlQuery query(admin().database());
    if (!query.exec(sql)) {
        ADD_FAILURE() << "query failed: " << query.lastError().text().toStdString() << "\n"
                      << sql.toStdString();
        return result;
    }
    while (query.next()) {
        QStringList row;
        // NULL and empty text compare equal in the result, so a test that must tell them apart has
        // to ask in SQL, with IS NULL.
        for (int i = 0; i < query.record().count(); ++i)
            row.append(query.value(i).isNull() ? QString() : query.value(i).toString());
        result.append(row);
    }
    return result;
}

// First column of the first row; an empty string can mean no row, NULL or a failed query.
QString TestDatabase::scalar(const QString &sql)
{
    const QList<QStringList> all = rows(sql);
    return all.isEmpty() || all.first().isEmpty() ? QString() : all.first().first();
}

void DataServiceTest::SetUp()
{
    m_db = std::make_unique<TestDatabase>(GetParam());
    // Returns from SetUp when the engine is missing, so the data module is not created then.
    JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
    rdmJuntarMesa = new TrdmJuntarMesa;
    rdmJuntarMesa->adcJuntarMesa.setConnected(true);
}

void DataServiceTest::TearDown()
{
    // googletest calls TearDown even after a skipped SetUp; the pointer is null then and deleting
    // it does nothing. The module goes before the database it is connected to.
    delete rdmJuntarMesa;
    rdmJuntarMesa = nullptr;
    m_db.reset();
}

} // namespace juntamesa::testing
