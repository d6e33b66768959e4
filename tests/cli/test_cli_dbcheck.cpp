// "juntamesa db check" on one server or file: what it reports, and its exit status, which says
// whether a grouping reported as written survives the loss of the machine.
#include "CliProcess.h"
#include "DatabaseFixture.h"

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

Outcome dbCheck(const TestDatabase &db)
{
    return runCli({QStringLiteral("db"), QStringLiteral("check")}, db.connectionString());
}

TEST(DbCheck, ASqliteFileWithItsWriteAheadLogSyncedAtEveryCommitPasses)
{
    TestDatabase db(Engine::SQLite);
    const Outcome check = dbCheck(db);
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    for (const char *fact :
         {"motor: SQLite 3.", "journal_mode: wal", "synchronous: FULL", "esquema: presente",
          "índice único de MESAJUNCAO (CDFILIAL, CDLOJA, NRMESA): presente"})
        EXPECT_TRUE(check.out.contains(QString::fromUtf8(fact))) << fact << check.out.toStdString();
    EXPECT_TRUE(check.err.isEmpty());
}

// The test server runs with fsync off: a crash of its machine can lose what it confirmed.
class DbCheckServer : public ::testing::TestWithParam<Engine>
{
};

TEST_P(DbCheckServer, AServerAloneWithoutFsyncFailsWithTheReason)
{
    TestDatabase db(GetParam());
    JUNTAMESA_SKIP_UNLESS_AVAILABLE(db);
    ASSERT_EQ(db.scalar(QStringLiteral("SELECT current_setting('fsync')")), QStringLiteral("off"))
        << "the test server was expected to run without fsync";
    const Outcome check = dbCheck(db);
    EXPECT_EQ(check.exitCode, 1);
    for (const char *fact : {"motor: PostgreSQL ", "synchronous_commit: on", "fsync: off",
                             "servidores de reserva: nenhum", "esquema: presente"})
        EXPECT_TRUE(check.out.contains(QString::fromUtf8(fact))) << fact << check.out.toStdString();
    EXPECT_EQ(check.err,
              QStringLiteral("Um agrupamento informado como gravado pode se perder:\n"
                             "  - fsync está desligado (fsync = off): uma queda do "
                             "servidor pode perder o que foi informado como gravado\n"));
}

TEST_P(DbCheckServer, ADatabaseWithoutTheOneGroupPerTableIndexFails)
{
    TestDatabase db(GetParam());
    JUNTAMESA_SKIP_UNLESS_AVAILABLE(db);
    db.exec(QStringLiteral("DROP INDEX MESAJUNCAO_MESA"));
    db.exec(QStringLiteral("ALTER TABLE JUNCAOMESA DROP COLUMN OPERATIONID"));
    Outcome check = dbCheck(db);
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(
        check.out.contains(QStringLiteral("OPERATIONID em JUNCAOMESA e MESAJUNCAO: ausente")))
        << check.out.toStdString();
    EXPECT_TRUE(check.err.contains(QStringLiteral("não tem o índice único de MESAJUNCAO")))
        << check.err.toStdString();

    // The process's database serves the next tests: db init gives it back what it lacks.
    EXPECT_EQ(
        runCli({QStringLiteral("db"), QStringLiteral("init")}, db.connectionString()).exitCode, 0);
    EXPECT_EQ(dbCheck(db).out,
              check.out.replace(QStringLiteral(": ausente"), QStringLiteral(": presente")));
}

INSTANTIATE_TEST_SUITE_P(Servers, DbCheckServer,
                         ::testing::Values(Engine::PostgreSQL, Engine::Odbc), engineName);

} // namespace
