#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>

class QWidget;

namespace juntamesa {
class ClientDataSet;
class TfrmJuntarMesa;
} // namespace juntamesa

namespace juntamesa::testing {

// The test programs' application: an exception that reaches Qt's event dispatch is caught there
// and handed to the reaction with the receiver and the event it left, instead of unwinding Qt's
// frames half-way and crashing later, far from its cause. Whatever reaches it escaped the
// screen's one error handler: a fault of the screen, or of the test's script.
class GuardedApplication : public QApplication
{
public:
    using Reaction = std::function<void(const QString &report)>;

    GuardedApplication(int &argc, char **argv, Reaction reaction);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    Reaction m_reaction;
};

// How one opening of the screen ended.
struct ScreenRun
{
    bool ran = false; // the script ran on the active screen
    bool failed = false; // the entry ended in an error
    QString error; // the error's text as it was thrown
};

// Runs a screen's entry and, once the window current gives is visible and active, runs the
// script on it; a window still open afterwards is handed to leave. Polls for the active window
// every 10 ms, at most tries times. Needs no test framework: the stress terminal, a plain
// program, drives the screen with it.
ScreenRun driveWindow(const std::function<void()> &entry, const std::function<QWidget *()> &current,
                      const std::function<void(QWidget &)> &script,
                      const std::function<void(QWidget &)> &leave, int tries);

// The grouping screen opened through its entry, driven as above.
ScreenRun driveScreen(const QString &NrJunMesa, const std::function<void(TfrmJuntarMesa &)> &script,
                      const std::function<void(TfrmJuntarMesa &)> &leave, int tries);

// Keys and clicks as the cashier gives them.
void pressKey(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void typeLetter(QWidget *target, char letter);
// A letter goes where the cashier's keyboard sends it: the focused control of the form.
void typeIntoForm(TfrmJuntarMesa &form, char letter);
void click(QWidget *button);

// The table numbers of a client data set, in its order; its current row stays.
QStringList tablesOf(ClientDataSet &dataSet);

// Spins the event loop until the condition holds or the deadline passes.
bool eventually(const std::function<bool()> &condition, int milliseconds = 15000);

} // namespace juntamesa::testing
