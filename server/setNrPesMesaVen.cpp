#include "server/DataServiceCall.h"
#include "server/Srv_Dul47152.h"
#include "server/Statements.h"

namespace juntamesa {

// Writes a table position on a sale; the value goes to NRPOSICAOMESA.
const QString statements::acmUpdNrPesMesaVen = QStringLiteral(R"(UPDATE VENDAREST
SET NRPOSICAOMESA = :P_NRPESMESAVEN
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA= :P_CDLOJA
AND NRVENDAREST= :P_NRVENDAREST
AND NRMESA= :P_NRMESA)");

ResultVariant setNrPesMesaVen(const QString &CDFILIAL, const QString &CDLOJA, const QString &NRMESA,
                              const QString &NRVENDAREST, int NRPESMESAVEN) noexcept
{
    return runDataServiceCall(false, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        AdoCommand &update = dm.acmUpdNrPesMesaVen;
        update.setParameter(QStringLiteral("P_NRPESMESAVEN"), NRPESMESAVEN);
        update.setParameter(QStringLiteral("P_CDFILIAL"), CDFILIAL);
        update.setParameter(QStringLiteral("P_CDLOJA"), CDLOJA);
        update.setParameter(QStringLiteral("P_NRVENDAREST"), NRVENDAREST);
        update.setParameter(QStringLiteral("P_NRMESA"), NRMESA);
        update.execute();
        return {};
    });
}

} // namespace juntamesa
