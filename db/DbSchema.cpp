#include "db/DbSchema.h"

#include "platform/AdoConnection.h"
#include "platform/DatabaseError.h"

#include <QFile>
#include <QSqlDatabase>
#include <QStringList>

namespace juntamesa {

namespace {

QString resourceText(const QString &name)
{
    QFile file(QStringLiteral(":/juntamesa/db/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Arquivo de esquema ausente: %1").arg(name));
    return QString::fromUtf8(file.readAll());
}

// The files hold one statement per ';' at a line's end; comment lines are dropped.
QStringList statementsOf(const QString &script)
{
    QStringList statements;
    QString current;
    for (const QString &line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("--")))
            continue;
        current += line + u'\n';
        if (trimmed.endsWith(u';')) {
            current.chop(2);
            statements.append(current);
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements.append(current);
    return statements;
}

void runScript(AdoConnection &connection, const QString &name)
{
    for (const QString &statement : statementsOf(resourceText(name)))
        connection.execute(statement);
}

// Columns of our own added after the first release, with what an older database needs to get
// them; the same on both engines.
struct AddedColumn
{
    const char *table;
    const char *column;
    const char *definition;
};
constexpr AddedColumn AddedColumns[] = {
    {"JUNCAOMESA", "OPERATIONID", "VARCHAR(36)"},
    {"MESAJUNCAO", "OPERATIONID", "VARCHAR(36)"},
    {"LOGCONTROLEACESSO", "OPERATIONID", "VARCHAR(36)"},
};

const QStringList UpgradeIndexes = {
    // One audit entry per confirmation.
    QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS LOGCONTROLEACESSO_OPERACAO "
                   "ON LOGCONTROLEACESSO (OPERATIONID)"),
    // A table belongs to at most one group (also in the scripts, for a database that lost it).
    QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS MESAJUNCAO_MESA "
                   "ON MESAJUNCAO (CDFILIAL, CDLOJA, NRMESA)"),
};

// Brings a database created by an earlier release up to the current schema.
void upgradeSchema(AdoConnection &connection)
{
    for (const AddedColumn &added : AddedColumns) {
        const QString table = QString::fromLatin1(added.table);
        const QString column = QString::fromLatin1(added.column);
        if (!connection.hasColumn(table, column))
            connection.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                   .arg(table, column, QString::fromLatin1(added.definition)));
    }
    for (const QString &statement : UpgradeIndexes)
        connection.execute(statement);
}

} // namespace

bool hasSchema(AdoConnection &connection)
{
    const QStringList tables = connection.database().tables();
    return std::any_of(tables.begin(), tables.end(), [](const QString &table) {
        return table.compare(QStringLiteral("MESA"), Qt::CaseInsensitive) == 0;
    });
}

void createSchema(AdoConnection &connection)
{
    const DatabaseEngine &engine = connection.engine();
    if (engine.schemaName().isEmpty())
        throw DatabaseError(
            QStringLiteral("Não há esquema para bancos %1; crie as tabelas pelos scripts do "
                           "fornecedor.")
                .arg(engine.name()));
    runScript(connection, QStringLiteral("schema.%1.sql").arg(engine.schemaName()));
    upgradeSchema(connection);
}

void loadDemo(AdoConnection &connection)
{
    connection.beginTrans();
    try {
        runScript(connection, QStringLiteral("demo.sql"));
        connection.commitTrans();
    } catch (...) {
        connection.rollbackTrans();
        throw;
    }
}

} // namespace juntamesa
