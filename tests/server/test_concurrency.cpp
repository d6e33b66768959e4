// Several terminals (separate processes, each with its own connection) create groups and add
// tables to groups from overlapping tables at the same moment.
#include "DatabaseFixture.h"
#include "StoreBuilder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSet>
#include <cstdio>
#include <memory>
#include <vector>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// Checks, with real processes racing on one database, that a table never ends up in two groups and
// that what each process reports agrees with the stored rows. The fixture builds the tables and
// two empty groups, and the connection string reaches the child processes through their
// environment. One test fires rounds of mixed creations and additions and compares the reported
// successes with the groups found afterwards. The other holds two processes until both are
// connected, drops the index and releases them together, so that exactly one wins each round.
struct Call
{
    QStringList arguments;
    std::unique_ptr<QProcess> process;
    bool succeeded = false;
    QString error;
};

QString tableNumber(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Builds the list back to front, because every number is prepended: tables 1, 2 and 3 give
// "03_02_01_". Each number is followed by an underscore, the last one included, and no tables give
// an empty string.
QString tableList(const QList<int> &tables)
{
    QString list;
    for (const int table : tables)
        list.prepend(tableNumber(table) + u'_');
    return list;
}

class Concurrency : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TestDatabase>(GetParam());
        JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
        StoreBuilder store(*m_db);
        for (int n = 1; n <= kTables; ++n)
            store.mesaOcupada(tableNumber(n));
        // Groups 1 and 2 start without tables, as targets for the additions; the group count at
        // the end of the first test relies on there being exactly these two.
        store.grupo(QStringLiteral("1"), {}).grupo(QStringLiteral("2"), {});
    }

    // One round: every terminal starts its call at once, then all are awaited.
    void runRound(std::vector<Call> &calls)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("JUNTAMESA_CONEXAO"), m_db->connectionString());
        for (Call &call : calls) {
            call.process = std::make_unique<QProcess>();
            call.process->setProcessEnvironment(environment);
            call.process->start(QStringLiteral(JUNTAMESA_CLI), call.arguments);
        }
        // Waiting begins only after the last start(); waiting inside the first loop would run the
        // terminals one after another and nothing would race.
        for (Call &call : calls) {
            ASSERT_TRUE(call.process->waitForFinished(60000)) << "a terminal hung";
            call.succeeded = call.process->exitStatus() == QProcess::NormalExit
                && call.process->exitCode() == 0;
            call.error = QString::fromUtf8(call.process->readAllStandardError());
        }
    }

    static constexpr int kTables = 12;
    std::unique_ptr<TestDatabase> m_db;
};

TEST_P(Concurrency, EveryTableEndsInAtMostOneGroupAndEveryReportIsTrue)
{
    // The fixed seed gives the same table lists in every run; which of the competing calls wins
    // still depends on timing.
    QRandomGenerator random(20261218);
    int creations = 0;
    QSet<QString> listed;
    int failures = 0;
    for (int round = 0; round < 4; ++round) {
        std::vector<Call> calls;
        for (int terminal = 0; terminal < 6; ++terminal) {
            QList<int> tables;
            const int first = 1 + int(random.bounded(kTables - 3));
            // The upper bound is drawn anew at each check. With first = 5, tables 5 and 6 always
            // get in, 7 needs a draw of 1 or 2 and 8 then a draw of 2, so a list has two to four
            // neighbouring tables. As first is at most 9, the run ends at 12 at the latest.
            for (int t = first; t < first + 2 + int(random.bounded(3)) && t <= kTables; ++t)
                tables.append(t);
            for (const int t : tables)
                listed.insert(tableNumber(t));
            Call call;
            // Terminals 2 and 5 add to an existing group, 1 and 2 respectively by 1 + terminal %
            // 2, while the other four each try to create one.
            if (terminal % 3 == 2)
                call.arguments
                    = {QStringLiteral("setInsereMesa"), QStringLiteral("0001"),
                       QStringLiteral("01"), QString::number(1 + terminal % 2), tableList(tables)};
            else
                call.arguments = {QStringLiteral("setICriaJuncao"), QStringLiteral("0001"),
                                  QStringLiteral("01"), tableList(tables)};
            calls.push_back(std::move(call));
        }
        runRound(calls);
        for (Call &call : calls) {
            if (call.succeeded && call.arguments.first() == QStringLiteral("setICriaJuncao"))
                ++creations;
            if (!call.succeeded) {
                ++failures;
                std::printf("refused: %s: %s\n", qPrintable(call.arguments.join(u' ')),
                            qPrintable(call.error.trimmed()));
                EXPECT_FALSE(call.error.trimmed().isEmpty()) << "a failure without its error text";
                EXPECT_FALSE(call.error.contains(QStringLiteral("database is locked")))
                    << "SQLite writers must wait for each other: " << call.error.toStdString();
            }
        }
    }

    TestDatabase &db = *m_db;
    EXPECT_TRUE(
        db.rows(QStringLiteral("SELECT NRMESA FROM MESAJUNCAO GROUP BY CDFILIAL, CDLOJA, NRMESA "
                               "HAVING COUNT(*) > 1"))
            .isEmpty())
        << "a table is in two groups";
    // Two creators that took the same next number would show here: groups 1, 2, 3 and 3 give a
    // count of 4 but only 3 distinct numbers.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")),
              db.scalar(QStringLiteral("SELECT COUNT(DISTINCT NRJUNMESA) FROM JUNCAOMESA")));
    EXPECT_TRUE(db.rows(QStringLiteral(
                            "SELECT MJ.NRMESA FROM MESAJUNCAO MJ WHERE NOT EXISTS (SELECT 1 FROM "
                            "JUNCAOMESA JM WHERE JM.CDFILIAL = MJ.CDFILIAL AND JM.CDLOJA = "
                            "MJ.CDLOJA AND JM.NRJUNMESA = MJ.NRJUNMESA)"))
                    .isEmpty())
        << "a membership without its group";
    // Every reported creation is in the database and no failed one left a group behind.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")).toInt(), 2 + creations);
    for (const QStringList &row : db.rows(QStringLiteral("SELECT NRMESA FROM MESAJUNCAO")))
        EXPECT_TRUE(listed.contains(row.first()))
            << "table " << row.first().toStdString() << " joined although nobody listed it";
    // Without one successful creation the group checks above would pass on a store that gained no
    // group.
    EXPECT_GT(creations, 0);
    std::printf("%d creations, %d refused or failed\n", creations, failures);
}

// Two terminals add tables 03 and 04 to two groups at the same moment, after the unique index
// that would stop the second one was dropped: the group-write lock alone keeps each table in
// one group. The terminals connect first (connecting would create the index again).
TEST_P(Concurrency, RacingAdditionsWithoutTheIndexPutEachTableInOneGroup)
{
    TestDatabase &db = *m_db;
    if (GetParam() == Engine::PostgreSQL) {
        // Each membership takes a while, so that both writes are inside their transactions at
        // once (SQLite writers queue for the file's write lock from the start anyway).
        db.exec(
            QStringLiteral("CREATE OR REPLACE FUNCTION slow_insert() RETURNS trigger AS $$ BEGIN "
                           "PERFORM pg_sleep(0.1); RETURN NEW; END $$ LANGUAGE plpgsql"));
        // The trigger sleeps once per row, so adding two tables keeps a transaction open for at
        // least 0.2 seconds, long enough for the other terminal to get in.
        db.exec(
            QStringLiteral("CREATE TRIGGER slow_insert BEFORE INSERT ON MESAJUNCAO FOR EACH ROW "
                           "EXECUTE FUNCTION slow_insert()"));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("JUNTAMESA_CONEXAO"), db.connectionString());
    int refused = 0;
    for (int round = 0; round < 12; ++round) {
        db.exec(QStringLiteral("DELETE FROM MESAJUNCAO"));
        std::vector<std::unique_ptr<QProcess>> terminals;
        for (const char *group : {"1", "2"}) {
            auto terminal = std::make_unique<QProcess>();
            terminal->setProcessEnvironment(environment);
            terminal->start(QStringLiteral(RACE_TERMINAL),
                            {QStringLiteral("0001"), QStringLiteral("01"),
                             QString::fromLatin1(group), QStringLiteral("04_03_")});
            ASSERT_TRUE(terminal->waitForReadyRead(30000)) << "a terminal did not connect";
            ASSERT_EQ(terminal->readLine().trimmed(), "pronto");
            terminals.push_back(std::move(terminal));
        }
        // Belongs between the ready lines and the go: any earlier, a connecting terminal would
        // create the index again. As every round starts new terminals, the drop is repeated in
        // each one.
        db.exec(QStringLiteral("DROP INDEX IF EXISTS MESAJUNCAO_MESA"));
        for (auto &terminal : terminals) {
            terminal->write("go\n");
            // No event loop runs here, so the line could stay in QProcess's buffer until this call
            // pushes it out.
            ASSERT_TRUE(terminal->waitForBytesWritten(10000));
        }
        int successes = 0;
        for (auto &terminal : terminals) {
            ASSERT_TRUE(terminal->waitForFinished(60000)) << "a terminal hung";
            successes += terminal->exitCode() == 0;
            const QString error = QString::fromUtf8(terminal->readAllStandardError());
            if (terminal->exitCode() != 0) {
                EXPECT_TRUE(error.contains(QStringLiteral("já está no agrupamento")))
                    << error.toStdString();
            }
        }
        refused += 2 - successes;
        EXPECT_EQ(successes, 1) << "round " << round;
        EXPECT_EQ(db.rows(QStringLiteral("SELECT NRMESA FROM MESAJUNCAO GROUP BY NRMESA HAVING "
                                         "COUNT(*) > 1")),
                  QList<QStringList> {})
            << "a table in two groups in round " << round;
        // All memberships must belong to the winner: one table in each group would pass the check
        // above but give 2 here, and no membership at all would give 0.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT NRJUNMESA) FROM MESAJUNCAO")),
                  QStringLiteral("1"));
    }
    std::printf("12 rounds without the index: %d additions refused, none doubled\n", refused);
}

INSTANTIATE_TEST_SUITE_P(Engines, Concurrency, ::testing::ValuesIn(serverEngines()), engineName);

} // namespace
