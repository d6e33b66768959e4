// The real screen while another terminal holds the group-number counter: the confirmation ends
// at the wait limit with the text that says so, nothing is written, the screen stays open and
// the next confirmation, once the other terminal lets go, writes the group.
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/TfrmJuntarMesa.h"
#include "shared/controls/TBlendedBitBtn.h"

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

class ScreenWaits : public ScreenTest
{
protected:
    QStringList holdCounter() const
    {
        if (GetParam() == Engine::SQLite)
            return {QStringLiteral("BEGIN IMMEDIATE")};
        return {QStringLiteral("BEGIN"),
                QStringLiteral("UPDATE VEKPROXCODIGO SET NRULTCODIGO = NRULTCODIGO")};
    }
};

TEST_P(ScreenWaits, AHeldCounterEndsTheConfirmationAndTheScreenStaysUsable)
{
    StoreBuilder(db()).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
    db().exec(QStringLiteral("INSERT INTO VEKPROXCODIGO (CDFILIAL, CDLOJA, CDCONTADOR, "
                             "NRULTCODIGO) VALUES ('0001', '01', 'NRJUNMESA', 0)"));
    qputenv("JUNTAMESA_CONEXAO",
            (db().connectionString() + QStringLiteral(";Command Timeout=1")).toUtf8());
    writeContext();
    recorder().answerNext(true);
    recorder().answerNext(true);
    openScreen({}, [&](TfrmJuntarMesa &form) {
        click(form.sbtAdicionarT);
        db().execScript(holdCounter());
        click(form.sbtConfirmar);
        EXPECT_TRUE(form.isVisible()) << "the screen stays open after the refused write";
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")),
                  QStringLiteral("0"));
        db().exec(QStringLiteral("ROLLBACK"));
        click(form.sbtAdicionarT);
        click(form.sbtConfirmar);
    });
    const QStringList texts = recorder().texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.join(u'\n').contains(QStringLiteral("Outro terminal está segurando")))
        << texts.join(u'\n').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO")), QStringLiteral("2"))
        << "the confirmation after the lock was let go wrote the group: "
        << texts.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ScreenWaits, ::testing::ValuesIn(serverEngines()), engineName);

} // namespace
