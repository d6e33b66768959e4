// The rule that tells a key's own press from the repeats of a key held down, whatever marks the
// platform gave them.
#include "shared/controls/KeyHolds.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <vector>

using namespace juntamesa;

namespace {

constexpr int enter = 36;
constexpr int escape = 9;

// The last field is the platform's repeat mark. It stays false here, so a case built from this
// helper leaves the rule only keys, times and order to decide by.
KeyStroke press(quint64 ms, int key = enter)
{
    return {true, key, ms, false};
}

KeyStroke markedRepeat(quint64 ms, int key = enter)
{
    return {true, key, ms, true};
}

// A release carries no mark, even one that comes amid the repeats of a held key. Whether the key
// really went up shows only in the press that follows.
KeyStroke release(quint64 ms, int key = enter)
{
    return {false, key, ms, false};
}

// What each stroke of a case is expected to be: the stroke that began its hold and, for a
// press, whether it repeats that hold.
struct Expected
{
    // Position of the stroke in its case, counted from 1: in press, release, press, release of a
    // key typed twice, the first two have 1 and the last two 3.
    quint64 began;
    // False for each release, also where the hold goes on after it.
    bool repeat;
};

struct HoldCase
{
    const char *name;
    std::vector<KeyStroke> strokes;
    std::vector<Expected> expected;
};

TEST(KeyHoldRule, TellsEachPressFromTheRepeatsOfAHeldKey)
{
    // The cases pin both sides of the limit: after a release at 660, a press at 670 still belongs
    // to stroke 1, while one at 671 begins a hold as stroke 3. Two short gaps must not count as
    // repeats: times that are all 0, and a press at 495 after a release at 500, where the unsigned
    // difference would wrap round instead of giving -5.
    const HoldCase cases[] = {
        {"a press and its release are one hold", {press(0), release(90)}, {{1, false}, {1, false}}},
        {"a press Qt marks as a repeat continues the hold",
         {press(0), markedRepeat(660), markedRepeat(700)},
         {{1, false}, {1, true}, {1, true}}},
        {"late X repeats: an unmarked release and press of one time continue the hold",
         {press(0), release(660), press(660), release(700), press(700), release(900)},
         {{1, false}, {1, false}, {1, true}, {1, false}, {1, true}, {1, false}}},
        {"a press 10 ms after the release is a repeat",
         {press(0), release(660), press(670)},
         {{1, false}, {1, false}, {1, true}}},
        {"a press 11 ms after the release is the key pressed anew",
         {press(0), release(660), press(671)},
         {{1, false}, {1, false}, {3, false}}},
        {"a key typed twice by a person is two holds",
         {press(0), release(80), press(200), release(260)},
         {{1, false}, {1, false}, {3, false}, {3, false}}},
        {"another key's release never makes a press a repeat",
         {press(0, escape), release(50, escape), press(50)},
         {{1, false}, {1, false}, {3, false}}},
        {"a marked repeat of a key never seen down is a repeat", {markedRepeat(10)}, {{1, true}}},
        {"events a program sent without the window system's time repeat only by their mark",
         {press(0), release(0), press(0), markedRepeat(0)},
         {{1, false}, {1, false}, {3, false}, {3, true}}},
        {"a press timed before the release it follows is a new press",
         {press(100), release(500), press(495)},
         {{1, false}, {1, false}, {3, false}}},
    };
    for (const HoldCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The loop below indexes both lists by the strokes' count, so a shorter expected list
        // would be read past its end.
        ASSERT_EQ(c.strokes.size(), c.expected.size());
        // A new rule for each case, since the expected positions start again at 1 and no key may
        // still be held from the case before.
        KeyHoldRule rule;
        for (std::size_t i = 0; i < c.strokes.size(); ++i) {
            const KeyHold hold = rule.note(c.strokes[i]);
            EXPECT_EQ(hold.began, c.expected[i].began) << "stroke " << i;
            EXPECT_EQ(hold.repeat, c.expected[i].repeat) << "stroke " << i;
        }
    }
}

// Qt hands an ignored key to each parent in turn; every filter that sees it notes it.
TEST(KeyHolds, AnEventHandedOnIsNotedOnce)
{
    // QGuiApplication keeps references to argc and argv, which must stay valid as long as it
    // lives.
    static int argc = 1;
    static char name[] = "test_keyholds";
    static char *argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);
    KeyHolds &holds = KeyHolds::current();
    const QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The count is compared with its value before the event, so the test does not depend on the
    // shared object starting at 0.
    const quint64 before = holds.strokes();
    const KeyHold hold = holds.note(first);
    EXPECT_EQ(holds.note(first).began, hold.began);
    EXPECT_EQ(holds.strokes(), before + 1);
    // Built by hand, this event has no window system time, so its autorepeat flag alone makes it a
    // repeat.
    const QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    EXPECT_TRUE(holds.note(repeat).repeat);
    // Noting it a second time must still give the hold that the first press began.
    EXPECT_EQ(holds.note(repeat).began, hold.began);
}

} // namespace
