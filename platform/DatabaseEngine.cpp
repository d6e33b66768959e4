#include "platform/DatabaseEngine.h"

#include "platform/AdoConnection.h"
#include "platform/OracleEngine.h"
#include "platform/PostgresEngine.h"
#include "platform/SqlServerEngine.h"
#include "platform/SqliteEngine.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <span>

namespace juntamesa {

namespace {

// An engine the system knows nothing of (an ODBC data source of another make, or no connection):
// the defaults, with the SQL Server texts, the stored default.
class OtherEngine final : public DatabaseEngine
{
public:
    bool serves(QSqlDriver::DbmsType) const override { return false; }
    Dialect dialect() const override { return Dialect::Unknown; }
    QString name() const override { return QStringLiteral("desconhecido"); }
    const QString &textOf(const DialectTexts &texts) const override { return texts.mssql; }
};

// Every engine the system knows; DatabaseEngine::of picks among them.
std::span<const DatabaseEngine *const> knownEngines()
{
    static const DatabaseEngine *const engines[] = {
        &SqliteEngine::instance(),
        &PostgresEngine::instance(),
        &SqlServerEngine::instance(),
        &OracleEngine::instance(),
    };
    return engines;
}

const DatabaseEngine &otherEngine()
{
    static const auto *const engine = new OtherEngine; // never destroyed, as the known engines
    return *engine;
}

} // namespace

const DatabaseEngine &DatabaseEngine::of(const QSqlDriver *driver)
{
    return of(driver->dbmsType());
}

const DatabaseEngine &DatabaseEngine::of(QSqlDriver::DbmsType type)
{
    for (const DatabaseEngine *engine : knownEngines()) {
        if (engine->serves(type))
            return *engine;
    }
    return otherEngine();
}

const DatabaseEngine &DatabaseEngine::of(Dialect dialect)
{
    for (const DatabaseEngine *engine : knownEngines()) {
        if (engine->dialect() == dialect)
            return *engine;
    }
    return otherEngine();
}

bool DatabaseEngine::hasColumn(AdoConnection &connection, const QString &table,
                               const QString &column) const
{
    const QSqlDatabase db = connection.database();
    return db.record(table).contains(column) || db.record(table.toLower()).contains(column);
}

Durability DatabaseEngine::durability(AdoConnection & /*connection*/) const
{
    return {{},
            {QStringLiteral("não se sabe verificar a durabilidade das gravações no motor %1")
                 .arg(name())}};
}

} // namespace juntamesa
