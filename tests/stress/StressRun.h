#pragma once

#include "StressLog.h"

#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace juntamesa::testing {
class StoreBuilder;
class TestDatabase;
} // namespace juntamesa::testing

namespace juntamesa::stress {

// "0007" for 7.
QString tableNumber(int n);

// A store of occupied tables 0001 up to the count, each with a sale of two items; groups 1 and 2
// take the last four tables. What else the run needs is built in more, in the same transaction.
void seedStore(testing::TestDatabase &db, int tables,
               const std::function<void(testing::StoreBuilder &)> &more = {});

// Reads "--seconds N" (at least the minimum) and "--terminals K" from what GoogleTest left of
// the command line.
void readRunOptions(int argc, char **argv, int &seconds, int minimumSeconds, int &terminals);

// One run's terminals, their logs and the checker, on the database the connection string names;
// the checker's snapshot of the store is taken at once.
class StressRun
{
public:
    explicit StressRun(const QString &connectionString);

    QString logPath(int id) const;
    QString logFolder() const { return m_logs.path(); }
    std::unique_ptr<QProcess> startTerminal(int id, int seconds, QStringList extra = {}) const;
    // Waits for a terminal that should end by itself; one that does not is a hang.
    static void expectCleanExit(QProcess &process, int seconds);
    // The rest of the point-of-sale freeing parties and seating guests meanwhile.
    std::unique_ptr<QProcess> startFloor(int seconds) const;

    void setTerminalOptions(int id, const QStringList &options) { m_options.insert(id, options); }
    // Runs the terminals and the floor for the time given; during runs meanwhile.
    void runTerminals(int count, int seconds, const std::function<void()> &during = {});

    QList<FloorEvent> floorEvents() const;
    TerminalHistory history() const;
    // The checker's exit code on what the run left behind: 0 when every invariant holds.
    int check(QStringList extra = {}) const;
    void expectInvariants(QStringList extra = {}) const;

    // Runs a helper program, its output shown with the test's.
    int tool(const char *program, const QStringList &arguments) const;

private:
    QString baselinePath() const;

    QTemporaryDir m_logs;
    QHash<int, QStringList> m_options; // a terminal's own options
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

} // namespace juntamesa::stress
