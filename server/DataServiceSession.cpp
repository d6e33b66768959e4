#include "server/DataServiceSession.h"

#include "platform/ScreenWait.h"
#include "shared/database/GetStringConexVek.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace juntamesa {

namespace {

// How long the windows' thread waits for a call before it waits painting.
constexpr std::chrono::milliseconds QuietWait {2};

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

DataServiceThread::DataServiceThread() : m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("juntamesa-dados"));
    m_context->moveToThread(&m_thread);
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
    // Most calls end within a moment, before a wait that paints would be seen: the caller first
    // waits on the condition alone, which costs a thread switch less each way.
    struct Handover
    {
        std::mutex mutex;
        std::condition_variable ran;
        bool done = false;
        ScreenWait *wait = nullptr;
    } handover;
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            task();
            const std::lock_guard lock(handover.mutex);
            handover.done = true;
            if (handover.wait)
                handover.wait->finish();
            handover.ran.notify_one();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(handover.mutex);
    if (!onScreenThread()) {
        handover.ran.wait(lock, [&] { return handover.done; });
        return;
    }
    if (handover.ran.wait_for(lock, QuietWait, [&] { return handover.done; }))
        return;
    ScreenWait wait;
    handover.wait = &wait;
    lock.unlock();
    wait.run();
    lock.lock();
    handover.wait = nullptr;
}

DataServiceSession::DataServiceSession(bool ownThread)
    : m_thread(ownThread ? std::make_unique<DataServiceThread>() : nullptr)
{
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
