// The fault run on two database servers: stress terminals group tables on a primary with a
// synchronous standby, the primary is killed in the middle of the run and the standby
// promoted; the checker's verdict on the new primary, and how soon each terminal resumed.
//   failover_driver [--seconds N] [--terminals K] [gtest options]
#include "DatabaseFixture.h"
#include "PgTestCluster.h"
#include "StoreBuilder.h"
#include "StressLog.h"

#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace juntamesa;
using namespace juntamesa::testing;
using namespace juntamesa::stress;

namespace {

int runSeconds = 14;
int terminalCount = 4;

QString tableNumber(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Occupied tables for the run and two groups that must outlive the failover.
void seedStore(TestDatabase &db)
{
    db.exec(QStringLiteral("BEGIN"));
    StoreBuilder store(db);
    store.loja();
    for (int n = 1; n <= 300; ++n)
        store.mesaOcupada(tableNumber(n), 2, {QStringLiteral("1"), QStringLiteral("2")});
    store.grupo(QStringLiteral("1"), {QStringLiteral("0299"), QStringLiteral("0300")});
    store.grupo(QStringLiteral("2"), {QStringLiteral("0297"), QStringLiteral("0298")});
    db.exec(QStringLiteral("COMMIT"));
}

// Runs a helper program with the run's environment, its output shown with the test's.
int tool(const QProcessEnvironment &environment, const QString &program,
         const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    std::printf("%s", process.readAll().constData());
    std::fflush(stdout);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Each terminal's first success that began after the kill, as ms from the promotion to its end.
std::map<int, qint64> resumeTimes(const TerminalHistory &history, qint64 killed, qint64 promoted)
{
    std::map<int, qint64> result;
    for (const AttemptRecord &r : history.results) {
        if (r.outcome != QStringLiteral("success") || r.startedMs < killed)
            continue;
        const qint64 after = r.startedMs + r.durationMs - promoted;
        auto it = result.find(r.terminal);
        if (it == result.end() || after < it->second)
            result[r.terminal] = after;
    }
    return result;
}

class FaultPgFailover : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_cluster = std::make_unique<PgTestCluster>(QStringLiteral(PG_TEST_CLUSTER));
        if (!m_cluster->error().isEmpty()) {
            if (enginesRequired())
                FAIL() << m_cluster->error().toStdString();
            GTEST_SKIP() << m_cluster->error().toStdString();
        }
        qputenv("JUNTAMESA_TEST_PG", m_cluster->connectionString().toUtf8());
        m_db = std::make_unique<TestDatabase>(Engine::PostgreSQL);
        JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
        seedStore(*m_db);
        m_environment.insert(QStringLiteral("JUNTAMESA_CONEXAO"), m_db->connectionString());
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    std::unique_ptr<QProcess> startTerminal(int id) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(QStringLiteral(STRESS_TERMINAL),
                       {QStringLiteral("--id"), QString::number(id), QStringLiteral("--seconds"),
                        QString::number(runSeconds), QStringLiteral("--log"),
                        m_logs.filePath(QStringLiteral("terminal-%1.jsonl").arg(id)),
                        QStringLiteral("--seed"), QString::number(20261218 + id)});
        EXPECT_TRUE(process->waitForStarted()) << "terminal " << id << " did not start";
        return process;
    }

    QString baseline() const { return m_logs.filePath(QStringLiteral("baseline.json")); }

    std::unique_ptr<PgTestCluster> m_cluster;
    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_logs;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(FaultPgFailover, TerminalsResumeOnThePromotedStandbyAndLoseNoGrouping)
{
    ASSERT_EQ(tool(m_environment, QStringLiteral(STRESS_CHECK),
                   {QStringLiteral("--snapshot"), baseline()}),
              0);
    std::vector<std::unique_ptr<QProcess>> terminals;
    for (int id = 1; id <= terminalCount; ++id)
        terminals.push_back(startTerminal(id));
    QThread::sleep(qMax(2, runSeconds / 3));
    const qint64 killed = m_cluster->killPrimary();
    const qint64 promoted = m_cluster->promote();
    ASSERT_NE(killed, 0) << "the primary was not killed";
    ASSERT_NE(promoted, 0) << "the standby was not promoted";
    for (auto &terminal : terminals) {
        if (!terminal->waitForFinished((runSeconds + 60) * 1000)) {
            terminal->kill();
            terminal->waitForFinished();
            ADD_FAILURE() << "a terminal hung past its time";
            continue;
        }
        EXPECT_EQ(terminal->exitStatus(), QProcess::NormalExit) << "a terminal crashed";
        EXPECT_EQ(terminal->exitCode(), 0) << "a terminal failed";
    }

    const TerminalHistory history = readAttemptLogs(m_logs.path());
    int errors = 0;
    for (const AttemptRecord &r : history.results)
        errors += r.outcome == QStringLiteral("error");
    const std::map<int, qint64> resumed = resumeTimes(history, killed, promoted);
    qint64 slowest = 0;
    for (const auto &[terminal, ms] : resumed)
        slowest = std::max(slowest, ms);
    std::printf("primary killed, standby promoted %lld ms later; %d attempts ended in an error; "
                "%d of %d terminals resumed, the last %lld ms after the promotion\n",
                static_cast<long long>(promoted - killed), errors, int(resumed.size()),
                terminalCount, static_cast<long long>(slowest));
    EXPECT_EQ(int(resumed.size()), terminalCount) << "a terminal never wrote again";
    EXPECT_TRUE(history.unfinished.isEmpty()) << "a terminal left an attempt without its outcome";
    EXPECT_EQ(m_cluster->status().section(u'\n', 1).section(u' ', 1), QStringLiteral("primary"));
    EXPECT_EQ(
        tool(m_environment, QStringLiteral(STRESS_CHECK),
             {QStringLiteral("--baseline"), baseline(), QStringLiteral("--logs"), m_logs.path()}),
        0)
        << "an invariant does not hold on the new primary";
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--seconds") == 0)
            runSeconds = qMax(4, atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--terminals") == 0)
            terminalCount = qMax(1, atoi(argv[i + 1]));
    }
    return RUN_ALL_TESTS();
}
