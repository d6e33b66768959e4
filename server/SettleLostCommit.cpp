#include "server/SettleLostCommit.h"

#include "platform/DatabaseError.h"
#include "server/GroupWrites.h"
#include "server/TrdmJuntarMesa.h"

namespace juntamesa {

QString groupOfLostCommit(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                          const QUuid &operationId, const DatabaseError &lost)
{
    if (operationId.isNull() || !dm.groupWriteSupport().operationColumn)
        throw lost;
    try {
        dm.adcJuntarMesa.reconnectIfBroken();
        dm.StartTrans();
        lockGroupWrites(dm, CDFILIAL, CDLOJA);
        const QString group = groupOfOperation(dm, CDFILIAL, CDLOJA, operationId);
        dm.RollbackTrans();
        return group;
    } catch (...) {
        try {
            dm.RollbackTrans();
        } catch (...) {
            // The new session is gone too; the database drops the transaction with it.
        }
        throw lost;
    }
}

} // namespace juntamesa
