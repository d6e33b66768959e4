// A connection that cannot be made, and a data service asked while it has no connection or no
// data module: clear error texts, never the password, never an exception out of a call.
#include "BadConnections.h"
#include "platform/DatabaseError.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/database/ADOExceptionMessage.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QString F = QStringLiteral("0001");
const QString L = QStringLiteral("01");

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
        qputenv("JUNTAMESA_CONEXAO", bad.connectionString.toUtf8());
        rdmJuntarMesa = new TrdmJuntarMesa;
        QString thrown;
        QString shown;
        try {
            rdmJuntarMesa->adcJuntarMesa.setConnected(true);
        } catch (const DatabaseError &e) {
            thrown = e.message();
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
        delete rdmJuntarMesa;
        rdmJuntarMesa = nullptr;
    }
}

struct Call
{
    const char *name;
    std::function<ResultVariant()> call;
};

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
        ASSERT_TRUE(isErrorText(result)) << situation << ": " << c.name;
        EXPECT_TRUE(std::get<QString>(result).contains(expectedFragment))
            << situation << ": " << c.name << ": " << std::get<QString>(result).toStdString();
    }
    EXPECT_FALSE(getAdiantamento("0001", "01", "01")) << situation;
}

TEST_F(WithoutConnection, EveryCallAnswersAnErrorTextWhenTheDataModuleIsNotCreated)
{
    expectEveryCallFails("no data module", QStringLiteral("não está criado"));
}

TEST_F(WithoutConnection, EveryCallAnswersAnErrorTextWhenTheDataModuleIsNotConnected)
{
    rdmJuntarMesa = new TrdmJuntarMesa;
    expectEveryCallFails("not connected", QStringLiteral("não está ativa"));
}

} // namespace
