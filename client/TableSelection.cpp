// The two table lists and the moves between them: add one, add all, remove all, remove one.
#include "client/LiveListNotice.h"
#include "client/TDBGrid.h"
#include "client/TableList.h"
#include "client/TableNumberSearch.h"
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "platform/Windows1252.h"
#include "server/Srv_Dul47152.h"
#include "shared/controls/TBlendedBitBtn.h"
#include "shared/messages/Abort.h"
#include "shared/messages/TextServices.h"

namespace juntamesa {

namespace {

const QString NRMESA = QStringLiteral("NRMESA");
const QString NMMESA = QStringLiteral("NMMESA");

// A row moved back to the available list keeps these, so that a table with an advance payment
// is still refused when it is added singly again.
const QStringList kKeptColumns
    = {QStringLiteral("CDFILIAL"), QStringLiteral("CDLOJA"), QStringLiteral("IDSTMESAAUX")};

} // namespace

// One row from the source's current row to the target; the new row becomes the target's current
// row and the row after the deleted one (or before it, at the end) the source's.
void TfrmJuntarMesa::moveRow(ClientDataSet &from, ClientDataSet &to)
{
    to.Insert();
    to.setFieldText(NRMESA, from.fieldText(NRMESA));
    to.setFieldText(NMMESA, from.fieldText(NMMESA));
    for (const QString &column : kKeptColumns) {
        if (from.hasField(column) && to.hasField(column))
            to.setFieldText(column, from.fieldText(column));
    }
    to.Post();
    from.Delete();
}

// The selection's list for the data service; the walk leaves the selection on its last row.
QString TfrmJuntarMesa::selectedTableList()
{
    return tableList(walkTables(cdsMesaJun));
}

void TfrmJuntarMesa::createSelection()
{
    if (!PrimeiraInclusao)
        return;
    PrimeiraInclusao = false;
    cdsMesaJun.CreateDataSet();
}

void TfrmJuntarMesa::AtualizaDicas()
{
    for (TBlendedBitBtn *button : {sbtRemover, sbtRemoverT, sbtAdicionar, sbtAdicionarT})
        button->setShowHint(button->isEnabled());
}

// After an add: the adds go off once the available list is empty; the removes come on.
void TfrmJuntarMesa::updateButtonsAfterAdding()
{
    if (cdsMesaVen.IsEmpty()) {
        sbtAdicionar->setEnabled(false);
        sbtAdicionarT->setEnabled(false);
    }
    sbtRemover->setEnabled(true);
    sbtRemoverT->setEnabled(true);
    AtualizaDicas();
}

// After a remove: the adds come on while the available list has rows; the removes go off once
// the selection is empty.
void TfrmJuntarMesa::updateButtonsAfterRemoving()
{
    if (!cdsMesaVen.IsEmpty()) {
        sbtAdicionar->setEnabled(true);
        sbtAdicionarT->setEnabled(true);
    }
    if (cdsMesaJun.IsEmpty()) {
        sbtRemover->setEnabled(false);
        sbtRemoverT->setEnabled(false);
    }
    AtualizaDicas();
}

void TfrmJuntarMesa::sbtAdicionarClick(QObject *)
{
    if (cdsMesaVen.IsEmpty())
        return;
    createSelection();
    const QString mesa = Ajusta(cdsMesaVen.fieldText(NRMESA), 4);
    if (getAdiantamento(toWindows1252(cdsMesaVen.fieldText(QStringLiteral("CDFILIAL"))),
                        toWindows1252(cdsMesaVen.fieldText(QStringLiteral("CDLOJA"))),
                        toWindows1252(mesa))) {
        warn(msgPadrao.Msg(QStringLiteral("MESA_ADT")) + u' '
                 + msgPadrao.Msg(QStringLiteral("MESA_ADT_NR"))
                       .replace(QStringLiteral("%s"), cdsMesaVen.fieldText(NRMESA)),
             tmBloqueio);
        Abort();
    }
    moveRow(cdsMesaVen, cdsMesaJun);
    updateButtonsAfterAdding();
}

void TfrmJuntarMesa::sbtAdicionarTClick(QObject *)
{
    createSelection();
    cdsMesaVen.First();
    while (!cdsMesaVen.Eof())
        moveRow(cdsMesaVen, cdsMesaJun);
    updateButtonsAfterAdding();
}

void TfrmJuntarMesa::sbtRemoverTClick(QObject *)
{
    if (PrimeiraInclusao)
        return;
    cdsMesaJun.First();
    while (!cdsMesaJun.Eof())
        moveRow(cdsMesaJun, cdsMesaVen);
    updateButtonsAfterRemoving();
}

void TfrmJuntarMesa::sbtRemoverClick(QObject *)
{
    if (PrimeiraInclusao || cdsMesaJun.IsEmpty())
        return;
    moveRow(cdsMesaJun, cdsMesaVen);
    updateButtonsAfterRemoving();
}

void TfrmJuntarMesa::sbtAntOrigClick(QObject *)
{
    cdsMesaVen.Prior();
}

void TfrmJuntarMesa::sbtProxOrigClick(QObject *)
{
    cdsMesaVen.Next();
}

void TfrmJuntarMesa::sbtAntDestClick(QObject *)
{
    if (!PrimeiraInclusao && !cdsMesaJun.IsEmpty())
        cdsMesaJun.Prior();
}

void TfrmJuntarMesa::sbtProxDestClick(QObject *)
{
    if (!PrimeiraInclusao && !cdsMesaJun.IsEmpty())
        cdsMesaJun.Next();
}

// The letters test the lists, not the buttons: an empty list has an empty current table number.
// Digits pick an available table by its number.
void TfrmJuntarMesa::FormKeyPress(QObject *, QChar &key)
{
    if (key >= u'0' && key <= u'9') {
        pickTypedTable(key);
        return;
    }
    const QChar letter = key >= u'a' && key <= u'z' ? key.toUpper() : key;
    if (letter >= u'A' && letter <= u'D')
        endTypedNumber(letter == u'A');
    // After a number that found no table, A would add whatever row happened to be current.
    if (letter == u'A' && m_typedMissed)
        return;
    const bool temOrigem = !EmptyString(cdsMesaVen.fieldText(NRMESA));
    const bool temDestino = !EmptyString(cdsMesaJun.fieldText(NRMESA));
    if (letter == u'A' && temOrigem)
        sbtAdicionarClick(sbtAdicionar);
    else if (letter == u'B' && temOrigem)
        sbtAdicionarTClick(sbtAdicionarT);
    else if (letter == u'C' && temDestino)
        sbtRemoverTClick(sbtRemoverT);
    else if (letter == u'D' && temDestino)
        sbtRemoverClick(sbtRemover);
}

// The available table whose number reads as the digits typed so far becomes the current row,
// and the keyboard goes to its list so that A moves it.
void TfrmJuntarMesa::pickTypedTable(QChar digit)
{
    const QString typed = m_typedNumber.type(digit, m_clock.elapsed());
    QStringList numbers;
    const int column = cdsMesaVen.fieldIndex(NRMESA);
    for (int row = 0; row < cdsMesaVen.RecordCount(); ++row)
        numbers.append(cdsMesaVen.value(row, column).toString());
    const TypedPick pick = pickTypedNumber(numbers, typed, msgPadrao);
    lblListNotice->setTyping(pick.line);
    m_typedMissed = pick.row < 0;
    if (m_typedMissed)
        return;
    cdsMesaVen.setRecNo(pick.row);
    dbgMesa->setFocus(Qt::OtherFocusReason);
}

// A letter, Enter, Esc or an arrow ends the number being typed. The line then says no more
// about it, except that an A after a number that found no table still shows why it adds
// nothing.
void TfrmJuntarMesa::endTypedNumber(bool keepsMiss)
{
    m_typedNumber.end();
    if (keepsMiss && m_typedMissed)
        return;
    m_typedMissed = false;
    lblListNotice->setTyping(QString());
}

// Left takes the keyboard to the available list, right to the selection, as they stand.
void TfrmJuntarMesa::moveKeyboardBetweenLists(int key)
{
    (key == Qt::Key_Left ? dbgMesa : dbgMesaJun)->setFocus(Qt::OtherFocusReason);
}

// Ctrl+Delete (exactly Ctrl, neither Shift nor Alt) would run the grid's delete-row command.
void TfrmJuntarMesa::dbgMesaKeyDown(QObject *, int &key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_Delete
        && (shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
            == Qt::ControlModifier)
        key = 0;
}

void TfrmJuntarMesa::dbgMesaJunKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift)
{
    dbgMesaKeyDown(sender, key, shift);
}

} // namespace juntamesa
