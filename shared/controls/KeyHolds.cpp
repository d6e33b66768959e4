/*
 * Numbers key strokes and keeps one state per key, by which a press is judged new or repeated; one
 * shared instance turns Qt's events into strokes.
 */
#include "shared/controls/KeyHolds.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace juntamesa {

bool KeyHoldRule::followsReleaseAtOnce(const Key &key, const KeyStroke &stroke) const
{
    // After a release at 5000 ms, a press at 5008 is a repeat and one at 5011 is not. The order is
    // tested first because the unsigned subtraction would wrap.
    return key.released && key.releasedMs != 0 && stroke.timeMs >= key.releasedMs
        && stroke.timeMs - key.releasedMs <= atOnceMs;
}

KeyHold KeyHoldRule::note(const KeyStroke &stroke)
{
    const quint64 number = ++m_strokes;
    Key &key = m_keys[stroke.key];
    if (!stroke.press) {
        key.released = true;
        key.releasedMs = stroke.timeMs;
        return {key.holdBegan ? key.holdBegan : number, false};
    }
    const bool repeat = stroke.autoRepeat || followsReleaseAtOnce(key, stroke);
    key.released = false;
    // A repeat keeps its hold's number; one whose first press was never noted begins a hold but is
    // still reported as a repeat.
    if (!repeat || !key.holdBegan)
        key.holdBegan = number;
    return {key.holdBegan, repeat};
}

KeyHolds::KeyHolds() : QObject(QCoreApplication::instance()) { }

KeyHolds &KeyHolds::current()
{
    static QPointer<KeyHolds> holds;
    if (!holds)
        holds = new KeyHolds;
    return *holds;
}

KeyHold KeyHolds::note(const QKeyEvent &event)
{
    const KeyStroke stroke {event.type() == QEvent::KeyPress,
                            event.nativeScanCode() ? int(event.nativeScanCode()) : event.key(),
                            event.timestamp(), event.isAutoRepeat()};
    // The address alone proves nothing, as a later event can reuse it.
    const bool seen = m_last == &event && m_lastStroke.press == stroke.press
        && m_lastStroke.key == stroke.key && m_lastStroke.autoRepeat == stroke.autoRepeat
        && m_lastStroke.timeMs == stroke.timeMs;
    if (seen)
        return m_lastHold;
    m_last = &event;
    m_lastStroke = stroke;
    m_lastHold = m_rule.note(stroke);
    return m_lastHold;
}

} // namespace juntamesa
