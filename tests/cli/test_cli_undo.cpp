// The undo and the finishing of unfinished renumberings from the command line, as integrators
// run them, and an undo racing another terminal's addition to the same group.
#include "CliProcess.h"
#include "DatabaseFixture.h"
#include "PacketText.h"
#include "StoreBuilder.h"

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// Runs the command-line program against a database holding three occupied tables, and checks its
// exit code, its texts and the seats it leaves in ITCOMANDAVEN. SetUp builds the store, run passes
// one command with that database's connection string, and seats reads the rows back without the
// program, so what it says and what it wrote are checked separately. The first two tests chain
// commands on one database: a grouping, then setRenumeraPendentes, which moves the seats, then
// setDesfazJuncao on group 1. The last test starts two commands at once and accepts either order.
class CliUndo : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TestDatabase>(GetParam());
        // The skip has to come before StoreBuilder, which already writes to the database.
        JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
        // The people counts decide the seats expected below: 01 has 3 people, so in a group the
        // seats of 02 move up by 3, and those of 03 by 3 + 2 = 5. The seats given here appear
        // again in Before, so the two must change together.
        StoreBuilder(*m_db)
            .mesaOcupada(QStringLiteral("01"), 3, {QStringLiteral("01")})
            .mesaOcupada(QStringLiteral("02"), 2, {QStringLiteral("01"), QStringLiteral("02")})
            .mesaOcupada(QStringLiteral("03"), 2, {QStringLiteral("01")});
    }

    Outcome run(const QStringList &arguments)
    {
        return runCli(arguments, m_db->connectionString());
    }

    // Each entry is sale=seat, sorted by sale and then by item, so a position in the list stands
    // for one item. Comparing the whole list also shows a change to a table that should have been
    // left alone.
    QStringList seats()
    {
        QStringList result;
        for (const QStringList &row : m_db->rows(QStringLiteral(
                 "SELECT NRVENDAREST, NRLUGARMESA FROM ITCOMANDAVEN ORDER BY NRVENDAREST, "
                 "NRPRODCOMVEN")))
            result.append(row[0] + u'=' + row[1]);
        return result;
    }

    std::unique_ptr<TestDatabase> m_db;
};

const QStringList Before = {QStringLiteral("V01=01"), QStringLiteral("V02=01"),
                            QStringLiteral("V02=02"), QStringLiteral("V03=01")};

TEST_P(CliUndo, AGroupingIsFinishedAndUndoneFromTheCommandLine)
{
    ASSERT_EQ(run({QStringLiteral("setICriaJuncao"), QStringLiteral("0001"), QStringLiteral("01"),
                   QStringLiteral("02_01_")})
                  .exitCode,
              0);
    // The grouping was written without its renumbering, as by a terminal that stopped.
    const Outcome finished = run(
        {QStringLiteral("setRenumeraPendentes"), QStringLiteral("0001"), QStringLiteral("01")});
    EXPECT_EQ(finished.exitCode, 0) << finished.err.toStdString();
    EXPECT_EQ(finished.out, QStringLiteral("Lugares renumerados no agrupamento 1.\n"));
    // 01 leads with 3 people, so 02's seats 01 and 02 become 04 and 05. Table 03 is not in the
    // group and stays on 01.
    EXPECT_EQ(seats(),
              (QStringList {QStringLiteral("V01=01"), QStringLiteral("V02=04"),
                            QStringLiteral("V02=05"), QStringLiteral("V03=01")}));
    // A finished renumbering must not be pending again: a second shift would take 04 and 05 to 07
    // and 08.
    EXPECT_EQ(
        run({QStringLiteral("setRenumeraPendentes"), QStringLiteral("0001"), QStringLiteral("01")})
            .out,
        QStringLiteral("Nenhuma renumeração pendente.\n"));

    // Item 2 moves from 05 to 09 after the renumbering, so it is no longer on the seat the
    // grouping gave it. The undo puts back item 1 only (04 to 01), leaves 09 and names the item.
    m_db->exec(QStringLiteral("UPDATE ITCOMANDAVEN SET NRLUGARMESA = '09' WHERE "
                              "NRVENDAREST = 'V02' AND NRPRODCOMVEN = '2'"));
    const Outcome undone = run({QStringLiteral("setDesfazJuncao"), QStringLiteral("0001"),
                                QStringLiteral("01"), QStringLiteral("1")});
    EXPECT_EQ(undone.exitCode, 0) << undone.err.toStdString();
    EXPECT_EQ(undone.out,
              QStringLiteral("Agrupamento 1 desfeito.\nMantido no lugar atual (mudou depois do "
                             "agrupamento): mesa 02, venda V02, item 2\n"));
    EXPECT_EQ(seats(),
              (QStringList {QStringLiteral("V01=01"), QStringLiteral("V02=01"),
                            QStringLiteral("V02=09"), QStringLiteral("V03=01")}));
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO")), QStringLiteral("0"));

    // Repeating the undo is an error: exit code 1, nothing on standard output and the reason on
    // the error stream.
    const Outcome again = run({QStringLiteral("setDesfazJuncao"), QStringLiteral("0001"),
                               QStringLiteral("01"), QStringLiteral("1")});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.out.isEmpty());
    EXPECT_EQ(again.err,
              QStringLiteral("O agrupamento 1 não existe nesta loja. Nada foi gravado.\n"));
}

// After the grouping (02's 01, 02 became 04, 05; 03's 01 became 06), 02 orders item 3 on 06,
// a seat it was never given, and 03's sale is closed: the undo names both.
TEST_P(CliUndo, TheUndoNamesTheItemsItLeaves)
{
    ASSERT_EQ(run({QStringLiteral("setICriaJuncao"), QStringLiteral("0001"), QStringLiteral("01"),
                   QStringLiteral("03_02_01_")})
                  .exitCode,
              0);
    ASSERT_EQ(
        run({QStringLiteral("setRenumeraPendentes"), QStringLiteral("0001"), QStringLiteral("01")})
            .exitCode,
        0);
    StoreBuilder(*m_db).item(QStringLiteral("C02"), QStringLiteral("3"), QStringLiteral("V02"),
                             QStringLiteral("06"));
    m_db->exec(QStringLiteral("UPDATE VENDAREST SET DTHRFECHMESA = '2026-12-18 21:00:00' WHERE "
                              "NRVENDAREST = 'V03'"));
    const Outcome undone = run({QStringLiteral("setDesfazJuncao"), QStringLiteral("0001"),
                                QStringLiteral("01"), QStringLiteral("1")});
    EXPECT_EQ(undone.exitCode, 0) << undone.err.toStdString();
    EXPECT_EQ(undone.out,
              QStringLiteral("Agrupamento 1 desfeito.\nMesa 02, item 3: lugar 06 mantido.\n"
                             "A venda da mesa 03 já foi fechada; seus lugares não foram "
                             "alterados.\n"));
    // Items left behind do not make the undo fail. V02's first two items return to 01 and 02,
    // while its item 3 and the closed sale of 03 keep 06.
    EXPECT_EQ(
        seats(),
        (QStringList {QStringLiteral("V01=01"), QStringLiteral("V02=01"), QStringLiteral("V02=02"),
                      QStringLiteral("V02=06"), QStringLiteral("V03=06")}));
}

// Each round the undo of group 1 (01 and 02) and the addition of 03 to it start at once: either
// the addition came first and the undo frees all three tables, or it came second and finds no
// group; never a member of a group that is gone, nor a seat left renumbered without its group.
TEST_P(CliUndo, AnUndoRacingAnAdditionLeavesOneConsistentResult)
{
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // The previous round may have ended either way, so everything about groups is cleared,
        // memberships before the groups they point to.
        m_db->exec(QStringLiteral("DELETE FROM MESARENUMJUNCAO"));
        m_db->exec(QStringLiteral("DELETE FROM MESAJUNCAO"));
        m_db->exec(QStringLiteral("DELETE FROM JUNCAOMESA"));
        // Resetting by item number is enough, because in this store item 1 of each sale starts on
        // 01 and item 2 on 02.
        m_db->exec(QStringLiteral("UPDATE ITCOMANDAVEN SET NRLUGARMESA = '01' WHERE "
                                  "NRPRODCOMVEN = '1'"));
        m_db->exec(QStringLiteral("UPDATE ITCOMANDAVEN SET NRLUGARMESA = '02' WHERE "
                                  "NRPRODCOMVEN = '2'"));
        // The group is written straight to the database with its seats unmoved; the command that
        // follows moves V02 to 04 and 05, so that the undo has seats to put back.
        StoreBuilder(*m_db).grupo(QStringLiteral("1"),
                                  {QStringLiteral("01"), QStringLiteral("02")});
        ASSERT_EQ(run({QStringLiteral("setRenumeraPendentes"), QStringLiteral("0001"),
                       QStringLiteral("01")})
                      .exitCode,
                  0);

        // Both processes are started before either is waited for; waiting for the undo first would
        // remove the race.
        const auto undo = startCli({QStringLiteral("setDesfazJuncao"), QStringLiteral("0001"),
                                    QStringLiteral("01"), QStringLiteral("1")},
                                   m_db->connectionString());
        const auto addition
            = startCli({QStringLiteral("setInsereMesa"), QStringLiteral("0001"),
                        QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("03_")},
                       m_db->connectionString());
        const Outcome undone = finishCli(*undo);
        // The addition may succeed or find no group, so its outcome is not checked, but it must
        // have ended before the database is read.
        finishCli(*addition);
        // The group was undone: nothing of it is left.
        if (undone.exitCode == 0) {
            EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")),
                      QStringLiteral("0"));
            EXPECT_EQ(seats(), Before);
        }
        // Checked whoever came first: a membership is an orphan when no group has the same
        // CDFILIAL, CDLOJA and NRJUNMESA.
        EXPECT_EQ(m_db->scalar(QStringLiteral(
                      "SELECT COUNT(*) FROM MESAJUNCAO MJ WHERE NOT EXISTS (SELECT 1 FROM "
                      "JUNCAOMESA JM WHERE JM.CDFILIAL = MJ.CDFILIAL AND JM.CDLOJA = MJ.CDLOJA "
                      "AND JM.NRJUNMESA = MJ.NRJUNMESA)")),
                  QStringLiteral("0"))
            << "a table left in a group that is gone";
    }
}

// Runs each test above once per engine returned by serverEngines; without it none of them would
// run.
INSTANTIATE_TEST_SUITE_P(Engines, CliUndo, ::testing::ValuesIn(serverEngines()), engineName);

} // namespace
