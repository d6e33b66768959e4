// The two table lists and the moves between them, key by key and click by click.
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

// The refusal names the table after the stored text.
const QString kAdvance = QStringLiteral("Operação bloqueada. A mesa informada já possui "
                                        "adiantamento de conta. Mesa 06.");

// One step the cashier takes: a letter typed wherever the focus is, or a button clicked.
using Step = std::function<void(TfrmJuntarMesa &)>;

Step letter(char c)
{
    return [c](TfrmJuntarMesa &form) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &form, c);
    };
}

Step press(TBlendedBitBtn *TfrmJuntarMesa::*button)
{
    return [button](TfrmJuntarMesa &form) { click(form.*button); };
}

struct Expected
{
    QStringList available;
    QStringList selection;
    QString currentAvailable; // "" when the list has no current row
    QString currentSelection;
    bool addEnabled;
    bool removeEnabled;
};

struct MoveCase
{
    const char *name;
    std::vector<Step> steps;
    Expected expected;
    QStringList messages;
};

QString currentOf(ClientDataSet &list)
{
    return list.fieldText(QStringLiteral("NRMESA"));
}

class Moves : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // 06's open sale carries an advance payment.
        StoreBuilder(db())
            .mesaOcupada(QStringLiteral("02"))
            .mesaOcupada(QStringLiteral("01"))
            .mesaOcupada(QStringLiteral("03"))
            .mesaOcupada(QStringLiteral("06"))
            .adiantamento(QStringLiteral("V06"));
    }

    void check(const MoveCase &c)
    {
        SCOPED_TRACE(c.name);
        openScreen({}, [&](TfrmJuntarMesa &form) {
            for (const Step &step : c.steps)
                step(form);
            const Expected &e = c.expected;
            EXPECT_EQ(tablesOf(form.cdsMesaVen), e.available);
            EXPECT_EQ(tablesOf(form.cdsMesaJun), e.selection);
            EXPECT_EQ(currentOf(form.cdsMesaVen), e.currentAvailable);
            EXPECT_EQ(currentOf(form.cdsMesaJun), e.currentSelection);
            EXPECT_EQ(form.sbtAdicionar->isEnabled(), e.addEnabled);
            EXPECT_EQ(form.sbtAdicionarT->isEnabled(), e.addEnabled);
            EXPECT_EQ(form.sbtRemover->isEnabled(), e.removeEnabled);
            EXPECT_EQ(form.sbtRemoverT->isEnabled(), e.removeEnabled);
            // The grids follow their lists' current rows.
            EXPECT_EQ(form.dbgMesa->currentIndex().row(), form.cdsMesaVen.RecNo());
        });
        EXPECT_EQ(recorder().texts(), c.messages);
    }
};

const QStringList all
    = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("06")};
const QStringList none;

TEST_P(Moves, SequencesOfMovesAndKeys)
{
    const auto add = press(&TfrmJuntarMesa::sbtAdicionar);
    const auto addAll = press(&TfrmJuntarMesa::sbtAdicionarT);
    const auto removeAll = press(&TfrmJuntarMesa::sbtRemoverT);
    const auto remove = press(&TfrmJuntarMesa::sbtRemover);
    const auto nextAvailable = press(&TfrmJuntarMesa::sbtProxOrig);
    const auto priorSelected = press(&TfrmJuntarMesa::sbtAntDest);
    const auto nextSelected = press(&TfrmJuntarMesa::sbtProxDest);
    const auto toAdvanceTable = std::vector<Step> {nextAvailable, nextAvailable, nextAvailable};
    auto then = [](std::vector<Step> first, std::initializer_list<Step> more) {
        first.insert(first.end(), more);
        return first;
    };
    const MoveCase cases[] = {
        {"add all moves every table, the one with an advance payment too",
         {addAll},
         {none, all, QString(), QStringLiteral("06"), false, true},
         {}},
        {"the letter B is add all",
         {letter('B')},
         {none, all, QString(), QStringLiteral("06"), false, true},
         {}},
        {"pressing A repeatedly takes the tables in index order",
         {letter('A'), letter('A')},
         {{QStringLiteral("03"), QStringLiteral("06")},
          {QStringLiteral("01"), QStringLiteral("02")},
          QStringLiteral("03"),
          QStringLiteral("02"),
          true,
          true},
         {}},
        {"lower-case letters act like upper case",
         {letter('a'), letter('a'), letter('d')},
         {{QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("06")},
          {QStringLiteral("01")},
          QStringLiteral("02"),
          QStringLiteral("01"),
          true,
          true},
         {}},
        {"D right after A moves the table straight back",
         {letter('A'), letter('D')},
         {all, none, QStringLiteral("01"), QString(), true, false},
         {}},
        {"a blocked first add moves nothing and creates the empty selection",
         then(toAdvanceTable, {add}),
         {all, none, QStringLiteral("06"), QString(), true, true},
         {kAdvance}},
        {"remove all after a blocked first add disables the remove buttons",
         then(toAdvanceTable, {add, removeAll, remove}),
         {all, none, QStringLiteral("06"), QString(), true, false},
         {kAdvance}},
        {"remove all, remove one and the selection's arrows before any add do nothing",
         {removeAll, remove, priorSelected, nextSelected, letter('C'), letter('D')},
         {all, none, QStringLiteral("01"), QString(), true, true},
         {}},
        {"C and D on an emptied selection do nothing",
         {letter('A'), letter('D'), letter('c'), letter('d')},
         {all, none, QStringLiteral("01"), QString(), true, false},
         {}},
        {"a table moved back returns to its place in text order",
         {addAll, priorSelected, priorSelected, remove, letter('B')},
         {none, all, QString(), QStringLiteral("02"), false, true},
         {}},
        {"remove all returns every table and enables the adds",
         {addAll, letter('C')},
         {all, none, QStringLiteral("06"), QString(), true, false},
         {}},
        {"A and add one with an empty available list do nothing",
         {addAll, letter('A'), add},
         {none, all, QString(), QStringLiteral("06"), false, true},
         {}},
        {"the table with an advance payment moved back is still refused singly",
         {addAll, remove, add},
         {{QStringLiteral("06")},
          {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")},
          QStringLiteral("06"),
          QStringLiteral("03"),
          true,
          true},
         {kAdvance}},
        {"the available list's arrows stop at its ends",
         {nextAvailable, nextAvailable, nextAvailable, nextAvailable,
          press(&TfrmJuntarMesa::blbTabAnterior)},
         {all, none, QStringLiteral("03"), QString(), true, true},
         {}},
    };
    for (const MoveCase &c : cases) {
        recorder().clear();
        check(c);
    }
}

TEST_P(Moves, AdvancePaymentMessageIsABlockWithTheSchemeId)
{
    openScreen({}, [&](TfrmJuntarMesa &form) {
        form.cdsMesaVen.Last();
        click(form.sbtAdicionar);
        EXPECT_FALSE(PrimeiraInclusao);
    });
    ASSERT_EQ(recorder().messages().size(), 1);
    EXPECT_EQ(recorder().messages().first().tipo, tmBloqueio);
    EXPECT_EQ(recorder().messages().first().idEsquema, QStringLiteral("7"));
}

TEST_P(Moves, HintDisplayFollowsTheEnabledState)
{
    openScreen({}, [&](TfrmJuntarMesa &form) {
        click(form.sbtAdicionarT);
        EXPECT_TRUE(form.sbtRemover->showHint());
        EXPECT_TRUE(form.sbtRemoverT->showHint());
        EXPECT_FALSE(form.sbtAdicionar->showHint());
        EXPECT_FALSE(form.sbtAdicionarT->showHint());
    });
}

// Exactly Ctrl, without Shift or Alt, is taken from the grids; the rest passes.
TEST_P(Moves, CtrlDeleteNeverReachesTheGrids)
{
    struct Case
    {
        const char *why;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool cleared;
    };
    const Case cases[] = {
        {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, true},
        {"Ctrl+Shift+Delete", Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"Ctrl+Alt+Delete", Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier, false},
        {"Delete alone", Qt::Key_Delete, Qt::NoModifier, false},
        {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier, false},
        {"Ctrl on the keypad's Delete", Qt::Key_Delete, Qt::ControlModifier | Qt::KeypadModifier,
         true},
    };
    openScreen({}, [&](TfrmJuntarMesa &form) {
        for (const Case &c : cases) {
            for (TDBGrid *grid : {form.dbgMesa, form.dbgMesaJun}) {
                int key = c.key;
                if (grid == form.dbgMesa)
                    form.dbgMesaKeyDown(grid, key, c.modifiers);
                else
                    form.dbgMesaJunKeyDown(grid, key, c.modifiers);
                EXPECT_EQ(key == 0, c.cleared) << c.why;
            }
        }
        form.dbgMesa->setFocus();
        QTest::keyClick(form.dbgMesa, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(tablesOf(form.cdsMesaVen), all);
    });
}

INSTANTIATE_TEST_SUITE_P(Engines, Moves, ::testing::Values(Engine::SQLite), engineName);

} // namespace
