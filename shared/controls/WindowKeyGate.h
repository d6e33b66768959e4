#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace juntamesa {

// Keeps from a window the keys that were already held down when it last took the keyboard: when
// it is shown or activated, and when a dialog it owns closes. Such a key reaches the window
// again once it has been released and pressed anew, so that a key held over a dialog never
// acts on the window behind it. It lives as a child of the window.
class WindowKeyGate : public QObject
{
public:
    explicit WindowKeyGate(QWidget &window);
    ~WindowKeyGate() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isForWindow(QObject *watched) const;
    bool isOwnedDialog(QObject *watched) const;

    QPointer<QWidget> m_window;
    quint64 m_openedAt = 0;
};

} // namespace juntamesa
