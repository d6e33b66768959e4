#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>

class QDialog;
class QKeyEvent;

namespace juntamesa {

// Keeps from a modal dialog the keys the cashier did not mean for it: any key before the dialog
// has been shown, active, for a moment (keys typed ahead for the screen), and every repeat of a
// key held down (KeyHoldRule), so that a key that was down when the dialog appeared answers it
// only once released and pressed anew. A release reaches the dialog only when its press did.
// Once the dialog takes keys its property "takesKeys" is true. When the dialog closes, the window
// that was active before it gets the keyboard back: without a window manager nobody else gives it
// back. It lives as a child of the dialog.
class DialogKeyGuard : public QObject
{
public:
    static constexpr int settleMs = 250;

    explicit DialogKeyGuard(QDialog &dialog);
    ~DialogKeyGuard() override;

    bool takesKeys() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isForDialog(QObject *watched) const;
    void noteShown();
    bool takesKey(const QKeyEvent &event);

    // A widget pointer: the filter still sees events while the dialog is being destroyed.
    QPointer<QWidget> m_dialog;
    QPointer<QWidget> m_returnTo;
    QElapsedTimer m_activeSince;
    // The hold whose press the dialog took, for each key it took.
    QHash<int, quint64> m_takenHolds;
};

} // namespace juntamesa
