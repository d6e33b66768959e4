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

ChangeSignal changeSignalOf(Dialect dialect)
{
    switch (dialect) {
    case Dialect::SQLite:
        return ChangeSignal::CommitCounter;
    case Dialect::PostgreSQL:
        return ChangeSignal::Notifications;
    case Dialect::Oracle:
    case Dialect::MSSql:
    case Dialect::Unknown:
        break;
    }
    return ChangeSignal::None;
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
