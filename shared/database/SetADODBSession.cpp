/*
 * Readies a fresh session, creating the schema only where an embedded database lacks it, and turns
 * a failed connection attempt into false.
 */
#include "shared/database/SetADODBSession.h"

#include "db/DbSchema.h"
#include "platform/AdoConnection.h"

namespace juntamesa {

void SetADODBSession(AdoConnection &connection)
{
    const DatabaseEngine &engine = connection.engine();
    engine.setUpSession(connection);
    if (engine.embedded() && !hasSchema(connection))
        createSchema(connection);
}

bool TryConnect(AdoConnection &connection)
{
    try {
        connection.setConnected(true);
    } catch (...) {
        // The error is dropped; the caller learns only that it failed.
        return false;
    }
    return connection.connected();
}

} // namespace juntamesa
