#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace juntamesa {

// Cancels a running statement once it has taken longer than its limit. The statement runs on the
// caller's thread; the watchdog's own thread only calls the cancel function, which the engine
// allows from another thread (PQcancel, sqlite3_interrupt).
class QueryWatchdog
{
public:
    using Cancel = std::function<void()>;

    QueryWatchdog() = default;
    ~QueryWatchdog();
    QueryWatchdog(const QueryWatchdog &) = delete;
    QueryWatchdog &operator=(const QueryWatchdog &) = delete;

    void setCancel(Cancel cancel);
    bool canCancel() const { return bool(m_cancel); }

    // Keeps watch for as long as it lives.
    class Watch
    {
    public:
        Watch(QueryWatchdog *watchdog, std::chrono::seconds limit);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

        bool fired() const;

    private:
        QueryWatchdog *m_watchdog;
    };

private:
    void arm(std::chrono::seconds limit);
    void disarm();
    void run();

    Cancel m_cancel;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_armed = false;
    bool m_fired = false;
    bool m_stop = false;
    bool m_idle = false; // the thread waits with no deadline
};

} // namespace juntamesa
