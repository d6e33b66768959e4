/*
 * Connects a data module before publishing it in rdmJuntarMesa, the pointer shared with the
 * screens, and hands failures back as text instead of exceptions.
 */
#include "package/JuntaMesa.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/database/ADOExceptionMessage.h"

#include <memory>

namespace juntamesa {

namespace {

// The data module openDataModule made, so that closeDataModule never frees the screen's.
TrdmJuntarMesa *hostDataModule = nullptr;

} // namespace

ResultVariant openDataModule() noexcept
{
    if (rdmJuntarMesa)
        return QStringLiteral("O módulo de dados do agrupamento de mesas já está criado.");
    try {
        auto module = std::make_unique<TrdmJuntarMesa>();
        try {
            module->setConnected(true);
        } catch (...) {
            // The text is built while the module and its connection still exist; returning frees
            // both and leaves rdmJuntarMesa null, so a later call can try again.
            return ADOExceptionMessage(std::current_exception(), module->adcJuntarMesa, QString());
        }
        hostDataModule = module.release();
        rdmJuntarMesa = hostDataModule;
        return {};
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

void closeDataModule() noexcept
{
    if (!hostDataModule || rdmJuntarMesa != hostDataModule)
        return;
    // Cleared before the delete, so that nothing the destructor runs can reach a half-destroyed
    // module through it.
    rdmJuntarMesa = nullptr;
    delete hostDataModule;
    hostDataModule = nullptr;
}

} // namespace juntamesa
