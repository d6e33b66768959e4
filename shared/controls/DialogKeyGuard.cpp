/*
 * Filters the events of the whole application, since keys may go to the dialog's child widgets as
 * well as to the dialog itself. Showing or activating the dialog starts the wait; each key event
 * is then judged with the shared KeyHolds, and m_takenHolds pairs a release with its press.
 */
#include "shared/controls/DialogKeyGuard.h"

#include "shared/controls/KeyHolds.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

namespace juntamesa {

DialogKeyGuard::DialogKeyGuard(QDialog &dialog)
    : QObject(&dialog), m_dialog(&dialog), m_returnTo(QApplication::activeWindow())
{
    dialog.setProperty("takesKeys", false);
    qApp->installEventFilter(this);
}

DialogKeyGuard::~DialogKeyGuard()
{
    qApp->removeEventFilter(this);
}

bool DialogKeyGuard::takesKeys() const
{
    // The timer's validity is tested first: elapsed() is undefined on a timer never started.
    return m_dialog && m_dialog->isVisible() && m_dialog->isActiveWindow()
        && m_activeSince.isValid() && m_activeSince.elapsed() >= settleMs;
}

bool DialogKeyGuard::isForDialog(QObject *watched) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    return m_dialog && widget && (widget == m_dialog || m_dialog->isAncestorOf(widget));
}

// The moment starts when the dialog first becomes the active window.
void DialogKeyGuard::noteShown()
{
    if (m_activeSince.isValid() || !m_dialog->isActiveWindow())
        return;
    m_activeSince.start();
    QTimer::singleShot(settleMs, this, [this] {
        if (m_dialog)
            m_dialog->setProperty("takesKeys", true);
    });
}

bool DialogKeyGuard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_dialog && (type == QEvent::WindowActivate || type == QEvent::Show))
        noteShown();
    if (watched == m_dialog && type == QEvent::Hide && m_returnTo && m_returnTo->isVisible())
        m_returnTo->activateWindow();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !isForDialog(watched))
        return false;
    // Starts the wait if neither event above found the dialog active; the key that starts it is
    // itself held back.
    noteShown();
    return !takesKey(*static_cast<QKeyEvent *>(event));
}

bool DialogKeyGuard::takesKey(const QKeyEvent &event)
{
    // Noted even if the key is then refused, so that its repeats are known later.
    const KeyHold hold = KeyHolds::current().note(event);
    // take() gives 0 for a key the dialog did not take, and holds are numbered from 1, so the two
    // never match by accident.
    if (event.type() == QEvent::KeyRelease)
        return m_takenHolds.take(event.key()) == hold.began;
    if (hold.repeat || !takesKeys())
        return false;
    m_takenHolds.insert(event.key(), hold.began);
    return true;
}

} // namespace juntamesa
