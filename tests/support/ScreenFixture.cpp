#include "ScreenFixture.h"

#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "package/JuntaMesa.h"
#include "platform/ClientDataSet.h"
#include "platform/DataPacketFile.h"
#include "shared/fiscal_ui/FiscalServices.h"
#include "shared/terminal/TerminalContextPath.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

namespace juntamesa::testing {

namespace {

ScreenRecorder *currentRecorder = nullptr;

void recordingLog(const QString &CDFILIAL, const QString &CDCAIXA, const QString &CDOPERACAO,
                  const QString &CDOPERADOR, const QString &NMOPERADOR, int parametro,
                  const QString &motivo, const QString &detalhe)
{
    if (!currentRecorder)
        return;
    if (currentRecorder->takeAuditFailure())
        throw std::runtime_error("Não foi possível gravar o registro de auditoria: teste");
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
    setMessageService(this);
    currentRecorder = this;
    LogControleAcess = &recordingLog;
    RelFiscais = &recordingMenu;
}

ScreenRecorder::~ScreenRecorder()
{
    setMessageService(nullptr);
    currentRecorder = nullptr;
    initializeFiscalServices();
}

void ScreenRecorder::clear()
{
    m_messages.clear();
    m_audit.clear();
    m_events.clear();
    m_answers.clear();
    m_menus = 0;
    m_failAudit = false;
}

QStringList ScreenRecorder::texts() const
{
    QStringList result;
    for (const ShownMessage &message : m_messages)
        result.append(message.texto);
    return result;
}

bool ScreenRecorder::Mensagem(const QString &texto, const QString &, const QString &,
                              const QString &pergunta, TTipoMsg tipo, const QString &,
                              const QString &idEsquema, int, ClientDataSet *)
{
    m_messages.append({texto, tipo, pergunta, idEsquema});
    m_events.append(QStringLiteral("MSG ") + texto);
    if (tipo != tmPergunta)
        return false;
    return m_answers.isEmpty() ? false : m_answers.dequeue();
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
    return std::exchange(m_failAudit, false);
}

void ScreenTest::SetUp()
{
    m_db = std::make_unique<TestDatabase>(GetParam());
    JUNTAMESA_SKIP_UNLESS_AVAILABLE(*m_db);
    m_recorder = std::make_unique<ScreenRecorder>();
    setTerminalContextDirectory(m_folder.path());
    writeContext();
}

void ScreenTest::TearDown()
{
    setTerminalContextDirectory({});
    m_recorder.reset();
    m_db.reset();
}

void ScreenTest::writeContext(const TerminalContext &c)
{
    DataPacket packet({{QStringLiteral("IDESQUEMA"), FieldType::String, 10},
                       {QStringLiteral("CDOPERADORLOGIN"), FieldType::String, 10},
                       {QStringLiteral("NMOPERADORLOGIN"), FieldType::String, 40},
                       {QStringLiteral("CDFILIAL"), FieldType::String, 4},
                       {QStringLiteral("CDLOJA"), FieldType::String, 10},
                       {QStringLiteral("CDCAIXA"), FieldType::String, 10}});
    packet.appendRow(
        {c.IDESQUEMA, c.CDOPERADORLOGIN, c.NMOPERADORLOGIN, c.CDFILIAL, c.CDLOJA, c.CDCAIXA});
    writeDataPacketFile(packet, terminalContextPath());
}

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
    // The poll outlives this call when the screen never opens; it stops once the call is over.
    struct Poll
    {
        std::function<void(TfrmJuntarMesa &)> script;
        bool alive = true;
        bool ran = false;
        int tries = 0;
    };
    auto poll = std::make_shared<Poll>();
    poll->script = script;
    auto step = std::make_shared<std::function<void()>>();
    *step = [poll, weak = std::weak_ptr<std::function<void()>>(step)] {
        if (!poll->alive || poll->ran)
            return;
        TfrmJuntarMesa *form = frmJuntarMesa;
        if (form && form->isVisible() && QApplication::activeWindow() == form) {
            poll->ran = true;
            if (poll->script)
                poll->script(*form);
            if (frmJuntarMesa && frmJuntarMesa->isVisible())
                frmJuntarMesa->close();
            return;
        }
        if (++poll->tries < 500) {
            if (auto next = weak.lock())
                QTimer::singleShot(10, qApp, [next] { (*next)(); });
        }
    };
    QTimer::singleShot(0, qApp, [step] { (*step)(); });
    QString error;
    try {
        CriaJuntaMesa(NrJunMesa);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        if (error.isEmpty())
            error = QStringLiteral("(erro sem texto)");
    }
    poll->alive = false;
    if (!poll->ran && error.isEmpty())
        ADD_FAILURE() << "the screen never became active";
    return error;
}

void pressKey(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(target, key, modifiers);
}

void typeLetter(QWidget *target, char letter)
{
    QTest::keyClick(target, letter);
}

void click(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

QStringList tablesOf(ClientDataSet &dataSet)
{
    QStringList tables;
    const int column = dataSet.fieldIndex(QStringLiteral("NRMESA"));
    for (int row = 0; row < dataSet.RecordCount(); ++row)
        tables.append(dataSet.value(row, column).toString());
    return tables;
}

int runScreenTests(int argc, char **argv)
{
    // JUNTAMESA_TEST_PLATFORM picks another platform (a screen of a given size, a real display).
    const QByteArray platform = qgetenv("JUNTAMESA_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace juntamesa::testing
