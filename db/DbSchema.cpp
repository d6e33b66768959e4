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
    switch (connection.dialect()) {
    case Dialect::SQLite:
        runScript(connection, QStringLiteral("schema.sqlite.sql"));
        return;
    case Dialect::PostgreSQL:
        runScript(connection, QStringLiteral("schema.postgresql.sql"));
        return;
    default:
        throw DatabaseError(
            QStringLiteral("Não há esquema para bancos %1; crie as tabelas pelos scripts do "
                           "fornecedor.")
                .arg(dialectName(connection.dialect())));
    }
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
