// The two table lists and the moves between them, key by key and click by click.
#include "PacketText.h"
#include "RealKeyboard.h"
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/LiveListNotice.h"
#include "client/TDBGrid.h"
#include "client/TableNumberSearch.h"
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "shared/controls/TBlendedBitBtn.h"

#include <QApplication>
#include <QPointingDevice>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// The refusal names the table after the stored text.
const QString kAdvance = QStringLiteral("Operação bloqueada. A mesa informada já possui "
                                        "adiantamento de conta. Mesa 06.");

// One step the cashier takes: a letter typed wherever the focus is, or a button clicked.
using Step = std::function<void(TfrmJuntarMesa &)>;

// The focus is looked up when the step runs, not when the case is built, because earlier steps may
// have moved it. With no focused widget the form itself gets the key.
Step letter(char c)
{
    return [c](TfrmJuntarMesa &form) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &form, c);
    };
}

// Takes a pointer to member because the case tables are built before any form exists; the button
// is resolved on the form that openScreen hands to the step.
Step press(TBlendedBitBtn *TfrmJuntarMesa::*button)
{
    return [button](TfrmJuntarMesa &form) { click(form.*button); };
}

// The state after the last step. Each flag covers a pair of buttons: addEnabled is checked on add
// one and add all, removeEnabled on remove one and remove all.
struct Expected
{
    QStringList available;
    QStringList selection;
    QString currentAvailable; // "" when the list has no current row
    QString currentSelection;
    bool addEnabled;
    bool removeEnabled;
};

// The steps run in order on one newly opened screen. The messages must match the whole recorded
// list, so an empty list also asserts that nothing was shown.
struct MoveCase
{
    const char *name;
    std::vector<Step> steps;
    Expected expected;
    QStringList messages;
};

// Gives empty text when the list has no current row, which is what the cases expect for an emptied
// list.
QString currentOf(ClientDataSet &list)
{
    return list.fieldText(QStringLiteral("NRMESA"));
}

class Moves : public ScreenTest
{
protected:
    // 06's open sale carries an advance payment.
    void arrange(StoreBuilder &store) override
    {
        // Stored out of order on purpose: the cases expect 01, 02, 03, 06, so the order has to
        // come from the screen's list and not from the order of insertion.
        store.mesasOcupadas({"02", "01", "03", "06"}).adiantamento(QStringLiteral("V06"));
    }

    // The form's state is compared inside the callback, where the form is at hand; the messages
    // are compared once openScreen has returned, so one shown while the screen closes counts too.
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

// The four tables of arrange() in the list's text order. A table added to the store there has to
// be added here as well.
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
    // The screen opens on 01, so three moves down reach 06, the table that a single add refuses.
    const auto toAdvanceTable = std::vector<Step> {nextAvailable, nextAvailable, nextAvailable};
    // The first list is taken by value, so toAdvanceTable stays at three steps and can start
    // several cases.
    auto then = [](std::vector<Step> first, std::initializer_list<Step> more) {
        first.insert(first.end(), more);
        return first;
    };
    // The remove buttons start enabled and stay so after a refused add; they go off once a remove
    // has emptied the selection. For the case about text order: add all leaves 06 current, two
    // moves up reach 02, remove sends 02 back, and B adds it again between 01 and 03, with 02
    // current as the last one added.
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
        // All cases share one recorder, so the messages of the previous case must go before the
        // next is compared.
        recorder().clear();
        check(c);
    }
}

// A refused add still counts as the first one: PrimeiraInclusao is false afterwards although no
// table moved.
TEST_P(Moves, AdvancePaymentMessageIsABlockWithTheSchemeId)
{
    openScreen({}, [&](TfrmJuntarMesa &form) {
        // 06 is the last row and the one table with an advance payment, so the add that follows is
        // refused.
        form.cdsMesaVen.Last();
        click(form.sbtAdicionar);
        EXPECT_FALSE(PrimeiraInclusao);
    });
    // This has to stop the test when it fails, because first() below may not be called on an empty
    // list.
    ASSERT_EQ(recorder().messages().size(), 1);
    EXPECT_EQ(recorder().messages().first().tipo, tmBloqueio);
    EXPECT_EQ(recorder().messages().first().idEsquema, QStringLiteral("7"));
}

// After add all the available list is empty: the add buttons are disabled and drop their hints,
// while the remove buttons are enabled and show theirs.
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
    // "cleared" means the handler set the key code to 0, which is how it keeps the key from the
    // grid.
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
                // The handler changes the key through its argument, so each call gets its own
                // copy. With a shared one, the 0 left by the first grid would make the second pass
                // unearned.
                int key = c.key;
                if (grid == form.dbgMesa)
                    form.dbgMesaKeyDown(grid, key, c.modifiers);
                else
                    form.dbgMesaJunKeyDown(grid, key, c.modifiers);
                EXPECT_EQ(key == 0, c.cleared) << c.why;
            }
        }
        // The calls above test the handlers alone. This sends the key through the focused grid
        // itself, and all four tables must still be in the list.
        form.dbgMesa->setFocus();
        QTest::keyClick(form.dbgMesa, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(tablesOf(form.cdsMesaVen), all);
    });
}

INSTANTIATE_TEST_SUITE_P(Engines, Moves, ::testing::Values(Engine::SQLite), engineName);

// Keys as the platform delivers them, to whatever has the focus.
void typeOnScreen(TfrmJuntarMesa &form, const char *keys)
{
    // A blank waits 300 ms longer than the pause, so the next digit starts a new number. The other
    // characters go to the window rather than to a widget, and the focus decides who receives
    // them.
    for (const char *key = keys; *key; ++key) {
        if (*key == ' ')
            QTest::qWait(int(TypedNumber::pauseMs) + 300);
        else
            QTest::keyClick(form.windowHandle(), *key);
    }
}

// Sent to the window so that the list with the keyboard is the one that reacts; sending it to a
// grid would hide a focus in the wrong place.
void pressOnScreen(TfrmJuntarMesa &form, Qt::Key key)
{
    QTest::keyClick(form.windowHandle(), key);
}

// Tables of one, two and three digits, in the list's text order 02, 05, 105, 12, 7.
class Picking : public ScreenTest
{
protected:
    // The numbers overlap by design: 05 lies inside 105, and 12 shares its first digit with 105. A
    // match by prefix or by ending would therefore pick a wrong row.
    void arrange(StoreBuilder &store) override
    {
        store.mesasOcupadas({"12", "02", "105", "7", "05"});
    }
};

// Keys as the cashier types them, 150 ms apart, each an xdotool key name ("5", "a", "Down");
// "pause" waits past the pause that starts a new number. On a real X display they go through
// its keyboard, elsewhere as the platform delivers them.
void typeTableNumber(TfrmJuntarMesa &form, const QStringList &keys)
{
    // Has to stay below TypedNumber::pauseMs, or the digits of "12" would be read as two numbers.
    constexpr int apartMs = 150;
    const int pauseMs = int(TypedNumber::pauseMs) + 300;
    std::string why;
    // With a real keyboard the whole sequence goes into one runXdotool call, so the gaps between
    // keys are the sleeps written in the chain.
    if (realKeyboard(why)) {
        QStringList chain;
        for (const QString &key : keys) {
            // The sleeps are in seconds: 150 ms becomes 0.15. A "pause" adds its sleep and no key,
            // so "1", "pause", "2" gives two sleeps in a row before the 2.
            chain << QStringLiteral("sleep")
                  << QString::number((key == u"pause" ? pauseMs : apartMs) / 1000.0);
            if (key != u"pause")
                chain << QStringLiteral("key") << key;
        }
        runXdotool(chain);
        // Runs the event loop for a moment, so that the keys sent from outside reach the form
        // before the caller checks it.
        QTest::qWait(apartMs);
        return;
    }
    // A key name longer than one character needs an entry here, because the fallback below types
    // just the first character of the name.
    const QHash<QString, Qt::Key> named {{QStringLiteral("Down"), Qt::Key_Down},
                                         {QStringLiteral("Up"), Qt::Key_Up},
                                         {QStringLiteral("Left"), Qt::Key_Left}};
    for (const QString &key : keys) {
        QTest::qWait(key == u"pause" ? pauseMs : apartMs);
        if (named.contains(key))
            QTest::keyClick(form.windowHandle(), named.value(key));
        else if (key != u"pause")
            QTest::keyClick(form.windowHandle(), key.at(0).toLatin1());
    }
}

// Turns "1 2" into "1", "pause", "2", the form that typeTableNumber reads.
QStringList keysOf(const char *typed)
{
    QStringList keys;
    for (const char *key = typed; *key; ++key)
        keys.append(*key == ' ' ? QStringLiteral("pause") : QString(QLatin1Char(*key)));
    return keys;
}

const QString NoTable = QStringLiteral("Nenhuma mesa disponível com o número %1.");

// The result is checked after the last digit, so misses on the way do not matter: in "105" neither
// 1 nor 10 is a table, yet 105 is found. In "51" the 5 picks 05, then 51 finds nothing and the row
// stays on 05.
TEST_P(Picking, TypedDigitsPickTheTableAsItsNumberReads)
{
    struct Case
    {
        const char *why;
        const char *typed; // a blank is a pause
        QString picked;
        QString line; // under the title once the digits are typed
        // True by default, so just the cases that end on a miss have to say so.
        bool found = true;
    };
    const Case cases[] = {
        {"5 finds 05", "5", QStringLiteral("05"), QStringLiteral("Mesa: 5_")},
        {"two digits in a row make one number", "12", QStringLiteral("12"),
         QStringLiteral("Mesa: 12_")},
        {"three digits find a three-digit table", "105", QStringLiteral("105"),
         QStringLiteral("Mesa: 105_")},
        {"one digit finds a one-digit table", "7", QStringLiteral("7"), QStringLiteral("Mesa: 7_")},
        {"a leading zero typed still finds 7", "07", QStringLiteral("7"),
         QStringLiteral("Mesa: 07_")},
        {"a pause starts a new number", "1 2", QStringLiteral("02"), QStringLiteral("Mesa: 2_")},
        {"a number no table has leaves the current row and says so", "9", QStringLiteral("02"),
         NoTable.arg(9), false},
        {"a number that runs past every table leaves the row its start picked", "51",
         QStringLiteral("05"), NoTable.arg(51), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        openScreen({}, [&](TfrmJuntarMesa &form) {
            // The keyboard starts in the available list, so it is moved away first; otherwise the
            // focus check below would pass without the pick doing anything.
            form.dbgMesaJun->setFocus();
            typeTableNumber(form, keysOf(c.typed));
            EXPECT_EQ(currentOf(form.cdsMesaVen), c.picked);
            EXPECT_EQ(form.dbgMesa->currentIndex().row(), form.cdsMesaVen.RecNo());
            EXPECT_TRUE(form.lblListNotice->isVisible());
            EXPECT_EQ(form.lblListNotice->text(), c.line);
            if (c.found) {
                EXPECT_EQ(QApplication::focusWidget(), form.dbgMesa)
                    << "a picked table takes the keyboard to its list";
            }
            // After a pick, A moves the table and the line goes away. After a miss the current row
            // is still a valid table, 02 for "9", but A must not take it, since it is not the one
            // typed.
            typeTableNumber(form, {QStringLiteral("a")});
            EXPECT_EQ(tablesOf(form.cdsMesaJun), c.found ? QStringList {c.picked} : QStringList {})
                << "A moves the table picked, and nothing after a number that found none";
            EXPECT_EQ(form.lblListNotice->isVisible(), !c.found)
                << "the line keeps saying why A added nothing";
        });
    }
}

// A letter, Enter, Esc or an arrow ends the number being typed, however soon the next digit
// follows: "5", "A", "7", "A" picks 05 and 7, not 05 and then whatever row follows it.
TEST_P(Picking, AKeyThatActsEndsTheNumberBeingTyped)
{
    // "chosen" is the selection after the last key, in the list's text order and not in the order
    // of typing.
    struct Case
    {
        const char *why;
        QStringList keys;
        QStringList chosen;
    };
    const QString a = QStringLiteral("a");
    // In the arrow case 5 picks 05 and Down goes to 105; the 7 must then stand alone, because 57
    // would find nothing. In the last case 9 leaves 02 current, A is refused, Down goes to 05 and
    // the second A adds it.
    const Case cases[] = {
        {"a letter",
         {QStringLiteral("5"), a, QStringLiteral("7"), a},
         {QStringLiteral("05"), QStringLiteral("7")}},
        {"an arrow",
         {QStringLiteral("5"), QStringLiteral("Down"), QStringLiteral("7"), a},
         {QStringLiteral("7")}},
        {"A after a number that found nothing adds nothing; an arrow lets it add again",
         {QStringLiteral("9"), a, QStringLiteral("Down"), a},
         {QStringLiteral("05")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        openScreen({}, [&](TfrmJuntarMesa &form) {
            typeTableNumber(form, c.keys);
            EXPECT_EQ(tablesOf(form.cdsMesaJun), c.chosen);
            EXPECT_FALSE(form.lblListNotice->isVisible())
                << form.lblListNotice->text().toStdString();
        });
    }
}

// The arrows: up and down move the current row of the list with the keyboard, left and right
// take the keyboard from one list to the other; the list with the keyboard shows it.
TEST_P(Moves, ArrowsReachEveryTableAndTheListWithTheKeyboardShowsIt)
{
    openScreen({}, [&](TfrmJuntarMesa &form) {
        EXPECT_EQ(QApplication::focusWidget(), form.dbgMesa) << "the keyboard starts there";
        // Two moves down from 01 reach 03. Once A has taken 03 the current row is 06, which closed
        // the gap, so Up goes to 02 and the second A takes that, leaving 06 current again.
        pressOnScreen(form, Qt::Key_Down);
        pressOnScreen(form, Qt::Key_Down);
        EXPECT_EQ(currentOf(form.cdsMesaVen), QStringLiteral("03"));
        typeOnScreen(form, "a");
        pressOnScreen(form, Qt::Key_Up);
        typeOnScreen(form, "a");
        EXPECT_EQ(tablesOf(form.cdsMesaJun),
                  (QStringList {QStringLiteral("02"), QStringLiteral("03")}));
        pressOnScreen(form, Qt::Key_Right);
        EXPECT_EQ(QApplication::focusWidget(), form.dbgMesaJun);
        // Up acts on the selection alone: 02 is current there, while the available list keeps its
        // 06.
        pressOnScreen(form, Qt::Key_Up);
        EXPECT_EQ(currentOf(form.cdsMesaJun), QStringLiteral("02"));
        EXPECT_EQ(currentOf(form.cdsMesaVen), QStringLiteral("06")) << "the other list stays";

        // The style shades a focused row slightly: a colour within 16 of each channel counts.
        const auto rowColour = [](TDBGrid *grid) {
            // The row rectangle is in logical pixels and the grabbed image in device pixels, hence
            // the factor: at a ratio of 2 the point (10, 15) is read at (20, 30).
            const QRect row = grid->visualRect(grid->currentIndex());
            const QImage image = grid->viewport()->grab().toImage();
            const qreal dpr = image.devicePixelRatio();
            const QColor c
                = image.pixelColor((QPointF(row.left() + 10, row.center().y()) * dpr).toPoint());
            // Returns the reference colour itself when the pixel is near it, so the callers can
            // compare exact names. For the red channel 0xCC, which is 204, anything from 188 to
            // 220 is accepted.
            for (const QColor &known : {QColor(0xCC, 0x5B, 0x2C), QColor(0xF2, 0xD6, 0xCA)}) {
                if (qAbs(c.red() - known.red()) <= 16 && qAbs(c.green() - known.green()) <= 16
                    && qAbs(c.blue() - known.blue()) <= 16)
                    return known;
            }
            // A colour near neither reference is returned as painted, so the failed comparison
            // prints what was really on the screen.
            return c;
        };
        EXPECT_EQ(rowColour(form.dbgMesaJun).name(), QStringLiteral("#cc5b2c"))
            << "the list with the keyboard: accent";
        EXPECT_EQ(rowColour(form.dbgMesa).name(), QStringLiteral("#f2d6ca")) << "the other: muted";
        // D removes 02, the current row of the selection, and 03 stays.
        typeOnScreen(form, "d");
        EXPECT_EQ(tablesOf(form.cdsMesaJun), QStringList {QStringLiteral("03")});

        // Moving the keyboard back has to swap both colours: the list that loses it turns muted as
        // the other takes the accent.
        pressOnScreen(form, Qt::Key_Left);
        EXPECT_EQ(QApplication::focusWidget(), form.dbgMesa);
        EXPECT_EQ(rowColour(form.dbgMesa).name(), QStringLiteral("#cc5b2c"));
        EXPECT_EQ(rowColour(form.dbgMesaJun).name(), QStringLiteral("#f2d6ca"));
        pressOnScreen(form, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form.dbgMesa) << "Tab stays inside the grid";
    });
}

// A finger on the screen: a tap, and a second tap at the same place soon after.
class Finger
{
public:
    explicit Finger(TfrmJuntarMesa &form) : m_form(form) { }

    // The position is given in the widget's coordinates and mapped to the form, because the touch
    // goes to the window. Press and release are two statements: each temporary touch sequence
    // sends its event when it is destroyed, so the press arrives before the release.
    void tap(QWidget *widget, QPoint at)
    {
        const QPoint point = widget->mapTo(&m_form, at);
        QTest::touchEvent(m_form.windowHandle(), device()).press(0, point, m_form.windowHandle());
        QTest::touchEvent(m_form.windowHandle(), device()).release(0, point, m_form.windowHandle());
        QTest::qWait(20);
    }

    // Row rectangles are relative to the viewport, not to the grid with its frame and header, so
    // the viewport is the widget to tap. The row must be scrolled into view.
    void tapRow(TDBGrid *grid, int row)
    {
        tap(grid->viewport(), grid->visualRect(grid->model()->index(row, 0)).center());
    }

    // The taps are about 20 ms apart, well within a double click. The first moves no table, so the
    // second lands on the same row.
    void doubleTapRow(TDBGrid *grid, int row)
    {
        tapRow(grid, row);
        tapRow(grid, row);
    }

private:
    // Created once and shared by every Finger, so that opening another screen does not register
    // another touch device.
    static QPointingDevice *device()
    {
        static QPointingDevice *screen = QTest::createTouchDevice();
        return screen;
    }

    TfrmJuntarMesa &m_form;
};

TEST_P(Moves, ATapIsAClickAndADoubleTapMovesTheTable)
{
    openScreen({}, [&](TfrmJuntarMesa &form) {
        Finger finger(form);
        finger.tapRow(form.dbgMesa, 2);
        EXPECT_EQ(currentOf(form.cdsMesaVen), QStringLiteral("03"))
            << "a tap makes the row current";
        EXPECT_TRUE(tablesOf(form.cdsMesaJun).isEmpty()) << "a single tap moves nothing";
        // Waits out the double-click interval; otherwise the next tap could pair with this one and
        // count as a double tap. The same wait stands between the later gestures.
        QTest::qWait(QApplication::doubleClickInterval() + 50);

        finger.doubleTapRow(form.dbgMesa, 1);
        EXPECT_EQ(tablesOf(form.cdsMesaJun), QStringList {QStringLiteral("02")})
            << "a double tap on an available table adds it";
        QTest::qWait(QApplication::doubleClickInterval() + 50);

        finger.tap(form.sbtAdicionarT, form.sbtAdicionarT->rect().center());
        EXPECT_EQ(tablesOf(form.cdsMesaJun), all) << "a tap on a button is its click";
        QTest::qWait(QApplication::doubleClickInterval() + 50);

        // Row 0 of the selection is 01 now that all four tables are in it, so 01 is the one that
        // goes back.
        finger.doubleTapRow(form.dbgMesaJun, 0);
        EXPECT_EQ(tablesOf(form.cdsMesaJun),
                  (QStringList {QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("06")}))
            << "a double tap on a selected table removes it";
        EXPECT_EQ(tablesOf(form.cdsMesaVen), QStringList {QStringLiteral("01")});

        TDBGrid *grid = form.dbgMesa;
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // Worked out only now, because the rows have changed: 01 is the single table left and sits
        // in row 0. Taking it must leave the available list empty.
        const QPoint row
            = grid->viewport()->mapTo(&form, grid->visualRect(grid->model()->index(0, 0)).center());
        QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, row);
        EXPECT_TRUE(tablesOf(form.cdsMesaVen).isEmpty()) << "a double click adds as well";
    });
}

// 44 tables: more than the list shows at once.
class LongList : public ScreenTest
{
protected:
    // Padded to two digits, 1 becoming "01", so that text order equals number order. Row n then
    // holds table n + 1, and the last row, 43, holds "44".
    void arrange(StoreBuilder &store) override
    {
        for (int n = 1; n <= 44; ++n)
            store.mesaOcupada(QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')));
    }
};

// The full height of the row must be visible; a row cut by the edge counts as out of sight. A row
// that does not exist has an invalid rectangle and gives false.
bool rowInSight(TDBGrid *grid, int row)
{
    const QRect seen = grid->viewport()->visibleRegion().boundingRect();
    const QRect rect = grid->visualRect(grid->model()->index(row, 0));
    return rect.isValid() && rect.top() >= seen.top() && rect.bottom() <= seen.bottom();
}

// A large store by keys and touch: Page Down, Page Up, End and Home move the current row of the
// list with the keyboard, and a finger held on an arrow button goes on moving it.
TEST_P(LongList, PageKeysAndAHeldArrowButtonMoveFarDownTheList)
{
    openScreen({}, [&](TfrmJuntarMesa &form) {
        // Reads the current row anew on each call, since every key below moves it.
        const auto row = [&] { return form.cdsMesaVen.RecNo(); };
        pressOnScreen(form, Qt::Key_PageDown);
        const int page = row();
        EXPECT_GT(page, 3) << "a page is more than a few rows";
        EXPECT_TRUE(rowInSight(form.dbgMesa, page));
        pressOnScreen(form, Qt::Key_End);
        EXPECT_EQ(currentOf(form.cdsMesaVen), QStringLiteral("44"));
        pressOnScreen(form, Qt::Key_PageUp);
        // End left the current row on 43, so anything lower shows that Page Up moved it.
        EXPECT_LT(row(), 43);
        pressOnScreen(form, Qt::Key_Home);
        EXPECT_EQ(currentOf(form.cdsMesaVen), QStringLiteral("01"));

        const QPoint centre = form.sbtProxOrig->rect().center();
        // Press and release are separate, with the event loop running for 1.5 s between them so
        // that the button can repeat. Home put the current row on 0, and a single click would
        // reach just row 1.
        QTest::mousePress(form.sbtProxOrig, Qt::LeftButton, Qt::NoModifier, centre);
        QTest::qWait(1500);
        QTest::mouseRelease(form.sbtProxOrig, Qt::LeftButton, Qt::NoModifier, centre);
        EXPECT_GT(row(), 5) << "held 1.5 s, the arrow repeats";
        EXPECT_TRUE(rowInSight(form.dbgMesa, row()));
    });
}

// One notch is 120 units, the usual step of a mouse wheel, and a negative count scrolls down: -3
// sends -360. sendEvent delivers the event before it returns, so the caller can check the list at
// once.
void wheel(QWidget *viewport, int notches)
{
    const QPointF at = viewport->rect().center();
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

TEST_P(LongList, AWheelScrollNeverLeavesTheCurrentRowOutOfSight)
{
    // Each case starts at one end of the list and scrolls away from it, which pushes the starting
    // row out of view.
    struct Case
    {
        const char *why;
        int startRow;
        int notches; // negative: down the list
    };
    const Case cases[] = {
        {"scrolled down past the current row", 0, -3},
        {"scrolled back up past the current row", 43, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        openScreen({}, [&](TfrmJuntarMesa &form) {
            form.cdsMesaVen.setRecNo(c.startRow);
            const QString before = currentOf(form.cdsMesaVen);
            wheel(form.dbgMesa->viewport(), c.notches);
            // The bar starts at 0 or at its maximum, and must have left that end. If the list had
            // not scrolled, the checks below would prove nothing. A failure here leaves just this
            // callback, so the next case still runs.
            ASSERT_NE(form.dbgMesa->verticalScrollBar()->value(),
                      c.startRow == 0 ? 0 : form.dbgMesa->verticalScrollBar()->maximum())
                << "the list scrolled";
            const int row = form.cdsMesaVen.RecNo();
            EXPECT_TRUE(rowInSight(form.dbgMesa, row)) << "row " << row;
            EXPECT_NE(currentOf(form.cdsMesaVen), before) << "the current row moved with the view";
            // Noted before A, which takes this table out of the list and makes another row
            // current. That new row must be in sight as well.
            const QString seen = currentOf(form.cdsMesaVen);
            typeOnScreen(form, "a");
            EXPECT_EQ(tablesOf(form.cdsMesaJun), QStringList {seen})
                << "A moves the table in sight";
            EXPECT_TRUE(rowInSight(form.dbgMesa, form.cdsMesaVen.RecNo()));
        });
    }
}

// The lists scroll as rows come and go; that must not move the rows an operation walks.
TEST_P(LongList, AddAllAndRemoveAllMoveEveryTableOfAScrolledList)
{
    openScreen({}, [&](TfrmJuntarMesa &form) {
        // Taken before anything moves, as the reference for both directions: add all must bring
        // every one of these tables across, and remove all must return them in the same order.
        const QStringList every = tablesOf(form.cdsMesaVen);
        wheel(form.dbgMesa->viewport(), -5);
        typeOnScreen(form, "b");
        EXPECT_EQ(tablesOf(form.cdsMesaJun), every);
        // The selection now holds all 44 tables and is scrolled too, so remove all also starts
        // from a list that is not at its top.
        wheel(form.dbgMesaJun->viewport(), -5);
        typeOnScreen(form, "c");
        EXPECT_EQ(tablesOf(form.cdsMesaVen), every);
        EXPECT_TRUE(tablesOf(form.cdsMesaJun).isEmpty());
    });
}

TEST_P(LongList, ATouchScrollNeverLeavesTheCurrentRowOutOfSight)
{
    openScreen({}, [&](TfrmJuntarMesa &form) {
        QWidget *viewport = form.dbgMesa->viewport();
        QWindow *window = form.windowHandle();
        static QPointingDevice *finger = QTest::createTouchDevice();
        // The finger starts 20 pixels above the bottom edge, a third of the way across, which
        // leaves room for the whole upward stroke.
        const QPoint x(viewport->width() / 3, 0);
        QPoint at = viewport->mapTo(&form, x + QPoint(0, viewport->height() - 20));
        QTest::touchEvent(window, finger).press(0, at, window);
        // Fifteen moves of 10 pixels make a stroke of 150 pixels upwards, which scrolls the list
        // down. The short waits make it a drag spread over time instead of one jump.
        for (int step = 0; step < 15; ++step) {
            at -= QPoint(0, 10);
            QTest::qWait(10);
            QTest::touchEvent(window, finger).move(0, at, window);
        }
        QTest::touchEvent(window, finger).release(0, at, window);
        QScrollBar *bar = form.dbgMesa->verticalScrollBar();
        // The scrolling may go on after the finger lifts, so the position is polled instead of
        // read once. The checks below need a list that really moved, so a failure stops here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 3; })) << "the finger scrolled";
        EXPECT_TRUE(rowInSight(form.dbgMesa, form.cdsMesaVen.RecNo()));
        const QString seen = currentOf(form.cdsMesaVen);
        // The screen opened on 01, which has scrolled out of view, so the current row must have
        // moved on with the list.
        EXPECT_NE(seen, QStringLiteral("01"));
        typeOnScreen(form, "a");
        EXPECT_EQ(tablesOf(form.cdsMesaJun), QStringList {seen}) << "A moves the table in sight";
    });
}

INSTANTIATE_TEST_SUITE_P(Engines, Picking, ::testing::Values(Engine::SQLite), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, LongList, ::testing::Values(Engine::SQLite), engineName);

} // namespace
