// The cashier's keys against the real modal dialogs: every key acts once, also when its action
// opens a dialog that takes the focus and gives it back; a key held down never answers.
#include "DialogOperator.h"
#include "PacketText.h"
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/TfrmJuntarMesa.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// Compared with the dialogs' texts letter by letter, so a changed wording in the screen has to be
// changed here too.
const QString CONF = QStringLiteral("Confirma o agrupamento das mesas?");
const QString OPEINV_ONE
    = QStringLiteral("Operação bloqueada. Mesas a serem agrupadas devem ser informadas. Um novo "
                     "agrupamento precisa de pelo menos duas mesas.");

// One key the cashier gives the screen; held down, it arrives again marked as a repeat.
struct Press
{
    Qt::Key key;
    bool held = false;
};

const Press enter {Qt::Key_Return};
const Press enterHeld {Qt::Key_Return, true};
const Press f1 {Qt::Key_F1};
const Press f1Held {Qt::Key_F1, true};
const Press a {Qt::Key_A};

// The presses go to the screen and the answers to the dialogs these open. One dialog can use up
// several answers: with Enter held down, two repeats leave the question standing and the third
// answer, Esc, closes it, so three answers go with one text.
struct KeyCase
{
    const char *name;
    std::vector<Press> presses;
    QList<Answer> answers;
    QStringList texts;
    int menus;
    bool written;
};

class Keys : public ScreenTest
{
protected:
    // Each A moves one table: two make a group that can be confirmed, one alone is refused with
    // OPEINV_ONE.
    void arrange(StoreBuilder &store) override { store.mesasOcupadas({"01", "02", "03"}); }

    int groupCount()
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")).toInt();
    }

    void check(const KeyCase &c)
    {
        SCOPED_TRACE(c.name);
        // The answers must be in place before the first key, because a modal dialog holds up the
        // sendKey that opened it until something answers.
        DialogOperator cashier;
        cashier.script(c.answers);
        // All cases share one store, so a case is judged by the groups it adds, not by the total.
        const int groupsBefore = groupCount();
        openScreen({}, [&](TfrmJuntarMesa &form) {
            // A key may close the screen and free the form; the guarded pointer turns null then,
            // where the reference would dangle.
            const QPointer<TfrmJuntarMesa> screen(&form);
            for (const Press &press : c.presses) {
                // Presses left over after the screen has closed are dropped.
                if (!screen || !screen->isVisible())
                    break;
                sendKey(screen->windowHandle(), press.key, press.held);
            }
            if (screen && screen->isVisible()) {
                // The window system hands the focus back some time after the dialog closes, so
                // this runs the event loop until it has, instead of testing once.
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    return QGuiApplication::focusWindow() == screen->windowHandle();
                })) << "the keyboard comes back to the screen";
            }
            // The screen is itself modal, so it may be the active modal widget; only another one
            // counts as a dialog left open.
            EXPECT_EQ(QApplication::activeModalWidget() == nullptr || screen.isNull()
                          || QApplication::activeModalWidget() == screen.data(),
                      true)
                << "no dialog is left open";
        });
        EXPECT_EQ(cashier.texts(), c.texts) << "one message per key";
        EXPECT_EQ(cashier.menus(), c.menus) << "one menu per F1";
        // Catches a dialog that neither list accounts for. For the case with two questions this is
        // 2 + 0, for F1 it is 0 + 1.
        EXPECT_EQ(cashier.dialogsShown(), c.texts.size() + c.menus) << "no dialog twice";
        EXPECT_EQ(cashier.answersLeft(), 0) << "every dialog expected came";
        EXPECT_EQ(groupCount() - groupsBefore, c.written ? 1 : 0);
    }
};

TEST_P(Keys, EachKeyActsOnceThroughTheRealDialogs)
{
    const Answer esc = Answer::key_(Qt::Key_Escape);
    const Answer ok = Answer::key_(Qt::Key_Return);
    const Answer enterRepeat = Answer::repeated(Qt::Key_Return);
    // The case that writes stands last, and its text names group 1: a group written by an earlier
    // case would change that number and also use up tables that the later cases need.
    const KeyCase cases[] = {
        {"Enter then Esc on the question asks once and writes nothing",
         {a, a, enter},
         {esc},
         {CONF},
         0,
         false},
        {"Enter then a click on Não asks once",
         {a, a, enter},
         {Answer::click("btnNao")},
         {CONF},
         0,
         false},
        {"a second Enter after Não asks a second time, once",
         {a, a, enter, enter},
         {esc, esc},
         {CONF, CONF},
         0,
         false},
        {"a refusal closes with one OK", {a, enter}, {ok}, {OPEINV_ONE}, 0, false},
        {"F1 opens the fiscal menu once and Esc closes it", {f1}, {esc}, {}, 1, false},
        {"F1 held down opens one menu", {f1, f1Held, f1Held}, {esc}, {}, 1, false},
        {"Enter held down never answers the question",
         {a, a, enter},
         {enterRepeat, enterRepeat, esc},
         {CONF},
         0,
         false},
        {"Enter held down after Não asks no more",
         {a, a, enter, enterHeld, enterHeld},
         {esc},
         {CONF},
         0,
         false},
        {"Enter, Sim and OK write the group once",
         {a, a, enter},
         {ok, ok},
         {CONF, QStringLiteral("Agrupamento realizado com sucesso. Agrupamento nº 1.")},
         0,
         true},
    };
    for (const KeyCase &c : cases)
        check(c);
}

INSTANTIATE_TEST_SUITE_P(Engines, Keys, ::testing::Values(Engine::SQLite), engineName);

} // namespace
