#include "shared/fiscal/FiscalConnection.h"

#include "platform/AdoConnection.h"
#include "platform/DatabaseError.h"
#include "shared/database/ADOExceptionMessage.h"
#include "shared/database/GetStringConexVek.h"
#include "shared/database/SetADODBSession.h"

namespace juntamesa {

namespace {

// Never destroyed: at exit Qt's registry of connections may be gone before it; the module's
// unload closes it instead.
AdoConnection &fiscalConnection()
{
    static AdoConnection *const connection = [] {
        auto *created = new AdoConnection;
        created->setBeforeConnect([](AdoConnection &self) { useTerminalDatabase(self); });
        created->setAfterConnect([](AdoConnection &self) { SetADODBSession(self); });
        return created;
    }();
    return *connection;
}

// A session the server ended is made again before the work, or once after the work met it; a
// server that does not answer is not asked twice, so that the wait stays within its limit.
void runKeepingConnection(const std::function<void(AdoConnection &)> &work)
{
    AdoConnection &connection = fiscalConnection();
    connection.setConnected(true);
    connection.reconnectIfBroken();
    try {
        work(connection);
        return;
    } catch (const DatabaseError &error) {
        if (error.fault() != Fault::ServerGone || connection.inTransaction())
            throw;
    }
    connection.setConnected(false);
    connection.setConnected(true);
    work(connection);
}

} // namespace

void onFiscalConnection(const QString &context, const std::function<void(AdoConnection &)> &work)
{
    try {
        runKeepingConnection(work);
    } catch (const DatabaseError &e) {
        throw DatabaseError(
            ADOExceptionMessage(std::current_exception(), fiscalConnection(), context),
            e.nativeCode(), e.fault());
    }
}

void closeFiscalConnection()
{
    fiscalConnection().setConnected(false);
}

} // namespace juntamesa
