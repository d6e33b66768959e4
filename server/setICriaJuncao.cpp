/*
 * Creates a table group in one transaction and reports it through an optional GroupingOutcome. The
 * operation id is looked up first, so a repeated confirmation finds the group it made instead of
 * creating a second one. Otherwise the group row, the operation record and the listed tables are
 * written in that order, and too few grouped tables end in an exception before the commit. When
 * the commit's outcome is unknown, the same id settles it.
 */
#include "platform/DatabaseError.h"
#include "server/DataServiceCall.h"
#include "server/GroupWrites.h"
#include "server/InsertListedTables.h"
#include "server/SettleLostCommit.h"
#include "server/Srv_Dul47152.h"
#include "server/Statements.h"
#include "server/TableChangeNotice.h"

namespace juntamesa {

const QString statements::acmInsJuncaoMesa = QStringLiteral(R"(INSERT INTO JUNCAOMESA
   (CDFILIAL, CDLOJA,  NRJUNMESA)
VALUES
   (:P_CDFILIAL, :P_CDLOJA, :P_NRJUNMESA))");

namespace {

// Throws, so the caller never reaches its commit.
[[noreturn]] void refuseNewGroup(const QString &NRMESA, const QList<LeftOutTable> &leftOut)
{
    QString text = QStringLiteral("Agrupamento não gravado: um agrupamento precisa de pelo menos "
                                  "duas mesas que ainda possam ser agrupadas.")
        + describeRepeated(NRMESA);
    if (!leftOut.isEmpty())
        text += QStringLiteral(" Não podem ser agrupadas: %1.").arg(describeLeftOut(leftOut));
    throw DatabaseError(text);
}

// The confirmation was written before (its answer lost on the way): the group it created.
void reportWrittenBefore(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                         const QString &NRJUNMESA, GroupingOutcome &outcome)
{
    outcome.NRJUNMESA = NRJUNMESA;
    outcome.grouped = groupMembers(dm, CDFILIAL, CDLOJA, NRJUNMESA);
    outcome.alreadyWritten = true;
    // This transaction has inserted nothing by now, so the rollback discards no write.
    dm.RollbackTrans();
}

// The COMMIT's reply was lost: the operation id tells whether the group was written. A write
// that did not commit is said so, and one that did is reported as written, never as failed.
void settleLostCommit(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                      const QUuid &operationId, const DatabaseError &lost, GroupingOutcome &outcome)
{
    const QString written = groupOfLostCommit(dm, CDFILIAL, CDLOJA, operationId, lost);
    // An empty number means that no group was found for the operation.
    if (written.isEmpty())
        throw DatabaseError(QStringLiteral("A conexão com o banco de dados caiu antes de a "
                                           "gravação do agrupamento ser confirmada."));
    outcome.NRJUNMESA = written;
    outcome.grouped = groupMembers(dm, CDFILIAL, CDLOJA, written);
}

} // namespace

// A new group with the listed tables that are still eligible, in one transaction; fewer than
// two write nothing.
ResultVariant setICriaJuncao(const QString &CDFILIAL, const QString &CDLOJA, const QString &NRMESA,
                             const QUuid &operationId, GroupingOutcome *outcome) noexcept
{
    return runDataServiceCall(true, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        dm.requireGroupWrites();
        GroupingOutcome result;
        dm.StartTrans();
        // Taken before the operation lookup and the new number, so that both are decided under the
        // lock.
        lockGroupWrites(dm, CDFILIAL, CDLOJA);
        const QString before = groupOfOperation(dm, CDFILIAL, CDLOJA, operationId);
        if (!before.isEmpty()) {
            reportWrittenBefore(dm, CDFILIAL, CDLOJA, before, result);
        } else {
            result.NRJUNMESA = dm.PrxJunMesa(CDFILIAL, CDLOJA);
            AdoCommand &insert = dm.acmInsJuncaoMesa;
            insert.setParameter(QStringLiteral("P_CDFILIAL"), CDFILIAL);
            insert.setParameter(QStringLiteral("P_CDLOJA"), CDLOJA);
            insert.setParameter(QStringLiteral("P_NRJUNMESA"), result.NRJUNMESA);
            insert.execute();
            recordOperation(dm, CDFILIAL, CDLOJA, result.NRJUNMESA, operationId);
            result.grouped
                = insertListedTables(dm, CDFILIAL, CDLOJA, result.NRJUNMESA, NRMESA, operationId);
            result.leftOut = leftOutTables(dm, CDFILIAL, CDLOJA, NRMESA, result.grouped);
            // Counts the tables really inserted, not those listed: with 5, 7 and 9 listed and only
            // 7 inserted the size is 1, and the group row already inserted must not be committed.
            if (result.grouped.size() < 2)
                refuseNewGroup(NRMESA, result.leftOut);
            try {
                dm.CommitTrans();
            } catch (const DatabaseError &lost) {
                // A commit known to have failed is passed on as it is. If settleLostCommit
                // returns, the group was written and the call goes on to the notice like any other
                // success.
                if (!lost.outcomeUnknown())
                    throw;
                settleLostCommit(dm, CDFILIAL, CDLOJA, operationId, lost, result);
            }
            // A group found from an earlier confirmation sends no notice here.
            notifyTablesChanged(dm, CDFILIAL, CDLOJA);
        }
        // Reached only on success: a refusal throws earlier and leaves the caller's outcome as it
        // was.
        if (outcome)
            *outcome = std::move(result);
        return {};
    });
}

// Makes a new operation id on each call, so calling it twice with the same tables is not
// recognised as a repeat.
ResultVariant setICriaJuncao(const QString &CDFILIAL, const QString &CDLOJA,
                             const QString &NRMESA) noexcept
{
    return setICriaJuncao(CDFILIAL, CDLOJA, NRMESA, QUuid::createUuid(), nullptr);
}

} // namespace juntamesa
