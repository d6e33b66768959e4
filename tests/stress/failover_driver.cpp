// The fault run on two database servers: stress terminals group tables on a primary with a
// synchronous standby, the primary is killed in the middle of the run and the standby
// promoted; the checker's verdict on the new primary, and how soon each terminal resumed.
//   failover_driver [--seconds N] [--terminals K] [gtest options]
#include "DatabaseFixture.h"
#include "PgTestCluster.h"
#include "StoreBuilder.h"
#include "StressRun.h"

#include <QDateTime>
#include <QProcess>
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
        // Occupied tables for the run and two groups that must outlive the failover.
        seedStore(*m_db, 300);
    }

    std::unique_ptr<PgTestCluster> m_cluster;
    std::unique_ptr<TestDatabase> m_db;
};

// The text with what stands in parentheses taken out: the engine's own words go there only.
QString outsideParentheses(const QString &text)
{
    QString outside;
    int depth = 0;
    for (const QChar c : text) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            depth = qMax(0, depth - 1);
        else if (depth == 0)
            outside += c;
    }
    return outside;
}

// A call cut off by the kill says in Portuguese what happened, never the driver's words alone.
bool toldInPortuguese(const QString &text)
{
    const QString outside = outsideParentheses(text);
    return !text.isEmpty() && !outside.contains(QStringLiteral("desconhecido"))
        && !outside.contains(QStringLiteral("QSql")) && !outside.contains(QStringLiteral("server"))
        && !outside.contains(QStringLiteral("Unable"));
}

TEST_F(FaultPgFailover, TerminalsResumeOnThePromotedStandbyAndLoseNoGrouping)
{
    StressRun run(m_db->connectionString());
    ASSERT_FALSE(HasFailure()) << "no snapshot of the store before the run";
    std::vector<std::unique_ptr<QProcess>> terminals;
    for (int id = 1; id <= terminalCount; ++id)
        terminals.push_back(run.startTerminal(id, runSeconds));
    QThread::sleep(qMax(2, runSeconds / 3));
    const qint64 killed = m_cluster->killPrimary();
    const qint64 promoted = m_cluster->promote();
    ASSERT_NE(killed, 0) << "the primary was not killed";
    ASSERT_NE(promoted, 0) << "the standby was not promoted";
    for (auto &terminal : terminals)
        StressRun::expectCleanExit(*terminal, runSeconds);

    const TerminalHistory history = run.history();
    int errors = 0;
    for (const AttemptRecord &r : history.results) {
        if (r.outcome != QStringLiteral("error"))
            continue;
        ++errors;
        const QString text = r.messages.isEmpty() ? QString() : r.messages.last().texto;
        EXPECT_TRUE(toldInPortuguese(text))
            << "terminal " << r.terminal << ", attempt " << r.attempt << ": " << text.toStdString();
    }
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
    EXPECT_EQ(run.check(), 0) << "an invariant does not hold on the new primary";
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    readRunOptions(argc, argv, runSeconds, 4, terminalCount);
    return RUN_ALL_TESTS();
}
