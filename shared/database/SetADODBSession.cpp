#include "shared/database/SetADODBSession.h"

#include "db/DbSchema.h"
#include "platform/AdoConnection.h"

#include <QSqlQuery>

namespace juntamesa {

namespace {

// The write-ahead log lets readers go on while a terminal writes. The mode stays with the file,
// so only the first connection switches it; one that finds another terminal switching it at the
// same moment goes on without.
void useWriteAheadLog(AdoConnection &connection)
{
    QSqlQuery query(connection.database());
    if (query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next()
        && query.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) == 0)
        return;
    query.finish();
    query.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
}

} // namespace

void SetADODBSession(AdoConnection &connection)
{
    switch (connection.dialect()) {
    case Dialect::SQLite:
        useWriteAheadLog(connection);
        connection.execute(QStringLiteral("PRAGMA synchronous = FULL"));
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
