#include "shared/messages/MensagemMetodo.h"

namespace juntamesa {

EMensagemMetodo::EMensagemMetodo(QString text, QString metodo, QString unidade, QString contexto)
    : m_message(std::move(text))
    , m_metodo(std::move(metodo))
    , m_unidade(std::move(unidade))
    , m_contexto(std::move(contexto))
    , m_utf8(m_message.toUtf8())
{
}

DataPacket MensagemMetodo(const ResultVariant &result, bool, int, const QString &metodo,
                          const QString &unidade, const QString &contexto, const QString &)
{
    if (const auto *error = std::get_if<QString>(&result))
        throw EMensagemMetodo(*error, metodo, unidade, contexto);
    if (const auto *packet = std::get_if<DataPacket>(&result))
        return *packet;
    return {};
}

} // namespace juntamesa
