/*
 * Answers what undoing a group would touch, its tables and items, by reading the undo plan and
 * packing it; it writes nothing of that plan.
 */
#include "server/DataServiceCall.h"
#include "server/SeatHistory.h"
#include "server/UndoStatements.h"

namespace juntamesa {

ResultVariant getDesfazJuncao(const QString &CDFILIAL, const QString &CDLOJA,
                              const QString &NRJUNMESA) noexcept
{
    return runDataServiceCall(false, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        const UndoPlan plan = readUndoPlan(dm.adcJuntarMesa, {CDFILIAL, CDLOJA, NRJUNMESA});
        return undoPlanPacket(plan.tables, plan.items);
    });
}

} // namespace juntamesa
