#include "client/ScreenCursor.h"
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "package/JuntaMesa.h"
#include "package/ModuleApplication.h"
#include "platform/ScreenWait.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/fiscal/FiscalServices.h"
#include "shared/messages/DialogMessageService.h"
#include "shared/messages/ErrorHandler.h"

#include <QLoggingCategory>
#include <memory>
#include <stdexcept>

namespace juntamesa {

namespace {

bool emExecucao = false;

// Frees the data module and the form and empties both references, whatever happened.
void LiberaTela()
{
    delete rdmJuntarMesa;
    rdmJuntarMesa = nullptr;
    delete frmJuntarMesa;
    frmJuntarMesa = nullptr;
    // A later call must never show a form that has been freed.
    FormCriado = false;
    RestoreCursor();
    emExecucao = false;
}

void AbreTela(const QString &numero)
{
    ShowHourglass();
    if (!FormCriado || !frmJuntarMesa) {
        frmJuntarMesa = new TfrmJuntarMesa(nullptr);
        frmJuntarMesa->InicializaForm(numero);
        FormCriado = true;
    }
    frmJuntarMesa->exec();
    RestoreCursor();
}

} // namespace

void CriaJuntaMesa(const QString &NrJunMesa)
{
    if (emExecucao)
        throw std::logic_error("A tela de agrupamento de mesas já está aberta.");
    emExecucao = true;
    const QString numero = NrJunMesa;
    try {
        AbreTela(numero);
    } catch (...) {
        LiberaTela();
        throw;
    }
    LiberaTela();
}

} // namespace juntamesa

namespace {

Q_LOGGING_CATEGORY(moduleLog, "juntamesa.module")

int unidades = 0;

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
    const QString numero = QString::fromUtf8(NrJunMesa ? NrJunMesa : "");
    bool fechou = false;
    try {
        // The application lives until the error handler has shown what ended the call.
        const juntamesa::ModuleApplication application;
        juntamesa::runGuarded(
            {QStringLiteral("CriaJuntaMesa"), QStringLiteral("Pkg_Dul47152"), numero, QString()},
            [&] {
                juntamesa::CriaJuntaMesa(numero);
                fechou = true;
            });
    } catch (const std::exception &e) {
        // No screen can be shown, so neither can the error.
        qCCritical(moduleLog).noquote() << QString::fromUtf8(e.what());
    }
    return fechou ? 0 : 1;
}

void Initialize()
{
    if (unidades++ > 0)
        return;
    juntamesa::InitializeCliUnit();
    juntamesa::initializeFiscalServices();
    juntamesa::installDialogMessageService();
    juntamesa::setWaitCursor(&juntamesa::showHourglassWhileWaiting);
}

void Finalize()
{
    if (unidades == 0 || --unidades > 0)
        return;
    juntamesa::FinalizeCliUnit();
    juntamesa::setWaitCursor(nullptr);
    juntamesa::closeModuleConnections();
}
}
