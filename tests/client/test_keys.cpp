// The cashier's keys against the real modal dialogs: every key acts once, also when its action
// opens a dialog that takes the focus and gives it back; a key held down never answers.
#include "DialogOperator.h"
#include "PacketText.h"
#include "RealKeyboard.h"
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/TfrmJuntarMesa.h"
#include "shared/controls/KeyHolds.h"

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

// One key the cashier gives the screen; held down, it arrives again marked as a repeat, or,
// late, as an unmarked release and press of one time.
struct Press
{
    Qt::Key key;
    bool held = false;
    bool late = false;
};

const Press enter {Qt::Key_Return};
const Press enterHeld {Qt::Key_Return, true};
const Press f1 {Qt::Key_F1};
const Press f1Held {Qt::Key_F1, true};
const Press a {Qt::Key_A};
const Press escLate {Qt::Key_Escape, true, true};
const Press enterLate {Qt::Key_Return, true, true};

struct KeyCase
{
    const char *name;
    std::vector<Press> presses;
    QList<Answer> answers;
    QStringList texts;
    int menus;
    bool written;
    bool screenCloses = false;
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
        DialogOperator cashier;
        cashier.script(c.answers);
        const int groupsBefore = groupCount();
        openScreen({}, [&](TfrmJuntarMesa &form) {
            const QPointer<TfrmJuntarMesa> screen(&form);
            for (const Press &press : c.presses) {
                if (!screen || !screen->isVisible())
                    break;
                if (press.late)
                    sendLateRepeat(press.key);
                else
                    sendKey(screen->windowHandle(), press.key, press.held);
                // No cashier presses a key again within the moment that tells a repeat.
                QTest::qWait(int(KeyHoldRule::atOnceMs) * 2);
            }
            EXPECT_EQ(!screen || !screen->isVisible(), c.screenCloses);
            if (screen && screen->isVisible()) {
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    return QGuiApplication::focusWindow() == screen->windowHandle();
                })) << "the keyboard comes back to the screen";
            }
            EXPECT_EQ(QApplication::activeModalWidget() == nullptr || screen.isNull()
                          || QApplication::activeModalWidget() == screen.data(),
                      true)
                << "no dialog is left open";
        });
        EXPECT_EQ(cashier.texts(), c.texts) << "one message per key";
        EXPECT_EQ(cashier.menus(), c.menus) << "one menu per F1";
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
    const Answer enterLateRepeat = Answer::lateRepeat(Qt::Key_Return);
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
        {"Enter held down with late repeats never answers the question",
         {a, a, enter},
         {enterLateRepeat, enterLateRepeat, esc},
         {CONF},
         0,
         false},
        {"Enter held down with late repeats after Não asks no more",
         {a, a, enter, enterLate, enterLate},
         {esc},
         {CONF},
         0,
         false},
        {"Esc held down with late repeats closes the question, not the screen",
         {a, a, enter, escLate, escLate},
         {esc},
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
         true,
         true},
    };
    for (const KeyCase &c : cases)
        check(c);
}

// A key held on the real X display through the X server's test extension (xdotool), for about
// 1.5 s: its repeats come from the X server itself, or arrive late, as on a loaded terminal, as
// a release and a press 1 ms apart that Qt cannot mark as a repeat.
QStringList holdKey(const QString &key, bool lateRepeats)
{
    QStringList chain {QStringLiteral("keydown"), key};
    if (!lateRepeats)
        return chain
            + QStringList {QStringLiteral("sleep"), QStringLiteral("1.5"), QStringLiteral("keyup"),
                           key};
    chain << QStringLiteral("sleep") << QStringLiteral("0.3");
    for (int repeat = 0; repeat < 30; ++repeat) {
        chain << QStringLiteral("keyup") << QStringLiteral("--delay") << QStringLiteral("1") << key
              << QStringLiteral("keydown") << QStringLiteral("--delay") << QStringLiteral("1")
              << key << QStringLiteral("sleep") << QStringLiteral("0.04");
    }
    return chain << QStringLiteral("keyup") << key;
}

// Enter held from the screen's key that asks over the question, and Esc held over it: the
// question stays open under the held Enter and is answered only by the next key; the held Esc
// closes the question and leaves the screen open.
TEST_P(Keys, AKeyHeldOnARealDisplayActsOnce)
{
    std::string why;
    if (!realKeyboard(why))
        GTEST_SKIP() << why;
    const struct
    {
        const char *name;
        const char *key;
        bool lateRepeats;
        bool questionStaysOpen;
    } cases[] = {
        {"Enter held, the X server's own repeats", "Return", false, true},
        {"Enter held, late repeats", "Return", true, true},
        {"Esc held over the question, the X server's own repeats", "Escape", false, false},
        {"Esc held over the question, late repeats", "Escape", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const bool enterHeld = qstrcmp(c.key, "Return") == 0;
        DialogOperator cashier;
        cashier.script({enterHeld ? Answer::key_(Qt::Key_Escape) : Answer::nothing()});
        bool questionOpen = false;
        cashier.inspect([&](QDialog &dialog) {
            if (!enterHeld)
                runXdotool(holdKey(QString::fromLatin1(c.key), c.lateRepeats));
            questionOpen = dialog.isVisible();
        });
        const int groupsBefore = groupCount();
        openScreen({}, [&](TfrmJuntarMesa &form) {
            const QPointer<TfrmJuntarMesa> screen(&form);
            runXdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"),
                        QStringLiteral("a"), QStringLiteral("a")});
            if (enterHeld)
                runXdotool(holdKey(QStringLiteral("Return"), c.lateRepeats));
            else
                runXdotool({QStringLiteral("key"), QStringLiteral("Return")});
            QTest::qWait(300);
            ASSERT_TRUE(screen && screen->isVisible()) << "the held key closed the screen";
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return QGuiApplication::focusWindow() == screen->windowHandle(); }));
        });
        EXPECT_EQ(cashier.texts(), QStringList {CONF}) << "one question, no success";
        EXPECT_EQ(questionOpen, c.questionStaysOpen);
        EXPECT_EQ(groupCount(), groupsBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Keys, ::testing::Values(Engine::SQLite), engineName);

} // namespace
