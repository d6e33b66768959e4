#pragma once

#include "shared/messages/TTipoMsg.h"

#include <QString>

namespace juntamesa {

class ClientDataSet;

// Shows messages to the operator; replaceable so tests and the dialogs library can supply their
// own.
class MessageService
{
public:
    virtual ~MessageService() = default;

    // Shows the text; for tmPergunta waits for the answer and returns true for "Sim". Other kinds
    // return false.
    virtual bool Mensagem(const QString &text, const QString &title, const QString &flag,
                          const QString &question, TTipoMsg kind, const QString &note,
                          const QString &schemeId, int code, ClientDataSet *dataSet)
        = 0;
};

// Installs the service every message goes to; nullptr restores the default, which only logs the
// message and answers false to questions. The service must outlive its installation.
void setMessageService(MessageService *service);
MessageService &messageService();

// Forwards to messageService().
bool Mensagem(const QString &text, const QString &title, const QString &flag,
              const QString &question, TTipoMsg kind, const QString &note, const QString &schemeId,
              int code, ClientDataSet *dataSet);

} // namespace juntamesa
