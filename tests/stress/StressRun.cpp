/*
 * Seeds a store, then drives a stress run as separate child processes that meet in one database
 * and one temporary folder. The constructor passes the connection string to the children through
 * their environment and has the checker snapshot the store, so seeding must come before a
 * StressRun is built. Terminals and the floor process log into the folder; once they have ended,
 * check weighs snapshot, logs and database against each other. The folder normally goes with the
 * object, so history and floorEvents must be read while it lives.
 */
#include "StressRun.h"

#include "DatabaseFixture.h"
#include "StoreBuilder.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

namespace juntamesa::stress {

using testing::StoreBuilder;
using testing::TestDatabase;

QString tableNumber(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

void seedStore(TestDatabase &db, int tables, const std::function<void(StoreBuilder &)> &more)
{
    db.exec(QStringLiteral("BEGIN"));
    StoreBuilder store(db);
    store.loja();
    for (int n = 1; n <= tables; ++n)
        store.mesaOcupada(tableNumber(n), 2, {QStringLiteral("1"), QStringLiteral("2")});
    // Needs at least four tables: of 300, group 1 takes 0299 and 0300, group 2 takes 0297 and
    // 0298; with three, group 2 would name a table 0000 that the loop never made.
    store.grupo(QStringLiteral("1"), {tableNumber(tables - 1), tableNumber(tables)});
    store.grupo(QStringLiteral("2"), {tableNumber(tables - 3), tableNumber(tables - 2)});
    if (more)
        more(store);
    db.exec(QStringLiteral("COMMIT"));
}

void readRunOptions(int argc, char **argv, int &seconds, int minimumSeconds, int &terminals)
{
    // Stops one short of the end, so an option without a value is ignored. atoi yields 0 for text
    // that is no number, which the qMax below lifts to the minimum.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--seconds") == 0)
            seconds = qMax(minimumSeconds, atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--terminals") == 0)
            terminals = qMax(1, atoi(argv[i + 1]));
    }
}

StressRun::StressRun(const QString &connectionString)
{
    m_environment.insert(QStringLiteral("JUNTAMESA_CONEXAO"), connectionString);
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An EXPECT cannot stop a constructor, so a failed snapshot only marks the test; the caller
    // has to look at HasFailure before going on.
    EXPECT_EQ(tool(STRESS_CHECK, {QStringLiteral("--snapshot"), baselinePath()}), 0);
    // JUNTAMESA_STRESS_KEEP=1 keeps the logs for a look afterwards.
    if (qEnvironmentVariable("JUNTAMESA_STRESS_KEEP") == QStringLiteral("1")) {
        m_logs.setAutoRemove(false);
        std::printf("logs in %s\n", qPrintable(m_logs.path()));
    }
}

QString StressRun::logPath(int id) const
{
    return m_logs.filePath(QStringLiteral("terminal-%1.jsonl").arg(id));
}

std::unique_ptr<QProcess> StressRun::startTerminal(int id, int seconds, QStringList extra) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // The seed differs per terminal but is the same in each run for a given id.
    extra << QStringLiteral("--id") << QString::number(id) << QStringLiteral("--seconds")
          << QString::number(seconds) << QStringLiteral("--log") << logPath(id)
          << QStringLiteral("--seed") << QString::number(20261218 + id);
    process->start(QStringLiteral(STRESS_TERMINAL), extra);
    EXPECT_TRUE(process->waitForStarted()) << "terminal " << id << " did not start";
    return process;
}

void StressRun::expectCleanExit(QProcess &process, int seconds)
{
    // The limit counts from this call, not from the process's start: for a 14 second run it waits
    // up to 74 seconds more.
    if (!process.waitForFinished((seconds + 60) * 1000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "a terminal hung past its time";
        // Returns here because the kill above would otherwise be reported as a crash too.
        return;
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "a terminal crashed";
    EXPECT_EQ(process.exitCode(), 0) << "a terminal failed";
}

std::unique_ptr<QProcess> StressRun::startFloor(int seconds) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral(STRESS_FLOOR),
                   {QStringLiteral("--seconds"), QString::number(seconds), QStringLiteral("--log"),
                    m_logs.filePath(kFloorLogName), QStringLiteral("--seed"),
                    QString::number(20261218)});
    EXPECT_TRUE(process->waitForStarted()) << "the floor process did not start";
    return process;
}

void StressRun::runTerminals(int count, int seconds, const std::function<void()> &during)
{
    std::vector<std::unique_ptr<QProcess>> terminals;
    for (int id = 1; id <= count; ++id)
        terminals.push_back(startTerminal(id, seconds, m_options.value(id)));
    // The terminals are already at work when the floor starts, and during then runs on this
    // thread, so the waits begin only after it returns.
    const auto floor = startFloor(seconds);
    if (during)
        during();
    for (auto &terminal : terminals)
        expectCleanExit(*terminal, seconds);
    expectCleanExit(*floor, seconds);
}

QList<FloorEvent> StressRun::floorEvents() const
{
    return readFloorLog(m_logs.path());
}

TerminalHistory StressRun::history() const
{
    return readAttemptLogs(m_logs.path());
}

int StressRun::check(QStringList extra) const
{
    // The caller's options go first, and stress_check takes the first match of a name, so an extra
    // "--baseline" would win over this one.
    extra << QStringLiteral("--baseline") << baselinePath() << QStringLiteral("--logs")
          << m_logs.path();
    return tool(STRESS_CHECK, extra);
}

void StressRun::expectInvariants(QStringList extra) const
{
    EXPECT_EQ(check(std::move(extra)), 0) << "an invariant does not hold";
}

int StressRun::tool(const char *program, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromUtf8(program), arguments);
    // Also false when the program could not start, so -1 covers that, a timeout and, below, a
    // crash; it never passes for the checker's own 0, 1 or 2.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    std::printf("%s", process.readAll().constData());
    std::fflush(stdout);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString StressRun::baselinePath() const
{
    return m_logs.filePath(QStringLiteral("baseline.json"));
}

} // namespace juntamesa::stress
