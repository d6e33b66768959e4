#include "server/DataServiceCall.h"
#include "server/SeatHistory.h"

namespace juntamesa {

namespace {

// Members of an existing group that no renumbering has marked: the grouping was written and its
// renumbering never ran (the terminal stopped between the two).
const QString adqRenumeracaoPendente = QStringLiteral(R"(SELECT MJ.NRJUNMESA, MJ.NRMESA
FROM MESAJUNCAO MJ
INNER JOIN JUNCAOMESA JM ON JM.CDFILIAL = MJ.CDFILIAL AND JM.CDLOJA = MJ.CDLOJA
  AND JM.NRJUNMESA = MJ.NRJUNMESA
WHERE MJ.CDFILIAL = :P_CDFILIAL AND MJ.CDLOJA = :P_CDLOJA
  AND NOT EXISTS (SELECT 1 FROM MESARENUMJUNCAO MR
                  WHERE MR.CDFILIAL = MJ.CDFILIAL AND MR.CDLOJA = MJ.CDLOJA
                    AND MR.NRJUNMESA = MJ.NRJUNMESA AND MR.NRMESA = MJ.NRMESA)
ORDER BY MJ.NRJUNMESA, MJ.NRMESA)");

} // namespace

ResultVariant getRenumeracaoPendente(const QString &CDFILIAL, const QString &CDLOJA) noexcept
{
    return runDataServiceCall(false, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        AdoQuery query(dm.adcJuntarMesa, adqRenumeracaoPendente);
        TDataSetProvider provider(query);
        return readAll(query, provider, {{"P_CDFILIAL", CDFILIAL}, {"P_CDLOJA", CDLOJA}});
    });
}

} // namespace juntamesa
