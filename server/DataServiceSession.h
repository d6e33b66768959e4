#pragma once

#include "platform/AdoConnection.h"
#include "server/GroupWrites.h"

#include <QThread>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QObject;

namespace juntamesa {

// The thread a screen's data module keeps its connection on: the connection is opened, used and
// closed there only, as Qt SQL requires, so that the screen's own thread stays free to paint
// while a statement waits for a lock or a server.
//
// Calls come in bursts (a screen opening reads several lists, a confirmation writes and reads
// again), and waking a sleeping thread costs tens of microseconds each way on an idle machine,
// more than most reads. So after a call the thread stays ready for a moment, taking the next
// call straight from its caller, and a caller watches for its answer for a moment before it
// sleeps.
class DataServiceThread
{
public:
    DataServiceThread();
    // Returns once the thread has ended.
    ~DataServiceThread();
    DataServiceThread(const DataServiceThread &) = delete;
    DataServiceThread &operator=(const DataServiceThread &) = delete;

    QThread *thread() { return &m_thread; }
    struct Call;

    // Runs task on the thread and returns once it has run; the calling thread waits meanwhile,
    // in a ScreenWait on the windows' thread. task must not throw.
    void run(const std::function<void()> &task);
    // Starts task on the thread and returns at once; the call must be finished before it goes.
    std::unique_ptr<Call> start(std::function<void()> task);
    // Waits for a started call as run waits.
    static void finish(Call &call);

private:
    // On the thread: runs call, then takes the calls offered while it stays ready.
    void serve(Call &call);
    void stayReady(bool callerSlept);
    void offer(Call &call);
    static void wait(Call &call);

    QThread m_thread;
    QObject *m_context; // lives on m_thread: the tasks are posted to it
    // A call handed straight to the thread while it stays ready; m_closed while it does not.
    std::atomic<Call *> m_offered;
    std::unique_ptr<Call> m_closed;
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
    // exception of task passes to the caller. A task begun before runs first.
    void serve(const std::function<void()> &task);
    // Begins task where serve would run it and returns at once, so that a connection opens while
    // the screen is built; one begun on no thread of its own runs at once.
    void begin(const std::function<void()> &task);
    // Waits for the task begun last, if any, and passes on its exception.
    void finishBegun();
    // True while a caller waits for the session's thread.
    bool busy() const { return m_waiting.load() > 0; }
    // An open session that lives on its own thread, with no transaction, can serve another module.
    bool reusable() const;

    AdoConnection connection;
    GroupWriteSupport groupWrites; // what the connection's database offers, checked on connecting

private:
    bool livesOnItsThread() const;
    void awaitBegun();

    std::unique_ptr<DataServiceThread> m_thread;
    std::atomic<int> m_waiting {0};
    std::unique_ptr<DataServiceThread::Call> m_begun;
    std::exception_ptr m_begunError;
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
