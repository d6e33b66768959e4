#include "platform/QueryWatchdog.h"

namespace juntamesa {

QueryWatchdog::~QueryWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void QueryWatchdog::setCancel(Action cancel)
{
    std::lock_guard lock(m_mutex);
    m_cancel = std::move(cancel);
}

void QueryWatchdog::setAbandon(Action abandon)
{
    std::lock_guard lock(m_mutex);
    m_abandon = std::move(abandon);
}

// Statements follow each other quickly; the thread is woken only when the new deadline comes
// before the one it sleeps until (none, when idle). Otherwise it wakes at its own deadline and
// then looks at the current one.
void QueryWatchdog::arm(std::chrono::milliseconds limit)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_deadline = Clock::now() + limit;
        m_stage = Stage::Cancel;
        m_fired = false;
        m_abandoned = false;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        wake = m_deadline < m_sleepsUntil;
    }
    if (wake)
        m_wake.notify_all();
}

void QueryWatchdog::disarm()
{
    std::lock_guard lock(m_mutex);
    m_stage = Stage::Idle;
}

void QueryWatchdog::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (m_stage == Stage::Idle) {
            m_sleepsUntil = Clock::time_point::max();
            m_wake.wait(lock);
            continue;
        }
        m_sleepsUntil = m_deadline;
        if (m_wake.wait_until(lock, m_sleepsUntil) == std::cv_status::timeout
            && m_stage != Stage::Idle && Clock::now() >= m_deadline)
            act();
    }
}

// At the limit the statement is cancelled; if it still runs after the grace, it is abandoned.
void QueryWatchdog::act()
{
    if (m_stage == Stage::Cancel) {
        m_fired = true;
        m_stage = m_abandon ? Stage::Abandon : Stage::Idle;
        m_deadline = Clock::now() + AbandonGrace;
        if (m_cancel)
            m_cancel();
    } else {
        m_abandoned = true;
        m_stage = Stage::Idle;
        m_abandon();
    }
}

QueryWatchdog::Watch::Watch(QueryWatchdog *watchdog, std::chrono::milliseconds limit)
    : m_watchdog(watchdog && watchdog->canCancel() && limit.count() > 0 ? watchdog : nullptr)
{
    if (m_watchdog)
        m_watchdog->arm(limit);
}

QueryWatchdog::Watch::~Watch()
{
    if (m_watchdog)
        m_watchdog->disarm();
}

bool QueryWatchdog::Watch::fired() const
{
    if (!m_watchdog)
        return false;
    std::lock_guard lock(m_watchdog->m_mutex);
    return m_watchdog->m_fired;
}

bool QueryWatchdog::Watch::abandoned() const
{
    if (!m_watchdog)
        return false;
    std::lock_guard lock(m_watchdog->m_mutex);
    return m_watchdog->m_abandoned;
}

} // namespace juntamesa
