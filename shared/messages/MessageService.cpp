#include "shared/messages/MessageService.h"

#include <QDebug>
#include <atomic>

namespace juntamesa {

namespace {

// Used when no screen is available: the message goes to the log and questions are declined.
class LogMessageService : public MessageService
{
public:
    bool Mensagem(const QString &texto, const QString &titulo, const QString &, const QString &,
                  TTipoMsg tipo, const QString &, const QString &idEsquema, int,
                  ClientDataSet *) override
    {
        qInfo().noquote() << QStringLiteral("Mensagem (tipo %1, esquema %2) %3: %4")
                                 .arg(int(tipo))
                                 .arg(idEsquema, titulo, texto);
        return false;
    }
};

LogMessageService &logService()
{
    static LogMessageService service;
    return service;
}

std::atomic<MessageService *> installed {nullptr};

} // namespace

void setMessageService(MessageService *service)
{
    installed.store(service);
}

MessageService &messageService()
{
    MessageService *service = installed.load();
    return service ? *service : logService();
}

bool Mensagem(const QString &texto, const QString &titulo, const QString &arg3,
              const QString &pergunta, TTipoMsg tipo, const QString &arg6, const QString &idEsquema,
              int arg8, ClientDataSet *dataSet)
{
    return messageService().Mensagem(texto, titulo, arg3, pergunta, tipo, arg6, idEsquema, arg8,
                                     dataSet);
}

} // namespace juntamesa
