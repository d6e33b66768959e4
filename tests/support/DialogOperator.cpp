/*
 * Plays the cashier by polling: a 10 ms timer looks for the active modal dialog and, once it takes
 * keys, gives it one scripted answer per tick. While an operator lives, the fiscal menu's function
 * pointer leads to a counting wrapper, which finds the operator through a file-wide pointer. Keys
 * go through the dialog's window or straight to the focused widget, depending on the kind of
 * answer.
 */
#include "DialogOperator.h"

#include "shared/fiscal_ui/FiscalServices.h"
#include "shared/fiscal_ui/RelFiscais.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace juntamesa::testing {

namespace {

DialogOperator *current = nullptr;

DialogMessageService &realMessages()
{
    static DialogMessageService service;
    return service;
}

// Counts before opening the menu, so the count already includes a menu that is still open.
void countedMenu()
{
    if (current)
        current->countMenu();
    RelFiscaisEntry();
}

QString keyText(Qt::Key key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QStringLiteral("\r");
    if (key == Qt::Key_Escape)
        return QStringLiteral("\x1b");
    // Qt's codes for these keys equal their character codes, so Key_A (0x41) becomes "A" and then
    // "a".
    if (key >= Qt::Key_0 && key <= Qt::Key_Z)
        return QString(QChar(key)).toLower();
    return {};
}

} // namespace

DialogOperator::DialogOperator()
{
    current = this;
    m_previousMenu = RelFiscais;
    RelFiscais = &countedMenu;
    setMessageService(&realMessages());
    auto *timer = new QTimer(this);
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, this, &DialogOperator::poll);
    timer->start();
}

DialogOperator::~DialogOperator()
{
    current = nullptr;
    RelFiscais = m_previousMenu;
    setMessageService(nullptr);
}

// The inspection and the dialog last seen stay, so a dialog still open is not counted again.
void DialogOperator::clear()
{
    m_answers.clear();
    m_texts.clear();
    m_menus = 0;
    m_dialogs = 0;
}

void DialogOperator::countMenu()
{
    ++m_menus;
}

// Each dialog is counted once, when it first takes keys, and a message box's text is read from
// it as the cashier reads it; it is answered while it stays open.
void DialogOperator::poll()
{
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || !dialog->property("takesKeys").toBool())
        return;
    // m_answering turns null when its dialog is destroyed, so a later dialog at the same address
    // still counts as new.
    if (dialog != m_answering) {
        m_answering = dialog;
        ++m_dialogs;
        if (auto *text = dialog->findChild<QLabel *>(QStringLiteral("lblTexto")))
            m_texts.append(text->text());
        if (m_inspect)
            m_inspect(*dialog);
    }
    answer(*dialog);
}

void DialogOperator::answer(QDialog &dialog)
{
    // Each tick uses up one answer, whatever its kind: with a single repeated key scripted, a
    // dialog still open at the next tick gets Esc.
    const Answer next = m_answers.isEmpty() ? Answer::key_(Qt::Key_Escape) : m_answers.takeFirst();
    switch (next.kind) {
    case Answer::Key:
        sendKey(dialog.windowHandle(), next.key);
        break;
    case Answer::RepeatedKey:
        sendKey(dialog.windowHandle(), next.key, true);
        break;
    case Answer::LateRepeat:
        sendLateRepeat(next.key);
        break;
    case Answer::Click:
        if (auto *button = dialog.findChild<QPushButton *>(QString::fromLatin1(next.button)))
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        break;
    case Answer::Nothing:
        break;
    }
}

void sendKey(QWindow *window, Qt::Key key, bool autoRepeat)
{
    if (!autoRepeat) {
        QTest::keyClick(window, key);
        return;
    }
    QWidget *focus = QApplication::focusWidget();
    QObject *target = focus ? static_cast<QObject *>(focus) : static_cast<QObject *>(window);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, keyText(key), true);
    QApplication::sendEvent(target, &press);
}

void sendLateRepeat(Qt::Key key)
{
    // Far from the times Qt's test events carry, 40 ms apart as X repeats a key.
    static quint64 windowSystemTime = quint64(1) << 40;
    // The first call stamps 2^40 + 40, the second 2^40 + 80; both events of a call share the
    // stamp.
    windowSystemTime += 40;
    for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
        // Looked up again for each event, as handling the release may move the focus.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget()
                                                     : QApplication::activeWindow();
        if (!focus)
            return;
        QKeyEvent event(type, key, Qt::NoModifier, keyText(key));
        event.setTimestamp(windowSystemTime);
        QApplication::sendEvent(focus, &event);
    }
}

} // namespace juntamesa::testing
