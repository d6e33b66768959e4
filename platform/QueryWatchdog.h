#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace juntamesa {

// Ends a running statement once it has taken longer than its limit. The statement runs on the
// caller's thread; the watchdog's own thread only calls the cancel function, which the engine
// allows from another thread (PQcancel, sqlite3_interrupt), and, when the server does not answer
// the cancel either, the abandon function, which shuts the session's socket so that the
// caller's wait for the server ends.
class QueryWatchdog
{
public:
    using Action = std::function<void()>;

    // How long a cancelled statement may take to answer before its session is abandoned.
    static constexpr std::chrono::seconds AbandonGrace {2};

    QueryWatchdog() = default;
    ~QueryWatchdog();
    QueryWatchdog(const QueryWatchdog &) = delete;
    QueryWatchdog &operator=(const QueryWatchdog &) = delete;

    void setCancel(Action cancel);
    void setAbandon(Action abandon);
    bool canCancel() const { return bool(m_cancel); }

    // Keeps watch for as long as it lives.
    class Watch
    {
    public:
        Watch(QueryWatchdog *watchdog, std::chrono::milliseconds limit);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

        bool fired() const;
        bool abandoned() const;

    private:
        QueryWatchdog *m_watchdog;
    };

private:
    using Clock = std::chrono::steady_clock;
    enum class Stage { Idle, Cancel, Abandon };

    void arm(std::chrono::milliseconds limit);
    void disarm();
    void run();
    void act(); // with the mutex held

    Action m_cancel;
    Action m_abandon;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    Clock::time_point m_deadline;
    Stage m_stage = Stage::Idle;
    bool m_fired = false;
    bool m_abandoned = false;
    bool m_stop = false;
    Clock::time_point m_sleepsUntil = Clock::time_point::max(); // max: waits with no deadline
};

} // namespace juntamesa
