#include "platform/DatabaseError.h"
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

namespace {

// No table seats more; the seats numbered after a people count stay far from integer limits.
constexpr int MaxTablePosition = 9999;

} // namespace

ResultVariant setNrPesMesaVen(const QString &CDFILIAL, const QString &CDLOJA, const QString &NRMESA,
                              const QString &NRVENDAREST, int NRPESMESAVEN) noexcept
{
    return runDataServiceCall(false, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        if (NRPESMESAVEN < 0 || NRPESMESAVEN > MaxTablePosition)
            throw DatabaseError(QStringLiteral("Número de pessoas inválido: %1 (aceito de 0 a %2).")
                                    .arg(NRPESMESAVEN)
                                    .arg(MaxTablePosition));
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
