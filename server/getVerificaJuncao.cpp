#include "server/DataServiceCall.h"
#include "server/Srv_Dul47152.h"
#include "server/Statements.h"

namespace juntamesa {

// The group's lead table (the member with the smallest number) and its status; "S" means the
// group's bill has been requested.
const QString statements::adqValidaJuncao = QStringLiteral(R"(SELECT
   NRMESA, IDSTMESAAUX
FROM
   MESA
WHERE
   (CDFILIAL    =:P_CDFILIAL ) AND
   (CDLOJA      =:P_CDLOJA  ) AND
   (NRMESA = (SELECT
                   MIN(NRMESA)
                 FROM
                   MESAJUNCAO
                 WHERE NRJUNMESA =:P_NRJUNMESA
                   AND CDFILIAL =:P_CDFILIAL
                   AND CDLOJA =:P_CDLOJA)))");

ResultVariant getVerificaJuncao(const QString &CDFILIAL, const QString &CDLOJA,
                                const QString &NRJUNMESA) noexcept
{
    return runDataServiceCall(false, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        return readAll(
            dm.adqValidaJuncao, dm.dspValidaJuncao,
            {{"P_CDFILIAL", CDFILIAL}, {"P_CDLOJA", CDLOJA}, {"P_NRJUNMESA", NRJUNMESA}});
    });
}

} // namespace juntamesa
