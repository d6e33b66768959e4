// Confirming a grouping: a new group from the selection, or the selection added to the group
// being extended.
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "server/Srv_Dul47152.h"
#include "shared/fiscal/FiscalServices.h"
#include "shared/fiscal/LogControleAcess.h"
#include "shared/messages/MensagemMetodo.h"
#include "shared/messages/TextServices.h"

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
QString listaGravada(const QString &mesas, const QStringList &agrupadas)
{
    QString lista;
    for (const QString &mesa : tableListEntries(mesas)) {
        if (agrupadas.contains(mesa))
            lista += mesa + u'_';
    }
    return lista;
}

QString naoAgrupadas(const QList<LeftOutTable> &deixadas)
{
    return QStringLiteral("Mesas não agrupadas: %1.").arg(describeLeftOut(deixadas));
}

QString gravadoComPendencias(const QString &grupo, const QStringList &pendencias)
{
    return QStringLiteral("O agrupamento %1 está gravado; não é preciso confirmá-lo de novo. "
                          "Pendente: %2.")
        .arg(grupo, pendencias.join(QStringLiteral("; ")));
}

QString textoDoErro(std::exception_ptr erro)
{
    try {
        std::rethrow_exception(erro);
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
        ConfirmaNovoAgrupamento();
    else
        ConfirmaAdicaoAoAgrupamento();
}

void TfrmJuntarMesa::ConfirmaNovoAgrupamento()
{
    if (cdsMesaJun.RecordCount() <= 1) {
        Aviso(msgPadrao.Msg(QStringLiteral("OPEINV")), tmBloqueio);
        return;
    }
    if (RecusaSeparador(2))
        return;
    if (!Pergunta(msgPadrao.Msg(QStringLiteral("CONF"))))
        return;
    m_operationId = QUuid::createUuid();
    const DetachedControls detached(cdsMesaJun);
    const QList<LeftOutTable> comSeparador = MesasComSeparador();
    const QString mesas = MontaListaMesas();
    GroupingOutcome outcome;
    MensagemMetodo(setICriaJuncao(CdFilial, CdLoja, mesas, m_operationId, &outcome), true, 0,
                   QStringLiteral("setICriaJuncao"), QString::fromLatin1(UnitName),
                   contexto({CdFilial, CdLoja, mesas}), IdEsquema);
    NrJunMesaAtual = outcome.NRJUNMESA;
    outcome.leftOut = comSeparador + outcome.leftOut;
    ConcluiGravacao(outcome,
                    msgPadrao.Msg(QStringLiteral("Mot_Agr_Mes")) + u' '
                        + listaGravada(mesas, outcome.grouped),
                    true);
}

void TfrmJuntarMesa::ConfirmaAdicaoAoAgrupamento()
{
    if (cdsMesaJun.IsEmpty()) {
        Aviso(msgPadrao.Msg(QStringLiteral("OPEINV")), tmBloqueio);
        return;
    }
    try {
        cdsValidaJuncao.setData(
            MensagemMetodo(getVerificaJuncao(CdFilial, CdLoja, NrJunMesaAtual), true, 0,
                           QStringLiteral("getVerificaJuncao"), QString::fromLatin1(UnitName),
                           contexto({CdFilial, CdLoja, NrJunMesaAtual}), IdEsquema));
    } catch (const EMensagemMetodo &error) {
        Aviso(error.message(), tmBloqueio);
        return;
    } catch (const std::exception &error) {
        Aviso(QString::fromUtf8(error.what()), tmBloqueio);
        return;
    }
    if (cdsValidaJuncao.fieldText(QStringLiteral("IDSTMESAAUX")) == QStringLiteral("S")) {
        Aviso(msgPadrao.Msg(QStringLiteral("Conta_Solicitada")), tmInformacao);
        return;
    }
    if (RecusaSeparador(1))
        return;
    if (!Pergunta(msgPadrao.Msg(QStringLiteral("CONF"))))
        return;
    m_operationId = QUuid::createUuid();
    const DetachedControls detached(cdsMesaJun);
    const QList<LeftOutTable> comSeparador = MesasComSeparador();
    const QString mesas = MontaListaMesas();
    GroupingOutcome outcome;
    MensagemMetodo(setInsereMesa(CdFilial, CdLoja, NrJunMesaAtual, mesas, m_operationId, &outcome),
                   true, 0, QStringLiteral("setInsereMesa"), QString::fromLatin1(UnitName),
                   contexto({CdFilial, CdLoja, NrJunMesaAtual, mesas}), IdEsquema);
    outcome.leftOut = comSeparador + outcome.leftOut;
    ConcluiGravacao(outcome,
                    msgPadrao.Msg(QStringLiteral("Mot_Agrup")) + u' ' + NrJunMesaAtual + u' '
                        + msgPadrao.Msg(QStringLiteral("Mot_Agr_Adi")) + u' '
                        + listaGravada(mesas, outcome.grouped) + u'.',
                    false);
}

// From here on the group is committed: whatever fails (the audit entry, the reload, the seats)
// is told to the cashier as pending and the screen closes as after a success, so that the same
// selection is never offered, nor written, again.
void TfrmJuntarMesa::ConcluiGravacao(const GroupingOutcome &outcome, const QString &detalhe,
                                     bool registroAntes)
{
    Pendencias pendencias;
    try {
        if (registroAntes)
            RegistraAgrupamento(detalhe, pendencias);
        Aviso(msgPadrao.Msg(QStringLiteral("TRANSOK")), tmInformacao);
        if (!outcome.leftOut.isEmpty())
            Aviso(naoAgrupadas(outcome.leftOut), tmInformacao);
        if (!registroAntes)
            RegistraAgrupamento(detalhe, pendencias);
        EtapaAposGravacao(pendencias, QStringLiteral("as listas de mesas não foram recarregadas"),
                          [this] { CarregaMesas(); });
        EtapaAposGravacao(pendencias, QStringLiteral("os lugares das mesas não foram renumerados"),
                          [this] { AtualizaPosicoes(NrJunMesaAtual, cdsMesaJun); });
        if (!pendencias.textos.isEmpty())
            Aviso(gravadoComPendencias(NrJunMesaAtual, pendencias.textos),
                  pendencias.falha ? tmBloqueio : tmInformacao);
    } catch (...) {
        // A message that cannot be shown must not keep the written selection on the screen.
    }
    close();
}

void TfrmJuntarMesa::RegistraAgrupamento(const QString &detalhe, Pendencias &pendencias)
{
    try {
        if (LogAgrupamento(detalhe) == AuditWrite::Pending)
            pendencias.textos.append(
                QStringLiteral("o registro de auditoria ficou guardado neste terminal e será "
                               "gravado assim que o banco de dados responder"));
    } catch (...) {
        pendencias.textos.append(QStringLiteral("o registro de auditoria não foi gravado (%1)")
                                     .arg(textoDoErro(std::current_exception())));
        pendencias.falha = true;
    }
}

void TfrmJuntarMesa::EtapaAposGravacao(Pendencias &pendencias, const QString &oQueFaltou,
                                       const std::function<void()> &etapa)
{
    try {
        etapa();
    } catch (...) {
        pendencias.textos.append(
            QStringLiteral("%1 (%2)").arg(oQueFaltou, textoDoErro(std::current_exception())));
        pendencias.falha = true;
    }
}

// Tables whose number holds the list's separator cannot be written in the list; when too few
// others are left the confirmation is refused before anything is written.
bool TfrmJuntarMesa::RecusaSeparador(int minimo)
{
    const QList<LeftOutTable> comSeparador = MesasComSeparador();
    if (comSeparador.isEmpty() || cdsMesaJun.RecordCount() - comSeparador.size() >= minimo)
        return false;
    Aviso(QStringLiteral("Operação bloqueada. %1").arg(naoAgrupadas(comSeparador)), tmBloqueio);
    return true;
}

QList<LeftOutTable> TfrmJuntarMesa::MesasComSeparador()
{
    QList<LeftOutTable> mesas;
    const int coluna = cdsMesaJun.fieldIndex(NRMESA);
    for (int linha = 0; coluna >= 0 && linha < cdsMesaJun.RecordCount(); ++linha) {
        const QString mesa = fieldText(cdsMesaJun.value(linha, coluna));
        if (mesa.contains(u'_'))
            mesas.append({mesa, separatorReason()});
    }
    return mesas;
}

// Tables 01, 02 and 03 give 03_02_01_: each number and "_" goes in front of the text so far; a
// number holding "_" is left out. The walk leaves the selection on its last row.
QString TfrmJuntarMesa::MontaListaMesas()
{
    QString mesas;
    cdsMesaJun.First();
    while (!cdsMesaJun.Eof()) {
        const QString mesa = cdsMesaJun.fieldText(NRMESA);
        if (!mesa.contains(u'_'))
            mesas.prepend(mesa + u'_');
        cdsMesaJun.Next();
    }
    return mesas;
}

// Our fiscal package takes the confirmation's operation id; a package standing in for it gets
// the entry through its procedure variable.
AuditWrite TfrmJuntarMesa::LogAgrupamento(const QString &detalhe)
{
    const QString motivo = msgPadrao.Msg(QStringLiteral("Mot_Agr_Mes1"));
    if (LogControleAcess != &LogControleAcessEntry) {
        LogControleAcess(CdFilial, CdCaixa, QStringLiteral("AGR_MES"), CdOperadorLogin,
                         NmOperadorLogin, 0, motivo, detalhe);
        return AuditWrite::Written;
    }
    return writeAuditEntry(m_operationId, CdFilial, CdCaixa, QStringLiteral("AGR_MES"),
                           CdOperadorLogin, NmOperadorLogin, 0, motivo, detalhe);
}

void TfrmJuntarMesa::CarregaMesas()
{
    cdsNrJuncao.setData(MensagemMetodo(getNrJuncao(CdFilial, CdLoja), true, 0,
                                       QStringLiteral("getNrJuncao"), QString::fromLatin1(UnitName),
                                       contexto({CdFilial, CdLoja}), IdEsquema));
    cdsMesas.setData(MensagemMetodo(getMesas(CdFilial, CdLoja), true, 0, QStringLiteral("getMesas"),
                                    QString::fromLatin1(UnitName), contexto({CdFilial, CdLoja}),
                                    IdEsquema));
    if (cdsNrJuncao.IsEmpty())
        Aviso(msgPadrao.Msg(QStringLiteral("N_AGRUPAMENTO")), tmInformacao);
}

} // namespace juntamesa
