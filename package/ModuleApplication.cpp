#include "package/ModuleApplication.h"

#include "server/DataServiceSession.h"
#include "shared/fiscal/FiscalConnection.h"

#include <QApplication>
#include <QSqlDatabase>
#include <stdexcept>
#include <utility>

namespace juntamesa {

namespace {

int holders = 0;
QApplication *owned = nullptr;
bool connectionsUsed = false;

// Without a platform named and without a display, QApplication would abort the host.
bool canShowWindows()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

struct ExitCleanup
{
    ~ExitCleanup() { closeModuleConnections(); }
};

// Made after Qt SQL's registry of connections and its driver loader exist, so that at exit it
// runs before they go (exit handlers run in the reverse order of their making); unloading the
// module runs it too. Listing the drivers makes the loader, asking for a name the registry.
void armExitCleanup()
{
    static const ExitCleanup cleanup = [] {
        QSqlDatabase::drivers();
        QSqlDatabase::contains(QStringLiteral("juntamesa"));
        return ExitCleanup {};
    }();
    connectionsUsed = true;
}

QApplication &hostApplication(QCoreApplication &existing)
{
    auto *application = qobject_cast<QApplication *>(&existing);
    if (!application)
        throw std::logic_error("O programa anfitrião não tem interface gráfica para a tela.");
    return *application;
}

QApplication &newApplication()
{
    if (!canShowWindows())
        throw std::logic_error("Sem tela disponível para a tela de agrupamento de mesas "
                               "(DISPLAY não definido).");
    static int argc = 1;
    static char name[] = "juntamesa";
    static char *argv[] = {name, nullptr};
    owned = new QApplication(argc, argv);
    return *owned;
}

} // namespace

QApplication &acquireModuleApplication()
{
    armExitCleanup();
    QCoreApplication *existing = QCoreApplication::instance();
    QApplication &application = existing ? hostApplication(*existing) : newApplication();
    ++holders;
    return application;
}

void releaseModuleApplication()
{
    if (holders == 0 || --holders > 0 || !owned)
        return;
    // Whatever was released with deleteLater goes before the application does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete std::exchange(owned, nullptr);
}

void closeModuleConnections()
{
    closeParkedSessions();
    if (std::exchange(connectionsUsed, false))
        closeFiscalConnection();
}

} // namespace juntamesa
