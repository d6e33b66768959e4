#include "server/DataServiceCall.h"
#include "server/Srv_Dul47152.h"
#include "server/Statements.h"

namespace juntamesa {

const QString statements::adqNrJuncao = QStringLiteral(R"(SELECT
   NRJUNMESA
FROM
   JUNCAOMESA
WHERE
   (CDFILIAL = :P_CDFILIAL) AND
   (CDLOJA   = :P_CDLOJA)
ORDER BY
   NRJUNMESA)");

// The provider opens the closed query with the values just bound and closes it again.
ResultVariant getNrJuncao(const QString &CDFILIAL, const QString &CDLOJA) noexcept
{
    return runDataServiceCall(false, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        dm.adqNrJuncao.setParameter(QStringLiteral("P_CDFILIAL"), CDFILIAL);
        dm.adqNrJuncao.setParameter(QStringLiteral("P_CDLOJA"), CDLOJA);
        return dm.dspNrJuncao.Data();
    });
}

} // namespace juntamesa
