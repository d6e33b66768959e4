// Drives the stress runs: several terminal processes against one database through a busy
// night, a server restart in the middle of one, terminals killed in the middle of a group
// write, and the checker's verdict on what they left behind.
//   stress_driver [--seconds N] [--terminals K] [gtest options]
#include "DatabaseFixture.h"
#include "StoreBuilder.h"
#include "StressLog.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

using namespace juntamesa;
using namespace juntamesa::testing;
using namespace juntamesa::stress;

namespace {

int runSeconds = 20;
int terminalCount = 8;

QString tableNumber(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Enough occupied tables for the run, some with an advance payment, two groups, and a third
// whose bill was requested.
void seedStore(TestDatabase &db)
{
    db.exec(QStringLiteral("BEGIN"));
    StoreBuilder store(db);
    store.loja();
    for (int n = 1; n <= 400; ++n)
        store.mesaOcupada(tableNumber(n), 2, {QStringLiteral("1"), QStringLiteral("2")});
    for (int n = 350; n <= 390; n += 10)
        store.adiantamento(QStringLiteral("V") + tableNumber(n));
    store.grupo(QStringLiteral("1"), {QStringLiteral("0399"), QStringLiteral("0400")});
    store.grupo(QStringLiteral("2"), {QStringLiteral("0397"), QStringLiteral("0398")});
    store.mesa(QStringLiteral("9001"), QStringLiteral("S"))
        .venda(QStringLiteral("V9001"), QStringLiteral("9001"))
        .mesa(QStringLiteral("9002"), QStringLiteral("S"))
        .venda(QStringLiteral("V9002"), QStringLiteral("9002"))
        .grupo(QStringLiteral("3"), {QStringLiteral("9001"), QStringLiteral("9002")});
    db.exec(QStringLiteral("COMMIT"));
}

// One run's terminals, their logs and the checker, on one database.
class StressRun
{
public:
    explicit StressRun(TestDatabase &db) : m_db(db)
    {
        m_environment.insert(QStringLiteral("JUNTAMESA_CONEXAO"), db.connectionString());
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        EXPECT_EQ(tool(STRESS_CHECK, {QStringLiteral("--snapshot"), baselinePath()}), 0);
        // JUNTAMESA_STRESS_KEEP=1 keeps the logs for a look afterwards.
        if (qEnvironmentVariable("JUNTAMESA_STRESS_KEEP") == QStringLiteral("1")) {
            m_logs.setAutoRemove(false);
            std::printf("logs in %s\n", qPrintable(m_logs.path()));
        }
    }

    QString logPath(int id) const
    {
        return m_logs.filePath(QStringLiteral("terminal-%1.jsonl").arg(id));
    }

    std::unique_ptr<QProcess> startTerminal(int id, int seconds, QStringList extra = {}) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        extra << QStringLiteral("--id") << QString::number(id) << QStringLiteral("--seconds")
              << QString::number(seconds) << QStringLiteral("--log") << logPath(id)
              << QStringLiteral("--seed") << QString::number(20261218 + id);
        process->start(QStringLiteral(STRESS_TERMINAL), extra);
        EXPECT_TRUE(process->waitForStarted()) << "terminal " << id << " did not start";
        return process;
    }

    // Waits for a terminal that should end by itself; one that does not is a hang.
    static void expectCleanExit(QProcess &process, int seconds)
    {
        if (!process.waitForFinished((seconds + 60) * 1000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "a terminal hung past its time";
            return;
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "a terminal crashed";
        EXPECT_EQ(process.exitCode(), 0) << "a terminal failed";
    }

    // The rest of the point-of-sale freeing parties and seating guests meanwhile.
    std::unique_ptr<QProcess> startFloor(int seconds) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QStringLiteral(STRESS_FLOOR),
                       {QStringLiteral("--seconds"), QString::number(seconds),
                        QStringLiteral("--log"), m_logs.filePath(kFloorLogName),
                        QStringLiteral("--seed"), QString::number(20261218)});
        EXPECT_TRUE(process->waitForStarted()) << "the floor process did not start";
        return process;
    }

    void setTerminalOptions(int id, const QStringList &options) { m_options.insert(id, options); }

    void runTerminals(int count, int seconds, const std::function<void()> &during = {})
    {
        std::vector<std::unique_ptr<QProcess>> terminals;
        for (int id = 1; id <= count; ++id)
            terminals.push_back(startTerminal(id, seconds, m_options.value(id)));
        const auto floor = startFloor(seconds);
        if (during)
            during();
        for (auto &terminal : terminals)
            expectCleanExit(*terminal, seconds);
        expectCleanExit(*floor, seconds);
    }

    QList<FloorEvent> floorEvents() const { return readFloorLog(m_logs.path()); }

    void expectInvariants(QStringList extra = {}) const
    {
        extra << QStringLiteral("--baseline") << baselinePath() << QStringLiteral("--logs")
              << m_logs.path();
        EXPECT_EQ(tool(STRESS_CHECK, extra), 0) << "an invariant does not hold";
    }

    TerminalHistory history() const { return readAttemptLogs(m_logs.path()); }

    // Runs a helper program, its output shown with the test's.
    int tool(const char *program, const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QString::fromUtf8(program), arguments);
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        std::printf("%s", process.readAll().constData());
        std::fflush(stdout);
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private:
    QString baselinePath() const { return m_logs.filePath(QStringLiteral("baseline.json")); }

    TestDatabase &m_db;
    QTemporaryDir m_logs;
    QHash<int, QStringList> m_options; // a terminal's own options
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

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
        seedStore(*m_db);
    }

    std::unique_ptr<TestDatabase> m_db;
};

using Stress = EngineTest;

TEST_P(Stress, TerminalsThroughABusyNightLoseNothingAndCorruptNoParty)
{
    StressRun run(*m_db);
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
        seedStore(*m_db);
    }

    QString m_folder;
    std::unique_ptr<TestDatabase> m_db;
};

TEST_F(FaultPgRestart, CallsDuringTheOutageFailWithTheirTextAndLaterScreensConnectAgain)
{
    StressRun run(*m_db);
    const int terminals = qMin(terminalCount, 4);
    const int stopAt = qMax(2, runSeconds / 4);
    // Terminal 1 keeps each screen open long enough for its first to span the outage; it
    // moves its tables and confirms once the server is back.
    run.setTerminalOptions(1,
                           {QStringLiteral("--linger"), QString::number((stopAt + 8) * 1000),
                            QStringLiteral("--linger-every"), QStringLiteral("1")});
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
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("\"event\":\"confirm\"");
    }
};

TEST_P(FaultSigkill, ATerminalKilledInsideItsGroupWriteLeavesNoPartialGroup)
{
    StressRun run(*m_db);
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
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--seconds") == 0)
            runSeconds = qMax(1, atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--terminals") == 0)
            terminalCount = qMax(1, atoi(argv[i + 1]));
    }
    return RUN_ALL_TESTS();
}
