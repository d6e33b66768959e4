// The real screen while another terminal holds the group-number counter: the confirmation ends
// at the wait limit with the text that says so, nothing is written, the screen stays open and
// the next confirmation, once the other terminal lets go, writes the group. While it waits the
// screen is painted with its hourglass, and the keys pressed meanwhile are not acted on.
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/TfrmJuntarMesa.h"
#include "shared/controls/TBlendedBitBtn.h"

#include <QApplication>
#include <QTimer>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// A cashier who presses Esc and Enter while the confirmation waits, and what the screen did
// meanwhile: its paints and its pointer.
class ImpatientCashier : public QObject
{
public:
    explicit ImpatientCashier(TfrmJuntarMesa &form) : m_form(form)
    {
        form.installEventFilter(this);
        m_timer.setInterval(150);
        connect(&m_timer, &QTimer::timeout, this, &ImpatientCashier::look);
        m_timer.start();
    }

    // Called once the click that started the wait has returned.
    void waitEnded()
    {
        m_waiting = false;
        m_timer.stop();
    }

    int looks = 0;
    int paints = 0;
    bool sawHourglass = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (m_waiting && event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    void look()
    {
        if (!m_waiting)
            return;
        ++looks;
        const QCursor *cursor = QApplication::overrideCursor();
        sawHourglass = sawHourglass || (cursor && cursor->shape() == Qt::WaitCursor);
        m_form.update();
        pressKey(&m_form, Qt::Key_Escape);
        pressKey(&m_form, Qt::Key_Return);
    }

    TfrmJuntarMesa &m_form;
    QTimer m_timer;
    bool m_waiting = true;
};

int questions(const ScreenRecorder &recorder)
{
    int count = 0;
    for (const ShownMessage &message : recorder.messages())
        count += message.tipo == tmPergunta ? 1 : 0;
    return count;
}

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
        {
            ImpatientCashier cashier(form);
            click(form.sbtConfirmar);
            cashier.waitEnded();
            EXPECT_GE(cashier.looks, 2) << "the screen's thread ran while the confirmation waited";
            EXPECT_GT(cashier.paints, 0) << "the screen was painted while it waited";
            EXPECT_TRUE(cashier.sawHourglass) << "the hourglass showed while it waited";
        }
        QApplication::processEvents();
        EXPECT_TRUE(form.isVisible()) << "the Esc pressed during the wait was not acted on";
        EXPECT_EQ(questions(recorder()), 1) << "the Enter pressed during the wait confirmed again";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is the cashier's again";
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
