#include "platform/Dialect.h"

namespace juntamesa {

QString dialectName(Dialect dialect)
{
    switch (dialect) {
    case Dialect::Oracle:
        return QStringLiteral("Oracle");
    case Dialect::MSSql:
        return QStringLiteral("SQL Server");
    case Dialect::PostgreSQL:
        return QStringLiteral("PostgreSQL");
    case Dialect::SQLite:
        return QStringLiteral("SQLite");
    case Dialect::Unknown:
        break;
    }
    return QStringLiteral("desconhecido");
}

QStringList waitLimitStatements(Dialect dialect, int seconds)
{
    switch (dialect) {
    case Dialect::PostgreSQL:
        return {QStringLiteral("SET lock_timeout = %1").arg(seconds * 1000),
                QStringLiteral("SET statement_timeout = %1").arg(seconds * 1000)};
    case Dialect::SQLite:
        return {QStringLiteral("PRAGMA busy_timeout = %1").arg(seconds * 1000)};
    case Dialect::MSSql:
        return {QStringLiteral("SET LOCK_TIMEOUT %1").arg(seconds * 1000)};
    case Dialect::Oracle: // Oracle has no session-wide limit for row locks
    case Dialect::Unknown:
        break;
    }
    return {};
}

const QString &DialectTexts::forDialect(Dialect dialect) const
{
    switch (dialect) {
    case Dialect::Oracle:
        return oracle;
    case Dialect::PostgreSQL:
        return postgresql;
    case Dialect::SQLite:
        return sqlite.isEmpty() ? oracle : sqlite;
    case Dialect::MSSql:
    case Dialect::Unknown:
        break;
    }
    return mssql;
}

} // namespace juntamesa
