/*
 * An application-wide event filter compares the stroke at which a key went down with a mark, the
 * stroke count taken when the window last gained the keyboard. Show, activation and the hiding of
 * an owned dialog move the mark forward. Key events for the window, its native handle or its child
 * widgets are swallowed while their hold began at or before it.
 */
#include "shared/controls/WindowKeyGate.h"

#include "shared/controls/KeyHolds.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace juntamesa {

WindowKeyGate::WindowKeyGate(QWidget &window)
    : QObject(&window), m_window(&window), m_openedAt(KeyHolds::current().strokes())
{
    qApp->installEventFilter(this);
}

WindowKeyGate::~WindowKeyGate()
{
    qApp->removeEventFilter(this);
}

bool WindowKeyGate::isForWindow(QObject *watched) const
{
    if (watched == m_window->windowHandle())
        return true;
    auto *widget = qobject_cast<QWidget *>(watched);
    return widget && (widget == m_window || m_window->isAncestorOf(widget));
}

// A dialog whose parent, or its parent's parent, is the window.
bool WindowKeyGate::isOwnedDialog(QObject *watched) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !widget->isWindow() || widget == m_window)
        return false;
    for (QWidget *owner = widget->parentWidget(); owner; owner = owner->parentWidget()) {
        if (owner == m_window)
            return true;
    }
    return false;
}

bool WindowKeyGate::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!m_window)
        return false;
    const bool takesKeyboard
        = (watched == m_window && (type == QEvent::Show || type == QEvent::WindowActivate))
        || (type == QEvent::Hide && isOwnedDialog(watched));
    if (takesKeyboard)
        m_openedAt = KeyHolds::current().strokes();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // Noted before the target is tested, so keys sent to a dialog are counted too. With the mark
    // at 7, a hold begun at 7 is swallowed and one begun at 8 passes.
    const KeyHold hold = KeyHolds::current().note(*static_cast<QKeyEvent *>(event));
    return isForWindow(watched) && hold.began <= m_openedAt;
}

} // namespace juntamesa
