#include "shared/controls/KeyHolds.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace juntamesa {

bool KeyHoldRule::followsReleaseAtOnce(const Key &key, const KeyStroke &stroke) const
{
    return key.released && key.releasedSystemTime == stroke.systemTime
        && stroke.timeMs >= key.releasedMs && stroke.timeMs - key.releasedMs <= atOnceMs;
}

KeyHold KeyHoldRule::note(const KeyStroke &stroke)
{
    const quint64 number = ++m_strokes;
    Key &key = m_keys[stroke.key];
    if (!stroke.press) {
        key.released = true;
        key.releasedMs = stroke.timeMs;
        key.releasedSystemTime = stroke.systemTime;
        return {key.holdBegan ? key.holdBegan : number, false};
    }
    const bool repeat = stroke.autoRepeat || followsReleaseAtOnce(key, stroke);
    key.released = false;
    if (!repeat || !key.holdBegan)
        key.holdBegan = number;
    return {key.holdBegan, repeat};
}

KeyHolds::KeyHolds() : QObject(QCoreApplication::instance())
{
    m_clock.start();
}

KeyHolds &KeyHolds::current()
{
    static QPointer<KeyHolds> holds;
    if (!holds)
        holds = new KeyHolds;
    return *holds;
}

KeyHold KeyHolds::note(const QKeyEvent &event)
{
    const bool systemTime = event.timestamp() != 0;
    const KeyStroke stroke {event.type() == QEvent::KeyPress,
                            event.nativeScanCode() ? int(event.nativeScanCode()) : event.key(),
                            systemTime ? event.timestamp() : quint64(m_clock.elapsed()), systemTime,
                            event.isAutoRepeat()};
    const bool seen = m_last == &event && m_lastStroke.press == stroke.press
        && m_lastStroke.key == stroke.key && m_lastStroke.autoRepeat == stroke.autoRepeat
        && (!systemTime || m_lastStroke.timeMs == stroke.timeMs);
    if (seen)
        return m_lastHold;
    m_last = &event;
    m_lastStroke = stroke;
    m_lastHold = m_rule.note(stroke);
    return m_lastHold;
}

} // namespace juntamesa
