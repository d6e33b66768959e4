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

// Statements follow each other quickly; the thread is woken only when it sleeps without a
// deadline. Otherwise it wakes at the deadline it has and then looks at the current one, which
// is never earlier.
void QueryWatchdog::arm(std::chrono::seconds limit)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_deadline = std::chrono::steady_clock::now() + limit;
        m_stage = Stage::Cancel;
        m_fired = false;
        m_abandoned = false;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        wake = m_idle;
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
            m_idle = true;
            m_wake.wait(lock);
            m_idle = false;
            continue;
        }
        const auto deadline = m_deadline;
        if (m_wake.wait_until(lock, deadline) == std::cv_status::timeout && m_stage != Stage::Idle
            && std::chrono::steady_clock::now() >= m_deadline)
            act();
    }
}

// At the limit the statement is cancelled; if it still runs after the grace, it is abandoned.
void QueryWatchdog::act()
{
    if (m_stage == Stage::Cancel) {
        m_fired = true;
        m_stage = m_abandon ? Stage::Abandon : Stage::Idle;
        m_deadline = std::chrono::steady_clock::now() + AbandonGrace;
        if (m_cancel)
            m_cancel();
    } else {
        m_abandoned = true;
        m_stage = Stage::Idle;
        m_abandon();
    }
}

QueryWatchdog::Watch::Watch(QueryWatchdog *watchdog, std::chrono::seconds limit)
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
