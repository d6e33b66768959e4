/*
 * Lists which table belongs to which group of one store, one row per membership and ordered by
 * table number; a store without groups gives no rows.
 */
#include "server/DataServiceCall.h"
#include "server/Srv_Dul47152.h"
#include "server/Statements.h"

namespace juntamesa {

const QString statements::adqMesas = QStringLiteral(R"(SELECT
   CDFILIAL,CDLOJA,NRJUNMESA,NRMESA
FROM
   MESAJUNCAO
WHERE
   (CDFILIAL = :P_CDFILIAL) AND
   (CDLOJA   = :P_CDLOJA)
ORDER BY
   NRMESA)");

ResultVariant getMesas(const QString &CDFILIAL, const QString &CDLOJA) noexcept
{
    return runDataServiceCall(false, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        return readAll(dm.adqMesas, dm.dspMesas, {{"P_CDFILIAL", CDFILIAL}, {"P_CDLOJA", CDLOJA}});
    });
}

} // namespace juntamesa
