// The connection outlives the screen: a second opening in the same process, and its
// confirmation, use the session of the first; a session the server ended between openings is
// replaced without the cashier seeing it; finalising the module closes the session and ends the
// thread it lived on.
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/TfrmJuntarMesa.h"
#include "package/JuntaMesa.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/controls/TBlendedBitBtn.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QThread>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// The server process of the open screen's session, asked on that session.
qint64 screenBackend()
{
    qint64 pid = 0;
    rdmJuntarMesa->serve([&] {
        QSqlQuery query(rdmJuntarMesa->adcJuntarMesa.database());
        if (query.exec(QStringLiteral("SELECT pg_backend_pid()")) && query.next())
            pid = query.value(0).toLongLong();
    });
    return pid;
}

int threadsNamed(const QString &name)
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name)
            ++count;
    }
    return count;
}

class ConnectionReuse : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (IsSkipped())
            return;
        StoreBuilder(db()).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
    }

    // Two more tables to group at the next opening.
    void openTwoMore()
    {
        StoreBuilder(db()).mesaOcupada(QStringLiteral("03")).mesaOcupada(QStringLiteral("04"));
    }

    bool backendAlive(qint64 pid)
    {
        return db().scalar(
                   QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1").arg(pid))
            == QStringLiteral("1");
    }

    // Waits for the server to end a backend it was told to end.
    bool backendGone(qint64 pid)
    {
        for (int tries = 0; tries < 200 && backendAlive(pid); ++tries)
            QThread::msleep(25);
        return !backendAlive(pid);
    }

    // Opens the screen, groups the available tables and returns the screen's backend.
    qint64 groupAvailable()
    {
        qint64 pid = 0;
        recorder().answerNext(true);
        openScreen({}, [&](TfrmJuntarMesa &form) {
            pid = screenBackend();
            click(form.sbtAdicionarT);
            click(form.sbtConfirmar);
        });
        return pid;
    }

    QString groupedTables()
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO"));
    }
};

TEST_P(ConnectionReuse, ASecondOpeningAndItsConfirmationUseTheFirstSession)
{
    const qint64 first = groupAvailable();
    ASSERT_GT(first, 0);
    EXPECT_TRUE(backendAlive(first)) << "the closed screen's session stays open for the next";
    openTwoMore();
    const qint64 second = groupAvailable();
    EXPECT_EQ(second, first) << "the second opening opened a session of its own";
    EXPECT_EQ(groupedTables(), QStringLiteral("4")) << recorder().texts().join(u'\n').toStdString();
}

TEST_P(ConnectionReuse, ASessionEndedBetweenOpeningsIsReplaced)
{
    const qint64 first = groupAvailable();
    ASSERT_GT(first, 0);
    db().exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(first));
    ASSERT_TRUE(backendGone(first));
    openTwoMore();

    const qint64 second = groupAvailable();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(groupedTables(), QStringLiteral("4")) << recorder().texts().join(u'\n').toStdString();
}

TEST_P(ConnectionReuse, FinalizeClosesTheSessionAndEndsItsThread)
{
    const qint64 pid = groupAvailable();
    ASSERT_GT(pid, 0);
    // The connection's thread, and the threads it started, which take its name.
    EXPECT_GT(threadsNamed(QStringLiteral("juntamesa-dados")), 0);

    Finalize();
    Initialize();
    EXPECT_TRUE(backendGone(pid)) << "the parked session was left open";
    EXPECT_EQ(threadsNamed(QStringLiteral("juntamesa-dados")), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionReuse, ::testing::Values(Engine::PostgreSQL),
                         engineName);

} // namespace
