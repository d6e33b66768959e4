#include "client/ScreenCursor.h"
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "package/JuntaMesa.h"
#include "package/ModuleApplication.h"
#include "platform/ScreenWait.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/dialogs/DialogMessageService.h"
#include "shared/fiscal_ui/FiscalServices.h"
#include "shared/messages/ErrorHandler.h"

#include <QLoggingCategory>
#include <memory>
#include <stdexcept>

namespace juntamesa {

namespace {

bool screenOpen = false;

// Frees the data module and the form and empties both references, whatever happened.
void releaseScreen()
{
    delete rdmJuntarMesa;
    rdmJuntarMesa = nullptr;
    delete frmJuntarMesa;
    frmJuntarMesa = nullptr;
    // A later call must never show a form that has been freed.
    FormCriado = false;
    RestoreCursor();
    screenOpen = false;
}

void openScreen(const QString &number)
{
    ShowHourglass();
    if (!FormCriado || !frmJuntarMesa) {
        if (!rdmJuntarMesa) {
            rdmJuntarMesa = new TrdmJuntarMesa;
            rdmJuntarMesa->connectAhead();
        }
        frmJuntarMesa = new TfrmJuntarMesa(nullptr);
        frmJuntarMesa->InicializaForm(number);
        FormCriado = true;
    }
    frmJuntarMesa->exec();
    RestoreCursor();
}

} // namespace

void CriaJuntaMesa(const QString &NrJunMesa)
{
    if (screenOpen)
        throw std::logic_error("A tela de agrupamento de mesas já está aberta.");
    screenOpen = true;
    try {
        openScreen(NrJunMesa);
    } catch (...) {
        releaseScreen();
        throw;
    }
    releaseScreen();
}

} // namespace juntamesa

namespace {

Q_LOGGING_CATEGORY(moduleLog, "juntamesa.module")

int loadCount = 0;

// Loading the module runs the units' initialisation; unloading, their finalisation.
struct UnitLifetime
{
    UnitLifetime() { Initialize(); }
    ~UnitLifetime() { Finalize(); }
} unitLifetime;

} // namespace

extern "C" {

int CriaJuntaMesa(const char *NrJunMesa)
{
    const QString number = QString::fromUtf8(NrJunMesa ? NrJunMesa : "");
    bool closed = false;
    try {
        // The application lives until the error handler has shown what ended the call.
        const juntamesa::ModuleApplication application;
        juntamesa::runGuarded(
            {QStringLiteral("CriaJuntaMesa"), QStringLiteral("Pkg_Dul47152"), number, QString()},
            [&] {
                juntamesa::CriaJuntaMesa(number);
                closed = true;
            });
    } catch (const std::exception &e) {
        // No screen can be shown, so neither can the error.
        qCCritical(moduleLog).noquote() << QString::fromUtf8(e.what());
    }
    return closed ? 0 : 1;
}

void Initialize()
{
    if (loadCount++ > 0)
        return;
    juntamesa::InitializeCliUnit();
    juntamesa::initializeFiscalServices();
    juntamesa::installDialogMessageService();
    juntamesa::setWaitCursor(&juntamesa::showHourglassWhileWaiting);
}

void Finalize()
{
    if (loadCount == 0 || --loadCount > 0)
        return;
    juntamesa::FinalizeCliUnit();
    juntamesa::setWaitCursor(nullptr);
    juntamesa::closeModuleConnections();
}
}
