#include "server/DataServiceCall.h"
#include "server/SeatHistory.h"
#include "server/TableChangeNotice.h"
#include "server/UndoStatements.h"

namespace juntamesa {

ResultVariant setDesfazJuncao(const QString &CDFILIAL, const QString &CDLOJA,
                              const QString &NRJUNMESA) noexcept
{
    return runDataServiceCall(true, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        AdoConnection &connection = dm.adcJuntarMesa;
        const UndoGroup group {CDFILIAL, CDLOJA, NRJUNMESA};
        dm.StartTrans();
        lockUndoableGroup(connection, group);
        const UndoPlan plan = readUndoPlan(connection, group);
        const QList<UndoItem> left = writeUndoPlan(connection, group, plan.items);
        removeGroup(connection, group);
        dm.CommitTrans();
        notifyTablesChanged(dm, CDFILIAL, CDLOJA);
        return undoPlanPacket(plan.tables, left);
    });
}

} // namespace juntamesa
