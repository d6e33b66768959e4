#include "platform/DatabaseEngine.h"

#include "platform/OracleEngine.h"
#include "platform/PostgresEngine.h"
#include "platform/SqlServerEngine.h"
#include "platform/SqliteEngine.h"

#include <QSqlDriver>

namespace juntamesa {

namespace {

// An engine the system knows nothing of (an ODBC data source of another make, or no connection):
// the defaults, with the SQL Server texts, the stored default.
class OtherEngine final : public DatabaseEngine
{
public:
    Dialect dialect() const override { return Dialect::Unknown; }
    QString name() const override { return QStringLiteral("desconhecido"); }
    const QString &textOf(const DialectTexts &texts) const override { return texts.mssql; }
};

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

} // namespace

const DatabaseEngine &DatabaseEngine::of(const QSqlDriver *driver)
{
    return of(dialectOf(driver));
}

const DatabaseEngine &DatabaseEngine::of(Dialect dialect)
{
    switch (dialect) {
    case Dialect::SQLite:
        return SqliteEngine::instance();
    case Dialect::PostgreSQL:
        return PostgresEngine::instance();
    case Dialect::MSSql:
        return SqlServerEngine::instance();
    case Dialect::Oracle:
        return OracleEngine::instance();
    case Dialect::Unknown:
        break;
    }
    static const OtherEngine other;
    return other;
}

} // namespace juntamesa
