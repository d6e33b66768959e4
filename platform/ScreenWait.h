#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>

namespace juntamesa {

// True on the thread of the application's windows, where a wait must leave them painted.
bool onScreenThread();

// Shows (true) or hides (false) what the windows show while a wait lasts beyond a moment: the
// screens' layer installs its hourglass here, as this layer draws nothing.
using WaitCursor = void (*)(bool waiting);
void setWaitCursor(WaitCursor cursor);

// A wait on the windows' thread that leaves them alive: paints, timers and posted events run as
// usual, while the keyboard, mouse and touch input that arrives meanwhile is dropped, not
// replayed afterwards, so that a key pressed again and again during the wait is not acted on
// once it ends. The wait cursor shows once the wait has lasted CursorDelay.
class ScreenWait : public QObject
{
public:
    static constexpr std::chrono::milliseconds CursorDelay {100};

    ScreenWait();
    ~ScreenWait() override;
    ScreenWait(const ScreenWait &) = delete;
    ScreenWait &operator=(const ScreenWait &) = delete;

    // True while a wait runs on this thread's windows: what a timer starts must wait for it.
    static bool active() { return depth > 0; }

    // Returns once finish() has been called.
    void run();
    // Ends the wait; callable from any thread. The wait may be gone as soon as this returns.
    void finish();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static inline int depth = 0;

    QEventLoop m_loop;
    QTimer m_cursorDelay;
    std::atomic<bool> m_finished {false};
    bool m_cursorShown = false;
};

// Sleeps; on the windows' thread as a ScreenWait, which keeps them painted.
void pauseKeepingScreen(std::chrono::milliseconds duration);

} // namespace juntamesa
