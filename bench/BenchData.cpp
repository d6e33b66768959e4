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

void withConnection(const QString &connectionString,
                    const std::function<void(AdoConnection &)> &work)
{
    AdoConnection connection(QStringLiteral("SQLite"));
    connection.setConnectionString(connectionString);
    connection.setCreateMissingFile(true);
    connection.setConnected(true);
    SetADODBSession(connection);
    work(connection);
}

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
    connection.execute(QStringLiteral("ANALYZE"));
}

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

BenchDatabases sqliteDatabases(int closedSales, const QString &folder)
{
    const QString ours = QDir(folder).filePath(QStringLiteral("sqlite-%1.db").arg(closedSales));
    const QString verbatim
        = QDir(folder).filePath(QStringLiteral("sqlite-%1-pk.db").arg(closedSales));
    for (const QString &file : {ours, verbatim})
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(file + suffix);
    const QString prefix = QStringLiteral("Provider=SQLite;Data Source=");
    withConnection(prefix + ours, [&](AdoConnection &connection) {
        synthesizeStore(connection, closedSales);
        connection.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    });
    QFile::copy(ours, verbatim);
    withConnection(prefix + verbatim, keepPrimaryKeysOnly);
    return {QStringLiteral("sqlite"), prefix + ours, prefix + verbatim};
}

BenchDatabases postgresDatabases(int closedSales, const QString &pgAdmin)
{
    const QString ours = QStringLiteral("jmbench_%1").arg(closedSales);
    const QString verbatim = ours + QStringLiteral("_pk");
    withConnection(pgAdmin, [&](AdoConnection &admin) {
        for (const QString &name : {ours, verbatim})
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        admin.execute(
            QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(ours));
    });
    withConnection(withDatabase(pgAdmin, ours),
                   [&](AdoConnection &connection) { synthesizeStore(connection, closedSales); });
    withConnection(pgAdmin, [&](AdoConnection &admin) {
        admin.execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(verbatim, ours));
    });
    withConnection(withDatabase(pgAdmin, verbatim), keepPrimaryKeysOnly);
    return {QStringLiteral("postgresql"), withDatabase(pgAdmin, ours),
            withDatabase(pgAdmin, verbatim)};
}

} // namespace

BenchDatabases prepareDatabases(const QString &engine, int closedSales, const QString &folder,
                                const QString &pgAdmin)
{
    if (engine == QStringLiteral("sqlite"))
        return sqliteDatabases(closedSales, folder);
    return postgresDatabases(closedSales, pgAdmin);
}

} // namespace juntamesa::bench
