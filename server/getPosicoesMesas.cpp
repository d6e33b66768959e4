/*
 * Reads the seats recorded on the open sales of one group's member tables, going from the group
 * through members and sales to the ordered items. A table without an open sale or without a
 * COMANDAVEN row drops out, while a COMANDAVEN row without items stays, with null seat and item.
 */
#include "server/DataServiceCall.h"
#include "server/Srv_Dul47152.h"
#include "server/Statements.h"

namespace juntamesa {

// Seat positions of the group's member tables. Only open sales take part: a closed sale's seats
// are history and its people count is not the table's.
const QString statements::adqPosicoesMesas = QStringLiteral(
    R"(SELECT DISTINCT JM.CDFILIAL,JM.CDLOJA,JM.NRJUNMESA,ME.NRMESA,VR.NRVENDAREST,CO.NRCOMANDA,IT.NRLUGARMESA,VR.NRPESMESAVEN, IT.NRPRODCOMVEN
FROM JUNCAOMESA JM
INNER JOIN MESAJUNCAO MJ ON MJ.CDFILIAL=JM.CDFILIAL AND MJ.CDLOJA=JM.CDLOJA AND MJ.NRJUNMESA=JM.NRJUNMESA
INNER JOIN MESA ME ON ME.CDFILIAL=MJ.CDFILIAL AND ME.CDLOJA=MJ.CDLOJA AND ME.NRMESA=MJ.NRMESA
INNER JOIN VENDAREST VR ON VR.CDFILIAL=ME.CDFILIAL AND VR.CDLOJA=ME.CDLOJA AND VR.NRMESA=ME.NRMESA AND VR.DTHRFECHMESA IS NULL
INNER JOIN COMANDAVEN CO ON CO.CDFILIAL=VR.CDFILIAL AND CO.CDLOJA=VR.CDLOJA AND CO.NRVENDAREST=VR.NRVENDAREST
LEFT JOIN ITCOMANDAVEN IT ON IT.CDFILIAL=CO.CDFILIAL AND IT.CDLOJA=CO.CDLOJA AND IT.NRCOMANDA=CO.NRCOMANDA
WHERE JM.CDFILIAL= :P_CDFILIAL AND JM.CDLOJA = :P_CDLOJA AND JM.NRJUNMESA = :P_NRJUNMESA
ORDER BY JM.NRJUNMESA,ME.NRMESA,IT.NRLUGARMESA)");

// A row is not a seat: NRPRODCOMVEN is selected too, so items 001 and 002 on seat 2 give two rows
// despite DISTINCT.
ResultVariant getPosicoesMesas(const QString &CDFILIAL, const QString &CDLOJA,
                               const QString &NRJUNMESA) noexcept
{
    return runDataServiceCall(false, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        return readAll(
            dm.adqPosicoesMesas, dm.dspPosicoesMesas,
            {{"P_CDFILIAL", CDFILIAL}, {"P_CDLOJA", CDLOJA}, {"P_NRJUNMESA", NRJUNMESA}});
    });
}

} // namespace juntamesa
