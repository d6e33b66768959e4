// Opening and closing the screen many times in one host: every cycle frees what it built, so the
// host's memory stays flat (and LeakSanitizer, in the sanitizer build, finds nothing).
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/TfrmJuntarMesa.h"
#include "package/JuntaMesa.h"
#include "server/TrdmJuntarMesa.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <unistd.h>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// Resident memory in bytes, from the second field of /proc/self/statm (pages).
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() < 2 ? -1 : fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// JUNTAMESA_CYCLES lowers the count where each cycle is slow, as under the sanitizers.
int cycleCount()
{
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("JUNTAMESA_CYCLES", &ok);
    return ok && fromEnvironment > 0 ? fromEnvironment : 1000;
}

class Cycles : public ScreenTest
{
};

TEST_P(Cycles, AThousandOpeningsLeaveMemoryFlat)
{
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
    const int cycles = cycleCount();
    const int settled = qMin(100, cycles);
    qint64 afterSettling = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        int listed = 0;
        const QString error = openScreen(
            {}, [&](TfrmJuntarMesa &form) { listed = int(tablesOf(form.cdsMesaVen).size()); });
        ASSERT_EQ(error, QString()) << "cycle " << cycle;
        ASSERT_EQ(listed, 2) << "cycle " << cycle;
        ASSERT_EQ(frmJuntarMesa, nullptr);
        ASSERT_EQ(rdmJuntarMesa, nullptr);
        // The form frees itself with deleteLater; let that happen before measuring.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (cycle == settled)
            afterSettling = residentBytes();
    }
    const qint64 atEnd = residentBytes();
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed memory in quarantine; LeakSanitizer checks the leaks at exit.
    (void)atEnd;
#else
    constexpr qint64 kBound = 4 * 1024 * 1024;
    EXPECT_LE(atEnd - afterSettling, kBound)
        << "resident memory after cycle " << settled << ": " << afterSettling << " bytes, after "
        << cycles << ": " << atEnd << " bytes";
#endif
    std::printf("resident memory: %lld bytes after cycle %d, %lld after cycle %d\n",
                static_cast<long long>(afterSettling), settled, static_cast<long long>(atEnd),
                cycles);
}

INSTANTIATE_TEST_SUITE_P(Engines, Cycles, ::testing::Values(Engine::SQLite), engineName);

} // namespace
