// Confirming a grouping on a real database: both paths, the audit-log entry and the seats.
#include "PacketText.h"
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/TDBGrid.h"
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "shared/controls/TBlendedBitBtn.h"

#include <QApplication>
#include <QTest>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// Presses the screen's own buttons and checks what a confirmation leaves behind: the rows in the
// database, the messages and audit entries caught by the recorder, and whether the screen closed.
// Cases that need only the outcome go through groupTables, which queues the answer, opens the
// screen, picks tables, may change the database as another terminal would, and confirms. Cases
// that must act or look while the screen is open call openScreen themselves. In a new group the
// lead table keeps its seats and a joining table's seats move up by the people seated before it,
// which is where the expected seat numbers come from.
const QString CONF = QStringLiteral("Confirma o agrupamento das mesas?");
// The success names the group written, after the stored text.
QString transok(const QString &group)
{
    // The group number is part of the text, so comparing the message also proves which group the
    // cashier was told about.
    return QStringLiteral("Agrupamento realizado com sucesso. Agrupamento nº %1.").arg(group);
}
const QString OPEINV
    = QStringLiteral("Operação bloqueada. Mesas a serem agrupadas devem ser informadas.");
// Expected when a new group has exactly one table picked; an empty selection gets OPEINV alone,
// for a new group and for an addition.
const QString OPEINV_ONE
    = OPEINV + QStringLiteral(" Um novo agrupamento precisa de pelo menos duas mesas.");
// Shown as tmInformacao, whereas the OPEINV refusals are shown as tmBloqueio.
const QString CONTA
    = QStringLiteral("Operação bloqueada. A conta do agrupamento já foi solicitada.");

class Confirm : public ScreenTest
{
protected:
    // Selects the given tables (all of them when empty) and confirms with the given answer.
    // Selects the tables, runs what another terminal does meanwhile and confirms.
    void groupTables(const QString &group, const QStringList &tables, bool answer = true,
                     const std::function<void()> &meanwhile = {})
    {
        // The answer is queued before the screen opens, because the question comes up during the
        // press on sbtConfirmar, inside the callback.
        recorder().answerNext(answer);
        openScreen(group, [&](TfrmJuntarMesa &form) {
            if (tables.isEmpty()) {
                click(form.sbtAdicionarT);
            } else {
                for (const QString &table : tables) {
                    // A failed ASSERT returns from this lambda only: nothing is confirmed,
                    // m_closed keeps its old value, and the test itself goes on to its own checks.
                    ASSERT_TRUE(form.cdsMesaVen.Locate(QStringLiteral("NRMESA"), table))
                        << table.toStdString();
                    click(form.sbtAdicionar);
                }
            }
            // Runs after the selection and before the confirmation, so the screen has already read
            // data that this step makes out of date.
            if (meanwhile)
                meanwhile();
            click(form.sbtConfirmar);
            // Has to be read here, while the form still exists for the callback; the tests look at
            // m_closed after openScreen has returned.
            m_closed = !form.isVisible();
        });
    }

    QString seat(const QString &sale, const QString &item) { return itemSeat(db(), sale, item); }

    QString groupOf(const QString &table)
    {
        // Gives an empty string for a table in no group, which the tests rely on. The query
        // filters on the table number alone, so a test must not use one number twice.
        return db().scalar(
            QStringLiteral("SELECT NRJUNMESA FROM MESAJUNCAO WHERE NRMESA = '%1'").arg(table));
    }

    int groupCount()
    {
        // Counts the groups themselves, not their members, so a group built with an empty table
        // list counts too.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")).toInt();
    }

    bool m_closed = false;
};

// Group 12 from 01, 02 and 03: table 01 seats 4, table 03 has no items yet.
TEST_P(Confirm, NewGroupRenumbersTheSeatsOfTheJoinedTables)
{
    // 02 has two items on seat 01 to show that people sharing a seat still share it afterwards:
    // with 4 people at 01, its seats 01, 01, 02 become 05, 05, 06. Table 03 has no items, so only
    // its membership can be checked.
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"), 4, {QStringLiteral("01"), QStringLiteral("02")})
        .mesaOcupada(QStringLiteral("02"), 2,
                     {QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("02")})
        .mesaOcupada(QStringLiteral("03"), 3);
    // The counter holds the last number used, so 11 makes the new group 12.
    db().exec(
        QStringLiteral("INSERT INTO VEKPROXCODIGO (CDFILIAL, CDLOJA, CDCONTADOR, NRULTCODIGO) "
                       "VALUES ('0001', '01', 'NRJUNMESA', 11)"));

    groupTables({}, {});

    EXPECT_TRUE(m_closed) << "a completed grouping closes the screen";
    EXPECT_EQ(groupOf(QStringLiteral("01")), QStringLiteral("12"));
    EXPECT_EQ(groupOf(QStringLiteral("03")), QStringLiteral("12"));
    EXPECT_EQ(seat(QStringLiteral("V01"), QStringLiteral("1")), QStringLiteral("01"));
    EXPECT_EQ(seat(QStringLiteral("V01"), QStringLiteral("2")), QStringLiteral("02"));
    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("1")), QStringLiteral("05"));
    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("2")), QStringLiteral("05"));
    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("3")), QStringLiteral("06"));
    // The audit-log entry comes before the success message on a new group.
    EXPECT_EQ(recorder().events(),
              (QStringList {QStringLiteral("MSG ") + CONF,
                            QStringLiteral("LOG Mesas agrupadas: 03_02_01_"),
                            QStringLiteral("MSG ") + transok(QStringLiteral("12"))}));
    ASSERT_EQ(recorder().auditEntries().size(), 1);
    // The whole entry is compared, field by field. The tables in its last field run from the
    // highest to the lowest, each followed by an underscore.
    EXPECT_EQ(
        recorder().auditEntries().first(),
        (QStringList {QStringLiteral("0001"), QStringLiteral("001"), QStringLiteral("AGR_MES"),
                      QStringLiteral("0042"), QStringLiteral("João Conceição"), QStringLiteral("0"),
                      QStringLiteral("Agrupamento de mesa."),
                      QStringLiteral("Mesas agrupadas: 03_02_01_")}));
    // The first message is the confirmation itself, which must be shown as a question and not as a
    // notice.
    EXPECT_EQ(recorder().messages().first().pergunta, QStringLiteral("S"));
    EXPECT_EQ(recorder().messages().first().tipo, tmPergunta);
}

TEST_P(Confirm, SeatsGoOnPastNineWithoutALeadingZero)
{
    // Builds 01 to 07, one item per seat. With 4 people at the lead table, seat 05 becomes 09 and
    // seat 06 becomes 10, the point where a fixed leading zero would give 010.
    QStringList seats;
    for (int s = 1; s <= 7; ++s)
        seats.append(QStringLiteral("0%1").arg(s));
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"), 4, {QStringLiteral("01")})
        .mesaOcupada(QStringLiteral("02"), 7, seats);

    groupTables({}, {});

    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("1")), QStringLiteral("05"));
    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("5")), QStringLiteral("09"));
    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("6")), QStringLiteral("10"));
    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("7")), QStringLiteral("11"));
}

// Table 05 joined group 12 earlier (its seats already follow the lead's 4 people); table 03 is
// added now and continues after the highest seat the group uses, 06, while 05 keeps its seats:
// no two tables share a seat.
TEST_P(Confirm, ALowerTableAddedLaterContinuesAfterTheSeatsAlreadyUsed)
{
    // Counting only the people of lower-numbered tables would put 03 right after 01, on 05 and 06,
    // which table 05 already uses. Starting after the highest used seat gives 07 and 08.
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"), 4, {QStringLiteral("01")})
        .mesaOcupada(QStringLiteral("05"), 2, {QStringLiteral("05"), QStringLiteral("06")})
        .mesaOcupada(QStringLiteral("03"), 2, {QStringLiteral("01"), QStringLiteral("02")})
        .grupo(QStringLiteral("12"), {QStringLiteral("01"), QStringLiteral("05")});

    groupTables(QStringLiteral("12"), {QStringLiteral("03")});

    EXPECT_EQ(groupOf(QStringLiteral("03")), QStringLiteral("12"));
    EXPECT_EQ(seat(QStringLiteral("V03"), QStringLiteral("1")), QStringLiteral("07"));
    EXPECT_EQ(seat(QStringLiteral("V03"), QStringLiteral("2")), QStringLiteral("08"));
    EXPECT_EQ(seat(QStringLiteral("V05"), QStringLiteral("1")), QStringLiteral("05"));
    EXPECT_EQ(seat(QStringLiteral("V05"), QStringLiteral("2")), QStringLiteral("06"));
    EXPECT_EQ(groupCount(), 1);
    // On an addition the success message comes before the audit-log entry.
    EXPECT_EQ(
        recorder().events(),
        (QStringList {
            QStringLiteral("MSG ") + CONF, QStringLiteral("MSG ") + transok(QStringLiteral("12")),
            QStringLiteral("LOG No agrupamento nº 12 foram adicionadas as mesas nº 03_.")}));
}

TEST_P(Confirm, AddingTwoTablesNamesThemInTheDetail)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("04"))
        .mesaOcupada(QStringLiteral("05"))
        .grupo(QStringLiteral("12"), {QStringLiteral("01")});
    // The empty list presses the select-all button; 01 is already in group 12, so only 04 and 05
    // are added.
    groupTables(QStringLiteral("12"), {});
    ASSERT_EQ(recorder().auditEntries().size(), 1);
    EXPECT_EQ(recorder().auditEntries().first().last(),
              QStringLiteral("No agrupamento nº 12 foram adicionadas as mesas nº 05_04_."));
}

TEST_P(Confirm, TheBillRequestedBlocksOnlyAnUpperCaseS)
{
    // The status is compared exactly and belongs to the group's lead table; with no members there
    // is no status to block on.
    struct Case
    {
        const char *why;
        QString leadStatus; // empty: a group without members
        bool blocked;
    };
    const Case cases[] = {
        {"the bill of the lead table was requested", QStringLiteral("S"), true},
        {"a lower-case s does not block", QStringLiteral("s"), false},
        {"another status does not block", QStringLiteral("O"), false},
        {"a group without members does not block", QString(), false},
    };
    int group = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        recorder().clear();
        // The cases share one database and leave their rows in it, so each takes its own numbers:
        // the first uses group 21 with tables L21 and J21.
        const QString number = QString::number(++group);
        const QString lead = QStringLiteral("L%1").arg(group);
        const QString joiner = QStringLiteral("J%1").arg(group);
        StoreBuilder store(db());
        store.mesaOcupada(joiner);
        if (!c.leadStatus.isEmpty()) {
            // The lead starts with status O, so the screen opens normally and the status under
            // test arrives only later. Setting it here would not exercise the check made on
            // confirming.
            store.mesa(lead, QStringLiteral("O")).grupo(number, {lead});
        } else {
            store.grupo(number, {});
        }
        // The bill is asked for at another terminal after the screen opened.
        groupTables(number, {joiner}, true, [&] {
            if (!c.leadStatus.isEmpty())
                db().exec(QStringLiteral("UPDATE MESA SET IDSTMESAAUX = '%1' WHERE NRMESA = '%2'")
                              .arg(c.leadStatus, lead));
        });
        if (c.blocked) {
            // CONTA is the only text, so the refusal comes before the confirmation question is
            // asked.
            EXPECT_EQ(recorder().texts(), QStringList {CONTA});
            EXPECT_EQ(recorder().messages().first().tipo, tmInformacao);
            EXPECT_TRUE(groupOf(joiner).isEmpty());
        } else {
            EXPECT_EQ(groupOf(joiner), number);
        }
    }
}

TEST_P(Confirm, ADeclinedQuestionWritesNothing)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"))
        .mesaOcupada(QStringLiteral("03"))
        .grupo(QStringLiteral("9"), {QStringLiteral("03")});
    // An empty group number takes the new-group path and 9 the addition path; declining must have
    // the same effect on both.
    for (const QString &group : {QString(), QStringLiteral("9")}) {
        recorder().clear();
        recorder().answerNext(false);
        openScreen(group, [&](TfrmJuntarMesa &form) {
            click(form.sbtAdicionarT);
            click(form.sbtConfirmar);
            EXPECT_TRUE(form.isVisible());
            // The selection survives the refusal, so the cashier can confirm again without picking
            // the tables anew. Table 03 is absent because it already belongs to group 9.
            EXPECT_EQ(tablesOf(form.cdsMesaJun),
                      (QStringList {QStringLiteral("01"), QStringLiteral("02")}));
        });
        EXPECT_EQ(recorder().texts(), QStringList {CONF});
        EXPECT_TRUE(recorder().auditEntries().isEmpty());
    }
    // The one group is the 9 built at the start.
    EXPECT_EQ(groupCount(), 1);
    EXPECT_TRUE(groupOf(QStringLiteral("01")).isEmpty());
}

TEST_P(Confirm, TooFewTablesAreRefusedWithoutCallingTheDataService)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"))
        .grupo(QStringLiteral("4"), {});
    struct Case
    {
        const char *why;
        QString group;
        QStringList tables;
        QString refusal;
    };
    const Case cases[] = {
        {"a new group from an empty selection", QString(), {}, OPEINV},
        {"a new group from a single table says two are needed",
         QString(),
         {QStringLiteral("01")},
         OPEINV_ONE},
        {"an addition from an empty selection", QStringLiteral("4"), {}, OPEINV},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        recorder().clear();
        openScreen(c.group, [&](TfrmJuntarMesa &form) {
            for (const QString &table : c.tables) {
                form.cdsMesaVen.Locate(QStringLiteral("NRMESA"), table);
                click(form.sbtAdicionar);
            }
            click(form.sbtConfirmar);
            EXPECT_TRUE(form.isVisible());
        });
        // No answer is queued and CONF is not among the texts: the selection is refused before the
        // question.
        EXPECT_EQ(recorder().texts(), QStringList {c.refusal});
        EXPECT_EQ(recorder().messages().first().tipo, tmBloqueio);
    }
    EXPECT_EQ(groupCount(), 1);
}

TEST_P(Confirm, ASingleTableMayBeAddedToAGroup)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"))
        .mesaOcupada(QStringLiteral("02"))
        .grupo(QStringLiteral("4"), {QStringLiteral("01")});
    // The two-table minimum applies to new groups only; here one table joins an existing group and
    // must be written.
    groupTables(QStringLiteral("4"), {QStringLiteral("02")});
    EXPECT_EQ(groupOf(QStringLiteral("02")), QStringLiteral("4"));
}

TEST_P(Confirm, AFailingVerificationShowsItsTextAndWritesNothing)
{
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01")).grupo(QStringLiteral("4"), {});
    openScreen(QStringLiteral("4"), [&](TfrmJuntarMesa &form) {
        click(form.sbtAdicionarT);
        // Renaming the table after the selection makes the first query of MESAJUNCAO on confirming
        // fail, while opening the screen still worked. The name is put back inside the callback,
        // since groupOf reads that table afterwards.
        db().exec(QStringLiteral("ALTER TABLE MESAJUNCAO RENAME TO MESAJUNCAO_AUSENTE"));
        click(form.sbtConfirmar);
        db().exec(QStringLiteral("ALTER TABLE MESAJUNCAO_AUSENTE RENAME TO MESAJUNCAO"));
        EXPECT_TRUE(form.isVisible());
    });
    // A single message means that the failure stopped the confirmation before its question.
    ASSERT_EQ(recorder().messages().size(), 1);
    EXPECT_EQ(recorder().messages().first().tipo, tmBloqueio);
    // Case is ignored because PostgreSQL folds unquoted names to lower case, so its error text
    // says mesajuncao.
    EXPECT_TRUE(recorder().messages().first().texto.contains(QStringLiteral("MESAJUNCAO"),
                                                             Qt::CaseInsensitive))
        << recorder().messages().first().texto.toStdString();
    EXPECT_TRUE(groupOf(QStringLiteral("01")).isEmpty());
}

// The store already has groups 5 and 7; the new group is found through the membership of the
// last selected table, 11.
TEST_P(Confirm, TheNewGroupIsFoundThroughTheLastTablesMembership)
{
    // 08 and 09 are already grouped, so select-all takes 10 and 11. With 3 people at 10, seat 01
    // of table 11 becomes 04.
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("10"), 3, {QStringLiteral("01")})
        .mesaOcupada(QStringLiteral("11"), 2, {QStringLiteral("01")})
        .mesaOcupada(QStringLiteral("08"))
        .mesaOcupada(QStringLiteral("09"))
        .grupo(QStringLiteral("5"), {QStringLiteral("08")})
        .grupo(QStringLiteral("7"), {QStringLiteral("09")});
    // The counter matches the highest existing group, 7, so the next number, 8, is free.
    db().exec(
        QStringLiteral("INSERT INTO VEKPROXCODIGO (CDFILIAL, CDLOJA, CDCONTADOR, NRULTCODIGO) "
                       "VALUES ('0001', '01', 'NRJUNMESA', 7)"));
    QString current;
    recorder().answerNext(true);
    openScreen({}, [&](TfrmJuntarMesa &form) {
        click(form.sbtAdicionarT);
        click(form.sbtConfirmar);
        // Read while the screen is still in use, right after the confirmation that sets it;
        // groupTables would give no chance to do so.
        current = NrJunMesaAtual;
    });
    EXPECT_EQ(current, QStringLiteral("8"));
    EXPECT_EQ(groupOf(QStringLiteral("11")), QStringLiteral("8"));
    EXPECT_EQ(seat(QStringLiteral("V11"), QStringLiteral("1")), QStringLiteral("04"))
        << "renumbering ran for the new group";
}

TEST_P(Confirm, EnterAndTheConfirmButtonRunTheSameAction)
{
    // Nothing is selected, so the confirmation is refused and the screen stays open, which allows
    // the same action to be run twice in one opening.
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01"));
    QStringList byButton;
    QStringList byEnter;
    openScreen({}, [&](TfrmJuntarMesa &form) {
        click(form.sbtConfirmar);
        byButton = recorder().texts();
        // Without this the second reading would also hold the button's message, and the two lists
        // could not be equal.
        recorder().clear();
        // The key goes to whichever widget has the focus, so the grid is given it first, as when
        // the cashier presses Enter in the list.
        form.dbgMesa->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        byEnter = recorder().texts();
    });
    EXPECT_EQ(byButton, QStringList {OPEINV});
    EXPECT_EQ(byEnter, byButton);
}

// When one seat cannot be rewritten, no seat is: the staff are told, and the next opening of the
// screen finishes the renumbering once the fault is gone.
TEST_P(Confirm, AFailedSeatUpdateWritesNoSeatAndTheNextOpeningFinishesIt)
{
    // V01 has one item, so a fault on item number 2 hits V02 alone, in the middle of its three
    // items. A renumbering that kept partial work would leave item 1 or item 3 moved.
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"), 2, {QStringLiteral("01")})
        .mesaOcupada(QStringLiteral("02"), 2,
                     {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")});
    const bool sqlite = GetParam() == Engine::SQLite;
    if (sqlite) {
        db().exec(QStringLiteral(
            "CREATE TRIGGER falha_lugar BEFORE UPDATE OF NRLUGARMESA ON ITCOMANDAVEN "
            "WHEN NEW.NRPRODCOMVEN = '2' BEGIN SELECT RAISE(ABORT, 'lugar bloqueado'); END"));
    } else {
        // The function must return NEW for the other rows: in PostgreSQL a BEFORE row trigger that
        // returns NULL silently skips the update.
        db().exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION falha_lugar() RETURNS trigger AS $$ BEGIN "
            "IF NEW.NRPRODCOMVEN = '2' THEN RAISE EXCEPTION 'lugar bloqueado'; END IF; "
            "RETURN NEW; END $$ LANGUAGE plpgsql"));
        db().exec(
            QStringLiteral("CREATE TRIGGER falha_lugar BEFORE UPDATE ON ITCOMANDAVEN FOR EACH ROW "
                           "EXECUTE FUNCTION falha_lugar()"));
    }
    groupTables({}, {});
    // Dropped before the reopening below, which can finish the renumbering only once the fault is
    // gone. PostgreSQL needs the table name to drop a trigger, SQLite does not.
    db().exec(sqlite ? QStringLiteral("DROP TRIGGER falha_lugar")
                     : QStringLiteral("DROP TRIGGER falha_lugar ON ITCOMANDAVEN"));

    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("1")), QStringLiteral("01"));
    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("2")), QStringLiteral("02"));
    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("3")), QStringLiteral("03"));
    // The question, the success and the failure: the group stays written although its seats were
    // not moved.
    ASSERT_EQ(recorder().messages().size(), 3) << recorder().texts().join(u'|').toStdString();
    EXPECT_EQ(recorder().messages().last().tipo, tmBloqueio);
    EXPECT_TRUE(recorder().messages().last().texto.contains(QStringLiteral("lugar bloqueado")))
        << recorder().messages().last().texto.toStdString();

    // Opening the screen is enough, with no table picked and nothing confirmed. With 2 people at
    // 01, the seats 01, 02, 03 become 03, 04, 05.
    openScreen({});
    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("1")), QStringLiteral("03"));
    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("2")), QStringLiteral("04"));
    EXPECT_EQ(seat(QStringLiteral("V02"), QStringLiteral("3")), QStringLiteral("05"));
}

// No group left after the write: the store is told so in words.
TEST_P(Confirm, AStoreWithoutGroupsAfterTheWriteIsToldSoInWords)
{
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01")).grupo(QStringLiteral("99"), {});
    recorder().answerNext(true);
    openScreen(QStringLiteral("99"), [&](TfrmJuntarMesa &form) {
        click(form.sbtAdicionarT);
        // Something ungroups everything the moment the table joins.
        if (GetParam() == Engine::SQLite) {
            // The trigger empties both tables as part of the insert itself, so the write succeeds
            // and the lookup that follows it finds no group.
            db().exec(QStringLiteral("CREATE TRIGGER ungroup_all AFTER INSERT ON MESAJUNCAO BEGIN "
                                     "DELETE FROM MESAJUNCAO; "
                                     "DELETE FROM JUNCAOMESA; END"));
        } else {
            db().exec(QStringLiteral(
                "CREATE OR REPLACE FUNCTION ungroup_all() RETURNS trigger AS $$ BEGIN "
                "DELETE FROM MESAJUNCAO; DELETE FROM JUNCAOMESA; RETURN NULL; END $$ "
                "LANGUAGE plpgsql"));
            db().exec(
                QStringLiteral("CREATE TRIGGER ungroup_all AFTER INSERT ON MESAJUNCAO FOR EACH "
                               "STATEMENT EXECUTE FUNCTION ungroup_all()"));
        }
        click(form.sbtConfirmar);
    });
    // The success still names group 99, because the write did go through; the missing group is
    // told as a separate message after it.
    EXPECT_EQ(recorder().texts(),
              (QStringList {
                  CONF, transok(QStringLiteral("99")),
                  QStringLiteral("Nenhum agrupamento de mesas foi encontrado para esta loja.")}));
}

// Each test runs once per engine, which is why the tests that create triggers branch on GetParam.
INSTANTIATE_TEST_SUITE_P(Engines, Confirm, ::testing::ValuesIn(serverEngines()), engineName);

} // namespace
