/*
 * Checks the path from a message key or failed call to what the user sees and what is logged.
 * Table lookups, text helpers and the result check are tested on plain values. The service and
 * error handler tests go through a message service shared by the whole process, which
 * RecordingMessageService replaces while one of its objects is alive. The error handler tests also
 * divert Qt logging into the shared errorLog, so their fixture must install and restore the log
 * handler around each test.
 */
#include "shared/messages/Abort.h"
#include "shared/messages/ErrorHandler.h"
#include "shared/messages/MensagemMetodo.h"
#include "shared/messages/MessageService.h"
#include "shared/messages/TMessages.h"
#include "shared/messages/TextServices.h"
#include "tests/support/RecordingMessageService.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

using namespace juntamesa;
using juntamesa::testing::RecordingMessageService;

namespace {

// The table the grouping screen loads.
QStringList screenMessages()
{
    // Each line is a key, a bar and the text. Keys are stored in mixed case, such as CONF and
    // Conta_solicitada, and the lookup tests depend on that mix.
    return {
        QStringLiteral("CONF|Confirma o agrupamento das mesas?"),
        QStringLiteral("OPEINV|Operação bloqueada. Mesas a serem agrupadas devem ser informadas."),
        QStringLiteral("TRANSOK|Agrupamento realizado com sucesso."),
        QStringLiteral("Conta_solicitada|Operação bloqueada. A conta do agrupamento já foi "
                       "solicitada."),
        QStringLiteral("MESA_ADT|Operação bloqueada. A mesa informada já possui adiantamento de "
                       "conta."),
        QStringLiteral("ADICMESA|Adicionar Mesa ao Agrupamento %s"),
        QStringLiteral("Mot_Agr_Adi|foram adicionadas as mesas nº"),
    };
}

// ---- TMessages ----

TEST(TMessagesTest, FindsStoredTextWhateverTheKeyCase)
{
    // The case differs in both directions: "conf" must find the stored CONF, and "MOT_AGR_ADI"
    // must find the stored Mot_Agr_Adi. Lowering or raising only the requested key would fail one
    // of the two.
    const struct
    {
        const char *name;
        QString key;
        QString expected;
    } cases[] = {
        {"UpperKeyAsStored", QStringLiteral("CONF"),
         QStringLiteral("Confirma o agrupamento das mesas?")},
        {"LowerCaseKeyOfUpperEntry", QStringLiteral("conf"),
         QStringLiteral("Confirma o agrupamento das mesas?")},
        {"CaseDiffersInsideKey", QStringLiteral("Conta_Solicitada"),
         QStringLiteral("Operação bloqueada. A conta do agrupamento já foi solicitada.")},
        {"AccentsSurviveTheTable", QStringLiteral("MESA_ADT"),
         QStringLiteral("Operação bloqueada. A mesa informada já possui adiantamento de conta.")},
        {"PlaceholderLeftForCaller", QStringLiteral("adicmesa"),
         QStringLiteral("Adicionar Mesa ao Agrupamento %s")},
        {"OrdinalSignKept", QStringLiteral("MOT_AGR_ADI"),
         QStringLiteral("foram adicionadas as mesas nº")},
    };
    const TMessages messages(screenMessages());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messages.Msg(c.key), c.expected);
    }
}

// A lookup that finds nothing still returns a readable sentence holding the key as it was asked
// for. Matching covers the whole key, so with CONF stored, both "CON" and "CONFIRMA" count as
// missing.
TEST(TMessagesTest, MissingKeyGivesSentenceNamingIt)
{
    const struct
    {
        const char *name;
        QString key;
    } cases[] = {
        {"UnknownKey", QStringLiteral("INEXISTENTE")},
        {"PrefixOfStoredKeyIsNoMatch", QStringLiteral("CON")},
        {"StoredKeyPlusSuffixIsNoMatch", QStringLiteral("CONFIRMA")},
    };
    const TMessages messages(screenMessages());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = messages.Msg(c.key);
        EXPECT_NE(text, c.key);
        EXPECT_TRUE(text.contains(c.key));
        EXPECT_TRUE(text.startsWith(QStringLiteral("Mensagem não cadastrada"))) << qPrintable(text);
    }
}

// A line with no bar has neither key nor text, so asking for SEMBARRA must give neither an empty
// string nor the line itself. Loading has to go on past it, or CONF would be lost.
TEST(TMessagesTest, LineWithoutBarIsSkippedAndLaterLinesStillLoad)
{
    const TMessages messages({QStringLiteral("SEMBARRA"), QStringLiteral("CONF|Confirma?")});
    EXPECT_EQ(messages.Msg(QStringLiteral("CONF")), QStringLiteral("Confirma?"));
    EXPECT_NE(messages.Msg(QStringLiteral("SEMBARRA")), QString());
    EXPECT_NE(messages.Msg(QStringLiteral("SEMBARRA")), QStringLiteral("SEMBARRA"));
}

// Only the first bar separates key from text, so "conf|Primeira|com barra" yields key "conf" and
// text "Primeira|com barra". The second line repeats that key in another case and must not
// overwrite it.
TEST(TMessagesTest, FirstEntryWinsAndTextKeepsLaterBars)
{
    const TMessages messages(
        {QStringLiteral("conf|Primeira|com barra"), QStringLiteral("CONF|Segunda")});
    EXPECT_EQ(messages.Msg(QStringLiteral("CONF")), QStringLiteral("Primeira|com barra"));
}

// The new list takes the place of the old one and is not merged into it: after the call CONF no
// longer gives its former text.
TEST(TMessagesTest, SetMessagesReplacesTheTable)
{
    TMessages messages(screenMessages());
    messages.setMessages({QStringLiteral("NOVA|Nova mensagem.")});
    EXPECT_EQ(messages.Msg(QStringLiteral("nova")), QStringLiteral("Nova mensagem."));
    EXPECT_NE(messages.Msg(QStringLiteral("CONF")),
              QStringLiteral("Confirma o agrupamento das mesas?"));
}

// ---- MensagemMetodo ----

class MensagemMetodoTest : public ::testing::Test
{
protected:
    // Runs the result check with a fixed origin, so that tests vary only the result: a packet,
    // nothing, or an error text. The exception test compares against these same origin strings, so
    // both places must change together.
    DataPacket check(const ResultVariant &result)
    {
        return MensagemMetodo(result, true, 0, QStringLiteral("GravaAgrupamento"),
                              QStringLiteral("uDMJuntaMesa"), QStringLiteral("agrupar mesas"),
                              QStringLiteral("ESQ01"));
    }
    // Stands in as the message service for the length of each test, which lets a test prove that
    // the check itself displays nothing.
    RecordingMessageService messages;
};

TEST_F(MensagemMetodoTest, DataPacketComesBackWhole)
{
    DataPacket packet({{QStringLiteral("NR_MESA"), FieldType::Integer, 0},
                       {QStringLiteral("DS_MESA"), FieldType::String, 30}});
    packet.appendRow({12, QStringLiteral("Varanda")});
    EXPECT_EQ(check(packet), packet);
}

TEST_F(MensagemMetodoTest, EmptyResultGivesPacketWithoutColumnsOrRows)
{
    // std::monostate is the variant's "no value" state. It is not an error: the caller gets a
    // usable packet with zero columns and zero rows, and nothing is thrown.
    const DataPacket packet = check(std::monostate());
    EXPECT_EQ(packet.columnCount(), 0);
    EXPECT_EQ(packet.rowCount(), 0);
}

TEST_F(MensagemMetodoTest, ErrorTextIsThrownVerbatimAndNotShown)
{
    // The leading blanks and the final line break would expose any trimming on the way into the
    // exception.
    const QString error = QStringLiteral("  Falha na gravação da mesa nº 12.\n");
    try {
        check(error);
        FAIL() << "no EMensagemMetodo thrown";
    } catch (const EMensagemMetodo &e) {
        EXPECT_EQ(e.message(), error);
        // what() carries bytes, not a QString, so the accented letters and the ordinal sign
        // survive only if those bytes are UTF-8.
        EXPECT_EQ(QString::fromUtf8(e.what()), error);
        EXPECT_EQ(e.method(), QStringLiteral("GravaAgrupamento"));
        EXPECT_EQ(e.unit(), QStringLiteral("uDMJuntaMesa"));
        EXPECT_EQ(e.context(), QStringLiteral("agrupar mesas"));
    }
    // Throwing and showing are separate steps: the text is displayed only once an error handler
    // receives the exception.
    EXPECT_TRUE(messages.messages().isEmpty());
}

// ---- Text helpers ----

TEST(TextServicesTest, EmptyString)
{
    const struct
    {
        const char *name;
        QString text;
        bool expected;
    } cases[] = {
        {"EmptyText", QString(), true},
        {"BlanksOnly", QStringLiteral("   "), true},
        {"NumberWithBlanksIsNotEmpty", QStringLiteral(" 12 "), false},
        {"ZeroIsNotEmpty", QStringLiteral("0"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EmptyString(c.text), c.expected);
    }
}

// The width is an upper limit and not a fixed size: "123456" at width 4 becomes "1234", while "12"
// at width 4 stays as it is. Cutting takes characters off the right, and leading zeros are kept
// because the value is treated as text.
TEST(TextServicesTest, AjustaKeepsStoredFormAndCutsOverflow)
{
    const struct
    {
        const char *name;
        QString text;
        int width;
        QString expected;
    } cases[] = {
        {"ShorterIsNotPadded", QStringLiteral("12"), 4, QStringLiteral("12")},
        {"ExactWidthUnchanged", QStringLiteral("1234"), 4, QStringLiteral("1234")},
        {"LongerIsCutToWidth", QStringLiteral("123456"), 4, QStringLiteral("1234")},
        {"LeadingZerosKept", QStringLiteral("007"), 5, QStringLiteral("007")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ajusta(c.text, c.width), c.expected);
    }
}

TEST(TextServicesTest, MontaRodapeGeral)
{
    // JUNTAMESA_VERSION must expand to a string literal, since it is joined to the prefix by
    // literal concatenation at compile time.
    const QString version = QStringLiteral(" - v" JUNTAMESA_VERSION);
    const struct
    {
        const char *name;
        bool menuFiscal;
        QString codTela;
        QString mostraVersao;
        QString expected;
    } cases[] = {
        {"FullFooter", true, QStringLiteral("DUL47152"), QStringLiteral("S"),
         QStringLiteral("F1 - Menu Fiscal - Dul47152") + version},
        {"NoFiscalMenuNoVersion", false, QStringLiteral("DUL47152"), QStringLiteral("N"),
         QStringLiteral("Dul47152")},
        {"LowerCodeGetsCapital", false, QStringLiteral("dul47152"), QStringLiteral("S"),
         QStringLiteral("Dul47152") + version},
        {"FiscalMenuWithoutVersion", true, QStringLiteral("DUL47152"), QString(),
         QStringLiteral("F1 - Menu Fiscal - Dul47152")},
    };
    // The parts are independent. The code always appears with one capital, so "DUL47152" and
    // "dul47152" both give "Dul47152"; the flag puts the fiscal menu in front, and "S" adds the
    // version behind. Both "N" and a null string leave the version out.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MontaRodapeGeral(c.menuFiscal, c.codTela, c.mostraVersao), c.expected);
    }
}

// ---- Message service ----

TEST(MessageServiceTest, DefaultServiceDeclinesQuestions)
{
    // A service installed and removed again leaves the default in place.
    {
        RecordingMessageService replaced;
    }
    // With no screen to ask on, the answer to a question is false, so code that waits for a
    // confirmation does not go ahead.
    EXPECT_FALSE(Mensagem(QStringLiteral("Confirma o agrupamento das mesas?"), QString(),
                          QStringLiteral("N"), QStringLiteral("S"), tmPergunta, QString(),
                          QStringLiteral("ESQ01"), 0, nullptr));
}

TEST(MessageServiceTest, QuestionsAnsweredFromScriptInOrder)
{
    RecordingMessageService messages;
    messages.answerNext(true);
    // Only one answer is scripted. The first call consumes it and returns true; the second finds
    // none, returns false and sets the ran-out flag. Both questions are recorded all the same,
    // which gives the count of 2.
    const auto ask = [] {
        return Mensagem(QStringLiteral("Confirma?"), QString(), QStringLiteral("N"),
                        QStringLiteral("S"), tmPergunta, QString(), QString(), 0, nullptr);
    };
    EXPECT_TRUE(ask());
    EXPECT_FALSE(messages.ranOutOfAnswers());
    EXPECT_FALSE(ask());
    EXPECT_TRUE(messages.ranOutOfAnswers());
    EXPECT_EQ(messages.messages().size(), 2);
}

// ---- General error handler ----

QStringList errorLog;
// Held at namespace scope because a Qt message handler is a plain function pointer and cannot
// carry captured state.
QtMessageHandler previousHandler = nullptr;

// Keeps only lines of the "juntamesa.errors" category and passes the rest to the handler that was
// active before, so unrelated Qt warnings neither disappear nor disturb the counts. The category
// pointer is tested first because qstrcmp should compare a real name.
void captureErrors(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (context.category && qstrcmp(context.category, "juntamesa.errors") == 0)
        errorLog.append(text);
    else
        previousHandler(type, context, text);
}

class ErrorHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log outlives a single test, so entries from an earlier one must go before anything
        // is counted.
        errorLog.clear();
        previousHandler = qInstallMessageHandler(captureErrors);
    }
    // Without this, later tests would keep logging into errorLog, and the next SetUp would save
    // captureErrors as its own predecessor, making it call itself without end.
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // The place where errors are caught. It is the expected origin for exceptions that carry none
    // of their own.
    const ErrorContext where {QStringLiteral("btnAgruparClick"), QStringLiteral("uJuntaMesa"),
                              QStringLiteral("tela de agrupamento"), QStringLiteral("ESQ01")};
};

TEST_F(ErrorHandlerTest, ShowsAndLogsEachKindOfError)
{
    // Differs from "where" in method, unit and context, so the logged line reveals which of the
    // two origins was used. Its scheme is empty, since the scheme is taken from the catching side.
    const ErrorContext thrownFrom {QStringLiteral("GravaAgrupamento"),
                                   QStringLiteral("uDMJuntaMesa"), QStringLiteral("servidor"),
                                   QString()};
    const struct
    {
        const char *name;
        std::function<void()> raise;
        std::optional<QString> shown; // nothing shown nor logged when absent
        ErrorContext loggedOrigin;
    } cases[] = {
        {"AbortIsSilent", [] { Abort(); }, std::nullopt, {}},
        {"MethodErrorShowsItsTextWithItsOwnOrigin",
         [&] {
             throw EMensagemMetodo(QStringLiteral("Operação bloqueada. A conta do agrupamento "
                                                  "já foi solicitada."),
                                   thrownFrom.method, thrownFrom.unit, thrownFrom.context);
         },
         QStringLiteral("Operação bloqueada. A conta do agrupamento já foi solicitada."),
         thrownFrom},
        {"StdErrorDecodedFromUtf8", [] { throw std::runtime_error("Conexão perdida."); },
         QStringLiteral("Conexão perdida."), where},
        {"UnknownErrorGetsGenericText", [] { throw 42; }, QStringLiteral("Erro inesperado."),
         where},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        errorLog.clear();
        // A new recorder for each case keeps the expected count at 1; a shared one would still
        // hold the messages of earlier cases.
        RecordingMessageService messages;
        try {
            c.raise();
        } catch (...) {
            // The catch-all is needed because one case throws the int 42, which no typed handler
            // for std::exception would match. std::current_exception must be called inside the
            // catch block, where the exception is still active.
            handleException(std::current_exception(), where);
        }
        if (!c.shown) {
            EXPECT_TRUE(messages.messages().isEmpty());
            EXPECT_TRUE(errorLog.isEmpty());
            continue;
        }
        // ASSERT leaves the test when the count is wrong, which protects the first() call below
        // from an empty list. The log count further down is guarded in the same way.
        ASSERT_EQ(messages.messages().size(), 1);
        const auto &shown = messages.messages().first();
        EXPECT_EQ(shown.texto, *c.shown);
        EXPECT_EQ(shown.tipo, tmBloqueio);
        EXPECT_EQ(shown.pergunta, QStringLiteral("N"));
        // The scheme comes from "where" even for the method error, whose logged origin is the
        // exception's own.
        EXPECT_EQ(shown.idEsquema, where.schemeId);
        ASSERT_EQ(errorLog.size(), 1);
        for (const QString &part :
             {c.loggedOrigin.method, c.loggedOrigin.unit, c.loggedOrigin.context, *c.shown})
            EXPECT_TRUE(errorLog.first().contains(part)) << qPrintable(errorLog.first());
    }
}

// Message service whose display call always fails. It installs itself on construction and takes
// itself out on destruction, so the shared service pointer does not outlive the object.
class ThrowingMessageService : public MessageService
{
public:
    ThrowingMessageService() { setMessageService(this); }
    ~ThrowingMessageService() override { setMessageService(nullptr); }
    bool Mensagem(const QString &, const QString &, const QString &, const QString &, TTipoMsg,
                  const QString &, const QString &, int, ClientDataSet *) override
    {
        throw std::runtime_error("tela indisponível");
    }
};

TEST_F(ErrorHandlerTest, FailingMessageServiceDoesNotEscapeAndErrorIsStillLogged)
{
    // Showing "Falha." raises a second exception inside the error handling. It must not leave
    // runGuarded, and the first log entry must hold the original text rather than only the display
    // failure.
    ThrowingMessageService failing;
    runGuarded(where, [] { throw EMensagemMetodo(QStringLiteral("Falha."), {}, {}, {}); });
    ASSERT_FALSE(errorLog.isEmpty());
    EXPECT_TRUE(errorLog.first().contains(QStringLiteral("Falha.")));
}

TEST_F(ErrorHandlerTest, RunGuardedRunsHandlerAndReportsWhatLeavesIt)
{
    RecordingMessageService messages;
    messages.answerNext(true);
    bool asked = false;
    // One guarded run produces two messages: the question, answered true from the script, and then
    // the error text, which MensagemMetodo throws and runGuarded shows as tmBloqueio. "asked" is
    // captured by reference, so its value survives the exception.
    runGuarded(where, [&] {
        asked = Mensagem(QStringLiteral("Confirma o agrupamento das mesas?"), QString(),
                         QStringLiteral("N"), QStringLiteral("S"), tmPergunta, QString(),
                         where.schemeId, 0, nullptr);
        MensagemMetodo(QStringLiteral("Mesa 12 não encontrada."), true, 0, where.method, where.unit,
                       where.context, where.schemeId);
    });
    EXPECT_TRUE(asked);
    ASSERT_EQ(messages.messages().size(), 2);
    EXPECT_EQ(messages.messages().at(0).tipo, tmPergunta);
    EXPECT_EQ(messages.messages().at(1).texto, QStringLiteral("Mesa 12 não encontrada."));
    EXPECT_EQ(messages.messages().at(1).tipo, tmBloqueio);
}

// On the normal path the guard leaves no trace, neither on screen nor in the log.
TEST_F(ErrorHandlerTest, RunGuardedShowsNothingWhenHandlerSucceeds)
{
    RecordingMessageService messages;
    bool ran = false;
    runGuarded(where, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(messages.messages().isEmpty());
    EXPECT_TRUE(errorLog.isEmpty());
}

} // namespace
