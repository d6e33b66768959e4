// A data thread that connected and ends while its process exits leaves nothing of the client
// library behind. On a loaded machine a thread whose QThread::wait has returned may still be
// running its exit handlers when the process exits, so that OpenSSL's clean-up at exit runs
// first; the thread's OpenSSL state (libpq's, from the connection's authentication) was then
// never freed, and LeakSanitizer failed the process at exit. This test holds the thread in its
// exit handlers until OpenSSL's clean-up has run, then lets it go on before the leak check: the
// sanitizer build fails the process if anything was lost.
#include "DatabaseFixture.h"
#include "server/DataServiceSession.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <semaphore.h>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

sem_t cleanedUp;
sem_t threadPassed;
pthread_key_t firstKey;
pthread_key_t lastKey;

// Bounded, so that a thread that never gets there cannot hang the exit.
void waitFor(sem_t *semaphore)
{
    timespec until {};
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += 10;
    sem_timedwait(semaphore, &until);
}

// Registered before the first connection initialises OpenSSL, so it runs after OpenSSL's own
// handler: the thread goes on past OpenSSL's exit handler, and the leak check runs after that.
const bool exitOrder = [] {
    sem_init(&cleanedUp, 0, 0);
    sem_init(&threadPassed, 0, 0);
    // Keys run at a thread's exit in the order they were made: this one before OpenSSL's.
    pthread_key_create(&firstKey, [](void *) { waitFor(&cleanedUp); });
    std::atexit([] {
        sem_post(&cleanedUp);
        waitFor(&threadPassed);
    });
    return true;
}();

TEST(DataThread, ConnectedAndEndingAtExitLeavesNothingOfTheClientLibrary)
{
    ASSERT_TRUE(exitOrder);
    TestDatabase db(Engine::PostgreSQL);
    JUNTAMESA_SKIP_UNLESS_AVAILABLE(db);
    db.closeAdmin();
    int argc = 0;
    // The data thread takes its calls as events.
    QCoreApplication application(argc, nullptr);
    {
        DataServiceSession session(true);
        session.serve([&] {
            session.connection.setConnectionString(db.connectionString());
            session.connection.setConnected(true);
            pthread_setspecific(firstKey, &firstKey);
            // Made after OpenSSL's: runs once the thread is past OpenSSL's exit handler.
            pthread_key_create(&lastKey, [](void *) { sem_post(&threadPassed); });
            pthread_setspecific(lastKey, &lastKey);
        });
        EXPECT_TRUE(session.reusable());
    }
}

} // namespace
