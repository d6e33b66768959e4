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

// A session that no longer answers the simplest query was lost, rather than refusing the work.
bool answers(AdoConnection &connection)
{
    try {
        connection.execute(connection.dialect() == Dialect::Oracle
                               ? QStringLiteral("SELECT 1 FROM DUAL")
                               : QStringLiteral("SELECT 1"));
        return true;
    } catch (const DatabaseError &) {
        return false;
    }
}

void runKeepingConnection(const std::function<void(AdoConnection &)> &work)
{
    AdoConnection &connection = fiscalConnection();
    connection.setConnected(true);
    try {
        work(connection);
        return;
    } catch (const DatabaseError &) {
        if (answers(connection))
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
            e.nativeCode());
    }
}

void closeFiscalConnection()
{
    fiscalConnection().setConnected(false);
}

} // namespace juntamesa
