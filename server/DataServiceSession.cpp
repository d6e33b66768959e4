#include "server/DataServiceSession.h"

#include "platform/PostgresEngine.h"
#include "platform/ScreenWait.h"
#include "shared/database/GetStringConexVek.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace juntamesa {

namespace {

using Clock = std::chrono::steady_clock;

// How long the windows' thread waits for a call before it waits painting.
constexpr std::chrono::milliseconds QuietWait {2};
// How long the data thread stays ready for the next call after one, and at most in a row. A
// caller that slept through its call wakes late, and would find the thread asleep again at its
// next call.
constexpr std::chrono::microseconds StayReady {50};
constexpr std::chrono::microseconds StayReadyForSleeper {500};
constexpr std::chrono::milliseconds ReadyAtMost {10};
// How long a caller watches for its answer before it sleeps. A caller that slept is woken late
// (0.1 to 0.2 ms on an idle machine), and its next call then finds the thread asleep too: most
// reads take a few tenths of a millisecond, and watching for a millisecond spares them both.
constexpr std::chrono::microseconds WatchAnswer {1000};

// The most parked at once: a terminal uses one connection string, a test run many.
constexpr std::size_t MaxParked = 4;

// The oldest first.
using ParkedSessions = std::vector<std::unique_ptr<DataServiceSession>>;

// Made at the first parking and never destroyed: the sessions close with the windows'
// application (a thread whose application is gone takes no more tasks), by unloading and by the
// balancing Finalize, never among the exit's destructors.
ParkedSessions *parked = nullptr;

ParkedSessions &parkingLot()
{
    if (!parked)
        parked = new ParkedSessions;
    // Once, however many sessions are parked: the list of post routines is kept until then.
    qRemovePostRoutine(closeParkedSessions);
    qAddPostRoutine(closeParkedSessions);
    return *parked;
}

const QString &connectionStringOf(const std::unique_ptr<DataServiceSession> &session)
{
    return session->connection.connectionString();
}

} // namespace

struct DataServiceThread::Call
{
    const std::function<void()> *task = nullptr;
    std::function<void()> owned; // the task of a started call
    std::mutex mutex;
    std::condition_variable ran;
    std::atomic<bool> done {false};
    ScreenWait *wait = nullptr;
    bool sleeps = false; // the caller waits on the condition

    // On the data thread; returns whether the caller slept. The caller may leave once it holds
    // the mutex after done is set.
    bool run()
    {
        (*task)();
        const std::lock_guard lock(mutex);
        done.store(true, std::memory_order_release);
        if (wait)
            wait->finish();
        ran.notify_one();
        return sleeps || wait;
    }
};

DataServiceThread::DataServiceThread() : m_context(new QObject), m_closed(std::make_unique<Call>())
{
    m_offered.store(m_closed.get());
    m_thread.setObjectName(QStringLiteral("juntamesa-dados"));
    m_context->moveToThread(&m_thread);
    // Runs on the thread as it ends, before the thread's exit handlers: the thread may end while
    // the process exits.
    QObject::connect(&m_thread, &QThread::finished, &m_thread, &PostgresEngine::releaseThreadState,
                     Qt::DirectConnection);
    m_thread.start();
}

DataServiceThread::~DataServiceThread()
{
    // The thread deletes what was left for later as it ends.
    m_context->deleteLater();
    m_thread.quit();
    m_thread.wait();
}

void DataServiceThread::run(const std::function<void()> &task)
{
    if (QThread::currentThread() == &m_thread) {
        task();
        return;
    }
    Call call;
    call.task = &task;
    offer(call);
    wait(call);
}

std::unique_ptr<DataServiceThread::Call> DataServiceThread::start(std::function<void()> task)
{
    auto call = std::make_unique<Call>();
    call->owned = std::move(task);
    call->task = &call->owned;
    if (QThread::currentThread() == &m_thread)
        call->run();
    else
        offer(*call);
    return call;
}

void DataServiceThread::finish(Call &call)
{
    wait(call);
}

// Hands call straight to the thread while it stays ready, or else posts it.
void DataServiceThread::offer(Call &call)
{
    Call *free = nullptr;
    if (!m_offered.compare_exchange_strong(free, &call, std::memory_order_acq_rel))
        QMetaObject::invokeMethod(
            m_context, [this, &call] { serve(call); }, Qt::QueuedConnection);
}

void DataServiceThread::serve(Call &call)
{
    stayReady(call.run());
}

void DataServiceThread::stayReady(bool callerSlept)
{
    const Clock::time_point since = Clock::now();
    Clock::time_point lastCall = since;
    Clock::duration ready = callerSlept ? StayReadyForSleeper : StayReady;
    m_offered.store(nullptr, std::memory_order_release);
    // Bounded, so that the thread's own events (a server's notices) wait no longer than that.
    while (Clock::now() - lastCall < ready && Clock::now() - since < ReadyAtMost) {
        if (Call *offered = m_offered.exchange(nullptr, std::memory_order_acq_rel)) {
            ready = offered->run() ? StayReadyForSleeper : StayReady;
            lastCall = Clock::now();
        } else {
            std::this_thread::yield();
        }
    }
    if (Call *offered = m_offered.exchange(m_closed.get(), std::memory_order_acq_rel))
        offered->run();
}

// Watches for the answer, then waits on the condition alone, and only then in a wait that paints
// on the windows' thread: most calls end before a wait would be seen.
void DataServiceThread::wait(Call &call)
{
    const Clock::time_point since = Clock::now();
    while (!call.done.load(std::memory_order_acquire) && Clock::now() - since < WatchAnswer)
        std::this_thread::yield();
    std::unique_lock lock(call.mutex);
    const auto done = [&] { return call.done.load(std::memory_order_acquire); };
    call.sleeps = true;
    if (!onScreenThread()) {
        call.ran.wait(lock, done);
        return;
    }
    if (call.ran.wait_for(lock, QuietWait, done))
        return;
    ScreenWait wait;
    call.wait = &wait;
    lock.unlock();
    wait.run();
    lock.lock();
    call.wait = nullptr;
}

DataServiceSession::DataServiceSession(bool ownThread)
    : m_thread(ownThread ? std::make_unique<DataServiceThread>() : nullptr)
{
    connection.setKeepsPreparedQueries(true);
}

DataServiceSession::~DataServiceSession()
{
    try {
        serve([this] { connection.setConnected(false); });
    } catch (...) {
        // Closing throws nothing the caller could act on.
    }
    m_thread.reset();
}

void DataServiceSession::serve(const std::function<void()> &task)
{
    awaitBegun();
    if (!m_thread || !livesOnItsThread()) {
        task();
        return;
    }
    std::exception_ptr error;
    ++m_waiting;
    m_thread->run([&] {
        try {
            task();
        } catch (...) {
            error = std::current_exception();
        }
    });
    --m_waiting;
    if (error)
        std::rethrow_exception(error);
}

void DataServiceSession::begin(const std::function<void()> &task)
{
    awaitBegun();
    m_begunError = nullptr;
    const auto keepError = [this, task] {
        try {
            task();
        } catch (...) {
            m_begunError = std::current_exception();
        }
    };
    if (!m_thread || !livesOnItsThread())
        keepError();
    else
        m_begun = m_thread->start(keepError);
}

void DataServiceSession::finishBegun()
{
    awaitBegun();
    if (std::exception_ptr error = std::exchange(m_begunError, nullptr))
        std::rethrow_exception(error);
}

// The begun task's exception stays for finishBegun.
void DataServiceSession::awaitBegun()
{
    if (!m_begun)
        return;
    ++m_waiting;
    DataServiceThread::finish(*m_begun);
    --m_waiting;
    m_begun.reset();
}

bool DataServiceSession::reusable() const
{
    return m_thread && connection.connected() && !connection.inTransaction() && livesOnItsThread();
}

// A connection opened by its caller on the caller's own thread stays there.
bool DataServiceSession::livesOnItsThread() const
{
    return !connection.connected()
        || connection.database().driver()->thread() == m_thread->thread();
}

std::unique_ptr<DataServiceSession> takeDataServiceSession()
{
    if (!onScreenThread())
        return std::make_unique<DataServiceSession>(false);
    if (parked) {
        const auto found = std::ranges::find(*parked, GetStringConexVek(), connectionStringOf);
        if (found != parked->end()) {
            std::unique_ptr<DataServiceSession> session = std::move(*found);
            parked->erase(found);
            return session;
        }
    }
    return std::make_unique<DataServiceSession>(true);
}

void returnDataServiceSession(std::unique_ptr<DataServiceSession> session)
{
    if (!session->reusable())
        return;
    // The handlers belong to the module that set them; the next module sets its own.
    session->connection.setBeforeConnect({});
    session->connection.setAfterConnect({});
    ParkedSessions &lot = parkingLot();
    std::erase_if(lot, [&](const std::unique_ptr<DataServiceSession> &other) {
        return connectionStringOf(other) == connectionStringOf(session);
    });
    if (lot.size() == MaxParked)
        lot.erase(lot.begin());
    lot.push_back(std::move(session));
}

void closeParkedSessions()
{
    if (!parked)
        return;
    ParkedSessions closing;
    closing.swap(*parked);
}

} // namespace juntamesa
