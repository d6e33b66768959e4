/*
 * Lets the screen thread wait for work to end while it goes on handling events, with user input
 * held back. run() processes events until finish() sets the flag and posts a call that wakes it. A
 * wait filters the whole application's events from construction to destruction, not just during
 * run().
 */
#include "platform/ScreenWait.h"

#include <QCoreApplication>
#include <QThread>
#include <thread>

namespace juntamesa {

namespace {

WaitCursor waitCursor = nullptr;

bool isUserInput(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    case QEvent::Close:
        // The window manager's close button; a close the program asks for goes through.
        return event.spontaneous();
    default:
        return false;
    }
}

} // namespace

bool onScreenThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    // The class is tested by name, so this code needs no Qt GUI header; without an application the
    // answer is false.
    return application && application->inherits("QGuiApplication")
        && QThread::currentThread() == application->thread();
}

void setWaitCursor(WaitCursor cursor)
{
    waitCursor = cursor;
}

ScreenWait::ScreenWait()
{
    ++depth;
    QCoreApplication::instance()->installEventFilter(this);
    m_cursorDelay.setSingleShot(true);
    connect(&m_cursorDelay, &QTimer::timeout, this, [this] {
        if (waitCursor) {
            waitCursor(true);
            m_cursorShown = true;
        }
    });
}

ScreenWait::~ScreenWait()
{
    --depth;
    // Only a wait that turned the cursor on turns it off, so one that ends before CursorDelay
    // leaves it alone.
    if (m_cursorShown && waitCursor)
        waitCursor(false);
}

void ScreenWait::run()
{
    m_cursorDelay.start(CursorDelay);
    // A finish() that came before run() skips the loop; one that comes just after the test still
    // wakes processEvents() through its posted call.
    while (!m_finished.load(std::memory_order_acquire))
        m_loop.processEvents(QEventLoop::WaitForMoreEvents);
    m_cursorDelay.stop();
}

void ScreenWait::finish()
{
    QCoreApplication *application = QCoreApplication::instance();
    m_finished.store(true, std::memory_order_release);
    // Wakes the waiting thread; this wait may be gone already, the application is not.
    QMetaObject::invokeMethod(
        application, [] {}, Qt::QueuedConnection);
}

bool ScreenWait::eventFilter(QObject *, QEvent *event)
{
    // True stops the event here, so the input is dropped and not replayed after the wait.
    return isUserInput(*event);
}

void pauseKeepingScreen(std::chrono::milliseconds duration)
{
    if (!onScreenThread()) {
        std::this_thread::sleep_for(duration);
        return;
    }
    ScreenWait wait;
    // The timer fires within run()'s event loop, on this same thread.
    QTimer::singleShot(duration, &wait, [&wait] { wait.finish(); });
    wait.run();
}

} // namespace juntamesa
