#include "server/DataServiceCall.h"
#include "server/SeatHistory.h"
#include "server/UndoStatements.h"

namespace juntamesa {

// Each member table with the seats its renumbering wrote and the seats it recorded before; the
// history of a renumbering counts only while its table's mark stands.
const QString undo::adqDesfazJuncao
    = QStringLiteral(R"(SELECT MJ.NRMESA, H.NRVENDAREST, H.NRPRODCOMVEN,
       H.NRLUGARNOVO AS NRLUGARMESA, H.NRLUGARANT AS NRLUGARMESAnovo
FROM MESAJUNCAO MJ
LEFT JOIN MESARENUMJUNCAO MR ON MR.CDFILIAL = MJ.CDFILIAL AND MR.CDLOJA = MJ.CDLOJA
  AND MR.NRJUNMESA = MJ.NRJUNMESA AND MR.NRMESA = MJ.NRMESA
LEFT JOIN HISTLUGARMESA H ON H.CDFILIAL = MR.CDFILIAL AND H.CDLOJA = MR.CDLOJA
  AND H.NRJUNMESA = MR.NRJUNMESA AND H.NRMESA = MR.NRMESA AND H.IDOPERACAO = MR.IDOPERACAO
  AND H.IDTIPOHIST = 'J'
WHERE MJ.CDFILIAL = :P_CDFILIAL AND MJ.CDLOJA = :P_CDLOJA AND MJ.NRJUNMESA = :P_NRJUNMESA
ORDER BY MJ.NRMESA, H.NRSEQHIST)");

ResultVariant getDesfazJuncao(const QString &CDFILIAL, const QString &CDLOJA,
                              const QString &NRJUNMESA) noexcept
{
    return runDataServiceCall(false, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        AdoQuery query(dm.adcJuntarMesa, undo::adqDesfazJuncao);
        TDataSetProvider provider(query);
        return readAll(
            query, provider,
            {{"P_CDFILIAL", CDFILIAL}, {"P_CDLOJA", CDLOJA}, {"P_NRJUNMESA", NRJUNMESA}});
    });
}

} // namespace juntamesa
