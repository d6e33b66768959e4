#include "server/DataServiceCall.h"
#include "server/InsereMesasDaLista.h"
#include "server/Srv_Dul47152.h"
#include "server/Statements.h"
#include "server/TableChangeNotice.h"

namespace juntamesa {

const QString statements::acmInsJuncaoMesa = QStringLiteral(R"(INSERT INTO JUNCAOMESA
   (CDFILIAL, CDLOJA,  NRJUNMESA)
VALUES
   (:P_CDFILIAL, :P_CDLOJA, :P_NRJUNMESA))");

// A new group with the listed tables that are still eligible, in one transaction.
ResultVariant setICriaJuncao(const QString &CDFILIAL, const QString &CDLOJA,
                             const QString &NRMESA) noexcept
{
    return runDataServiceCall(true, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        dm.StartTrans();
        const QString NRJUNMESA = dm.PrxJunMesa(CDFILIAL, CDLOJA);
        AdoCommand &insert = dm.acmInsJuncaoMesa;
        insert.setParameter(QStringLiteral("P_CDFILIAL"), CDFILIAL);
        insert.setParameter(QStringLiteral("P_CDLOJA"), CDLOJA);
        insert.setParameter(QStringLiteral("P_NRJUNMESA"), NRJUNMESA);
        insert.execute();
        InsereMesasDaLista(dm, CDFILIAL, CDLOJA, NRJUNMESA, NRMESA);
        dm.CommitTrans();
        notifyTablesChanged(dm, CDFILIAL, CDLOJA);
        return {};
    });
}

} // namespace juntamesa
