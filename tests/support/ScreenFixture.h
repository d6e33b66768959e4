#pragma once

#include "DatabaseFixture.h"
#include "RecordingMessageService.h"
#include "ScreenDriver.h"
#include "shared/terminal/TerminalContext.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace juntamesa::testing {

class StoreBuilder;

using ShownMessage = RecordedMessage;

// Stands in for the operator and the fiscal package while it lives: answers questions from a
// script (no when it runs out), records every message and every audit-log entry, and keeps one
// list of both in order ("MSG <text>", "LOG <detail>", "MENU").
class ScreenRecorder : public RecordingMessageService
{
public:
    ScreenRecorder();
    ~ScreenRecorder() override;

    // Forgets what was recorded and the answers left, for the next case of a table.
    void clear();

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
    QList<QStringList> m_audit;
    QStringList m_events;
    int m_menus = 0;
    bool m_failAudit = false;
};

// The terminal the screen tests run on: scheme 7, operator 0042, branch 0001, store 01, till 001.
TerminalContext testTerminal();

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

    // The store every test of the fixture starts from; arranged only when the database is there.
    virtual void arrange(StoreBuilder &) { }

    void writeContext(const TerminalContext &context = testTerminal());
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

// Runs GoogleTest inside a QApplication on Qt's offscreen platform, or on the platform that
// JUNTAMESA_TEST_PLATFORM names.
int runScreenTests(int argc, char **argv);

} // namespace juntamesa::testing
