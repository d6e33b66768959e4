#pragma once

#include "platform/AdoConnection.h"
#include "server/GroupWrites.h"

#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class QObject;

namespace juntamesa {

// The thread a screen's data module keeps its connection on: the connection is opened, used and
// closed there only, as Qt SQL requires, so that the screen's own thread stays free to paint
// while a statement waits for a lock or a server.
class DataServiceThread
{
public:
    DataServiceThread();
    // Returns once the thread has ended.
    ~DataServiceThread();
    DataServiceThread(const DataServiceThread &) = delete;
    DataServiceThread &operator=(const DataServiceThread &) = delete;

    QThread *thread() { return &m_thread; }
    // Runs task on the thread and returns once it has run; the calling thread waits meanwhile,
    // in a ScreenWait on the windows' thread. task must not throw.
    void run(const std::function<void()> &task);

private:
    QThread m_thread;
    QObject *m_context; // lives on m_thread: the tasks are posted to it
};

// A data module's connection with what belongs to its session. A session made on the windows'
// thread has a thread of its own, and can outlive its module to serve the next one.
class DataServiceSession
{
public:
    explicit DataServiceSession(bool ownThread);
    // Closes the connection where it lives and ends the thread.
    ~DataServiceSession();
    DataServiceSession(const DataServiceSession &) = delete;
    DataServiceSession &operator=(const DataServiceSession &) = delete;

    // Runs task where the connection lives: on the thread that opened it; a connection that is
    // not open opens on the session's own thread, where it has one, or else on the caller's. An
    // exception of task passes to the caller.
    void serve(const std::function<void()> &task);
    // True while a caller waits for the session's thread.
    bool busy() const { return m_waiting.load() > 0; }
    // An open session that lives on its own thread, with no transaction, can serve another module.
    bool reusable() const;

    AdoConnection connection;
    GroupWriteSupport groupWrites; // what the connection's database offers, checked on connecting

private:
    bool livesOnItsThread() const;

    std::unique_ptr<DataServiceThread> m_thread;
    std::atomic<int> m_waiting {0};
};

// The session parked for the terminal's connection string, or a new one: with a thread of its
// own when taken on the windows' thread.
std::unique_ptr<DataServiceSession> takeDataServiceSession();
// Parks a reusable session for the next module of the same connection string, in place of the
// one parked for it before, and closes the oldest when too many are parked; closes any other.
void returnDataServiceSession(std::unique_ptr<DataServiceSession> session);
// Closes the parked sessions and ends their threads: run as the windows' application goes, by
// unloading and by the balancing Finalize.
void closeParkedSessions();

} // namespace juntamesa
