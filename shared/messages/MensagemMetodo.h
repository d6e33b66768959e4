#pragma once

#include "platform/ResultVariant.h"

#include <QByteArray>
#include <QString>
#include <exception>

namespace juntamesa {

// The error a data-service call reported, with where it was checked.
class EMensagemMetodo : public std::exception
{
public:
    EMensagemMetodo(QString text, QString method, QString unit, QString context);

    const QString &message() const { return m_message; }
    const QString &method() const { return m_method; }
    const QString &unit() const { return m_unit; }
    const QString &context() const { return m_context; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_method;
    QString m_unit;
    QString m_context;
    QByteArray m_utf8;
};

// Checks a data-service result: returns its data packet (an empty one for an empty result) and
// throws EMensagemMetodo with the error text exactly as given. It shows nothing: the general
// error handler shows the error, so mostrar, codigo and idEsquema do not change what happens here.
DataPacket MensagemMetodo(const ResultVariant &result, bool mostrar, int codigo,
                          const QString &method, const QString &unit, const QString &context,
                          const QString &idEsquema);

} // namespace juntamesa
