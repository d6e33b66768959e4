/*
 * Gives each screen test its own database, recorder and terminal context file, and runs the tests
 * inside a guarded application. The fiscal hooks are plain functions that reach the living
 * recorder through currentRecorder, so one recorder at a time can listen. Messages come in through
 * the Mensagem override, and both paths append to one event list, which keeps their order across
 * kinds. openScreen turns the outcome of a run into an error text or a test failure.
 */
#include "ScreenFixture.h"

#include "StoreBuilder.h"
#include "client/TfrmJuntarMesa.h"
#include "shared/fiscal/FiscalServices.h"
#include "shared/terminal/TerminalContextPath.h"

#include <QApplication>
#include <QFile>

namespace juntamesa::testing {

namespace {

// Null while no recorder lives; the hooks then do nothing.
ScreenRecorder *currentRecorder = nullptr;

void recordingLog(const QString &CDFILIAL, const QString &CDCAIXA, const QString &CDOPERACAO,
                  const QString &CDOPERADOR, const QString &NMOPERADOR, int parametro,
                  const QString &motivo, const QString &detalhe)
{
    if (!currentRecorder)
        return;
    // Thrown before anything is recorded, so a failed entry appears neither in the audit list nor
    // in the events.
    if (currentRecorder->takeAuditFailure())
        throw std::runtime_error("Não foi possível gravar o registro de auditoria: teste");
    // The detail must stay last: recordAudit takes the last argument for its LOG event.
    currentRecorder->recordAudit({CDFILIAL, CDCAIXA, CDOPERACAO, CDOPERADOR, NMOPERADOR,
                                  QString::number(parametro), motivo, detalhe});
}

void recordingMenu()
{
    if (currentRecorder)
        currentRecorder->recordMenu();
}

} // namespace

ScreenRecorder::ScreenRecorder()
{
    // The base constructor has already installed this object as the message service.
    currentRecorder = this;
    LogControleAcess = &recordingLog;
    RelFiscais = &recordingMenu;
}

ScreenRecorder::~ScreenRecorder()
{
    currentRecorder = nullptr;
    initializeFiscalServices();
}

void ScreenRecorder::clear()
{
    // The base method is hidden, not overridden, so it needs its qualified name; a bare clear()
    // would call itself forever. A rule given with answerBy stays in force.
    RecordingMessageService::clear();
    m_audit.clear();
    m_events.clear();
    m_menus = 0;
    m_failAudit = false;
}

bool ScreenRecorder::Mensagem(const QString &texto, const QString &titulo, const QString &arg3,
                              const QString &pergunta, TTipoMsg tipo, const QString &arg6,
                              const QString &idEsquema, int arg8, ClientDataSet *dataSet)
{
    // Appended before the question is answered, so the message precedes whatever the answer sets
    // off.
    m_events.append(QStringLiteral("MSG ") + texto);
    return RecordingMessageService::Mensagem(texto, titulo, arg3, pergunta, tipo, arg6, idEsquema,
                                             arg8, dataSet);
}

void ScreenRecorder::recordAudit(const QStringList &arguments)
{
    m_audit.append(arguments);
    m_events.append(QStringLiteral("LOG ") + arguments.last());
}

void ScreenRecorder::recordMenu()
{
    ++m_menus;
    m_events.append(QStringLiteral("MENU"));
}

bool ScreenRecorder::takeAuditFailure()
{
    // Reads and resets in one step: one failNextAudit fails one entry, and the next is recorded
    // again.
    return std::exchange(m_failAudit, false);
}

TerminalContext testTerminal()
{
    // Branch 0001 and store 01 are also StoreBuilder's defaults, so the rows a test arranges
    // belong to this terminal.
    return {QStringLiteral("7"),    QStringLiteral("0042"), QStringLiteral("João Conceição"),
            QStringLiteral("0001"), QStringLiteral("01"),   QStringLiteral("001")};
}

void ScreenTest::SetUp()
{
    m_db = std::make_unique<TestDatabase>(GetParam());
    JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
    m_recorder = std::make_unique<ScreenRecorder>();
    // Comes before writeContext, which asks for the path when it writes.
    setTerminalContextDirectory(m_folder.path());
    writeContext();
    StoreBuilder store(*m_db);
    arrange(store);
}

// GoogleTest calls this even after a skipped SetUp, when the recorder may not exist yet; resetting
// an empty pointer does nothing.
void ScreenTest::TearDown()
{
    setTerminalContextDirectory({});
    m_recorder.reset();
    m_db.reset();
}

void ScreenTest::writeContext(const TerminalContext &context)
{
    writeTerminalContext(context, terminalContextPath());
}

// Writes the bytes as given, with no formatting, so a test can supply content writeContext
// wouldn't produce.
void ScreenTest::writeContextBytes(const QByteArray &bytes)
{
    QFile file(terminalContextPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void ScreenTest::removeContext()
{
    QFile::remove(terminalContextPath());
}

QString ScreenTest::openScreen(const QString &NrJunMesa,
                               const std::function<void(TfrmJuntarMesa &)> &script)
{
    // 500 tries at 10 ms give the screen about five seconds to become active.
    const ScreenRun run = driveScreen(
        NrJunMesa, script, [](TfrmJuntarMesa &form) { form.close(); }, 500);
    if (run.failed && run.error.isEmpty())
        return QStringLiteral("(erro sem texto)");
    // An entry that fails before the screen opens is a valid outcome; one that returns normally
    // without the script having run is not.
    if (!run.ran && !run.failed)
        ADD_FAILURE() << "the screen never became active";
    return run.error;
}

int runScreenTests(int argc, char **argv)
{
    // JUNTAMESA_TEST_PLATFORM picks another platform (a screen of a given size, a real display).
    const QByteArray platform = qgetenv("JUNTAMESA_TEST_PLATFORM");
    // Must be set before the application is built, because Qt chooses its platform plugin there.
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    GuardedApplication application(
        argc, argv, [](const QString &report) { ADD_FAILURE() << report.toStdString(); });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace juntamesa::testing
