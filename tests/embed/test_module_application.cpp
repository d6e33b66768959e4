// The module's application object and its kept connections, as each exported entry holds them:
// made for a host without one and gone when the last holder lets go, a host's own one used and
// left alone, refused where no screen can be shown; the fiscal connection closed on request.
#include "package/ModuleApplication.h"
#include "platform/AdoConnection.h"
#include "shared/database/SetADODBSession.h"
#include "shared/fiscal/FiscalConnection.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace juntamesa;

namespace {

// Puts an environment variable back as it was when the scope ends.
class EnvironmentValue
{
public:
    EnvironmentValue(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentValue(const EnvironmentValue &) = delete;
    EnvironmentValue &operator=(const EnvironmentValue &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

int argc = 1;
char name[] = "test_module_application";
char *argv[] = {name, nullptr};

} // namespace

TEST(ModuleApplication, AHostWithoutOneGetsAnApplicationForTheCallOnly)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    {
        const ModuleApplication outer;
        EXPECT_EQ(QCoreApplication::instance(), &outer.application());
        {
            const ModuleApplication inner;
            EXPECT_EQ(&inner.application(), &outer.application()) << "a second holder shares it";
        }
        EXPECT_EQ(QCoreApplication::instance(), &outer.application())
            << "gone while a holder is left";
    }
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "outlived its last holder";
    const ModuleApplication again;
    EXPECT_NE(QCoreApplication::instance(), nullptr) << "not made anew for the next call";
}

TEST(ModuleApplication, AQtHostKeepsItsOwnApplication)
{
    QApplication host(argc, argv);
    {
        const ModuleApplication held;
        EXPECT_EQ(&held.application(), &host);
    }
    EXPECT_EQ(QCoreApplication::instance(), &host);
    EXPECT_FALSE(QCoreApplication::closingDown());
}

TEST(ModuleApplication, NoScreenCanBeShownIsRefusedWithoutTouchingTheHost)
{
    {
        QCoreApplication host(argc, argv);
        EXPECT_THROW(ModuleApplication {}, std::logic_error) << "a host without widgets";
        EXPECT_EQ(QCoreApplication::instance(), &host);
    }
    const EnvironmentValue platform("QT_QPA_PLATFORM", QByteArray());
    const EnvironmentValue display("DISPLAY", QByteArray());
    const EnvironmentValue wayland("WAYLAND_DISPLAY", QByteArray());
    EXPECT_THROW(ModuleApplication {}, std::logic_error) << "no display";
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST(ModuleApplication, TheKeptFiscalConnectionClosesOnRequest)
{
    QTemporaryDir folder;
    const QString text = QStringLiteral("Provider=SQLite;Data Source=%1")
                             .arg(folder.filePath(QStringLiteral("f.db")));
    // The module opens only a named SQLite file that is a store: "db init" makes it.
    {
        AdoConnection store;
        store.setConnectionString(text);
        store.setCreateMissingFile(true);
        store.setConnected(true);
        SetADODBSession(store);
    }
    const EnvironmentValue connection("JUNTAMESA_CONEXAO", text.toUtf8());
    const ModuleApplication held;
    onFiscalConnection(QStringLiteral("teste"),
                       [](AdoConnection &c) { c.execute(QStringLiteral("SELECT 1")); });
    ASSERT_EQ(QSqlDatabase::connectionNames().size(), 1) << "the fiscal connection is kept";
    closeModuleConnections();
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
}
