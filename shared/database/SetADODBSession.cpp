#include "shared/database/SetADODBSession.h"

#include "db/DbSchema.h"
#include "platform/AdoConnection.h"

namespace juntamesa {

void SetADODBSession(AdoConnection &connection)
{
    switch (connection.dialect()) {
    case Dialect::SQLite:
        connection.execute(QStringLiteral("PRAGMA busy_timeout = %1").arg(SqliteBusyTimeoutMs));
        connection.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        if (!hasSchema(connection))
            createSchema(connection);
        break;
    case Dialect::PostgreSQL:
        connection.execute(QStringLiteral("SET client_encoding TO 'UTF8'"));
        break;
    default:
        break;
    }
}

bool TryConnect(AdoConnection &connection)
{
    try {
        connection.setConnected(true);
    } catch (...) {
        return false;
    }
    return connection.connected();
}

} // namespace juntamesa
