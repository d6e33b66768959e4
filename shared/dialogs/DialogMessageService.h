#pragma once

#include "shared/messages/MessageService.h"

namespace juntamesa {

// Shows each message in a modal box in the screen's style: "OK" for information and blocked
// operations, "Sim" and "Não" for questions. Enter answers OK or Sim, Esc answers Não or closes.
// The box is "dlgMensagem", its text "lblTexto" and its buttons "btnSim", "btnNao" and "btnOk".
class DialogMessageService : public MessageService
{
public:
    bool Mensagem(const QString &text, const QString &title, const QString &flag,
                  const QString &question, TTipoMsg kind, const QString &note,
                  const QString &schemeId, int code, ClientDataSet *dataSet) override;
    // The same box with a detail text under the message ("lblDetalhe").
    bool Mensagem(const QString &text, const QString &detail, TTipoMsg kind);
};

// Sends every message to a DialogMessageService from now on.
void installDialogMessageService();

} // namespace juntamesa
