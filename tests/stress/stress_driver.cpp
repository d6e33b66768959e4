// Drives the stress runs: several terminal processes against one database through a busy
// night, a server restart in the middle of one, terminals killed in the middle of a group
// write, and the checker's verdict on what they left behind.
//   stress_driver [--seconds N] [--terminals K] [gtest options]
#include "DatabaseFixture.h"
#include "StoreBuilder.h"
#include "StressRun.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

using namespace juntamesa;
using namespace juntamesa::testing;
using namespace juntamesa::stress;

namespace {

int runSeconds = 20;
int terminalCount = 8;

// Enough occupied tables for the run, some with an advance payment, two groups, and a third
// whose bill was requested.
void seedNight(TestDatabase &db)
{
    seedStore(db, 400, [](StoreBuilder &store) {
        for (int n = 350; n <= 390; n += 10)
            store.adiantamento(QStringLiteral("V") + tableNumber(n));
        store.mesa(QStringLiteral("9001"), QStringLiteral("S"))
            .venda(QStringLiteral("V9001"), QStringLiteral("9001"))
            .mesa(QStringLiteral("9002"), QStringLiteral("S"))
            .venda(QStringLiteral("V9002"), QStringLiteral("9002"))
            .grupo(QStringLiteral("3"), {QStringLiteral("9001"), QStringLiteral("9002")});
    });
}

int countOutcome(const TerminalHistory &history, const QString &outcome)
{
    return int(std::count_if(history.results.cbegin(), history.results.cend(),
                             [&](const AttemptRecord &r) { return r.outcome == outcome; }));
}

QString lastText(const AttemptRecord &r)
{
    return r.messages.isEmpty() ? QString() : r.messages.last().texto;
}

// An error that says why the tables could not be grouped: the race for a table with another
// terminal, or a text naming one of the listed tables.
bool explainedRefusal(const AttemptRecord &r)
{
    const QString text = lastText(r);
    if (text.startsWith(QStringLiteral("Uma das mesas já pertence a outro agrupamento")))
        return true;
    const QStringList tables = r.tableNumbers();
    return std::any_of(tables.cbegin(), tables.cend(),
                       [&](const QString &table) { return text.contains(table); });
}

int freedParties(const QList<FloorEvent> &events)
{
    return int(std::count_if(events.cbegin(), events.cend(), [](const FloorEvent &e) {
        return e.event == QStringLiteral("freed");
    }));
}

// Successes in each quarter of the run: a run that stopped succeeding has an empty quarter.
QList<int> successesByQuarter(const TerminalHistory &history)
{
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = 0;
    for (const AttemptRecord &r : history.results) {
        first = qMin(first, r.startedMs);
        last = qMax(last, r.startedMs);
    }
    QList<int> quarters(4, 0);
    const qint64 span = qMax<qint64>(1, last - first + 1);
    for (const AttemptRecord &r : history.results) {
        if (r.outcome == QStringLiteral("success"))
            ++quarters[int((r.startedMs - first) * 4 / span)];
    }
    return quarters;
}

class EngineTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TestDatabase>(GetParam());
        JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
        seedNight(*m_db);
    }

    std::unique_ptr<TestDatabase> m_db;
};

using Stress = EngineTest;

TEST_P(Stress, TerminalsThroughABusyNightLoseNothingAndCorruptNoParty)
{
    StressRun run(m_db->connectionString());
    run.runTerminals(terminalCount, runSeconds);
    const TerminalHistory history = run.history();
    EXPECT_GT(countOutcome(history, QStringLiteral("success")), terminalCount);
    EXPECT_GT(countOutcome(history, QStringLiteral("refusal")), 0);
    // With no fault the only errors say which tables could not be grouped (another terminal
    // took them, the party left), after which nothing was written (the checker proves it).
    int races = 0;
    for (const AttemptRecord &r : history.results) {
        if (r.outcome != QStringLiteral("error"))
            continue;
        ++races;
        EXPECT_TRUE(explainedRefusal(r)) << "an error with no fault: " << lastText(r).toStdString();
    }
    std::printf("%d attempts lost the race for a table\n", races);
    // Parties leave and guests arrive all along, so groupings succeed to the end of any run.
    const QList<int> quarters = successesByQuarter(history);
    std::printf("successes by quarter of the run: %d %d %d %d; %d parties freed\n", quarters.at(0),
                quarters.at(1), quarters.at(2), quarters.at(3), freedParties(run.floorEvents()));
    EXPECT_GT(freedParties(run.floorEvents()), 0) << "the floor freed no party";
    // A quarter of a few seconds may fall between lingering screens; such runs check the end.
    for (int q = runSeconds >= 12 ? 0 : 3; q < 4; ++q)
        EXPECT_GT(quarters.at(q), 0) << "no success in quarter " << q + 1 << " of the run";
    run.expectInvariants();
}

INSTANTIATE_TEST_SUITE_P(Engines, Stress, ::testing::ValuesIn(serverEngines()), engineName);

// The server stopped abruptly and started again while the terminals work.
class FaultPgRestart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("JUNTAMESA_TEST_PG_DIR");
        const char *missing = "JUNTAMESA_TEST_PG_DIR is not set: the server's data folder is "
                              "needed to restart it";
        if (m_folder.isEmpty() && enginesRequired())
            FAIL() << missing;
        if (m_folder.isEmpty())
            GTEST_SKIP() << missing;
        m_db = std::make_unique<TestDatabase>(Engine::PostgreSQL);
        JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
        seedNight(*m_db);
    }

    QString m_folder;
    std::unique_ptr<TestDatabase> m_db;
};

TEST_F(FaultPgRestart, CallsDuringTheOutageFailWithTheirTextAndLaterScreensConnectAgain)
{
    StressRun run(m_db->connectionString());
    const int terminals = qMin(terminalCount, 4);
    const int stopAt = qMax(2, runSeconds / 4);
    // Terminals 1 and 2 keep each screen open long enough for their first to span the outage;
    // they move their tables and confirm once the server is back. New groups of two tables or
    // more only, so that what they confirm can succeed; two, so that one losing the race for a
    // table to another terminal still leaves one.
    for (int id : {1, 2})
        run.setTerminalOptions(id,
                               {QStringLiteral("--linger"), QString::number((stopAt + 8) * 1000),
                                QStringLiteral("--linger-every"), QStringLiteral("1"),
                                QStringLiteral("--only-new")});
    qint64 stopped = 0;
    qint64 started = 0;
    run.runTerminals(terminals, qMax(runSeconds, stopAt + 12), [&] {
        QThread::sleep(stopAt);
        stopped = QDateTime::currentMSecsSinceEpoch();
        EXPECT_EQ(
            run.tool(PG_TEST_SERVER, {QStringLiteral("restart"), m_folder, QStringLiteral("3")}), 0)
            << "the server did not restart";
        started = QDateTime::currentMSecsSinceEpoch();
    });
    const TerminalHistory history = run.history();
    int outageErrors = 0;
    int laterSuccesses = 0;
    int throughOutage = 0; // screens open before the stop that wrote after the restart
    QStringList texts;
    QStringList stuck; // unexplained failures long after the server was back
    for (const AttemptRecord &r : history.results) {
        if (r.outcome == QStringLiteral("error")) {
            ++outageErrors;
            EXPECT_FALSE(r.messages.isEmpty()) << "an error without its text";
            if (!r.messages.isEmpty() && !texts.contains(lastText(r)))
                texts.append(lastText(r));
            if (r.confirmedMs > started + 2000 && !explainedRefusal(r))
                stuck.append(QStringLiteral("terminal %1 attempt %2: %3")
                                 .arg(r.terminal)
                                 .arg(r.attempt)
                                 .arg(lastText(r)));
        }
        const bool success = r.outcome == QStringLiteral("success");
        laterSuccesses += success && r.startedMs > started;
        throughOutage
            += success && r.openedMs > 0 && r.openedMs < stopped && r.confirmedMs > started;
    }
    std::printf("outage %lld ms: %d attempts ended in an error, %d successes after it (%d by a "
                "screen open through the outage); texts:\n",
                static_cast<long long>(started - stopped), outageErrors, laterSuccesses,
                throughOutage);
    for (const QString &text : std::as_const(texts).first(qMin<qsizetype>(texts.size(), 5)))
        std::printf("  %s\n", qPrintable(text));
    EXPECT_GT(outageErrors, 0) << "no terminal noticed the outage";
    EXPECT_GT(laterSuccesses, 0) << "no screen connected again after the restart";
    EXPECT_GT(throughOutage, 0) << "no screen open through the outage wrote after it";
    EXPECT_TRUE(stuck.isEmpty())
        << "errors long after the restart that name none of their tables (a screen that did not "
           "reconnect, or a failure the cashier cannot act on): "
        << stuck.join(QStringLiteral("; ")).toStdString();
    run.expectInvariants();
}

// A terminal killed while its group write is inside the transaction. A trigger of the test's
// own stretches the write so that the kill lands in it; the driver sees the transaction open
// (PostgreSQL: the session sleeping in the trigger; SQLite: the write lock held) before it kills.
class FaultSigkill : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (GetParam() == Engine::PostgreSQL) {
            m_db->exec(QStringLiteral(
                "CREATE OR REPLACE FUNCTION STRESS_PAUSA() RETURNS TRIGGER AS $$ BEGIN "
                "PERFORM pg_sleep(0.4); RETURN NEW; END $$ LANGUAGE plpgsql"));
            m_db->exec(QStringLiteral("CREATE TRIGGER STRESS_PAUSA AFTER INSERT ON MESAJUNCAO "
                                      "FOR EACH ROW EXECUTE FUNCTION STRESS_PAUSA()"));
        } else {
            m_db->exec(QStringLiteral(
                "CREATE TABLE STRESS_PAUSA AS WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL "
                "SELECT I + 1 FROM N WHERE I < 4000) SELECT I FROM N"));
            m_db->exec(QStringLiteral("CREATE TRIGGER STRESS_PAUSA AFTER INSERT ON MESAJUNCAO "
                                      "BEGIN SELECT COUNT(*) FROM STRESS_PAUSA A, STRESS_PAUSA "
                                      "B; END"));
        }
    }

    void TearDown() override
    {
        if (m_db && m_db->unavailable().isEmpty() && GetParam() == Engine::PostgreSQL) {
            m_db->exec(QStringLiteral("DROP TRIGGER IF EXISTS STRESS_PAUSA ON MESAJUNCAO"));
            m_db->exec(QStringLiteral("DROP FUNCTION IF EXISTS STRESS_PAUSA()"));
        }
    }

    bool writeInProgress()
    {
        if (GetParam() == Engine::PostgreSQL)
            return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                               "datname = current_database() AND "
                                               "wait_event = 'PgSleep'"))
                       .toInt()
                > 0;
        return !sqliteWriteLockFree();
    }

    // Another terminal's write transaction holds the lock that BEGIN IMMEDIATE takes.
    bool sqliteWriteLockFree()
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("stress-probe"), false);
        if (!db.isValid()) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                           QStringLiteral("stress-probe"));
            db.setDatabaseName(m_db->connectionString().section(QStringLiteral("Data Source="), 1));
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            db.open();
        }
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return false;
        query.exec(QStringLiteral("ROLLBACK"));
        return true;
    }

    static bool waitFor(const std::function<bool()> &condition, int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > ms)
                return false;
            QThread::msleep(2);
        }
        return true;
    }

    static bool confirmed(const QString &log)
    {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(R"("event":"confirm")");
    }
};

TEST_P(FaultSigkill, ATerminalKilledInsideItsGroupWriteLeavesNoPartialGroup)
{
    StressRun run(m_db->connectionString());
    constexpr int kKills = 6;
    int inside = 0;
    for (int id = 1; id <= kKills; ++id) {
        auto terminal = run.startTerminal(id, 60, {QStringLiteral("--only-new")});
        ASSERT_TRUE(waitFor([&] { return confirmed(run.logPath(id)); }, 20000))
            << "terminal " << id << " never confirmed";
        inside += waitFor([&] { return writeInProgress(); }, 10000);
        terminal->kill();
        terminal->waitForFinished();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stress-probe"));
    // The store goes on working after the kills: a terminal that is left alone succeeds.
    auto survivor = run.startTerminal(kKills + 1, 3, {QStringLiteral("--only-new")});
    StressRun::expectCleanExit(*survivor, 3);
    const TerminalHistory history = run.history();
    std::printf("%d terminals killed, %d of them inside the group write\n", kKills, inside);
    EXPECT_EQ(inside, kKills) << "a kill missed the write";
    EXPECT_EQ(int(history.unfinished.size()), kKills);
    EXPECT_GT(countOutcome(history, QStringLiteral("success")), 0);
    run.expectInvariants();
}

INSTANTIATE_TEST_SUITE_P(Engines, FaultSigkill, ::testing::ValuesIn(serverEngines()), engineName);

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    readRunOptions(argc, argv, runSeconds, 1, terminalCount);
    return RUN_ALL_TESTS();
}
