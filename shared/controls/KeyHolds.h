#pragma once

#include <QHash>
#include <QObject>

class QKeyEvent;

namespace juntamesa {

// One key event as the hold rule reads it.
struct KeyStroke
{
    bool press = true;
    int key = 0; // the native scan code where the platform gives one, else Qt's key code
    quint64 timeMs = 0; // the window system's time; 0 for an event a program made itself
    bool autoRepeat = false;
};

// What a key event belongs to: the press that began the hold, numbered by the order in which
// the rule noted the strokes (from 1), and whether this press is a repeat of that hold.
struct KeyHold
{
    quint64 began = 0;
    bool repeat = false;
};

// Tells a key's own press from the repeats of a key held down. A press is a repeat when Qt
// marks it so, or when it follows a release of the same key at once: a key held on X arrives
// as a release and a press of one time, and Qt marks the pair only when both reached it
// together, so a loaded terminal's late repeats come unmarked. No person releases and presses
// a key again within atOnceMs. An event without the window system's time (one a program sent)
// is a repeat only by its mark.
class KeyHoldRule
{
public:
    static constexpr quint64 atOnceMs = 10;

    KeyHold note(const KeyStroke &stroke);
    quint64 strokes() const { return m_strokes; }

private:
    struct Key
    {
        quint64 holdBegan = 0;
        quint64 releasedMs = 0;
        bool released = false;
    };
    bool followsReleaseAtOnce(const Key &key, const KeyStroke &stroke) const;

    QHash<int, Key> m_keys;
    quint64 m_strokes = 0;
};

// The application's key holds, fed by the event filters that decide on keys: each filter
// notes the key events it sees, and an event Qt hands on to parent after parent is noted once.
// It lives as a child of the application, so that a new application starts with no holds.
class KeyHolds : public QObject
{
public:
    static KeyHolds &current();

    KeyHold note(const QKeyEvent &event);
    quint64 strokes() const { return m_rule.strokes(); }

private:
    KeyHolds();

    KeyHoldRule m_rule;
    // The event last noted and what it was, to know it again when Qt hands it on.
    const QKeyEvent *m_last = nullptr;
    KeyStroke m_lastStroke;
    KeyHold m_lastHold;
};

} // namespace juntamesa
