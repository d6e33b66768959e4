/*
 * Shows what undoing a group of tables would change, and then undoes the whole group or takes one
 * table out of it. loadPreview fetches the tables and items once, and showPreview rewrites the
 * text from them whenever the current table changes. Clicks and keys meet in the same two
 * handlers, which both go through runWrite: it writes, records the audit entry and hands the
 * result to finishWrite. A failed write leaves the dialog open, while a successful one closes it
 * as accepted.
 */
#include "client/TfrmDesfazJuncao.h"

#include "client/ButtonPictures.h"
#include "client/GroupOnOpening.h"
#include "client/ScreenColors.h"
#include "client/TFooterLabel.h"
#include "client/TShape.h"
#include "seats/SeatRenumbering.h"
#include "server/SeatHistory.h"
#include "server/UndoPlan.h"
#include "shared/controls/CentreDialog.h"
#include "shared/controls/KeyHolds.h"
#include "shared/controls/TBlendedBitBtn.h"
#include "shared/controls/WindowKeyGate.h"
#include "shared/fiscal/LogControleAcess.h"
#include "shared/fiscal_ui/FiscalServices.h"
#include "shared/messages/ErrorHandler.h"
#include "shared/messages/TextServices.h"
#include "shared/terminal/TerminalContext.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMap>

namespace juntamesa {

namespace {

// Sizes are in pixels, not points, so the text keeps its proportion to the fixed pixel geometry
// whatever the screen's resolution setting.
QFont arial(int pixels, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The form owns the label. Plain text makes a message or table name holding markup characters
// appear as written.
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

// Runs a handler under the shared error handling. The context is built at the call, so it carries
// the group's key as it then stands: branch, shop and group joined by hyphens, such as "1-2-30".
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
    new WindowKeyGate(*this);
    createComponents();
    loadTerminalContext();
    // The labels exist only after createComponents, and the branch and operator fields are read by
    // loadTerminalContext, so the texts come after both.
    lblCabec->setText(
        msgPadrao.Msg(QStringLiteral("DESFAZ")).replace(QStringLiteral("%s"), number));
    lblInstrucao->setText(msgPadrao.Msg(QStringLiteral("DESFAZ_CONF")));
    lblCodTela->setText(MontaRodapeGeral(false, QStringLiteral("DUL47152"), QStringLiteral("S")));
    connect(sbtConfirmar, &QAbstractButton::clicked, this,
            [this] { guarded("sbtConfirmarClick", [this] { sbtConfirmarClick(); }); });
    connect(sbtRetirar, &QAbstractButton::clicked, this,
            [this] { guarded("sbtRetirarClick", [this] { sbtRetirarClick(); }); });
    // Arrow keys and clicks on the list both end up here, so neither has to refresh the text
    // itself.
    connect(lstMesas, &QListWidget::currentRowChanged, this, [this] { showPreview(); });
    connect(sbtSair, &QAbstractButton::clicked, this, &QDialog::reject);
}

void TfrmDesfazJuncao::createComponents()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Desfazer Agrupamento"));
    setFixedSize(460, 290);
    // Created first because later siblings stack above earlier ones: the shape fills the whole
    // form and would otherwise cover the controls.
    Shape1 = new TShape(this);
    Shape1->setGeometry(0, 0, 460, 290);
    Shape1->setPen(ScreenColors::accent, 2);
    Shape1->setBrush(ScreenColors::white);
    lblCabec = label(this, {9, 7, 400, 21}, arial(16, true), "lblCabec");
    lblCabec->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblAviso = label(this, {9, 27, 345, 14}, arial(11, true), "lblAviso");
    lblAviso->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QPalette accent = lblAviso->palette();
    accent.setColor(QPalette::WindowText, ScreenColors::accent);
    lblAviso->setPalette(accent);
    lblLugares = label(this, {20, 42, 330, 200}, arial(12, false), "lblLugares");
    lblLugares->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblLugares->setWordWrap(true);
    lblInstrucao = label(this, {20, 246, 330, 22}, arial(11, true), "lblInstrucao");
    lstMesas = new QListWidget(this);
    lstMesas->setObjectName(QStringLiteral("lstMesas"));
    lstMesas->setGeometry(359, 38, 95, 96);
    lstMesas->setFont(arial(13, true));
    // The form takes every key: ↑ ↓ move the current table, Enter and R act on the screen.
    lstMesas->setFocusPolicy(Qt::NoFocus);
    sbtRetirar = new TBlendedBitBtn(this);
    sbtRetirar->setObjectName(QStringLiteral("sbtRetirar"));
    sbtRetirar->setGeometry(359, 140, 95, 61);
    sbtRetirar->setShape(ButtonShape::RoundRect);
    sbtRetirar->setFillColor(ScreenColors::accent);
    sbtRetirar->setPressedFillColor(ScreenColors::grey);
    sbtRetirar->setPressedFontColor(ScreenColors::white);
    sbtRetirar->setFontColor(ScreenColors::white);
    sbtRetirar->setFont(arial(13, true));
    sbtRetirar->setText(QStringLiteral("Retirar (R)"));
    sbtRetirar->setFocusPolicy(Qt::NoFocus);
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
    // The right edge given here is the one the geometry below yields, 316 + 138 = 454, which is
    // also where the list and the two large buttons end (359 + 95). A change to one needs the
    // others changed too.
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

// What the undo would refuse is said as the screen opens, with its buttons off; the writes
// check again, since another terminal may change the group meanwhile.
void TfrmDesfazJuncao::loadPreview()
{
    // An empty text means that nothing stands against the undo; anything else is shown and turns
    // both buttons off.
    const QString refusal = groupRefusalOnOpening(NrJunMesa);
    lblAviso->setText(refusal);
    sbtConfirmar->setEnabled(refusal.isEmpty());
    sbtRetirar->setEnabled(refusal.isEmpty());
    // Fetched even after a refusal, so the cashier still sees the group's tables and seats beside
    // the reason.
    const DataPacket previa = checkResult(getDesfazJuncao(CdFilial, CdLoja, NrJunMesa),
                                          "getDesfazJuncao", {CdFilial, CdLoja, NrJunMesa});
    // Both lists are set before the list widget is touched, because clearing and filling it can
    // signal a row change that runs showPreview on them.
    m_mesas = undoTablesOf(previa);
    m_itens = undoItemsOf(previa);
    lstMesas->clear();
    lstMesas->addItems(m_mesas);
    lstMesas->setCurrentRow(0);
    // Called outright because selecting row 0 signals nothing when the group has no tables, and
    // the text of an earlier load would stay.
    showPreview();
}

namespace {

// The seats the items to restore change, "02: 05, 06 → 01, 02" a table.
QStringList seatLines(const QList<UndoItem> &itens, const QString &mesa = {})
{
    // Keeps the items that are to be restored and whose seat number really differs: one going from
    // seat 05 to 01 counts, one staying at 05 does not. An empty table number takes in the whole
    // group.
    QList<SeatChange> mudam;
    for (const UndoItem &item : itens) {
        if (item.situation == UndoSituation::Restore
            && item.change.NRLUGARMESA != item.change.NRLUGARMESAnovo
            && (mesa.isEmpty() || item.change.NRMESA == mesa))
            mudam.append(item.change);
    }
    return describeSeatChanges(mudam);
}

} // namespace

// What Enter and R would do, both before either.
void TfrmDesfazJuncao::showPreview()
{
    // Without tables there is nothing to describe, and the text is emptied rather than left from
    // before.
    if (m_mesas.isEmpty()) {
        lblLugares->clear();
        return;
    }
    QStringList linhas {msgPadrao.Msg(QStringLiteral("PREV_MESAS"))
                            .replace(QStringLiteral("%s"), m_mesas.join(QStringLiteral(", ")))};
    // The whole group's seats, for Enter; the current table's follow further down, for R.
    const QStringList todas = seatLines(m_itens);
    if (todas.isEmpty()) {
        linhas.append(msgPadrao.Msg(QStringLiteral("PREV_SEM_LUGAR")));
    } else {
        linhas.append(msgPadrao.Msg(QStringLiteral("PREV_LUGARES")));
        linhas.append(todas);
    }
    linhas.append(undoNotices(m_itens));
    const QString mesa = currentTable();
    if (!mesa.isEmpty()) {
        // The same filter narrowed to the current table. Its lines are joined with "; " to stay in
        // one sentence, while the group's take a line each.
        const QStringList daMesa = seatLines(m_itens, mesa);
        linhas.append(
            msgPadrao.Msg(QStringLiteral("RETIRA_PREV")).replace(QStringLiteral("%s"), mesa) + u' '
            + (daMesa.isEmpty() ? msgPadrao.Msg(QStringLiteral("PREV_SEM_LUGAR"))
                                : daMesa.join(QStringLiteral("; "))));
    }
    lblLugares->setText(linhas.join(u'\n'));
}

QString TfrmDesfazJuncao::currentTable() const
{
    // The list was filled from m_mesas in the same order, so a row of one is an index of the
    // other. No current row (-1) gives an empty text, which callers take as no table.
    const int row = lstMesas->currentRow();
    return row < 0 ? QString() : m_mesas.value(row);
}

void TfrmDesfazJuncao::sbtConfirmarClick()
{
    // The detail ends in a comma because runWrite continues the sentence with the freed tables and
    // the full stop. For group 30 this part ends in "30,".
    runWrite(
        [this](const QUuid &operacao) {
            return setDesfazJuncao(CdFilial, CdLoja, NrJunMesa, operacao);
        },
        QStringLiteral("DES_MES"),
        msgPadrao.Msg(QStringLiteral("Mot_Des_Mes")) + u' ' + NrJunMesa + u',',
        msgPadrao.Msg(QStringLiteral("DESFAZ_OK")));
}

void TfrmDesfazJuncao::sbtRetirarClick()
{
    // The table is read once and copied into the write, so the write, the audit detail and the
    // closing message all name the same one.
    const QString mesa = currentTable();
    if (mesa.isEmpty())
        return;
    runWrite(
        [this, mesa](const QUuid &operacao) {
            return setRetiraMesa(CdFilial, CdLoja, NrJunMesa, mesa, operacao);
        },
        QStringLiteral("RET_MES"),
        msgPadrao.Msg(QStringLiteral("Mot_Ret_Mes"))
                .replace(QStringLiteral("%m"), mesa)
                .replace(QStringLiteral("%g"), NrJunMesa)
            + u',',
        msgPadrao.Msg(QStringLiteral("RETIRA_OK")).replace(QStringLiteral("%s"), mesa));
}

// Our fiscal package keeps the entry before the write, so that it outlives a terminal that dies
// after the commit; a package standing in for it gets the entry after the commit.
void TfrmDesfazJuncao::runWrite(const std::function<ResultVariant(const QUuid &)> &write,
                                const QString &operation, const QString &detail,
                                const QString &done)
{
    // One identifier goes to the intent, the write and the audit entry, which ties the three
    // together; a new one for each attempt keeps attempts apart.
    const QUuid operacao = QUuid::createUuid();
    // RET_MES picks the reason for taking out a table; every other operation code gets the one for
    // undoing the group.
    const QString motivo
        = msgPadrao.Msg(operation == QStringLiteral("RET_MES") ? QStringLiteral("Mot_Ret_Mes1")
                                                               : QStringLiteral("Mot_Des_Mes1"));
    // The freed tables are known only from the write's result, so the detail carries a slot for
    // now, and withFreedTables fills it once the write has returned. The intent is given the text
    // with the slot still in it.
    const QString detalhe = detail + u' ' + msgPadrao.Msg(QStringLiteral("Mot_Des_Lib")) + u' '
        + FreedTablesSlot + u'.';
    // Stays default-constructed when another function stands in for the audit entry, so the settle
    // below must work on such an intent too.
    AuditIntent intencao;
    if (LogControleAcess == &LogControleAcessEntry)
        intencao = AuditIntent::beforeUndo(operacao, CdFilial, CdCaixa, operation, CdOperadorLogin,
                                           NmOperadorLogin, motivo, detalhe, NrJunMesa);
    const ResultVariant result = write(operacao);
    // A text result is an error message. The intent is settled first, the cashier is then told,
    // and the return skips both the audit entry and accept(), so the dialog stays open for another
    // try.
    if (const QString *erro = std::get_if<QString>(&result)) {
        intencao.settle();
        warn(*erro, tmBloqueio);
        return;
    }
    const auto &escrito = std::get<DataPacket>(result);
    // The audit entry is written while the arguments are evaluated, before finishWrite starts, so
    // its outcome can be part of the one message shown.
    finishWrite(
        escrito,
        auditWritten(operacao, operation, motivo, withFreedTables(detalhe, undoTablesOf(escrito))),
        done);
}

// The entry of a committed write; what the cashier is told when it was not written now. Nothing
// is thrown: the write is done and must not be offered again.
QString TfrmDesfazJuncao::auditWritten(const QUuid &operacao, const QString &operation,
                                       const QString &motivo, const QString &detalhe)
{
    try {
        if (LogControleAcess != &LogControleAcessEntry) {
            LogControleAcess(CdFilial, CdCaixa, operation, CdOperadorLogin, NmOperadorLogin, 0,
                             motivo, detalhe);
            return {};
        }
        QString porque;
        const AuditWrite escrito
            = writeAuditEntry(operacao, CdFilial, CdCaixa, operation, CdOperadorLogin,
                              NmOperadorLogin, 0, motivo, detalhe, &porque);
        // Only an entry written now is passed over in silence; any other outcome becomes a notice
        // with its reason.
        return escrito == AuditWrite::Written ? QString() : auditNotice(escrito, porque);
    } catch (const std::exception &e) {
        // Starts in lower case and has no full stop, because finishWrite adds both: "o registro"
        // becomes "O registro".
        return QStringLiteral("o registro de auditoria não foi gravado (%1)")
            .arg(QString::fromUtf8(e.what()));
    }
}

// What the cashier is told of a written undo or take-out: the items it left and an audit entry
// not written now.
void TfrmDesfazJuncao::finishWrite(const DataPacket &escrito, const QString &auditoria,
                                   const QString &done)
{
    // These items come from the write's own result, not from the preview, which may be out of date
    // by now.
    const QList<UndoItem> deixados = undoItemsOf(escrito);
    QStringList texto {done};
    QStringList mudados;
    for (const UndoItem &item : deixados) {
        // Items moved since are listed one by one with table, sale and item number, so that the
        // cashier can find them.
        if (item.situation == UndoSituation::MovedSince) {
            mudados.append(
                QStringLiteral("%1: venda %2, item %3")
                    .arg(item.change.NRMESA, item.change.NRVENDAREST, item.change.NRPRODCOMVEN));
        }
    }
    // The heading appears only when at least one such item follows it.
    if (!mudados.isEmpty()) {
        texto.append(msgPadrao.Msg(QStringLiteral("DESFAZ_MANTIDO")));
        texto.append(mudados);
    }
    texto.append(undoNotices(deixados));
    if (!auditoria.isEmpty())
        texto.append(auditoria.front().toUpper() + auditoria.mid(1) + u'.');
    // The plain information style needs both an empty item list and no audit notice; a single item
    // left is enough for the blocking style.
    warn(texto.join(u'\n'), deixados.isEmpty() && auditoria.isEmpty() ? tmInformacao : tmBloqueio);
    // Closes as accepted only after a write, whereas the exit button rejects, so the dialog's
    // result tells the two apart.
    accept();
}

void TfrmDesfazJuncao::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // One step without wrapping: Up on row 0 gives -1 and is ignored, as is Down on the last
        // row. In an empty list Down gives 0, which is not below the count of 0.
        const int row = lstMesas->currentRow() + (key == Qt::Key_Up ? -1 : 1);
        if (row >= 0 && row < lstMesas->count())
            lstMesas->setCurrentRow(row);
        // Arrows end here even when the row did not move, so they never reach QDialog's own
        // handling.
        return;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Other keys keep QDialog's behaviour, such as Esc closing the dialog as rejected. Enter is
    // held back from it, as QDialog would look for a default button to press.
    if (!enter && key != Qt::Key_R) {
        QDialog::keyPressEvent(event);
        return;
    }
    // A held key must not write what the cashier has not looked at.
    if (KeyHolds::current().note(*event).repeat)
        return;
    // The method names match those of the click connections, so an error carries the same context
    // whether a key or a click caused it.
    if (enter)
        guarded("sbtConfirmarClick", [this] { sbtConfirmarClick(); });
    else
        guarded("sbtRetirarClick", [this] { sbtRetirarClick(); });
}

} // namespace juntamesa
