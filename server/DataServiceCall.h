#pragma once

#include "platform/ResultVariant.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/database/ADOExceptionMessage.h"

namespace juntamesa {

inline QString dataModuleMissingText()
{
    return QStringLiteral("O módulo de dados do agrupamento de mesas não está criado.");
}

// Runs one data-service call: every exception becomes the error text, after a rollback when the
// call holds a transaction.
template<class Body>
ResultVariant runDataServiceCall(bool transactional, Body &&body) noexcept
{
    TrdmJuntarMesa *module = rdmJuntarMesa;
    if (!module)
        return dataModuleMissingText();
    try {
        module->adcJuntarMesa.reconnectIfBroken();
        return body(*module);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (transactional) {
            try {
                module->RollbackTrans();
            } catch (...) {
                // The connection is gone; the database drops the transaction with it.
            }
        }
        try {
            return dataServiceErrorText(error, module->adcJuntarMesa, transactional);
        } catch (...) {
            return QStringLiteral("Erro inesperado no serviço de dados.");
        }
    }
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
