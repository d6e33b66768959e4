#include "platform/Windows1252.h"
#include "server/Srv_Dul47152.h"
#include "server/Statements.h"
#include "server/TrdmJuntarMesa.h"

namespace juntamesa {

// Till movements of the table's open sales: an advance payment on the current bill. Closed
// sales are left out, or a table that ever had one could never be added singly again.
const QString statements::adqAdiantamento = QStringLiteral(R"(SELECT M.*
  FROM MOVCAIXAMOB M, VENDAREST V
 WHERE M.CDFILIAL = V.CDFILIAL
   AND M.NRVENDAREST = V.NRVENDAREST
   AND V.CDFILIAL = :P_CDFILIAL
   AND V.CDLOJA = :P_CDLOJA
   AND V.NRMESA = :P_NRMESA
   AND V.DTHRFECHMESA IS NULL)");

bool getAdiantamento(const QByteArray &CDFILIAL, const QByteArray &CDLOJA,
                     const QByteArray &NRMESA) noexcept
{
    TrdmJuntarMesa *dm = rdmJuntarMesa;
    if (!dm)
        return false;
    bool found = false;
    try {
        dm->serve([&] {
            dm->adcJuntarMesa.reconnectIfBroken();
            AdoQuery &query = dm->adqAdiantamento;
            query.close();
            query.setParameter(QStringLiteral("P_CDFILIAL"), fromWindows1252(CDFILIAL));
            query.setParameter(QStringLiteral("P_CDLOJA"), fromWindows1252(CDLOJA));
            query.setParameter(QStringLiteral("P_NRMESA"), fromWindows1252(NRMESA));
            found = findsRow(query);
        });
    } catch (...) {
        return false;
    }
    return found;
}

} // namespace juntamesa
