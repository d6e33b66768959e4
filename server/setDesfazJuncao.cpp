/*
 * Undoes a whole group in one transaction: the group is locked, its plan read and written, the
 * group removed and its tables marked freed, with the change notice sent only after the commit.
 */
#include "server/DataServiceCall.h"
#include "server/SeatHistory.h"
#include "server/TableChangeNotice.h"
#include "server/UndoStatements.h"

namespace juntamesa {

ResultVariant setDesfazJuncao(const QString &CDFILIAL, const QString &CDLOJA,
                              const QString &NRJUNMESA, const QUuid &IDOPERACAO) noexcept
{
    return runDataServiceCall(true, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        AdoConnection &connection = dm.adcJuntarMesa;
        const UndoGroup group {CDFILIAL, CDLOJA, NRJUNMESA};
        dm.StartTrans();
        lockUndoableGroup(connection, group);
        // Read under the lock, so the plan written below is the one found there.
        const UndoPlan plan = readUndoPlan(connection, group);
        const QString operation = undoOperationId(IDOPERACAO);
        const QList<UndoItem> left = writeUndoPlan(connection, group, plan.items, operation);
        removeGroup(connection, group);
        markFreed(connection, group, plan.tables, operation);
        dm.CommitTrans();
        notifyTablesChanged(dm, CDFILIAL, CDLOJA);
        // The items answered are those writeUndoPlan handed back, not the whole plan.
        return undoPlanPacket(plan.tables, left);
    });
}

} // namespace juntamesa
