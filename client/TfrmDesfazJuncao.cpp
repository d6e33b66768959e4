#include "client/TfrmDesfazJuncao.h"

#include "client/ButtonPictures.h"
#include "client/GroupOnOpening.h"
#include "client/ScreenColors.h"
#include "client/TFooterLabel.h"
#include "client/TShape.h"
#include "seats/SeatRenumbering.h"
#include "server/SeatHistory.h"
#include "server/Srv_Dul47152.h"
#include "shared/controls/CentreDialog.h"
#include "shared/controls/KeyHolds.h"
#include "shared/controls/TBlendedBitBtn.h"
#include "shared/controls/WindowKeyGate.h"
#include "shared/fiscal_ui/FiscalServices.h"
#include "shared/messages/ErrorHandler.h"
#include "shared/messages/TextServices.h"
#include "shared/terminal/TerminalContext.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMap>

namespace juntamesa {

namespace {

QFont arial(int pixels, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel *label(QWidget *form, const QRect &geometry, const QFont &font, const char *name)
{
    auto *result = new QLabel(form);
    result->setGeometry(geometry);
    result->setFont(font);
    result->setTextFormat(Qt::PlainText);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

} // namespace

template<class F>
void TfrmDesfazJuncao::guarded(const char *method, F &&handler)
{
    runGuarded(ErrorContext {QString::fromLatin1(method), QString::fromLatin1(UnitName),
                             CdFilial + u'-' + CdLoja + u'-' + NrJunMesa, IdEsquema},
               std::forward<F>(handler));
}

TfrmDesfazJuncao::TfrmDesfazJuncao(const QString &number, QWidget *owner)
    : QDialog(owner), NrJunMesa(number)
{
    setObjectName(QStringLiteral("frmDesfazJuncao"));
    setModal(true);
    createComponents();
    loadTerminalContext();
    lblCabec->setText(
        msgPadrao.Msg(QStringLiteral("DESFAZ")).replace(QStringLiteral("%s"), number));
    lblInstrucao->setText(msgPadrao.Msg(QStringLiteral("DESFAZ_CONF")));
    lblCodTela->setText(MontaRodapeGeral(false, QStringLiteral("DUL47152"), QStringLiteral("S")));
    connect(sbtConfirmar, &QAbstractButton::clicked, this,
            [this] { guarded("sbtConfirmarClick", [this] { sbtConfirmarClick(); }); });
    connect(sbtSair, &QAbstractButton::clicked, this, &QDialog::reject);
    new WindowKeyGate(*this);
}

void TfrmDesfazJuncao::createComponents()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Desfazer Agrupamento"));
    setFixedSize(460, 290);
    Shape1 = new TShape(this);
    Shape1->setGeometry(0, 0, 460, 290);
    Shape1->setPen(ScreenColors::accent, 2);
    Shape1->setBrush(ScreenColors::white);
    lblCabec = label(this, {9, 7, 400, 21}, arial(16, true), "lblCabec");
    lblCabec->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblAviso = label(this, {9, 27, 400, 14}, arial(11, true), "lblAviso");
    lblAviso->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QPalette accent = lblAviso->palette();
    accent.setColor(QPalette::WindowText, ScreenColors::accent);
    lblAviso->setPalette(accent);
    lblLugares = label(this, {20, 42, 330, 200}, arial(12, false), "lblLugares");
    lblLugares->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblLugares->setWordWrap(true);
    lblInstrucao = label(this, {20, 246, 330, 22}, arial(11, true), "lblInstrucao");
    sbtConfirmar = new TBlendedBitBtn(this);
    sbtConfirmar->setObjectName(QStringLiteral("sbtConfirmar"));
    sbtConfirmar->setGeometry(359, 208, 95, 61);
    sbtConfirmar->setShape(ButtonShape::RoundRect);
    sbtConfirmar->setFillColor(ScreenColors::confirmFill);
    sbtConfirmar->setPressedFillColor(ScreenColors::grey);
    sbtConfirmar->setPressedFontColor(ScreenColors::white);
    sbtConfirmar->setFontColor(ScreenColors::white);
    sbtConfirmar->setFont(arial(13, true));
    sbtConfirmar->setText(QStringLiteral("Desfazer"));
    sbtConfirmar->setPicturePlacement(PicturePlacement::AboveCaption);
    setButtonSymbol(*sbtConfirmar, ButtonSymbol::Check);
    sbtConfirmar->setFocusPolicy(Qt::NoFocus);
    sbtSair = new TBlendedBitBtn(this);
    sbtSair->setObjectName(QStringLiteral("sbtSair"));
    sbtSair->setGeometry(413, 4, 37, 30);
    sbtSair->setShape(ButtonShape::RoundRect);
    setButtonSymbol(*sbtSair, ButtonSymbol::Cross);
    sbtSair->setFocusPolicy(Qt::NoFocus);
    lblCodTela = new TFooterLabel(454, this);
    lblCodTela->setObjectName(QStringLiteral("lblCodTela"));
    lblCodTela->setGeometry(316, 272, 138, 14);
    lblCodTela->setFont(arial(11, false));
    centreDialog(*this, nullptr);
}

// The terminal context, as the grouping screen reads it; without the file it stays empty.
void TfrmDesfazJuncao::loadTerminalContext()
{
    DataPacket file;
    if (readTerminalContextFile(file))
        useTerminalContext(terminalContextOf(file, MissingColumn::Fails));
}

// What the undo would refuse is said as the screen opens, with the undo button off; the undo
// checks again, since another terminal may change the group meanwhile.
void TfrmDesfazJuncao::loadPreview()
{
    const QString refusal = groupRefusalOnOpening(NrJunMesa);
    lblAviso->setText(refusal);
    sbtConfirmar->setEnabled(refusal.isEmpty());
    const DataPacket previa = checkResult(getDesfazJuncao(CdFilial, CdLoja, NrJunMesa),
                                          "getDesfazJuncao", {CdFilial, CdLoja, NrJunMesa});
    QList<SeatChange> restaurar = seatChangesOf(previa);
    m_mesas.clear();
    for (const SeatChange &linha : std::as_const(restaurar)) {
        if (!m_mesas.contains(linha.NRMESA))
            m_mesas.append(linha.NRMESA);
    }
    restaurar.removeIf([](const SeatChange &linha) { return linha.NRVENDAREST.isEmpty(); });
    if (m_mesas.isEmpty()) {
        lblLugares->clear();
        return;
    }
    QStringList linhas {msgPadrao.Msg(QStringLiteral("PREV_MESAS"))
                            .replace(QStringLiteral("%s"), m_mesas.join(QStringLiteral(", ")))};
    if (restaurar.isEmpty()) {
        linhas.append(msgPadrao.Msg(QStringLiteral("PREV_SEM_LUGAR")));
    } else {
        linhas.append(msgPadrao.Msg(QStringLiteral("PREV_LUGARES")));
        linhas.append(describeSeatChanges(restaurar));
    }
    lblLugares->setText(linhas.join(u'\n'));
}

void TfrmDesfazJuncao::sbtConfirmarClick()
{
    const ResultVariant result = setDesfazJuncao(CdFilial, CdLoja, NrJunMesa);
    if (const QString *erro = std::get_if<QString>(&result)) {
        warn(*erro, tmBloqueio);
        return;
    }
    LogControleAcess(CdFilial, CdCaixa, QStringLiteral("DES_MES"), CdOperadorLogin, NmOperadorLogin,
                     0, msgPadrao.Msg(QStringLiteral("Mot_Des_Mes1")),
                     msgPadrao.Msg(QStringLiteral("Mot_Des_Mes")) + u' ' + NrJunMesa + u',' + u' '
                         + msgPadrao.Msg(QStringLiteral("Mot_Des_Lib")) + u' '
                         + m_mesas.join(QStringLiteral(", ")) + u'.');
    QStringList texto {msgPadrao.Msg(QStringLiteral("DESFAZ_OK"))};
    const QList<SeatChange> mantidos = seatChangesOf(std::get<DataPacket>(result));
    if (!mantidos.isEmpty()) {
        texto.append(msgPadrao.Msg(QStringLiteral("DESFAZ_MANTIDO")));
        for (const SeatChange &item : mantidos) {
            texto.append(QStringLiteral("%1: venda %2, item %3")
                             .arg(item.NRMESA, item.NRVENDAREST, item.NRPRODCOMVEN));
        }
    }
    warn(texto.join(u'\n'), mantidos.isEmpty() ? tmInformacao : tmBloqueio);
    accept();
}

void TfrmDesfazJuncao::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A held Enter must not undo a grouping the cashier has not looked at.
        if (KeyHolds::current().note(*event).repeat)
            return;
        guarded("sbtConfirmarClick", [this] { sbtConfirmarClick(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace juntamesa
