/*
 * Drives the modal message box and the form translator with real Qt events and checks the answers,
 * looks and texts that result. Mensagem blocks in its own event loop, so a test first queues an
 * action on a zero timer, then calls show, and the action runs inside that loop to inspect, press
 * or click. The box signals that it accepts input through its takesKeys property, which the key
 * tests wait for. The translation tests build a small widget tree, run Trad over it and compare
 * the texts with and without a translator.
 */
#include "shared/dialogs/DialogMessageService.h"
#include "shared/dialogs/Trad.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>

using namespace juntamesa;

namespace {

void ensureApplication()
{
    // QApplication keeps references to argc and argv for as long as it lives, so both need static
    // storage. The object is left alive for the whole process because both suites share it.
    static int argc = 1;
    static char name[] = "test_dialogmessage";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// Acts on the message box from inside its modal loop, once it takes keys; a box the action leaves
// open fails the test and is closed, so a fault cannot hang the run.
void whenDialogOpens(const std::function<void(QDialog &)> &act)
{
    // The zero timer is queued while no box exists and fires in the first event loop to run, which
    // is the one Mensagem starts. act is copied, so the caller's temporary may go; what act itself
    // captures by reference lives on while show blocks the test.
    QTimer::singleShot(0, qApp, [act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->objectName(), QStringLiteral("dlgMensagem"));
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->property("takesKeys").toBool(); }));
        act(*dialog);
        // Queued only after act, so a close that act started has taken effect by the time this
        // looks. The QPointer turns null if the box has been destroyed meanwhile.
        QTimer::singleShot(0, qApp, [open = QPointer<QDialog>(dialog)] {
            if (open && open->isVisible()) {
                ADD_FAILURE() << "the message box stayed open";
                open->done(-1);
            }
        });
    });
}

QPushButton *findButton(QDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
}

void pressKey(QDialog &dialog, Qt::Key key)
{
    // A real key press reaches the focused widget first, so a focused button gets its chance to
    // handle Enter; the dialog stands in when nothing has focus.
    QWidget *target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(target, key);
}

// Fixes the arguments the tests do not vary and returns the answer. The fourth one follows the
// kind: S for tmPergunta, N for the others.
bool show(TTipoMsg tipo, const QString &texto = QStringLiteral("Confirma o agrupamento das mesas?"))
{
    return Mensagem(texto, QString(), QStringLiteral("N"),
                    tipo == tmPergunta ? QStringLiteral("S") : QStringLiteral("N"), tipo, QString(),
                    QStringLiteral("ESQ01"), 0, nullptr);
}

class DialogMessageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override { installDialogMessageService(); }
    void TearDown() override
    {
        setMessageService(nullptr);
        // The check queued by whenDialogOpens may still be waiting when the box has closed;
        // running it here keeps it out of the next test.
        QCoreApplication::processEvents();
    }
};

TEST_F(DialogMessageTest, KeyboardAnswers)
{
    const struct
    {
        const char *name;
        TTipoMsg tipo;
        Qt::Key key;
        // Only a yes to a question gives true. An OK-only box returns false however it closes, so
        // for those rows the proof that the key worked is that the box did not stay open.
        bool expected;
    } cases[] = {
        {"EnterAnswersSim", tmPergunta, Qt::Key_Return, true},
        {"KeypadEnterAnswersSim", tmPergunta, Qt::Key_Enter, true},
        {"EscAnswersNao", tmPergunta, Qt::Key_Escape, false},
        {"EnterClosesInformation", tmInformacao, Qt::Key_Return, false},
        {"EscClosesInformation", tmInformacao, Qt::Key_Escape, false},
        {"EnterClosesBlocked", tmBloqueio, Qt::Key_Return, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        whenDialogOpens([&c](QDialog &dialog) { pressKey(dialog, c.key); });
        EXPECT_EQ(show(c.tipo), c.expected);
    }
}

// Keys the cashier did not give the box: one typed ahead before it was shown a moment, one that
// arrives by auto-repeat of a key held down. Neither answers; the next real key does.
TEST_F(DialogMessageTest, OnlyAKeyGivenToTheShownBoxAnswers)
{
    const struct
    {
        const char *name;
        bool early;
    } cases[] = {
        {"an Enter typed ahead before the box was shown a moment", true},
        {"an Enter held down that arrives by auto-repeat", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool stayedOpen = false;
        // whenDialogOpens does not fit here, since it waits for takesKeys before acting and the
        // early case must press before that.
        QTimer::singleShot(0, qApp, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Each row leaves one reason to ignore the Enter: the early key is no repeat, and the
            // repeated key arrives when the box already takes keys.
            if (!c.early) {
                ASSERT_TRUE(
                    QTest::qWaitFor([dialog] { return dialog->property("takesKeys").toBool(); }));
            }
            QWidget *focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
            // The event is built by hand to set its last argument, the auto-repeat flag, which is
            // true only for the held-down row.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                            !c.early);
            // sendEvent delivers before it returns, so the visibility read next already shows
            // whether this Enter closed the box.
            QApplication::sendEvent(focus, &enter);
            stayedOpen = dialog->isVisible();
            ASSERT_TRUE(
                QTest::qWaitFor([dialog] { return dialog->property("takesKeys").toBool(); }));
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        });
        EXPECT_FALSE(show(tmPergunta)) << "Esc answered, not the Enter before it";
        EXPECT_TRUE(stayedOpen);
    }
}

// A blocked operation looks the same whatever kind its caller gave it.
TEST_F(DialogMessageTest, EveryBlockedOperationHasTheSameLook)
{
    const struct
    {
        const char *name;
        TTipoMsg tipo;
        QString texto;
        bool blocked;
    } cases[] = {
        {"a block", tmBloqueio, QStringLiteral("Operação bloqueada. Não há mesas ocupadas."), true},
        {"a block shown as information", tmInformacao,
         QStringLiteral("Operação bloqueada. A conta do agrupamento já foi solicitada."), true},
        {"information", tmInformacao, QStringLiteral("Agrupamento realizado com sucesso."), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as an invalid colour, which equals no real one, so a blocked row cannot pass if
        // the label was never read.
        QColor textColour;
        whenDialogOpens([&](QDialog &dialog) {
            auto *label = dialog.findChild<QLabel *>(QStringLiteral("lblTexto"));
            ASSERT_NE(label, nullptr);
            textColour = label->palette().color(QPalette::WindowText);
            dialog.reject();
        });
        show(c.tipo, c.texto);
        // Comparing two booleans covers both directions: blocked rows must have exactly this
        // colour, and the information row must not.
        EXPECT_EQ(textColour == QColor(0xCC, 0x5B, 0x2C), c.blocked)
            << textColour.name().toStdString();
    }
}

TEST_F(DialogMessageTest, ClickAnswers)
{
    const struct
    {
        const char *name;
        TTipoMsg tipo;
        const char *button;
        bool expected;
    } cases[] = {
        {"ClickSimAnswersYes", tmPergunta, "btnSim", true},
        {"ClickNaoAnswersNo", tmPergunta, "btnNao", false},
        {"ClickOkClosesBlocked", tmBloqueio, "btnOk", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        whenDialogOpens([&c](QDialog &dialog) {
            QPushButton *button = findButton(dialog, c.button);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        });
        EXPECT_EQ(show(c.tipo), c.expected);
    }
}

TEST_F(DialogMessageTest, ButtonsMatchTheKindAndFitATouch)
{
    const struct
    {
        const char *name;
        TTipoMsg tipo;
        QList<const char *> present;
        QList<const char *> absent;
    } cases[] = {
        {"QuestionHasSimAndNao", tmPergunta, {"btnSim", "btnNao"}, {"btnOk"}},
        {"InformationHasOkOnly", tmInformacao, {"btnOk"}, {"btnSim", "btnNao"}},
        {"BlockedHasOkOnly", tmBloqueio, {"btnOk"}, {"btnSim", "btnNao"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        whenDialogOpens([&c](QDialog &dialog) {
            for (const char *name : c.present) {
                QPushButton *button = findButton(dialog, name);
                ASSERT_NE(button, nullptr) << name;
                EXPECT_TRUE(button->isVisible()) << name;
                // The limits are inclusive: a button of exactly 96 by 44 passes.
                EXPECT_GE(button->width(), 96) << name;
                EXPECT_GE(button->height(), 44) << name;
            }
            // findChild also finds hidden widgets, so an absent button must not exist at all;
            // hiding it would not be enough.
            for (const char *name : c.absent)
                EXPECT_EQ(findButton(dialog, name), nullptr) << name;
            // Looking at buttons closes nothing, so without this the fallback would report the box
            // as left open.
            dialog.reject();
        });
        show(c.tipo);
    }
}

TEST_F(DialogMessageTest, AccentedTextShownIntactAndWrapped)
{
    const QString text
        = QStringLiteral("Operação bloqueada. A mesa informada já possui adiantamento de conta.");
    whenDialogOpens([&text](QDialog &dialog) {
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("lblTexto"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), text);
        EXPECT_TRUE(label->wordWrap());
        EXPECT_TRUE(label->isVisible());
        dialog.accept();
    });
    show(tmBloqueio, text);
}

// ---- Form translation ----

// Translates a fixed set of texts, and only in the screen's context.
class FixedTranslator : public QTranslator
{
public:
    // A QTranslator with no file loaded counts as empty; the override declares that this one has
    // texts to offer.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string tells Qt that there is no translation here, and the lookup ends with the
        // source text. A caller using another context would therefore leave the form in
        // Portuguese.
        if (qstrcmp(context, "juntamesa") != 0)
            return {};
        const QString source = QString::fromUtf8(sourceText);
        if (source == QStringLiteral("Junção de mesas"))
            return QStringLiteral("Table grouping");
        if (source == QStringLiteral("Mesa nº"))
            return QStringLiteral("Table no.");
        if (source == QStringLiteral("Agrupar"))
            return QStringLiteral("Group");
        return {};
    }
};

class TradTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override
    {
        form.setWindowTitle(QStringLiteral("Junção de mesas"));
        label = new QLabel(QStringLiteral("Mesa nº"), &form);
        untranslated = new QLabel(QStringLiteral("Operação bloqueada."), &form);
        // The button's parent is an extra widget inside the form, so Trad reaches it only by
        // descending more than one level. The form owns the whole tree and frees it.
        button = new QPushButton(QStringLiteral("Agrupar"), new QWidget(&form));
    }

    QWidget form;
    QLabel *label = nullptr;
    QLabel *untranslated = nullptr;
    QPushButton *button = nullptr;
};

TEST_F(TradTest, TranslatesTitleLabelsAndNestedButtons)
{
    FixedTranslator translator;
    QCoreApplication::installTranslator(&translator);
    Trad(&form);
    // The checks run after removal, so the translated texts must have been written into the
    // widgets.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Table grouping"));
    EXPECT_EQ(label->text(), QStringLiteral("Table no."));
    EXPECT_EQ(button->text(), QStringLiteral("Group"));
    EXPECT_EQ(untranslated->text(), QStringLiteral("Operação bloqueada."));
}

// Without a translator Qt's lookup returns the source text, so this catches accents damaged on the
// way through it.
TEST_F(TradTest, WithoutTranslatorAccentedTextsStayIntact)
{
    Trad(&form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Junção de mesas"));
    EXPECT_EQ(label->text(), QStringLiteral("Mesa nº"));
    EXPECT_EQ(untranslated->text(), QStringLiteral("Operação bloqueada."));
}

} // namespace
