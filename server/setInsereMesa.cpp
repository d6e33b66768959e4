#include "platform/DatabaseError.h"
#include "server/DataServiceCall.h"
#include "server/GroupWrites.h"
#include "server/InsereMesasDaLista.h"
#include "server/Srv_Dul47152.h"
#include "server/TableChangeNotice.h"

namespace juntamesa {

namespace {

[[noreturn]] void refuseMissingGroup(const QString &NRJUNMESA, const QString &NRMESA)
{
    throw DatabaseError(QStringLiteral("O agrupamento %1 não existe nesta loja; as mesas %2 não "
                                       "foram adicionadas.")
                            .arg(NRJUNMESA, tableListEntries(NRMESA).join(QStringLiteral(", "))));
}

[[noreturn]] void refuseEmptyAddition(const QString &NRJUNMESA, const QList<LeftOutTable> &leftOut)
{
    QString text = QStringLiteral("Nenhuma mesa foi adicionada ao agrupamento %1").arg(NRJUNMESA);
    text += leftOut.isEmpty() ? QStringLiteral(": nenhuma mesa foi informada.")
                              : QStringLiteral(": %1.").arg(describeLeftOut(leftOut));
    throw DatabaseError(text);
}

} // namespace

// Adds the listed tables that are still eligible to an existing group, in one transaction; a
// group that does not exist, or no eligible table, writes nothing.
ResultVariant setInsereMesa(const QString &CDFILIAL, const QString &CDLOJA,
                            const QString &NRJUNMESA, const QString &NRMESA,
                            const QUuid &operationId, GroupingOutcome *outcome) noexcept
{
    Q_UNUSED(operationId); // an addition leaves no row of its own to carry it
    return runDataServiceCall(true, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        dm.requireGroupWrites();
        GroupingOutcome result;
        result.NRJUNMESA = NRJUNMESA;
        dm.StartTrans();
        lockGroupWrites(dm, CDFILIAL, CDLOJA);
        if (!groupExists(dm, CDFILIAL, CDLOJA, NRJUNMESA))
            refuseMissingGroup(NRJUNMESA, NRMESA);
        result.grouped = InsereMesasDaLista(dm, CDFILIAL, CDLOJA, NRJUNMESA, NRMESA);
        result.leftOut = leftOutTables(dm, CDFILIAL, CDLOJA, NRMESA, result.grouped);
        if (result.grouped.isEmpty())
            refuseEmptyAddition(NRJUNMESA, result.leftOut);
        dm.CommitTrans();
        notifyTablesChanged(dm, CDFILIAL, CDLOJA);
        if (outcome)
            *outcome = std::move(result);
        return {};
    });
}

ResultVariant setInsereMesa(const QString &CDFILIAL, const QString &CDLOJA,
                            const QString &NRJUNMESA, const QString &NRMESA) noexcept
{
    return setInsereMesa(CDFILIAL, CDLOJA, NRJUNMESA, NRMESA, QUuid::createUuid(), nullptr);
}

} // namespace juntamesa
