#include "shared/database/SetADODBSession.h"

#include "db/DbSchema.h"
#include "platform/AdoConnection.h"
#include "platform/DatabaseError.h"

namespace juntamesa {

namespace {

// Reading the file's table list first makes a file that is another program's, damaged or
// unreadable fail with its own fault instead of reading as a database without tables.
const QString kReadTableList = QStringLiteral("SELECT COUNT(*) FROM sqlite_master");

} // namespace

void SetADODBSession(AdoConnection &connection)
{
    const DatabaseEngine &engine = connection.engine();
    // Looked at before the session's settings, which would write the file's first page.
    if (engine.embedded())
        connection.execute(kReadTableList);
    const bool writeSchema = engine.embedded() && !hasSchema(connection);
    if (writeSchema && !connection.mayWriteSchema())
        throw DatabaseError(staffText(Fault::NotADatabase, connection.databaseDescription(), {}),
                            {}, Fault::NotADatabase);
    engine.setUpSession(connection);
    if (writeSchema)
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
