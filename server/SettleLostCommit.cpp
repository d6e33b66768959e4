#include "server/SettleLostCommit.h"

#include "platform/DatabaseError.h"
#include "server/GroupWrites.h"
#include "server/TrdmJuntarMesa.h"

#include <functional>

namespace juntamesa {

namespace {

// Runs lookUp on a new session under the group-writes lock, then ends the transaction; rethrows
// lost when any step fails.
template<class Result>
Result underLockOnNewSession(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                             const DatabaseError &lost, const std::function<Result()> &lookUp)
{
    try {
        dm.adcJuntarMesa.reconnectIfBroken();
        dm.StartTrans();
        lockGroupWrites(dm, CDFILIAL, CDLOJA);
        Result found = lookUp();
        dm.RollbackTrans();
        return found;
    } catch (...) {
        try {
            dm.RollbackTrans();
        } catch (...) {
            // The new session is gone too; the database drops the transaction with it.
        }
        throw lost;
    }
}

} // namespace

QString groupOfLostCommit(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                          const QUuid &operationId, const DatabaseError &lost)
{
    if (operationId.isNull() || !dm.groupWriteSupport().operationColumn)
        throw lost;
    return underLockOnNewSession<QString>(dm, CDFILIAL, CDLOJA, lost, [&] {
        return groupOfOperation(dm, CDFILIAL, CDLOJA, operationId);
    });
}

GroupingOutcome additionOfLostCommit(TrdmJuntarMesa &dm, const QString &CDFILIAL,
                                     const QString &CDLOJA, const QUuid &operationId,
                                     const DatabaseError &lost)
{
    if (operationId.isNull() || !dm.groupWriteSupport().membershipOperationColumn)
        throw lost;
    return underLockOnNewSession<GroupingOutcome>(dm, CDFILIAL, CDLOJA, lost, [&] {
        return membershipsOfOperation(dm, CDFILIAL, CDLOJA, operationId);
    });
}

} // namespace juntamesa
