#pragma once

#include "shared/messages/MessageService.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace juntamesa::testing {

struct RecordedMessage
{
    QString texto;
    TTipoMsg tipo = tmInformacao;
    QString pergunta;
    QString idEsquema;
};

// Records every message in order and answers questions from a script, or by a rule given for
// every question. It installs itself while it lives and restores the default service when
// destroyed.
class RecordingMessageService : public MessageService
{
public:
    RecordingMessageService() { setMessageService(this); }
    ~RecordingMessageService() override { setMessageService(nullptr); }
    RecordingMessageService(const RecordingMessageService &) = delete;
    RecordingMessageService &operator=(const RecordingMessageService &) = delete;

    // Queues the answer to the next question that has none yet.
    void answerNext(bool sim) { m_answers.enqueue(sim); }
    // Answers every question by its text instead of the queue.
    void answerBy(std::function<bool(const QString &texto)> rule) { m_rule = std::move(rule); }
    // Forgets what was recorded and the answers left, for the next case of a table.
    void clear()
    {
        m_messages.clear();
        m_answers.clear();
        m_ranOut = false;
    }

    const QList<RecordedMessage> &messages() const { return m_messages; }
    QList<RecordedMessage> takeMessages() { return std::exchange(m_messages, {}); }
    QStringList texts() const
    {
        QStringList result;
        for (const RecordedMessage &message : m_messages)
            result.append(message.texto);
        return result;
    }
    // True once a question was asked with no scripted answer left (it was answered false).
    bool ranOutOfAnswers() const { return m_ranOut; }

    bool Mensagem(const QString &texto, const QString &, const QString &, const QString &pergunta,
                  TTipoMsg tipo, const QString &, const QString &idEsquema, int,
                  ClientDataSet *) override
    {
        m_messages.append({texto, tipo, pergunta, idEsquema});
        if (tipo != tmPergunta)
            return false;
        if (m_rule)
            return m_rule(texto);
        if (m_answers.isEmpty()) {
            m_ranOut = true;
            return false;
        }
        return m_answers.dequeue();
    }

private:
    QList<RecordedMessage> m_messages;
    QQueue<bool> m_answers;
    std::function<bool(const QString &)> m_rule;
    bool m_ranOut = false;
};

} // namespace juntamesa::testing
