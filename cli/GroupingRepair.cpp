/*
 * Runs the commands that undo a grouping, take one table out of it or finish pending renumberings.
 * runGroupingRepair picks the command by name and argument count; each command opens its own
 * Module, calls the service and prints what changed and what was left alone.
 */
#include "cli/GroupingRepair.h"

#include "cli/Cli.h"
#include "seats/GroupRenumbering.h"
#include "server/SeatHistory.h"
#include "server/TrdmJuntarMesa.h"
#include "server/UndoPlan.h"

namespace juntamesa::cli {

namespace {

// The data module for one command.
class Module
{
public:
    // Publishes the module in the same global as the DataModule of cli/Cli.cpp, so the two must
    // not overlap: whichever ends first clears the pointer.
    Module()
    {
        // Published once connected: a failure leaves the module half made, then gone.
        m_module.adcJuntarMesa.setConnected(true);
        rdmJuntarMesa = &m_module;
    }
    ~Module() { rdmJuntarMesa = nullptr; }
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

private:
    TrdmJuntarMesa m_module;
};

// The items an undo or a table taken out left on their seat, and why.
void printLeft(const QList<UndoItem> &left, QTextStream &out)
{
    // Only items moved since the grouping get a line each; the other situations are left to
    // undoNotices, which receives the whole list.
    for (const UndoItem &item : left) {
        if (item.situation != UndoSituation::MovedSince)
            continue;
        out << "Mantido no lugar atual (mudou depois do agrupamento): mesa " << item.change.NRMESA
            << ", venda " << item.change.NRVENDAREST << ", item " << item.change.NRPRODCOMVEN
            << '\n';
    }
    for (const QString &notice : undoNotices(left))
        out << notice << '\n';
}

int undo(const QStringList &values, const CliOperator &who, QTextStream &out, QTextStream &err)
{
    // Never named again, but it must outlive the calls below: its lifetime keeps the connection
    // published.
    const Module module;
    const auto [result, audited] = runAuditedUndo(values, who, err);
    if (const QString *error = std::get_if<QString>(&result)) {
        err << *error << '\n';
        return Failure;
    }
    const auto &answer = std::get<DataPacket>(result);
    out << "Agrupamento " << values[2] << " desfeito.\n";
    printLeft(undoItemsOf(answer), out);
    // The undo has taken place even when this returns Failure: status 1 then means that its audit
    // entry was neither written nor kept, with the reason already on err.
    return audited ? Success : Failure;
}

int takeOut(const QStringList &values, const CliOperator &who, QTextStream &out, QTextStream &err)
{
    const Module module;
    const auto [result, audited] = runAuditedTakeOut(values, who, err);
    if (const QString *error = std::get_if<QString>(&result)) {
        err << *error << '\n';
        return Failure;
    }
    const auto &answer = std::get<DataPacket>(result);
    const QStringList freed = undoTablesOf(answer);
    out << "Mesa " << values[3] << " retirada do agrupamento " << values[2] << ".\n";
    // Taking out one table normally frees that table alone. More than one means the grouping was
    // dissolved with it: if 11 is taken out and the answer lists 11 and 12, the second message
    // names both.
    if (freed.size() > 1) {
        out << "Agrupamento " << values[2]
            << " desfeito, mesas liberadas: " << freed.join(QStringLiteral(", ")) << ".\n";
    }
    printLeft(undoItemsOf(answer), out);
    // As in undo, a lost audit entry alone gives Failure although the table is out.
    return audited ? Success : Failure;
}

// Can succeed in part: the groups finished are printed even when others failed, and any error
// makes the status 1. Items that kept their seat are reported but do not count as a failure.
int finishPending(const QStringList &values, QTextStream &out, QTextStream &err)
{
    const Module module;
    const PendingOutcome outcome = finishPendingRenumberings(values[0], values[1]);
    for (const QString &group : outcome.groups)
        out << "Lugares renumerados no agrupamento " << group << ".\n";
    // Said only when there were no errors either, since a failed group is still pending.
    if (outcome.groups.isEmpty() && outcome.errors.isEmpty())
        out << "Nenhuma renumeração pendente.\n";
    if (outcome.kept > 0)
        out << outcome.kept
            << " itens mudaram de lugar depois da leitura e ficaram como estavam.\n";
    for (const QString &error : outcome.errors)
        err << error << '\n';
    return outcome.errors.isEmpty() ? Success : Failure;
}

} // namespace

// The sizes tested here are what allows the commands to index values freely. When name or count
// does not match, nothing is opened or printed and the caller goes on.
std::optional<int> runGroupingRepair(const QString &name, const QStringList &values,
                                     const CliOperator &who, QTextStream &out, QTextStream &err)
{
    if (name == QStringLiteral("setDesfazJuncao") && values.size() == 3)
        return undo(values, who, out, err);
    if (name == QStringLiteral("setRetiraMesa") && values.size() == 4)
        return takeOut(values, who, out, err);
    if (name == QStringLiteral("setRenumeraPendentes") && values.size() == 2)
        return finishPending(values, out, err);
    return std::nullopt;
}

QString groupingRepairUsage()
{
    return QStringLiteral("  setDesfazJuncao CDFILIAL CDLOJA NRJUNMESA    (desfaz o agrupamento)\n"
                          "  setRetiraMesa CDFILIAL CDLOJA NRJUNMESA NRMESA    (retira a mesa do "
                          "agrupamento)\n"
                          "  setRenumeraPendentes CDFILIAL CDLOJA    (termina as renumerações "
                          "interrompidas)\n");
}

} // namespace juntamesa::cli
