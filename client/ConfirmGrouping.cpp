// Confirming a grouping: a new group from the selection, or the selection added to the group
// being extended.
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/fiscal/LogControleAcess.h"
#include "shared/fiscal_ui/FiscalServices.h"
#include "shared/messages/MensagemMetodo.h"
#include "shared/messages/TextServices.h"

#include <utility>

namespace juntamesa {

namespace {

const QString NRMESA = QStringLiteral("NRMESA");

// The selection's grid stops following its cursor during the walk and the renumbering, and
// follows it again if the screen stays open after a failure.
class DetachedControls
{
public:
    explicit DetachedControls(ClientDataSet &dataSet) : m_dataSet(dataSet)
    {
        m_dataSet.DisableControls();
    }
    ~DetachedControls() { m_dataSet.EnableControls(); }
    DetachedControls(const DetachedControls &) = delete;
    DetachedControls &operator=(const DetachedControls &) = delete;

private:
    ClientDataSet &m_dataSet;
};

// The grouped tables in the order of the list sent: "03_02_01_" with 02 left out gives "03_01_".
QString writtenList(const QString &list, const QStringList &grouped)
{
    QString written;
    for (const QString &table : tableListEntries(list)) {
        if (grouped.contains(table))
            written += table + u'_';
    }
    return written;
}

QString newGroupDetail(const TfrmJuntarMesa &form, const QString &list)
{
    return form.msgPadrao.Msg(QStringLiteral("Mot_Agr_Mes")) + u' ' + list;
}

QString additionDetail(const TfrmJuntarMesa &form, const QString &list)
{
    return form.msgPadrao.Msg(QStringLiteral("Mot_Agrup")) + u' ' + NrJunMesaAtual + u' '
        + form.msgPadrao.Msg(QStringLiteral("Mot_Agr_Adi")) + u' ' + list + u'.';
}

// Our fiscal package keeps the audit entry before the group write wherever the database keeps
// the write's operation id, so that the entry outlives a terminal that dies after the commit.
AuditIntent announceGrouping(const TfrmJuntarMesa &form, GroupingPath path, const QString &detail,
                             const QString &list)
{
    if (LogControleAcess != &LogControleAcessEntry || !rdmJuntarMesa)
        return {};
    const GroupWriteSupport &support = rdmJuntarMesa->groupWriteSupport();
    if (!(path == GroupingPath::NewGroup ? support.operationColumn
                                         : support.membershipOperationColumn))
        return {};
    return AuditIntent(form.m_operationId, form.CdFilial, form.CdCaixa, QStringLiteral("AGR_MES"),
                       form.CdOperadorLogin, form.NmOperadorLogin, 0,
                       form.msgPadrao.Msg(QStringLiteral("Mot_Agr_Mes1")), detail, list);
}

// A write that answered an error may still have committed (its answer lost): the entry kept
// before it is written or dropped as the database holds the write.
const ResultVariant &settledOnError(const ResultVariant &result, AuditIntent &intent)
{
    if (isErrorText(result))
        intent.settle();
    return result;
}

QString leftOutNotice(const QList<LeftOutTable> &leftOut)
{
    return QStringLiteral("Mesas não agrupadas: %1.").arg(describeLeftOut(leftOut));
}

QString writtenWithPendingNotice(const QString &group, const QStringList &pending)
{
    return QStringLiteral("O agrupamento %1 está gravado; não é preciso confirmá-lo de novo. "
                          "Pendente: %2.")
        .arg(group, pending.join(QStringLiteral("; ")));
}

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const EMensagemMetodo &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("erro inesperado");
    }
}

} // namespace

void TfrmJuntarMesa::sbtConfirmarClick(QObject *)
{
    if (EmptyString(NrJunMesaAtual))
        confirmNewGroup();
    else
        confirmAddition();
}

void TfrmJuntarMesa::confirmNewGroup()
{
    if (cdsMesaJun.RecordCount() <= 1) {
        warn(tooFewTablesMessage(), tmBloqueio);
        return;
    }
    if (refuseSeparatorTables(2))
        return;
    if (!PerguntaComPrevia(GroupingPath::NewGroup))
        return;
    const DetachedControls detached(cdsMesaJun);
    const QList<LeftOutTable> withSeparator = tablesWithSeparator();
    const QString mesas = selectedTableList();
    useOperationFor(mesas);
    AuditIntent intent
        = announceGrouping(*this, GroupingPath::NewGroup, newGroupDetail(*this, mesas), mesas);
    GroupingOutcome outcome;
    checkResult(
        settledOnError(setICriaJuncao(CdFilial, CdLoja, mesas, m_operationId, &outcome), intent),
        "setICriaJuncao", {CdFilial, CdLoja, mesas});
    NrJunMesaAtual = outcome.NRJUNMESA;
    outcome.leftOut = withSeparator + outcome.leftOut;
    finishCommittedWrite(outcome, newGroupDetail(*this, writtenList(mesas, outcome.grouped)),
                         GroupingPath::NewGroup);
}

void TfrmJuntarMesa::confirmAddition()
{
    if (cdsMesaJun.IsEmpty()) {
        warn(msgPadrao.Msg(QStringLiteral("OPEINV")), tmBloqueio);
        return;
    }
    try {
        cdsValidaJuncao.setData(checkResult(getVerificaJuncao(CdFilial, CdLoja, NrJunMesaAtual),
                                            "getVerificaJuncao",
                                            {CdFilial, CdLoja, NrJunMesaAtual}));
    } catch (const EMensagemMetodo &error) {
        warn(error.message(), tmBloqueio);
        return;
    } catch (const std::exception &error) {
        warn(QString::fromUtf8(error.what()), tmBloqueio);
        return;
    }
    if (cdsValidaJuncao.fieldText(QStringLiteral("IDSTMESAAUX")) == QStringLiteral("S")) {
        warn(msgPadrao.Msg(QStringLiteral("Conta_Solicitada")), tmInformacao);
        return;
    }
    if (refuseSeparatorTables(1))
        return;
    if (!PerguntaComPrevia(GroupingPath::Addition))
        return;
    const DetachedControls detached(cdsMesaJun);
    const QList<LeftOutTable> withSeparator = tablesWithSeparator();
    const QString mesas = selectedTableList();
    useOperationFor(mesas);
    AuditIntent intent
        = announceGrouping(*this, GroupingPath::Addition, additionDetail(*this, mesas), mesas);
    GroupingOutcome outcome;
    checkResult(settledOnError(
                    setInsereMesa(CdFilial, CdLoja, NrJunMesaAtual, mesas, m_operationId, &outcome),
                    intent),
                "setInsereMesa", {CdFilial, CdLoja, NrJunMesaAtual, mesas});
    outcome.leftOut = withSeparator + outcome.leftOut;
    finishCommittedWrite(outcome, additionDetail(*this, writtenList(mesas, outcome.grouped)),
                         GroupingPath::Addition);
}

// From here on the group is committed: whatever fails (the audit entry, the reload, the seats)
// is told to the cashier as pending and the screen closes as after a success, so that the same
// selection is never offered, nor written, again.
void TfrmJuntarMesa::finishCommittedWrite(const GroupingOutcome &outcome, const QString &detail,
                                          GroupingPath path)
{
    // A new group's entry comes before the success message, an addition's after it.
    const bool auditFirst = path == GroupingPath::NewGroup;
    PendingSteps pending;
    try {
        if (auditFirst)
            writeGroupingAudit(detail, pending);
        warn(successMessage(), tmInformacao);
        if (!outcome.leftOut.isEmpty())
            warn(leftOutNotice(outcome.leftOut), tmInformacao);
        if (!auditFirst)
            writeGroupingAudit(detail, pending);
        runAfterCommit(pending, QStringLiteral("as listas de mesas não foram recarregadas"),
                       [this] { CarregaMesas(); });
        runAfterCommit(pending, QStringLiteral("os lugares das mesas não foram renumerados"),
                       [this, path] { AtualizaPosicoes(NrJunMesaAtual, cdsMesaJun, path); });
        if (!pending.texts.isEmpty())
            warn(writtenWithPendingNotice(NrJunMesaAtual, pending.texts),
                 pending.failed ? tmBloqueio : tmInformacao);
    } catch (...) {
        // A message that cannot be shown must not keep the written selection on the screen.
    }
    close();
    m_operationId = QUuid();
}

// A confirmation sent again with the same group and tables, after an answer that never came or
// an error, keeps its operation id: the data service then finds a write that did commit instead
// of refusing its tables as grouped. Other inputs are another write.
void TfrmJuntarMesa::useOperationFor(const QString &mesas)
{
    const QString inputs = NrJunMesaAtual + u'|' + mesas;
    if (!m_operationId.isNull() && inputs == m_operationInputs)
        return;
    m_operationId = QUuid::createUuid();
    m_operationInputs = inputs;
}

void TfrmJuntarMesa::writeGroupingAudit(const QString &detail, PendingSteps &pending)
{
    try {
        QString reason;
        const AuditWrite written = auditGrouping(detail, &reason);
        if (written != AuditWrite::Written)
            pending.texts.append(auditNotice(written, reason));
        pending.failed = pending.failed || written == AuditWrite::SetAside;
    } catch (...) {
        pending.texts.append(QStringLiteral("o registro de auditoria não foi gravado (%1)")
                                 .arg(errorText(std::current_exception())));
        pending.failed = true;
    }
}

void TfrmJuntarMesa::runAfterCommit(PendingSteps &pending, const QString &whatWasNotDone,
                                    const std::function<void()> &step)
{
    try {
        step();
    } catch (...) {
        pending.texts.append(
            QStringLiteral("%1 (%2)").arg(whatWasNotDone, errorText(std::current_exception())));
        pending.failed = true;
    }
}

// Tables whose number holds the list's separator cannot be written in the list; when too few
// others are left the confirmation is refused before anything is written.
bool TfrmJuntarMesa::refuseSeparatorTables(int minimum)
{
    const QList<LeftOutTable> withSeparator = tablesWithSeparator();
    if (withSeparator.isEmpty() || cdsMesaJun.RecordCount() - withSeparator.size() >= minimum)
        return false;
    warn(QStringLiteral("Operação bloqueada. %1").arg(leftOutNotice(withSeparator)), tmBloqueio);
    return true;
}

QList<LeftOutTable> TfrmJuntarMesa::tablesWithSeparator()
{
    QList<LeftOutTable> tables;
    const int column = cdsMesaJun.fieldIndex(NRMESA);
    for (int row = 0; column >= 0 && row < cdsMesaJun.RecordCount(); ++row) {
        const QString table = fieldText(cdsMesaJun.value(row, column));
        if (table.contains(u'_'))
            tables.append({table, separatorReason()});
    }
    return tables;
}

// Our fiscal package takes the confirmation's operation id; a package standing in for it gets
// the entry through its procedure variable.
AuditWrite TfrmJuntarMesa::auditGrouping(const QString &detail, QString *pendingReason)
{
    const QString reason = msgPadrao.Msg(QStringLiteral("Mot_Agr_Mes1"));
    if (LogControleAcess != &LogControleAcessEntry) {
        LogControleAcess(CdFilial, CdCaixa, QStringLiteral("AGR_MES"), CdOperadorLogin,
                         NmOperadorLogin, 0, reason, detail);
        return AuditWrite::Written;
    }
    return writeAuditEntry(m_operationId, CdFilial, CdCaixa, QStringLiteral("AGR_MES"),
                           CdOperadorLogin, NmOperadorLogin, 0, reason, detail, pendingReason);
}

void TfrmJuntarMesa::CarregaMesas()
{
    cdsNrJuncao.setData(
        checkResult(getNrJuncao(CdFilial, CdLoja), "getNrJuncao", {CdFilial, CdLoja}));
    cdsMesas.setData(checkResult(getMesas(CdFilial, CdLoja), "getMesas", {CdFilial, CdLoja}));
    if (cdsNrJuncao.IsEmpty())
        warn(msgPadrao.Msg(QStringLiteral("N_AGRUPAMENTO")), tmInformacao);
}

} // namespace juntamesa
