#pragma once

#include "platform/ResultVariant.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/database/ADOExceptionMessage.h"

namespace juntamesa {

inline QString dataModuleMissingText()
{
    return QStringLiteral("O módulo de dados do agrupamento de mesas não está criado.");
}

inline QString unexpectedErrorText()
{
    return QStringLiteral("Erro inesperado no serviço de dados.");
}

// The body of a call, where the connection lives: every exception becomes the error text, after
// a rollback when the call holds a transaction.
template<class Body>
ResultVariant runOnConnection(TrdmJuntarMesa &module, bool transactional, Body &body) noexcept
{
    const AdoConnection::CallDeadline deadline(module.adcJuntarMesa);
    try {
        module.adcJuntarMesa.reconnectIfBroken();
        return body(module);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (transactional) {
            try {
                module.RollbackTrans();
            } catch (...) {
                // The connection is gone; the database drops the transaction with it.
            }
        }
        try {
            return dataServiceErrorText(error, module.adcJuntarMesa, transactional);
        } catch (...) {
            return unexpectedErrorText();
        }
    }
}

// Runs one data-service call on the thread of the module's connection; the screen's thread
// stays painted meanwhile and takes no input.
template<class Body>
ResultVariant runDataServiceCall(bool transactional, Body &&body) noexcept
{
    TrdmJuntarMesa *module = rdmJuntarMesa;
    if (!module)
        return dataModuleMissingText();
    ResultVariant result;
    try {
        module->serve([&] { result = runOnConnection(*module, transactional, body); });
    } catch (...) {
        return unexpectedErrorText();
    }
    return result;
}

// The common steps of a read: close the query, bind the arguments by name, and let the provider
// open it and package all its rows.
inline DataPacket readAll(AdoQuery &query, TDataSetProvider &provider,
                          std::initializer_list<std::pair<const char *, QString>> arguments)
{
    query.close();
    for (const auto &[name, value] : arguments)
        query.setParameter(QString::fromLatin1(name), value);
    return provider.Data();
}

} // namespace juntamesa
