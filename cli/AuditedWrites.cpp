/*
 * Runs the command line's grouping, undo and take-out writes together with their audit entries,
 * and prints what the audit outbox holds. Each write pins the store, draws one operation id and
 * prepares an intent, then calls the data service and, if that succeeds, writes the entry under
 * the same id. The entry's final text comes after the write because only the result tells which
 * tables were really grouped or freed. The group writes work through the global rdmJuntarMesa,
 * which must be set before they are called.
 */
#include "cli/AuditedWrites.h"

#include "cli/Cli.h"
#include "platform/DataPacket.h"
#include "platform/DatabaseError.h"
#include "server/GroupingOutcome.h"
#include "server/SeatHistory.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"
#include "server/UndoPlan.h"
#include "shared/database/GetStringConexVek.h"
#include "shared/fiscal/AuditOutbox.h"
#include "shared/fiscal/LogControleAcess.h"
#include "shared/fiscal/TerminalStore.h"
#include "shared/terminal/TerminalContext.h"

#include <functional>

namespace juntamesa::cli {

namespace {

const QString GroupingReason = QStringLiteral("Agrupamento de mesa.");
const QString UndoReason = QStringLiteral("Desfazimento de agrupamento de mesa.");
const QString TakeOutReason = QStringLiteral("Retirada de mesa do agrupamento.");

// One of two writes, chosen by addition: tables joining an existing group, or a new group. Members
// are filled by position in runAuditedGroupWrite, so their order matters.
struct GroupWrite
{
    bool addition;
    QString CDFILIAL;
    QString CDLOJA;
    // Null for a new group, where neither detail nor run reads it.
    QString NRJUNMESA;
    QString NRMESA;

    QString detail(const QString &list) const
    {
        return addition ? QStringLiteral("No agrupamento nº %1 foram adicionadas as mesas nº %2.")
                              .arg(NRJUNMESA, list)
                        : QStringLiteral("Mesas agrupadas: ") + list;
    }

    ResultVariant run(const QUuid &operationId, GroupingOutcome &outcome) const
    {
        return addition ? setInsereMesa(CDFILIAL, CDLOJA, NRJUNMESA, NRMESA, operationId, &outcome)
                        : setICriaJuncao(CDFILIAL, CDLOJA, NRMESA, operationId, &outcome);
    }

    bool keepsOperationIds() const
    {
        // The two writes depend on different columns, so support for one says nothing about the
        // other.
        const GroupWriteSupport &support = rdmJuntarMesa->groupWriteSupport();
        return addition ? support.membershipOperationColumn : support.operationColumn;
    }
};

// The tables of the list the write grouped, in list order, as the list writes them.
QString groupedList(const QString &list, const QStringList &grouped)
{
    // Walks the requested list rather than grouped, so the operator's order is kept: entries 001,
    // 002, 003 with 003 and 001 grouped give "001_003_", each table followed by its underscore.
    QString written;
    for (const QString &table : tableListEntries(list)) {
        if (grouped.contains(table))
            written += table + u'_';
    }
    return written;
}

// Returns false only when a DatabaseError is caught. An entry that is not Written but raises
// nothing is reported on err and still counts as success, since the group change itself already
// stands.
bool writeEntry(const QUuid &operationId, const QString &CDFILIAL, const QString &CDOPERACAO,
                const CliOperator &who, const QString &reason, const QString &detail,
                QTextStream &err)
{
    try {
        QString why;
        const AuditWrite written
            = writeAuditEntry(operationId, CDFILIAL, who.CDCAIXA, CDOPERACAO, who.CDOPERADOR,
                              who.NMOPERADOR, 0, reason, detail, &why);
        if (written != AuditWrite::Written) {
            const QString notice = auditNotice(written, why);
            err << notice.front().toUpper() << notice.mid(1) << ".\n";
        }
        return true;
    } catch (const DatabaseError &e) {
        err << e.message() << '\n';
        return false;
    }
}

int runGroupWrite(const GroupWrite &write, const CliOperator &who, QTextStream &err)
{
    // Declared first, so it is released last, after the intent and the entry are done with.
    const TerminalStorePin store({write.CDFILIAL, write.CDLOJA});
    const QUuid operationId = QUuid::createUuid();
    AuditIntent intent;
    // Without the operation-id column the intent stays default-constructed, and the entry is
    // written only after the group.
    if (write.keepsOperationIds()) {
        // The intent carries the whole requested list, as the outcome is not known yet; the entry
        // written at the end names only the grouped tables.
        intent = AuditIntent(operationId, write.CDFILIAL, who.CDCAIXA, QStringLiteral("AGR_MES"),
                             who.CDOPERADOR, who.NMOPERADOR, 0, GroupingReason,
                             write.detail(write.NRMESA), write.NRMESA);
    }
    GroupingOutcome outcome;
    const ResultVariant result = write.run(operationId, outcome);
    if (const QString *error = std::get_if<QString>(&result)) {
        // The write was refused, so its intent is settled before returning and no entry is
        // written.
        intent.settle();
        err << *error << '\n';
        return Failure;
    }
    // Failure here means the entry raised a database error, although the group has already been
    // written.
    return writeEntry(operationId, write.CDFILIAL, QStringLiteral("AGR_MES"), who, GroupingReason,
                      write.detail(groupedList(write.NRMESA, outcome.grouped)), err)
        ? Success
        : Failure;
}

// An undo or a take-out; detail names the tables it frees by FreedTablesSlot.
struct UndoWrite
{
    QString CDOPERACAO;
    QString reason;
    QString detail;
    // Called once, with the id the intent was given.
    std::function<ResultVariant(const QUuid &)> run;
};

AuditedUndo runUndoWrite(const QStringList &values, const UndoWrite &write, const CliOperator &who,
                         QTextStream &err)
{
    // Needs at least three values: the first two pin the store and the third is the group being
    // undone.
    const TerminalStorePin store({values[0], values[1]});
    const QUuid operationId = QUuid::createUuid();
    AuditIntent intent = AuditIntent::beforeUndo(operationId, values[0], who.CDCAIXA,
                                                 write.CDOPERACAO, who.CDOPERADOR, who.NMOPERADOR,
                                                 write.reason, write.detail, values[2]);
    ResultVariant result = write.run(operationId);
    if (isErrorText(result)) {
        intent.settle();
        return {std::move(result)};
    }
    // Must come before the result is moved into the return value, as the freed tables are read
    // from its packet.
    const QString detail
        = withFreedTables(write.detail, undoTablesOf(std::get<DataPacket>(result)));
    return {std::move(result),
            writeEntry(operationId, values[0], write.CDOPERACAO, who, write.reason, detail, err)};
}

} // namespace

CliOperator cliOperator(const QString &operatorCode)
{
    DataPacket file;
    TerminalContext context;
    if (readTerminalContextFile(file))
        context = terminalContextOf(file, MissingColumn::IsEmpty);
    // A null code means the terminal's logged-in operator. A different code is taken with a blank
    // name, because the context holds only the logged-in operator's name; the till comes from the
    // context either way.
    if (!operatorCode.isNull() && operatorCode != context.CDOPERADORLOGIN)
        return {context.CDCAIXA, operatorCode, QString()};
    return {context.CDCAIXA, context.CDOPERADORLOGIN, context.NMOPERADORLOGIN};
}

std::optional<int> runAuditedGroupWrite(const QString &name, const QStringList &values,
                                        const CliOperator &who, QTextStream &err)
{
    if (name == QStringLiteral("setICriaJuncao") && values.size() == 3)
        return runGroupWrite({false, values[0], values[1], QString(), values[2]}, who, err);
    if (name == QStringLiteral("setInsereMesa") && values.size() == 4)
        return runGroupWrite({true, values[0], values[1], values[2], values[3]}, who, err);
    // Any other name, or a wrong number of values, yields nullopt and writes nothing, which the
    // caller can tell apart from an exit status.
    return std::nullopt;
}

AuditedUndo runAuditedUndo(const QStringList &values, const CliOperator &who, QTextStream &err)
{
    // The values are captured by reference, which holds because the write runs before this call
    // returns. The slot is appended after arg() has filled in the group number, so that
    // substitution cannot touch it.
    return runUndoWrite(
        values,
        {QStringLiteral("DES_MES"), UndoReason,
         QStringLiteral("Agrupamento desfeito nº %1, mesas liberadas: ").arg(values[2])
             + FreedTablesSlot + u'.',
         [&values](const QUuid &operationId) {
             return setDesfazJuncao(values[0], values[1], values[2], operationId);
         }},
        who, err);
}

AuditedUndo runAuditedTakeOut(const QStringList &values, const CliOperator &who, QTextStream &err)
{
    // Reads values[3], so it needs four values. Group 12 and table 005 give "Mesa 005 retirada do
    // agrupamento nº 12, mesas liberadas: ", then the slot that the freed tables fill once the
    // write has answered.
    return runUndoWrite(values,
                        {QStringLiteral("RET_MES"), TakeOutReason,
                         QStringLiteral("Mesa %1 retirada do agrupamento nº %2, mesas liberadas: ")
                                 .arg(values[3], values[2])
                             + FreedTablesSlot + u'.',
                         [&values](const QUuid &operationId) {
                             return setRetiraMesa(values[0], values[1], values[2], values[3],
                                                  operationId);
                         }},
                        who, err);
}

int listAuditOutbox(QTextStream &out)
{
    // The outbox directory follows from the connection string, so the list belongs to the database
    // currently configured.
    const AuditOutbox box(AuditOutbox::directoryFor(GetStringConexVek()));
    // An entry with an undone group still has the open slot in its detail, so "(a confirmar)" is
    // shown in place of the freed tables.
    const auto line = [&out](const PendingAuditEntry &entry) {
        out << "  " << entry.DTHRLOG.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << ' '
            << entry.CDOPERACAO << ' '
            << (entry.undoneGroup.isEmpty()
                    ? entry.DSDETALHE
                    : withFreedTables(entry.DSDETALHE, {QStringLiteral("(a confirmar)")}))
            << " (" << entry.operationId.toString(QUuid::WithoutBraces) << ")\n";
    };
    const QList<PendingAuditEntry> waiting = box.pending();
    out << "Aguardando o banco de dados: " << waiting.size() << '\n';
    for (const PendingAuditEntry &entry : waiting)
        line(entry);
    // Entries the database refused, each paired with the reason that is printed below it.
    const QList<std::pair<PendingAuditEntry, QString>> aside = box.setAsideEntries();
    out << "Recusados pelo banco de dados (não serão gravados): " << aside.size() << '\n';
    for (const auto &[entry, reason] : aside) {
        line(entry);
        out << "    motivo: " << reason << '\n';
    }
    // Waiting or refused entries do not change the exit status; this only reports them.
    return Success;
}

} // namespace juntamesa::cli
