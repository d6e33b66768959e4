/*
 * Builds the databases the benchmarks run on and gives back their connection strings. A store is
 * synthesized once per engine and number of sales, its groups settled, and an empty .done file
 * then marks it complete; later calls trust that file and skip the work. The copy for the
 * statements as first worded is taken from the finished store, anew on each call that asks for it,
 * and stripped to its primary keys. The store must therefore be prepared before the copy.
 */
#include "BenchData.h"

#include "cli/Synth.h"
#include "platform/AdoConnection.h"
#include "platform/ConnectionString.h"
#include "shared/database/SetADODBSession.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringList>

namespace juntamesa::bench {

namespace {

// The connection lives only as long as this call, so work must not keep the reference.
void withConnection(const QString &connectionString,
                    const std::function<void(AdoConnection &)> &work)
{
    AdoConnection connection(QStringLiteral("SQLite"));
    connection.setConnectionString(connectionString);
    // A SQLite store is removed before it is synthesized, so connecting has to create the file.
    connection.setCreateMissingFile(true);
    connection.setConnected(true);
    SetADODBSession(connection);
    // Copying or indexing a store of millions of sales takes longer than a cashier's call may
    // wait, more so on a durable server.
    connection.setWaitLimit(std::chrono::hours(1));
    work(connection);
}

// Reads the whole result before returning, so that the caller can drop indexes with no query still
// open on the catalogue. A statement that fails gives an empty list.
QStringList column(AdoConnection &connection, const QString &sql)
{
    QSqlQuery query(connection.database());
    query.exec(sql);
    QStringList values;
    while (query.next())
        values.append(query.value(0).toString());
    return values;
}

// Every index but the primary keys'.
void keepPrimaryKeysOnly(AdoConnection &connection)
{
    // SQLite stores no SQL text for the indexes it makes itself for constraints, and PostgreSQL
    // names such an index after its constraint; each query leaves them out by that.
    const QStringList indexes = connection.dialect() == Dialect::SQLite
        ? column(
            connection,
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT "
                           "NULL"))
        : column(connection,
                 QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = "
                                "current_schema() AND indexname NOT IN (SELECT conname FROM "
                                "pg_constraint)"));
    for (const QString &index : indexes)
        connection.execute(QStringLiteral("DROP INDEX ") + index);
    // Plans are to be chosen from statistics that match the indexes left.
    connection.execute(QStringLiteral("ANALYZE"));
}

// Drops a Database entry in any letter case and puts the new one last:
// "Host=h;Database=postgres;User=u" with jmbench_10000 becomes
// "Host=h;User=u;Database=jmbench_10000".
QString withDatabase(const QString &connectionString, const QString &database)
{
    const ConnectionString parsed = ConnectionString::parse(connectionString);
    QString result;
    for (const auto &entry : parsed.entries()) {
        if (entry.key.compare(QStringLiteral("Database"), Qt::CaseInsensitive) != 0)
            result += entry.key + u'=' + entry.value + u';';
    }
    return result + QStringLiteral("Database=") + database;
}

// The store's own groups as a restaurant has them, their renumbering done, so that no opening
// first finishes it.
void settleGroups(AdoConnection &connection)
{
    connection.execute(QStringLiteral(
        "INSERT INTO MESARENUMJUNCAO (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA, IDOPERACAO) SELECT "
        "CDFILIAL, CDLOJA, NRJUNMESA, NRMESA, 'synth' FROM MESAJUNCAO WHERE CDFILIAL = '0001' "
        "AND CDLOJA = '01'"));
}

// Any engine but "sqlite" counts as PostgreSQL: 10000 sales give sqlite-10000.db or jmbench_10000.
QString storeName(const QString &engine, int closedSales)
{
    return engine == QStringLiteral("sqlite") ? QStringLiteral("sqlite-%1.db").arg(closedSales)
                                              : QStringLiteral("jmbench_%1").arg(closedSales);
}

// The log and shared-memory files go too, as a stale log must not lie beside a new database of the
// same name. A file that is not there is passed over.
void removeSqliteFile(const QString &file)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
}

QString synthesizeSqlite(int closedSales, const QString &folder)
{
    const QString file = QDir(folder).filePath(storeName(QStringLiteral("sqlite"), closedSales));
    removeSqliteFile(file);
    QString text = QStringLiteral("Provider=SQLite;Data Source=") + file;
    withConnection(text, [&](AdoConnection &connection) {
        synthesizeStore(connection, closedSales);
        settleGroups(connection);
        // Moves the log into the database file: verbatimCopy copies that file alone and would miss
        // rows still in the log.
        connection.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    });
    return text;
}

// Needs the maintenance connection, since PostgreSQL does not drop the database a session is in.
// With from given, that database is copied whole, which the server refuses while other sessions
// use it.
void recreateDatabase(const QString &pgAdmin, const QString &name, const QString &from)
{
    withConnection(pgAdmin, [&](AdoConnection &admin) {
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        admin.execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE %2")
                          .arg(name, from.isEmpty() ? QStringLiteral("template0") : from));
    });
}

QString synthesizePostgres(int closedSales, const QString &pgAdmin)
{
    const QString name = storeName(QStringLiteral("postgresql"), closedSales);
    recreateDatabase(pgAdmin, name, {});
    QString text = withDatabase(pgAdmin, name);
    withConnection(text, [&](AdoConnection &connection) {
        synthesizeStore(connection, closedSales);
        settleGroups(connection);
        // As a store long in use: its rows' visibility settled, so that neither the first
        // benchmarks' reads nor an autovacuum of the fresh load run beside the measurements.
        connection.execute(QStringLiteral("VACUUM (ANALYZE)"));
    });
    return text;
}

QString verbatimCopy(const QString &engine, int closedSales, const QString &folder,
                     const QString &pgAdmin)
{
    QString text;
    if (engine == QStringLiteral("sqlite")) {
        const QString file
            = QDir(folder).filePath(QStringLiteral("sqlite-%1-pk.db").arg(closedSales));
        // QFile::copy does not overwrite, so an earlier copy has to go first.
        removeSqliteFile(file);
        QFile::copy(QDir(folder).filePath(storeName(engine, closedSales)), file);
        text = QStringLiteral("Provider=SQLite;Data Source=") + file;
    } else {
        const QString name = storeName(engine, closedSales) + QStringLiteral("_pk");
        recreateDatabase(pgAdmin, name, storeName(engine, closedSales));
        text = withDatabase(pgAdmin, name);
    }
    withConnection(text, keepPrimaryKeysOnly);
    return text;
}

} // namespace

QString prepareStore(const QString &engine, int closedSales, const QString &folder,
                     const QString &pgAdmin)
{
    const bool sqlite = engine == QStringLiteral("sqlite");
    // The marker lies in folder for PostgreSQL too, though the database is on the server: a new
    // folder has it built again.
    QFile done(QDir(folder).filePath(storeName(engine, closedSales) + QStringLiteral(".done")));
    if (done.exists())
        return sqlite ? QStringLiteral("Provider=SQLite;Data Source=")
                + QDir(folder).filePath(storeName(engine, closedSales))
                      : withDatabase(pgAdmin, storeName(engine, closedSales));
    QString text
        = sqlite ? synthesizeSqlite(closedSales, folder) : synthesizePostgres(closedSales, pgAdmin);
    // Opening creates the marker. It comes last, so that a synthesis ended by an exception leaves
    // none and the next call starts afresh.
    done.open(QIODevice::WriteOnly);
    return text;
}

BenchDatabases prepareDatabases(const QString &engine, int closedSales, const QString &folder,
                                const QString &pgAdmin, bool withVerbatim)
{
    // An empty verbatim tells registerOperations to leave that variant out.
    BenchDatabases databases {engine, prepareStore(engine, closedSales, folder, pgAdmin), {}};
    if (withVerbatim)
        databases.verbatim = verbatimCopy(engine, closedSales, folder, pgAdmin);
    return databases;
}

} // namespace juntamesa::bench
