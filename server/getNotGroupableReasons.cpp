/*
 * Builds a packet with one row, table number and reason, for each listed table that cannot be
 * grouped, by matching the entries of the list against the states fetched for it.
 */
#include "server/DataServiceCall.h"
#include "server/GroupWrites.h"
#include "server/Srv_Dul47152.h"

#include <algorithm>

namespace juntamesa {

ResultVariant getNotGroupableReasons(const QString &CDFILIAL, const QString &CDLOJA,
                                     const QString &NRMESA) noexcept
{
    return runDataServiceCall(false, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        DataPacket reasons({{QStringLiteral("NRMESA"), FieldType::String, 0},
                            {QStringLiteral("MOTIVO"), FieldType::String, 0}});
        const QList<TableState> states = listedTableStates(dm, CDFILIAL, CDLOJA, NRMESA);
        for (const QString &entry : tableListEntries(NRMESA)) {
            const auto state = std::find_if(states.begin(), states.end(),
                                            [&](const TableState &s) { return s.NRMESA == entry; });
            // An entry without a state does not exist in this store; whyNotGroupable needs a found
            // state.
            const QString reason = state == states.end() ? QStringLiteral("não existe nesta loja")
                                                         : whyNotGroupable(*state);
            // An empty reason means groupable: of 5 and 7 with only 7 refused, one row results.
            if (!reason.isEmpty())
                reasons.appendRow({entry, reason});
        }
        return reasons;
    });
}

} // namespace juntamesa
