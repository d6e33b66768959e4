/*
 * Routes each message through one process-wide pointer to the installed service, or to a logging
 * fallback while that pointer is null. The pointer is not owned, so whoever installs a service has
 * to uninstall it before destroying it.
 */
#include "shared/messages/MessageService.h"

#include <QDebug>
#include <atomic>

namespace juntamesa {

namespace {

// Used when no screen is available: the message goes to the log and questions are declined.
class LogMessageService : public MessageService
{
public:
    bool Mensagem(const QString &text, const QString &title, const QString &, const QString &,
                  TTipoMsg kind, const QString &, const QString &schemeId, int,
                  ClientDataSet *) override
    {
        qInfo().noquote() << QStringLiteral("Message (kind %1, scheme %2) %3: %4")
                                 .arg(int(kind))
                                 .arg(schemeId, title, text);
        return false;
    }
};

// Created on first use, which C++ makes safe even when several threads arrive together.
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
    // Loaded once into a local, so that the null test and the use see the same pointer even if
    // another thread installs a service in between.
    MessageService *service = installed.load();
    return service ? *service : logService();
}

bool Mensagem(const QString &text, const QString &title, const QString &flag,
              const QString &question, TTipoMsg kind, const QString &note, const QString &schemeId,
              int code, ClientDataSet *dataSet)
{
    return messageService().Mensagem(text, title, flag, question, kind, note, schemeId, code,
                                     dataSet);
}

} // namespace juntamesa
