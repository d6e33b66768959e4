// A grouping through the real screen, its preview in the real question box, and its undo through
// the real undo screen, on a real database.
#include "DialogOperator.h"
#include "PacketText.h"
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/LiveListNotice.h"
#include "client/TfrmDesfazJuncao.h"
#include "client/TfrmJuntarMesa.h"
#include "package/JuntaMesa.h"
#include "shared/controls/TBlendedBitBtn.h"
#include "shared/dialogs/DialogMessageService.h"
#include "shared/fiscal/AuditOutbox.h"
#include "shared/fiscal/FiscalConnection.h"
#include "shared/fiscal/LogControleAcess.h"
#include "shared/fiscal_ui/FiscalServices.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QString CONF = QStringLiteral("Confirma o agrupamento das mesas?");

class UndoScreen : public ScreenTest
{
protected:
    void party() { StoreBuilder(db()).partyOfThree(); }
    QStringList seats() { return itemSeats(db()); }

    QString groupOfTable01()
    {
        return db().scalar(QStringLiteral("SELECT NRJUNMESA FROM MESAJUNCAO WHERE NRMESA = '01'"));
    }

    // Groups every available table through the grouping screen, answering Sim.
    void groupAll()
    {
        recorder().answerNext(true);
        openScreen({}, [](TfrmJuntarMesa &form) {
            click(form.sbtAdicionarT);
            click(form.sbtConfirmar);
        });
    }

    // Opens the undo screen through its entry and runs the script once it is active; a screen
    // still open afterwards is left with Esc. Returns the error that ended the entry.
    QString openUndo(const QString &group, const std::function<void(TfrmDesfazJuncao &)> &script)
    {
        const ScreenRun run
            = driveWindow([&] { CriaDesfazJuncao(group); }, [] { return frmDesfazJuncao; },
                          [&](QWidget &form) { script(static_cast<TfrmDesfazJuncao &>(form)); },
                          [](QWidget &form) { QTest::keyClick(&form, Qt::Key_Escape); }, 500);
        EXPECT_TRUE(run.ran || !run.error.isEmpty()) << "the undo screen never became active";
        return run.error;
    }
};

const QStringList Before = partyOfThreeSeats();
const QStringList Grouped = partyOfThreeRenumbered();

TEST_P(UndoScreen, EnterRestoresEverySeatOfAGroupingMadeOnTheScreen)
{
    party();
    groupAll();
    ASSERT_EQ(seats(), Grouped);
    const QString group = groupOfTable01();
    recorder().clear();

    QString shown;
    openUndo(group, [&](TfrmDesfazJuncao &form) {
        shown = form.lblLugares->text();
        QTest::keyClick(&form, Qt::Key_Return);
    });

    EXPECT_EQ(shown,
              QStringLiteral("Mesas: 01, 02, 03\nLugares (mesa: antes → depois):\n"
                             "02: 05, 06 → 01, 02\n03: 07 → 01\n"
                             "R retira a mesa 01: Nenhum lugar será alterado."));
    EXPECT_EQ(seats(), Before);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO")), QStringLiteral("0"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")), QStringLiteral("0"));
    ASSERT_EQ(recorder().auditEntries().size(), 1);
    EXPECT_EQ(
        recorder().auditEntries().first(),
        (QStringList {QStringLiteral("0001"), QStringLiteral("001"), QStringLiteral("DES_MES"),
                      QStringLiteral("0042"), QStringLiteral("João Conceição"), QStringLiteral("0"),
                      QStringLiteral("Desfazimento de agrupamento de mesa."),
                      QStringLiteral("Agrupamento desfeito nº ") + group
                          + QStringLiteral(", mesas liberadas: 01, 02, 03.")}));
    EXPECT_EQ(recorder().texts(),
              QStringList {QStringLiteral("Agrupamento desfeito com sucesso.")});

    // The tables are free to be grouped again, and the grouping gives the same seats.
    groupAll();
    EXPECT_EQ(seats(), Grouped);
}

TEST_P(UndoScreen, AnItemMovedSinceKeepsItsSeatAndTheCashierIsTold)
{
    party();
    groupAll();
    db().exec(QStringLiteral("UPDATE ITCOMANDAVEN SET NRLUGARMESA = '09' WHERE NRVENDAREST = 'V02' "
                             "AND NRPRODCOMVEN = '3'"));
    recorder().clear();
    openUndo(groupOfTable01(),
             [&](TfrmDesfazJuncao &form) { QTest::keyClick(&form, Qt::Key_Return); });
    EXPECT_EQ(seats(),
              (QStringList {QStringLiteral("V01/1=01"), QStringLiteral("V01/2=02"),
                            QStringLiteral("V02/1=01"), QStringLiteral("V02/2=01"),
                            QStringLiteral("V02/3=09"), QStringLiteral("V03/1=01")}));
    ASSERT_EQ(recorder().messages().size(), 1);
    EXPECT_EQ(recorder().messages().first().texto,
              QStringLiteral("Agrupamento desfeito com sucesso.\nEstes itens mudaram de lugar "
                             "depois do agrupamento e ficaram no lugar atual:\n02: venda V02, "
                             "item 3"));
}

// Orders after the grouping on table 02 (item 4 on seat 07, never 02's; item 5 on 05, given to
// it) and 03's sale closed: the screen shows what happens to each before Enter (item 5 goes with
// seat 05), and says it after.
TEST_P(UndoScreen, LaterOrdersAndAClosedSaleAreShownBeforeEnterAndNamedAfter)
{
    party();
    groupAll();
    StoreBuilder(db())
        .item(QStringLiteral("C02"), QStringLiteral("4"), QStringLiteral("V02"),
              QStringLiteral("07"))
        .item(QStringLiteral("C02"), QStringLiteral("5"), QStringLiteral("V02"),
              QStringLiteral("05"));
    db().exec(QStringLiteral("UPDATE VENDAREST SET DTHRFECHMESA = '2026-12-18 21:00:00' WHERE "
                             "NRVENDAREST = 'V03'"));
    const QString closed
        = QStringLiteral("A venda da mesa 03 já foi fechada; seus lugares não foram alterados.");
    recorder().clear();
    QString shown;
    openUndo(groupOfTable01(), [&](TfrmDesfazJuncao &form) {
        shown = form.lblLugares->text();
        QTest::keyClick(&form, Qt::Key_Return);
    });
    EXPECT_EQ(shown,
              QStringLiteral("Mesas: 01, 02, 03\nLugares (mesa: antes → depois):\n"
                             "02: 05, 06 → 01, 02\n"
                             "Mesa 02, item 4: lugar 07 mantido.\n")
                  + closed + QStringLiteral("\nR retira a mesa 01: Nenhum lugar será alterado."));
    EXPECT_EQ(seats(),
              (QStringList {QStringLiteral("V01/1=01"), QStringLiteral("V01/2=02"),
                            QStringLiteral("V02/1=01"), QStringLiteral("V02/2=01"),
                            QStringLiteral("V02/3=02"), QStringLiteral("V02/4=07"),
                            QStringLiteral("V02/5=01"), QStringLiteral("V03/1=07")}));
    ASSERT_EQ(recorder().messages().size(), 1);
    EXPECT_EQ(recorder().messages().first().texto,
              QStringLiteral("Agrupamento desfeito com sucesso.\nMesa 02, item 4: lugar 07 "
                             "mantido.\n")
                  + closed);
}

// The entry of an undo through our fiscal package carries the store, till and operator the
// screen read when it opened, whatever the context file holds at the confirmation, and names the
// tables the undo freed.
TEST_P(UndoScreen, TheEntryKeepsTheContextReadAtTheOpening)
{
    struct Change
    {
        const char *name;
        std::function<void()> apply;
    };
    TerminalContext store99 = testTerminal();
    store99.CDLOJA = QStringLiteral("99");
    const Change changes[] = {
        {"damaged bytes", [this] { writeContextBytes("\x96\x19\xE0\xBD\x01"); }},
        {"deleted", [this] { removeContext(); }},
        {"store 99", [&] { writeContext(store99); }},
    };
    party();
    LogControleAcess = &LogControleAcessEntry;
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        writeContext();
        groupAll();
        const QString group = groupOfTable01();
        db().exec(QStringLiteral("DELETE FROM LOGCONTROLEACESSO"));
        openUndo(group, [&](TfrmDesfazJuncao &form) {
            change.apply();
            QTest::keyClick(&form, Qt::Key_Return);
        });
        closeFiscalConnection();
        EXPECT_EQ(db().rows(QStringLiteral("SELECT CDFILIAL, CDLOJA, CDCAIXA, CDOPERADOR, "
                                           "CDOPERACAO, DSDETALHE FROM LOGCONTROLEACESSO")),
                  (QList<QStringList> {{QStringLiteral("0001"), QStringLiteral("01"),
                                        QStringLiteral("001"), QStringLiteral("0042"),
                                        QStringLiteral("DES_MES"),
                                        QStringLiteral("Agrupamento desfeito nº ") + group
                                            + QStringLiteral(", mesas liberadas: 01, 02, 03.")}}));
        EXPECT_EQ(seats(), Before);
    }
}

// An undo through our fiscal package whose entry the log refuses for what it holds (a trigger):
// the undo is done and the screen closes, telling the cashier that the database refused the entry
// and that it will not be written; the entry is set aside, not left waiting.
TEST_P(UndoScreen, AnEntryTheLogRefusesIsToldAsSetAside)
{
    const bool sqlite = GetParam() == Engine::SQLite;
    party();
    LogControleAcess = &LogControleAcessEntry;
    groupAll();
    if (sqlite) {
        db().exec(QStringLiteral("CREATE TRIGGER refuse_undo BEFORE INSERT ON LOGCONTROLEACESSO "
                                 "BEGIN SELECT RAISE(ABORT, 'log recusado'); END"));
    } else {
        db().exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_undo() RETURNS trigger AS $$ "
                                 "BEGIN RAISE EXCEPTION 'log recusado'; END $$ LANGUAGE plpgsql"));
        db().exec(QStringLiteral("CREATE TRIGGER refuse_undo BEFORE INSERT ON LOGCONTROLEACESSO "
                                 "FOR EACH ROW EXECUTE FUNCTION refuse_undo()"));
    }
    const auto dropTrigger = qScopeGuard([&] {
        db().exec(sqlite ? QStringLiteral("DROP TRIGGER refuse_undo")
                         : QStringLiteral("DROP TRIGGER refuse_undo ON LOGCONTROLEACESSO"));
    });
    recorder().clear();
    openUndo(groupOfTable01(),
             [](TfrmDesfazJuncao &form) { QTest::keyClick(&form, Qt::Key_Return); });
    closeFiscalConnection();

    EXPECT_EQ(seats(), Before);
    ASSERT_FALSE(recorder().texts().isEmpty());
    const QString told = recorder().texts().last();
    EXPECT_TRUE(told.contains(QStringLiteral("O banco de dados recusou o registro de auditoria")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("não será gravado")));
    EXPECT_FALSE(told.contains(QStringLiteral("assim que o banco de dados responder")));
    const AuditOutbox outbox(AuditOutbox::directoryFor(db().connectionString()));
    EXPECT_TRUE(outbox.isEmpty());
    EXPECT_FALSE(outbox.setAsideEntries().isEmpty());
}

// One table taken out from the undo screen: ↓ makes 02 current and the preview shows what it gets
// back; R (or the button) takes it out, and the other tables keep their seats and their group.
TEST_P(UndoScreen, RTakesTheCurrentTableOutAfterShowingItsSeats)
{
    struct Case
    {
        const char *name;
        bool button;
    };
    for (const Case &c : {Case {"the R key", false}, Case {"the button", true}}) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM MESARENUMJUNCAO"));
        db().exec(QStringLiteral("DELETE FROM MESAJUNCAO"));
        db().exec(QStringLiteral("DELETE FROM JUNCAOMESA"));
        db().exec(QStringLiteral("DELETE FROM ITCOMANDAVEN"));
        db().exec(QStringLiteral("DELETE FROM COMANDAVEN"));
        db().exec(QStringLiteral("DELETE FROM VENDAREST"));
        db().exec(QStringLiteral("DELETE FROM MESA"));
        party();
        groupAll();
        const QString group = groupOfTable01();
        recorder().clear();
        QString shown;
        openUndo(group, [&](TfrmDesfazJuncao &form) {
            QTest::keyClick(&form, Qt::Key_Down);
            shown = form.lblLugares->text();
            if (c.button)
                click(form.sbtRetirar);
            else
                QTest::keyClick(&form, Qt::Key_R);
        });
        EXPECT_TRUE(shown.endsWith(QStringLiteral("\nR retira a mesa 02: 02: 05, 06 → 01, 02")))
            << shown.toStdString();
        EXPECT_EQ(seats(),
                  (QStringList {QStringLiteral("V01/1=01"), QStringLiteral("V01/2=02"),
                                QStringLiteral("V02/1=01"), QStringLiteral("V02/2=01"),
                                QStringLiteral("V02/3=02"), QStringLiteral("V03/1=07")}));
        EXPECT_EQ(db().rows(QStringLiteral("SELECT NRMESA FROM MESAJUNCAO ORDER BY NRMESA")),
                  (QList<QStringList> {{QStringLiteral("01")}, {QStringLiteral("03")}}));
        EXPECT_EQ(recorder().texts(),
                  QStringList {QStringLiteral("Mesa 02 retirada do agrupamento.")});
        ASSERT_EQ(recorder().auditEntries().size(), 1);
        EXPECT_EQ(recorder().auditEntries().first().at(2), QStringLiteral("RET_MES"));
        EXPECT_EQ(recorder().auditEntries().first().last(),
                  QStringLiteral("Mesa 02 retirada do agrupamento nº %1, mesas liberadas: 02.")
                      .arg(group));
    }
}

TEST_P(UndoScreen, ARefusedUndoShowsWhyAndEscLeavesWithNothingWritten)
{
    party();
    groupAll();
    db().exec(QStringLiteral("UPDATE MESA SET IDSTMESAAUX = 'S' WHERE NRMESA = '01'"));
    const QString group = groupOfTable01();
    recorder().clear();
    bool stayedOpen = false;
    openUndo(group, [&](TfrmDesfazJuncao &form) {
        QTest::keyClick(&form, Qt::Key_Return);
        stayedOpen = form.isVisible();
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(seats(), Grouped);
    EXPECT_EQ(groupOfTable01(), group);
    EXPECT_TRUE(recorder().auditEntries().isEmpty());
    ASSERT_EQ(recorder().messages().size(), 1);
    EXPECT_EQ(recorder().messages().first().tipo, tmBloqueio);
    EXPECT_TRUE(recorder().messages().first().texto.contains(
        QStringLiteral("A conta do agrupamento %1 já foi solicitada").arg(group)))
        << recorder().messages().first().texto.toStdString();

    // An unknown group is refused the same way.
    recorder().clear();
    openUndo(QStringLiteral("77"),
             [&](TfrmDesfazJuncao &form) { QTest::keyClick(&form, Qt::Key_Return); });
    ASSERT_EQ(recorder().messages().size(), 1);
    EXPECT_TRUE(recorder().messages().first().texto.contains(
        QStringLiteral("O agrupamento 77 não existe nesta loja.")));
    EXPECT_EQ(seats(), Grouped);
}

TEST_P(UndoScreen, AHeldEnterUndoesNothing)
{
    party();
    groupAll();
    const QString group = groupOfTable01();
    recorder().clear();
    const struct
    {
        const char *name;
        bool late;
    } cases[] = {
        {"repeats Qt marks", false},
        {"late repeats, an unmarked release and press of one time", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openUndo(group, [&](TfrmDesfazJuncao &form) {
            form.setFocus();
            for (int repeat = 0; repeat < 3; ++repeat) {
                if (c.late)
                    sendLateRepeat(Qt::Key_Return);
                else
                    sendKey(form.windowHandle(), Qt::Key_Return, true);
            }
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        EXPECT_EQ(seats(), Grouped);
        EXPECT_EQ(groupOfTable01(), group);
        EXPECT_TRUE(recorder().auditEntries().isEmpty());
    }
}

// The add screen and the undo screen check their group as they open and say under the title
// what cannot be done with it, with the confirm button off; the add screen names the group's
// tables otherwise.
TEST_P(UndoScreen, AScreenOpenedOnAGroupSaysAtOnceWhatCannotBeDone)
{
    party();
    groupAll();
    const QString group = groupOfTable01();
    struct Case
    {
        const char *why;
        QString group;
        bool billRequested;
        QString addLine;
        QString undoLine;
    };
    const QString billed
        = QStringLiteral("A conta do agrupamento %1 já foi solicitada (mesa 01).").arg(group);
    const Case cases[] = {
        {"an open group shows its tables", group, false,
         QStringLiteral("No agrupamento: 01, 02, 03"), QString()},
        {"a group that does not exist", QStringLiteral("99"), false,
         QStringLiteral("O agrupamento 99 não existe nesta loja."),
         QStringLiteral("O agrupamento 99 não existe nesta loja.")},
        {"a group whose bill was requested names its lead table", group, true, billed, billed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        db().exec(QStringLiteral("UPDATE MESA SET IDSTMESAAUX = '%1' WHERE NRMESA = '01'")
                      .arg(c.billRequested ? QStringLiteral("S") : QStringLiteral("O")));
        recorder().clear();
        openScreen(c.group, [&](TfrmJuntarMesa &form) {
            EXPECT_TRUE(form.lblListNotice->isVisible());
            EXPECT_EQ(form.lblListNotice->text(), c.addLine);
            EXPECT_EQ(form.sbtConfirmar->isEnabled(), c.undoLine.isEmpty());
        });
        openUndo(c.group, [&](TfrmDesfazJuncao &form) {
            EXPECT_EQ(form.lblAviso->text(), c.undoLine);
            EXPECT_EQ(form.sbtConfirmar->isEnabled(), c.undoLine.isEmpty());
            if (c.group == u"99") {
                EXPECT_TRUE(form.lblLugares->text().isEmpty()) << "no empty list of tables";
            }
        });
        EXPECT_TRUE(recorder().messages().isEmpty()) << "said without a box";
        EXPECT_EQ(groupOfTable01(), group);
    }
}

// Confirms the given tables (all when empty) on the screen for the group, with the screen's own
// question boxes answered as the cashier would, Sim or OK; returns the texts of the boxes and the
// detail under the question.
struct Boxes
{
    QStringList texts;
    QString detail;
};

using ScreenOpener
    = std::function<QString(const QString &, const std::function<void(TfrmJuntarMesa &)> &)>;

Boxes confirmWithRealBoxes(const ScreenOpener &open, const QString &group,
                           const QStringList &tables)
{
    DialogMessageService boxes;
    setMessageService(&boxes);
    // The watch outlives this call when a box never came, so it owns its state.
    struct Watch
    {
        bool alive = true;
        Boxes seen;
    };
    auto state = std::make_shared<Watch>();
    auto step = std::make_shared<std::function<void()>>();
    *step = [state, weak = std::weak_ptr<std::function<void()>>(step)] {
        if (!state->alive)
            return;
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            box && box->objectName() == QStringLiteral("dlgMensagem")) {
            state->seen.texts.append(box->findChild<QLabel *>(QStringLiteral("lblTexto"))->text());
            if (auto *under = box->findChild<QLabel *>(QStringLiteral("lblDetalhe")))
                state->seen.detail = under->text();
            auto *yes = box->findChild<QPushButton *>(QStringLiteral("btnSim"));
            (yes ? yes : box->findChild<QPushButton *>(QStringLiteral("btnOk")))->click();
        }
        if (auto next = weak.lock())
            QTimer::singleShot(10, qApp, [next] { (*next)(); });
    };
    QTimer::singleShot(0, qApp, [step] { (*step)(); });
    open(group, [&](TfrmJuntarMesa &form) {
        if (tables.isEmpty())
            click(form.sbtAdicionarT);
        for (const QString &table : tables) {
            ASSERT_TRUE(form.cdsMesaVen.Locate(QStringLiteral("NRMESA"), table));
            click(form.sbtAdicionar);
        }
        click(form.sbtConfirmar);
    });
    state->alive = false;
    return state->seen;
}

// The question box the cashier sees lists the tables and the seat changes of a new group; what
// is then written is exactly that.
TEST_P(UndoScreen, ThePreviewOfANewGroupIsWhatIsWritten)
{
    party();
    const Boxes seen = confirmWithRealBoxes(
        [this](const QString &g, const auto &script) { return openScreen(g, script); }, {}, {});
    setMessageService(&recorder());
    ASSERT_FALSE(seen.texts.isEmpty());
    EXPECT_EQ(seen.texts.first(), CONF);
    EXPECT_EQ(seen.detail,
              QStringLiteral("Mesas: 01, 02, 03\nLugares (mesa: antes → depois):\n"
                             "02: 01, 02 → 05, 06\n03: 01 → 07"));
    EXPECT_EQ(seats(), Grouped);
}

// The same for tables added to a group: the group uses seats up to 08 (05's item went to 08),
// and 04 continues after them.
TEST_P(UndoScreen, ThePreviewUnderTheQuestionIsWhatIsWritten)
{
    party();
    StoreBuilder(db()).mesaOcupada(QStringLiteral("05"), 2, {QStringLiteral("01")});
    groupAll();
    const QString group = groupOfTable01();
    StoreBuilder(db()).mesaOcupada(QStringLiteral("04"), 2,
                                   {QStringLiteral("01"), QStringLiteral("02")});
    const Boxes seen = confirmWithRealBoxes(
        [this](const QString &g, const auto &script) { return openScreen(g, script); }, group,
        {QStringLiteral("04")});
    setMessageService(&recorder());

    ASSERT_FALSE(seen.texts.isEmpty());
    EXPECT_EQ(seen.texts.first(), CONF);
    EXPECT_EQ(seen.detail,
              QStringLiteral("Mesas: 04\nLugares (mesa: antes → depois):\n"
                             "04: 01, 02 → 09, 10"));
    EXPECT_EQ(db().rows(QStringLiteral("SELECT NRLUGARMESA FROM ITCOMANDAVEN WHERE "
                                       "NRVENDAREST = 'V04' ORDER BY NRPRODCOMVEN")),
              (QList<QStringList> {{QStringLiteral("09")}, {QStringLiteral("10")}}));
}

// A lead table whose people count leaves no seat for the others: the cashier reads why and no
// seat is written, the counter never overflows.
TEST_P(UndoScreen, APeopleCountAtTheLimitWritesNoSeat)
{
    StoreBuilder(db())
        .mesaOcupada(QStringLiteral("01"), 2147483647, {QStringLiteral("01")})
        .mesaOcupada(QStringLiteral("02"), 2, {QStringLiteral("01")});
    groupAll();
    EXPECT_EQ(db().scalar(
                  QStringLiteral("SELECT NRLUGARMESA FROM ITCOMANDAVEN WHERE NRVENDAREST = 'V02'")),
              QStringLiteral("01"));
    ASSERT_FALSE(recorder().messages().isEmpty());
    EXPECT_TRUE(recorder().messages().last().texto.contains(QStringLiteral("2147483647")))
        << recorder().messages().last().texto.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM HISTLUGARMESA")),
              QStringLiteral("0"));
}

// A grouping written by a terminal that stopped before renumbering: the next opening of the
// screen on the store finishes it.
TEST_P(UndoScreen, TheNextOpeningFinishesAGroupingLeftWithoutItsSeats)
{
    party();
    StoreBuilder(db()).grupo(QStringLiteral("12"),
                             {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")});
    ASSERT_EQ(seats(), Before);
    openScreen({});
    EXPECT_EQ(seats(), Grouped);
    // And it can be undone down to each seat.
    openUndo(QStringLiteral("12"),
             [&](TfrmDesfazJuncao &form) { QTest::keyClick(&form, Qt::Key_Return); });
    EXPECT_EQ(seats(), Before);
}

INSTANTIATE_TEST_SUITE_P(Engines, UndoScreen, ::testing::ValuesIn(serverEngines()), engineName);

} // namespace
