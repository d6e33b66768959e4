// A connection that cannot be made, and a data service asked while it has no connection or no
// data module: clear error texts, never the password, never an exception out of a call.
#include "BadConnections.h"
#include "DatabaseFixture.h"
#include "platform/DatabaseError.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/database/ADOExceptionMessage.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QString F = QStringLiteral("0001");
const QString L = QStringLiteral("01");

// Tests on this fixture create the module with new and store it in the global rdmJuntarMesa, and
// TearDown frees it even when an ASSERT leaves the test early. Clearing the pointer and the
// environment variable keeps one test's module or connection string from reaching the next.
class WithoutConnection : public ::testing::Test
{
protected:
    void TearDown() override
    {
        delete rdmJuntarMesa;
        rdmJuntarMesa = nullptr;
        qunsetenv("JUNTAMESA_CONEXAO");
    }
};

TEST_F(WithoutConnection, AFailedConnectionThrowsAClearTextWithoutThePassword)
{
    if (qEnvironmentVariable("JUNTAMESA_TEST_PG").isEmpty())
        GTEST_SKIP() << "JUNTAMESA_TEST_PG is not set: no PostgreSQL server";
    for (const BadConnection &bad : badConnections()) {
        // The variable is set before the module is built, so whichever step reads it finds this
        // case's string.
        qputenv("JUNTAMESA_CONEXAO", bad.connectionString.toUtf8());
        rdmJuntarMesa = new TrdmJuntarMesa;
        // Both texts start empty. If setConnected succeeded, shown would still be empty and the
        // startsWith check would fail, so a connection that unexpectedly works is reported without
        // a separate check.
        QString thrown;
        QString shown;
        try {
            rdmJuntarMesa->adcJuntarMesa.setConnected(true);
        } catch (const DatabaseError &e) {
            thrown = e.message();
            // std::current_exception() refers to the error only while it is being handled, so this
            // text has to be built inside the catch block.
            shown = ADOExceptionMessage(std::current_exception(), rdmJuntarMesa->adcJuntarMesa,
                                        QStringLiteral("Conectar"));
        }
        EXPECT_TRUE(thrown.contains(bad.expectedFragment))
            << bad.name << ": " << thrown.toStdString();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Conectar: "))) << bad.name;
        for (const QString &text : {thrown, shown})
            EXPECT_FALSE(text.contains(QStringLiteral("senha-errada")))
                << bad.name << ": " << text.toStdString();
        EXPECT_FALSE(rdmJuntarMesa->adcJuntarMesa.connected()) << bad.name;
        // Each case gets a fresh module. The null matters after the last case, because TearDown
        // deletes the same pointer and would otherwise free it twice.
        delete rdmJuntarMesa;
        rdmJuntarMesa = nullptr;
    }
}

// Wraps a data service call with its arguments already filled in, so functions with different
// parameter lists can run in one loop.
struct Call
{
    const char *name;
    std::function<ResultVariant()> call;
};

// The data service functions that return a ResultVariant. getAdiantamento returns something else,
// so it is not listed here and expectEveryCallFails checks it on its own.
const Call kCalls[] = {
    {"getRetornaMesas", [] { return getRetornaMesas(F, L); }},
    {"getVerificaJuncao", [] { return getVerificaJuncao(F, L, QStringLiteral("1")); }},
    {"getNrJuncao", [] { return getNrJuncao(F, L); }},
    {"getMesas", [] { return getMesas(F, L); }},
    {"getPosicoesMesas", [] { return getPosicoesMesas(F, L, QStringLiteral("1")); }},
    {"setICriaJuncao", [] { return setICriaJuncao(F, L, QStringLiteral("01_")); }},
    {"setInsereMesa",
     [] { return setInsereMesa(F, L, QStringLiteral("1"), QStringLiteral("01_")); }},
    {"setNrLugarMesa",
     [] {
         return setNrLugarMesa(F, L, QStringLiteral("V1"), QStringLiteral("1"),
                               QStringLiteral("01"), 2);
     }},
    {"setNrPesMesaVen",
     [] { return setNrPesMesaVen(F, L, QStringLiteral("01"), QStringLiteral("V1"), 1); }},
};

void expectEveryCallFails(const char *situation, const QString &expectedFragment)
{
    for (const Call &c : kCalls) {
        const ResultVariant result = c.call();
        // The assertion comes first because std::get would throw on a variant holding something
        // other than text. A failure here returns from the helper, leaving the remaining calls
        // unchecked.
        ASSERT_TRUE(isErrorText(result)) << situation << ": " << c.name;
        EXPECT_TRUE(std::get<QString>(result).contains(expectedFragment))
            << situation << ": " << c.name << ": " << std::get<QString>(result).toStdString();
    }
    // This call has no error text to inspect; its failure shows only as a result that tests as
    // false.
    EXPECT_FALSE(getAdiantamento("0001", "01", "01")) << situation;
}

TEST_F(WithoutConnection, EveryCallAnswersAnErrorTextWhenTheDataModuleIsNotCreated)
{
    expectEveryCallFails("no data module", QStringLiteral("não está criado"));
}

TEST_F(WithoutConnection, EveryCallAnswersAnErrorTextWhenTheDataModuleIsNotConnected)
{
    // The module exists but setConnected is never called on it. The expected fragment differs from
    // the one for a missing module, so the two situations cannot be confused. TearDown frees the
    // module.
    rdmJuntarMesa = new TrdmJuntarMesa;
    expectEveryCallFails("not connected", QStringLiteral("não está ativa"));
}

} // namespace

namespace {

// The password is taken out of a text by what it is, the value of the connection parameter, and
// never by its letters: a one-letter password or one equal to the user name leaves every other
// word of the text as it was.
TEST(Passwords, AreRemovedAsParameterValuesNeverAsLetters)
{
    // The cases cover where a value ends. In PWD={a}};b} the doubled brace stands for one literal
    // brace, so the value runs past the semicolon to the last brace and Server=x survives. In the
    // quoted form the escaped quote does not end the value. In the spaced form the user and the
    // password are both caixa, yet only the password is masked.
    const struct
    {
        const char *name;
        QString text;
        QString expected;
    } cases[] = {
        {"libpq_keywords", QStringLiteral("host=db user=caixa password=e dbname=x"),
         QStringLiteral("host=db user=caixa password=**** dbname=x")},
        {"quoted_libpq", QStringLiteral("password='a b\\'c' port=5432"),
         QStringLiteral("password=**** port=5432")},
        {"odbc_braced", QStringLiteral("DSN=pdv;UID=caixa;PWD={s;e=g};Server=x"),
         QStringLiteral("DSN=pdv;UID=caixa;PWD=****;Server=x")},
        {"odbc_braced_with_doubled_brace", QStringLiteral("UID=caixa;PWD={a}};b};Server=x"),
         QStringLiteral("UID=caixa;PWD=****;Server=x")},
        {"ole_db_spaces", QStringLiteral("User ID=caixa; Password = caixa ;Data Source=x"),
         QStringLiteral("User ID=caixa; Password = **** ;Data Source=x")},
        {"letters_elsewhere_stay",
         QStringLiteral("Não foi possível conectar: password authentication failed for user "
                        "\"e\""),
         QStringLiteral("Não foi possível conectar: password authentication failed for user "
                        "\"e\"")},
    };
    AdoConnection connection;
    for (const auto &c : cases)
        EXPECT_EQ(connection.withoutPassword(c.text), c.expected) << c.name;
}

TEST(Passwords, AOneLetterPasswordOrTheUserNameLeavesTheTextReadable)
{
    if (qEnvironmentVariable("JUNTAMESA_TEST_PG").isEmpty())
        GTEST_SKIP() << "JUNTAMESA_TEST_PG is not set: no PostgreSQL server";
    const ConnectionString pg = ConnectionString::parse(qEnvironmentVariable("JUNTAMESA_TEST_PG"));
    const QString user = pg.valueOr(u"User ID", QStringLiteral("postgres"));
    // These values also occur inside ordinary words or as the user name. Masking by letters with
    // the password "o" would turn "conectar" into "c****nectar", which the checks for whole
    // phrases and for no asterisk would catch.
    for (const QString &password : {QStringLiteral("e"), QStringLiteral("o"), user}) {
        const QString text = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=postgres;"
                                            "User ID=%3;Password=%4")
                                 .arg(pg.valueOr(u"Host", QStringLiteral("127.0.0.1")),
                                      pg.valueOr(u"Port", QStringLiteral("5432")), user, password);
        qputenv("JUNTAMESA_CONEXAO", text.toUtf8());
        TrdmJuntarMesa module;
        rdmJuntarMesa = &module;
        // No exception is expected here although the login fails; the failure is read from the
        // result of the next call.
        module.MtsDataModuleActivate();
        const ResultVariant result = getRetornaMesas(F, L);
        // Cleared before the assertions, since a failing ASSERT returns at once and the global
        // would then point to a destroyed local module.
        rdmJuntarMesa = nullptr;
        ASSERT_TRUE(isErrorText(result)) << password.toStdString();
        const QString shown = std::get<QString>(result);
        EXPECT_TRUE(shown.contains(QStringLiteral("Não foi possível conectar ao banco de dados")))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("senha foi recusado"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(u'"' + user + u'"')) << "the user name stays readable";
        EXPECT_FALSE(shown.contains(u'*')) << shown.toStdString();
    }
    qunsetenv("JUNTAMESA_CONEXAO");
}

} // namespace

namespace {

// A login the server accepts that may not read the tables: the text says so, names the server
// and its database, and a write says that nothing was written, once.
TEST(EngineFaults, APermissionDeniedSaysSoAndNamesTheDatabase)
{
    TestDatabase db(Engine::PostgreSQL);
    JUNTAMESA_SKIP_UNLESS_AVAILABLE(db);
    // PostgreSQL roles belong to the whole server, not to one database, so the process id keeps
    // runs at the same time from colliding on the name.
    const QString role = QStringLiteral("jm_sem_acesso_%1").arg(QCoreApplication::applicationPid());
    db.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'caixa-sem-acesso'").arg(role));
    ConnectionString parsed = ConnectionString::parse(db.connectionString());
    QString text;
    // Copies every entry except the login, matching keys in any letter case. Each copied entry
    // ends with a semicolon, so the new User ID and Password can be appended directly, as in
    // Host=db;Port=5432;User ID=...
    for (const auto &entry : parsed.entries()) {
        if (entry.key.compare(QStringLiteral("User ID"), Qt::CaseInsensitive) != 0
            && entry.key.compare(QStringLiteral("Password"), Qt::CaseInsensitive) != 0)
            text += entry.key + u'=' + entry.value + u';';
    }
    qputenv("JUNTAMESA_CONEXAO",
            (text + QStringLiteral("User ID=%1;Password=caixa-sem-acesso").arg(role)).toUtf8());
    {
        TrdmJuntarMesa module;
        rdmJuntarMesa = &module;
        module.MtsDataModuleActivate();
        const ResultVariant read = getRetornaMesas(F, L);
        // Both calls finish before anything is asserted, so the global pointer is already cleared
        // if a check fails.
        const ResultVariant write = setICriaJuncao(F, L, QStringLiteral("02_01_"));
        rdmJuntarMesa = nullptr;
        for (const ResultVariant &result : {read, write}) {
            ASSERT_TRUE(isErrorText(result));
            const QString shown = std::get<QString>(result);
            EXPECT_TRUE(shown.contains(QStringLiteral("não tem permissão"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(parsed.valueOr(u"Database", {}))) << shown.toStdString();
            EXPECT_FALSE(shown.contains(QStringLiteral("caixa-sem-acesso")));
        }
        // A read has nothing to undo, so its text must not carry the sentence about nothing being
        // written. The write's text is counted rather than searched, so a sentence added twice
        // also fails.
        EXPECT_FALSE(std::get<QString>(read).contains(QStringLiteral("Nada foi gravado")));
        EXPECT_EQ(std::get<QString>(write).count(QStringLiteral("Nada foi gravado.")), 1);
    }
    qputenv("JUNTAMESA_CONEXAO", db.connectionString().toUtf8());
    // The role would outlive the test database, so it is dropped by name. PostgreSQL allows this
    // because the role owns nothing and was granted nothing.
    db.exec(QStringLiteral("DROP ROLE %1").arg(role));
}

} // namespace
