// Confirming a grouping: a new group from the selection, or the selection added to the group
// being extended.
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "server/Srv_Dul47152.h"
#include "shared/fiscal/FiscalServices.h"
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
        Aviso(tooFewTablesMessage(), tmBloqueio);
        return;
    }
    if (!PerguntaComPrevia(GroupingPath::NewGroup))
        return;
    m_operationId = QUuid::createUuid();
    const DetachedControls detached(cdsMesaJun);
    const QString mesas = MontaListaMesas();
    MensagemMetodo(setICriaJuncao(CdFilial, CdLoja, mesas), true, 0,
                   QStringLiteral("setICriaJuncao"), QString::fromLatin1(UnitName),
                   contexto({CdFilial, CdLoja, mesas}), IdEsquema);
    LogAgrupamento(msgPadrao.Msg(QStringLiteral("Mot_Agr_Mes")) + u' ' + mesas);
    Aviso(successMessage(), tmInformacao);
    CarregaMesas();
    // After the walk the selection stands on its last table, whose membership names the group.
    const QString ultimaMesa = cdsMesaJun.fieldText(NRMESA);
    if (cdsMesas.Locate(NRMESA, ultimaMesa))
        NrJunMesaAtual = cdsMesas.fieldText(QStringLiteral("NRJUNMESA"));
    AtualizaPosicoes(NrJunMesaAtual, cdsMesaJun, GroupingPath::NewGroup);
    close();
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
    if (!PerguntaComPrevia(GroupingPath::Addition))
        return;
    m_operationId = QUuid::createUuid();
    const DetachedControls detached(cdsMesaJun);
    const QString mesas = MontaListaMesas();
    MensagemMetodo(setInsereMesa(CdFilial, CdLoja, NrJunMesaAtual, mesas), true, 0,
                   QStringLiteral("setInsereMesa"), QString::fromLatin1(UnitName),
                   contexto({CdFilial, CdLoja, NrJunMesaAtual, mesas}), IdEsquema);
    Aviso(successMessage(), tmInformacao);
    LogAgrupamento(msgPadrao.Msg(QStringLiteral("Mot_Agrup")) + u' ' + NrJunMesaAtual + u' '
                   + msgPadrao.Msg(QStringLiteral("Mot_Agr_Adi")) + u' ' + mesas + u'.');
    CarregaMesas();
    AtualizaPosicoes(NrJunMesaAtual, cdsMesaJun, GroupingPath::Addition);
    close();
}

// Tables 01, 02 and 03 give 03_02_01_: each number and "_" goes in front of the text so far.
// The walk leaves the selection on its last row.
QString TfrmJuntarMesa::MontaListaMesas()
{
    QString mesas;
    cdsMesaJun.First();
    while (!cdsMesaJun.Eof()) {
        mesas.prepend(cdsMesaJun.fieldText(NRMESA) + u'_');
        cdsMesaJun.Next();
    }
    return mesas;
}

void TfrmJuntarMesa::LogAgrupamento(const QString &detalhe)
{
    LogControleAcess(CdFilial, CdCaixa, QStringLiteral("AGR_MES"), CdOperadorLogin, NmOperadorLogin,
                     0, msgPadrao.Msg(QStringLiteral("Mot_Agr_Mes1")), detalhe);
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
