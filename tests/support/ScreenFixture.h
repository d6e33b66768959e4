#pragma once

#include "DatabaseFixture.h"
#include "shared/messages/MessageService.h"

#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QWidget;

namespace juntamesa {
class ClientDataSet;
class TfrmJuntarMesa;
} // namespace juntamesa

namespace juntamesa::testing {

struct ShownMessage
{
    QString texto;
    TTipoMsg tipo = tmInformacao;
    QString pergunta;
    QString idEsquema;
};

// Stands in for the operator and the fiscal package while it lives: answers questions from a
// script (no when it runs out), records every message and every audit-log entry, and keeps one
// list of both in order ("MSG <text>", "LOG <detail>", "MENU").
class ScreenRecorder : public MessageService
{
public:
    ScreenRecorder();
    ~ScreenRecorder() override;
    ScreenRecorder(const ScreenRecorder &) = delete;
    ScreenRecorder &operator=(const ScreenRecorder &) = delete;

    void answerNext(bool sim) { m_answers.enqueue(sim); }
    // Forgets what was recorded and the answers left, for the next case of a table.
    void clear();

    const QList<ShownMessage> &messages() const { return m_messages; }
    QStringList texts() const;
    // The eight arguments of each audit-log entry, the number as text.
    const QList<QStringList> &auditEntries() const { return m_audit; }
    int menus() const { return m_menus; }
    const QStringList &events() const { return m_events; }

    bool Mensagem(const QString &texto, const QString &titulo, const QString &arg3,
                  const QString &pergunta, TTipoMsg tipo, const QString &arg6,
                  const QString &idEsquema, int arg8, ClientDataSet *dataSet) override;

    // Called by the fiscal stand-ins.
    void recordAudit(const QStringList &arguments);
    void recordMenu();
    // Makes the next audit-log entry fail, as a fiscal package that cannot write would.
    void failNextAudit() { m_failAudit = true; }
    bool takeAuditFailure();

private:
    QList<ShownMessage> m_messages;
    QList<QStringList> m_audit;
    QStringList m_events;
    QQueue<bool> m_answers;
    int m_menus = 0;
    bool m_failAudit = false;
};

// The terminal context file's six values.
struct TerminalContext
{
    QString IDESQUEMA = QStringLiteral("7");
    QString CDOPERADORLOGIN = QStringLiteral("0042");
    QString NMOPERADORLOGIN = QStringLiteral("João Conceição");
    QString CDFILIAL = QStringLiteral("0001");
    QString CDLOJA = QStringLiteral("01");
    QString CDCAIXA = QStringLiteral("001");
};

// Drives the real screen offscreen: a fresh database, the terminal context file in a folder of
// the test's own, the operator's answers scripted and the fiscal package recorded.
class ScreenTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    TestDatabase &db() { return *m_db; }
    ScreenRecorder &recorder() { return *m_recorder; }
    QString contextFolder() const { return m_folder.path(); }

    void writeContext(const TerminalContext &context = {});
    void writeContextBytes(const QByteArray &bytes);
    void removeContext();

    // Opens the screen through the entry and runs the script once the screen is active; a
    // screen still open afterwards is closed with Esc. Returns the error text that ended the
    // entry, empty when it returned normally.
    QString openScreen(const QString &NrJunMesa,
                       const std::function<void(TfrmJuntarMesa &)> &script = {});

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScreenRecorder> m_recorder;
    QTemporaryDir m_folder;
};

// Keys and clicks as the cashier gives them.
void pressKey(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void typeLetter(QWidget *target, char letter);
void click(QWidget *button);

// The table numbers of a client data set, in its order.
QStringList tablesOf(ClientDataSet &dataSet);

// Runs GoogleTest inside a QApplication on Qt's offscreen platform, or on the platform that
// JUNTAMESA_TEST_PLATFORM names.
int runScreenTests(int argc, char **argv);

} // namespace juntamesa::testing
