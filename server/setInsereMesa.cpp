#include "platform/DatabaseError.h"
#include "server/DataServiceCall.h"
#include "server/GroupWrites.h"
#include "server/InsertListedTables.h"
#include "server/SettleLostCommit.h"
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

// The COMMIT's reply was lost: the operation id tells whether the tables were added. A write
// that did not commit is said so, and one that did is reported as written, never as failed.
void settleLostCommit(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                      const QUuid &operationId, const DatabaseError &lost, GroupingOutcome &outcome)
{
    const GroupingOutcome written = additionOfLostCommit(dm, CDFILIAL, CDLOJA, operationId, lost);
    if (written.grouped.isEmpty())
        throw DatabaseError(QStringLiteral("A conexão com o banco de dados caiu antes de a "
                                           "gravação das mesas no agrupamento %1 ser confirmada.")
                                .arg(outcome.NRJUNMESA));
    outcome.grouped = written.grouped;
}

void addTables(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
               const QString &NRMESA, const QUuid &operationId, GroupingOutcome &result)
{
    if (!groupExists(dm, CDFILIAL, CDLOJA, result.NRJUNMESA))
        refuseMissingGroup(result.NRJUNMESA, NRMESA);
    try {
        result.grouped
            = insertListedTables(dm, CDFILIAL, CDLOJA, result.NRJUNMESA, NRMESA, operationId);
    } catch (const DatabaseError &e) {
        // The group was there when looked at: an undo committed since.
        if (e.fault() != Fault::ParentGone)
            throw;
        throw DatabaseError(
            QStringLiteral("O agrupamento %1 foi desfeito por outro terminal; nada foi gravado.")
                .arg(result.NRJUNMESA),
            e.nativeCode(), e.fault());
    }
    result.leftOut = leftOutTables(dm, CDFILIAL, CDLOJA, NRMESA, result.grouped);
    if (result.grouped.isEmpty())
        refuseEmptyAddition(result.NRJUNMESA, result.leftOut);
    try {
        dm.CommitTrans();
    } catch (const DatabaseError &lost) {
        if (!lost.outcomeUnknown())
            throw;
        settleLostCommit(dm, CDFILIAL, CDLOJA, operationId, lost, result);
    }
    notifyTablesChanged(dm, CDFILIAL, CDLOJA);
}

} // namespace

// Adds the listed tables that are still eligible to an existing group, in one transaction; a
// group that does not exist, or no eligible table, writes nothing. A confirmation written before
// (its answer lost on the way) writes nothing again and reports the tables it added.
ResultVariant setInsereMesa(const QString &CDFILIAL, const QString &CDLOJA,
                            const QString &NRJUNMESA, const QString &NRMESA,
                            const QUuid &operationId, GroupingOutcome *outcome) noexcept
{
    return runDataServiceCall(true, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        dm.requireGroupWrites();
        dm.StartTrans();
        lockGroupWrites(dm, CDFILIAL, CDLOJA);
        GroupingOutcome result = membershipsOfOperation(dm, CDFILIAL, CDLOJA, operationId);
        if (!result.grouped.isEmpty()) {
            result.alreadyWritten = true;
            dm.RollbackTrans();
        } else {
            result.NRJUNMESA = NRJUNMESA;
            addTables(dm, CDFILIAL, CDLOJA, NRMESA, operationId, result);
        }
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
