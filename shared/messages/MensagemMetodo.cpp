/*
 * Converts the error alternative of a data-service result into an exception and hands back the
 * packet otherwise.
 */
#include "shared/messages/MensagemMetodo.h"

namespace juntamesa {

// The UTF-8 copy is a member because what() returns a pointer into it, valid as long as the
// exception lives. It is built from m_message, which is declared, and so initialised, before it.
EMensagemMetodo::EMensagemMetodo(QString text, QString method, QString unit, QString context)
    : m_message(std::move(text))
    , m_method(std::move(method))
    , m_unit(std::move(unit))
    , m_context(std::move(context))
    , m_utf8(m_message.toUtf8())
{
}

DataPacket MensagemMetodo(const ResultVariant &result, bool, int, const QString &method,
                          const QString &unit, const QString &context, const QString &)
{
    if (const auto *error = std::get_if<QString>(&result))
        throw EMensagemMetodo(*error, method, unit, context);
    if (const auto *packet = std::get_if<DataPacket>(&result))
        return *packet;
    return {};
}

} // namespace juntamesa
