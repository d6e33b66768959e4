#include "server/DataServiceCall.h"
#include "server/InsereMesasDaLista.h"
#include "server/Srv_Dul47152.h"
#include "server/TableChangeNotice.h"

namespace juntamesa {

// Adds the listed tables that are still eligible to an existing group, in one transaction.
ResultVariant setInsereMesa(const QString &CDFILIAL, const QString &CDLOJA,
                            const QString &NRJUNMESA, const QString &NRMESA) noexcept
{
    return runDataServiceCall(true, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        dm.StartTrans();
        InsereMesasDaLista(dm, CDFILIAL, CDLOJA, NRJUNMESA, NRMESA);
        dm.CommitTrans();
        notifyTablesChanged(dm, CDFILIAL, CDLOJA);
        return {};
    });
}

} // namespace juntamesa
