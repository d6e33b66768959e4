/*
 * Runs a test script on a screen while the call that opened it is still going, through a timer
 * poll that fires once that call spins the event loop. driveWindow holds the poll and driveScreen
 * fits it to the grouping form. What the entry throws ends up in ScreenRun; what an event handler
 * throws, the polled script included, stops at notify when the application is a
 * GuardedApplication.
 */
#include "ScreenDriver.h"

#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "package/JuntaMesa.h"
#include "platform/ClientDataSet.h"
#include "platform/ScreenWait.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMetaEnum>
#include <QTest>
#include <QTimer>
#include <memory>

namespace juntamesa::testing {

namespace {

// Rethrows the held error, since an exception_ptr gives its text only to a catch that knows the
// type.
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an exception of an unknown type");
    }
}

} // namespace

GuardedApplication::GuardedApplication(int &argc, char **argv, Reaction reaction)
    : QApplication(argc, argv), m_reaction(std::move(reaction))
{
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // valueToKey gives null for a type the enum doesn't name, such as a user event; the report
        // then carries the number.
        const char *type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
        m_reaction(QStringLiteral("an exception left an event handler (%1 \"%2\", event %3): %4")
                       .arg(QString::fromLatin1(receiver->metaObject()->className()),
                            receiver->objectName(),
                            type ? QString::fromLatin1(type) : QString::number(event->type()),
                            describe(std::current_exception())));
        // Counts the event as handled, so the event loop goes on with the next one.
        return true;
    }
}

ScreenRun driveWindow(const std::function<void()> &entry, const std::function<QWidget *()> &current,
                      const std::function<void(QWidget &)> &script,
                      const std::function<void(QWidget &)> &leave, int tries)
{
    // The poll outlives this call when the window never opens; it stops once the call is over.
    struct Poll
    {
        bool alive = true;
        bool ran = false;
        int tries = 0;
    };
    auto poll = std::make_shared<Poll>();
    // The step reschedules itself, so it holds itself weakly: a strong capture would be a cycle
    // that is never freed. Each pending timer holds it strongly instead.
    auto step = std::make_shared<std::function<void()>>();
    *step
        = [poll, current, script, leave, tries, weak = std::weak_ptr<std::function<void()>>(step)] {
              if (!poll->alive || poll->ran)
                  return;
              QWidget *window = current();
              // As a cashier, the script starts once the screen waits for nothing but them.
              if (window && window->isVisible() && QApplication::activeWindow() == window
                  && !ScreenWait::active()) {
                  // Set before the script starts, so a script that throws still counts as having
                  // run.
                  poll->ran = true;
                  script(*window);
                  // Asks again instead of using window, which the script may have closed and
                  // destroyed.
                  if (QWidget *left = current(); left && left->isVisible())
                      leave(*left);
                  return;
              }
              // With tries at 3 the window is looked at three times, about 10 ms apart, and then
              // the poll gives up.
              if (++poll->tries < tries) {
                  if (auto next = weak.lock())
                      QTimer::singleShot(10, qApp, [next] { (*next)(); });
              }
          };
    // Queued before the entry, which may not return until the window closes. If the entry never
    // spins an event loop, ran stays false.
    QTimer::singleShot(0, qApp, [step] { (*step)(); });
    ScreenRun run;
    try {
        entry();
    } catch (const std::exception &e) {
        run.failed = true;
        run.error = QString::fromUtf8(e.what());
    }
    // A timer still pending shares this state and returns at once when it fires later.
    poll->alive = false;
    run.ran = poll->ran;
    return run;
}

ScreenRun driveScreen(const QString &NrJunMesa, const std::function<void(TfrmJuntarMesa &)> &script,
                      const std::function<void(TfrmJuntarMesa &)> &leave, int tries)
{
    // The form's global is read anew at each poll, because it is the entry that opens the form.
    // script may be empty, but leave is called unchecked and must be set.
    return driveWindow([&] { CriaJuntaMesa(NrJunMesa); }, [] { return frmJuntarMesa; },
                       [script](QWidget &form) {
                           if (script)
                               script(static_cast<TfrmJuntarMesa &>(form));
                       },
                       [leave](QWidget &form) { leave(static_cast<TfrmJuntarMesa &>(form)); },
                       tries);
}

void pressKey(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(target, key, modifiers);
}

void typeLetter(QWidget *target, char letter)
{
    QTest::keyClick(target, letter);
}

void typeIntoForm(TfrmJuntarMesa &form, char letter)
{
    // With the focus nowhere, or in another window, the letter goes to the form itself.
    QWidget *focus = QApplication::focusWidget();
    typeLetter(focus && form.isAncestorOf(focus) ? focus : &form, letter);
}

void click(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

QStringList tablesOf(ClientDataSet &dataSet)
{
    QStringList tables;
    const int column = dataSet.fieldIndex(QStringLiteral("NRMESA"));
    // Reads by row index, so the data set's cursor isn't moved.
    for (int row = 0; row < dataSet.RecordCount(); ++row)
        tables.append(dataSet.value(row, column).toString());
    return tables;
}

bool eventually(const std::function<bool()> &condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        // Checked after the condition, so a condition that already holds succeeds even with 0
        // milliseconds, and one that comes true during the last wait still counts.
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

} // namespace juntamesa::testing
