#pragma once

#include "shared/messages/MessageService.h"

namespace juntamesa::bench {

// The operator at the benchmarks' terminal: says yes to every question and reads every notice at
// once. Installed while it lives.
class ScriptedOperator : public MessageService
{
public:
    ScriptedOperator() { setMessageService(this); }
    ~ScriptedOperator() override { setMessageService(nullptr); }
    ScriptedOperator(const ScriptedOperator &) = delete;
    ScriptedOperator &operator=(const ScriptedOperator &) = delete;

    bool Mensagem(const QString &, const QString &, const QString &, const QString &, TTipoMsg tipo,
                  const QString &, const QString &, int, ClientDataSet *) override
    {
        return tipo == tmPergunta;
    }
};

} // namespace juntamesa::bench
