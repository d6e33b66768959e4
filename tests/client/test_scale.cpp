// The screen and its dialogs at the scale factor the run is given (QT_SCALE_FACTOR) on a
// 1280x800 screen: no letter, picture or caption cut, and every dialog inside the available
// screen area and centred on it.
#include "DialogOperator.h"
#include "PacketText.h"
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/TfrmJuntarMesa.h"
#include "shared/controls/TBlendedBitBtn.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

// The rightmost device-pixel column the label's text inks when drawn without a clip, as the
// label draws it; -1 when it inks nothing.
int inkRight(const QLabel &label)
{
    const qreal dpr = label.devicePixelRatioF();
    // The canvas is 40 logical pixels wider than the label, so text that runs past the label's
    // right edge still leaves ink to be found instead of being clipped away.
    const QRect room(0, 0, label.width() + 40, label.height());
    // Sized in device pixels and then given the ratio, so the painter works in logical coordinates
    // at full resolution: a label 100 wide at factor 1.5 gets (100 + 40) * 1.5 = 210 columns.
    QImage image(room.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(label.font());
    painter.setPen(Qt::black);
    painter.drawText(room, int(label.alignment()), label.text());
    painter.end();
    int right = -1;
    // Each row is searched only to the right of the best column so far, so the result can only
    // grow and no row needs to look at pixels already beaten.
    for (int y = 0; y < image.height(); ++y)
        for (int x = right + 1; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                right = x;
    return right;
}

bool inside(const QRectF &inner, const QRectF &outer)
{
    // Half a logical pixel of overhang is allowed on each side, because positions at a fractional
    // scale need not fall on whole pixels.
    return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner);
}

// A round button's picture is a ring inside its box: the ring must lie inside the circle.
bool ringInsideCircle(const QRectF &picture, const QRectF &button)
{
    // One circle lies inside another when the distance between centres plus the inner radius is at
    // most the outer radius. A 40x40 picture in a 60x60 button may sit 10 off centre (10 + 20 =
    // 30, limit 30.5) but not 11.
    const QPointF d = picture.center() - button.center();
    const qreal distance = std::hypot(d.x(), d.y());
    return distance + qMin(picture.width(), picture.height()) / 2
        <= qMin(button.width(), button.height()) / 2 + 0.5;
}

QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Inside the available area and centred on it, with every label's text shown whole.
void expectFitsAndCentred(QWidget &window, const char *name)
{
    const QRect area = availableArea();
    // The frame geometry is used, so a title bar or border added by the window system counts
    // towards fitting and centring.
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << name << " fits the screen";
    // The offsets in x and y are added: 1 and 1 pass, 2 and 1 do not. This leaves room for the
    // rounding of odd sizes.
    EXPECT_LE((frame.center() - area.center()).manhattanLength(), 2) << name << " is centred";
    for (QLabel *label : window.findChildren<QLabel *>()) {
        // Only wrapped labels trade width for height. One that needs more height at its present
        // width than it has would lose its last lines.
        if (!label->isVisible() || !label->wordWrap())
            continue;
        EXPECT_LE(label->heightForWidth(label->width()), label->height())
            << name << ": " << label->text().toStdString();
    }
    // Unlike the labels, buttons are checked even when hidden, so a hidden button must also have a
    // valid place and size.
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        const QRect onWindow(button->mapTo(&window, QPoint(0, 0)), button->size());
        EXPECT_TRUE(window.rect().contains(onWindow))
            << name << ": " << button->text().toStdString();
        EXPECT_GE(button->width(), button->sizeHint().width())
            << name << ": " << button->text().toStdString();
    }
}

class Scale : public ScreenTest
{
protected:
    void arrange(StoreBuilder &store) override
    {
        // Two tables are needed by the key sequence below, which confirms first with one table
        // chosen and then again after choosing another.
        store.mesasOcupadas({"01", "02"});
        std::printf("scale %s, screen %dx%d\n", qgetenv("QT_SCALE_FACTOR").constData(),
                    availableArea().width(), availableArea().height());
    }
};

TEST_P(Scale, NoLetterPictureOrCaptionIsCut)
{
    openScreen({}, [&](TfrmJuntarMesa &form) {
        for (QLabel *letter : {form.Label1, form.Label2, form.Label3, form.Label4}) {
            const int right = inkRight(*letter);
            EXPECT_GE(right, 0) << letter->text().toStdString();
            // Columns count from 0, so a letter 20 wide at factor 1.5 owns columns 0 to 29 and ink
            // at 30 is already outside. The check for -1 above keeps a letter that draws nothing
            // from passing here.
            EXPECT_LT(right, qFloor(letter->width() * letter->devicePixelRatioF()))
                << "the letter " << letter->text().toStdString() << " is whole";
        }
        for (TBlendedBitBtn *button : form.findChildren<TBlendedBitBtn *>()) {
            const QString name = button->objectName();
            const QRectF bounds = button->rect();
            EXPECT_TRUE(inside(button->pictureRect(), bounds)) << name.toStdString();
            if (button->shape() == ButtonShape::Circle) {
                EXPECT_TRUE(ringInsideCircle(button->pictureRect(), bounds)) << name.toStdString();
            }
            if (button->text().isEmpty())
                continue;
            EXPECT_TRUE(inside(button->captionRect(), bounds)) << name.toStdString();
            // Whatever its own caption, each button with text must have room for this word in its
            // own font.
            EXPECT_LE(QFontMetricsF(button->font()).horizontalAdvance(QStringLiteral("Confirmar")),
                      button->captionRect().width() + 0.5)
                << name.toStdString();
        }
    });
}

TEST_P(Scale, TheScreenAndEveryDialogFitTheScreenCentred)
{
    DialogOperator cashier;
    QStringList looked;
    // Registered before the screen opens, so the first dialog is already measured. The names are
    // collected in the order the dialogs appear.
    cashier.inspect([&](QDialog &dialog) {
        looked.append(dialog.objectName());
        expectFitsAndCentred(dialog, dialog.objectName().toUtf8().constData());
    });
    openScreen({}, [&](TfrmJuntarMesa &form) {
        expectFitsAndCentred(form, "the screen");
        QTest::keyClick(form.windowHandle(), Qt::Key_A);
        QTest::keyClick(form.windowHandle(), Qt::Key_Return); // the one-table refusal
        QTest::keyClick(form.windowHandle(), Qt::Key_F1); // the fiscal menu
        QTest::keyClick(form.windowHandle(), Qt::Key_A);
        QTest::keyClick(form.windowHandle(), Qt::Key_Return); // the question
    });
    // Without this list a dialog that never opened would go unmeasured and the test would still
    // pass.
    EXPECT_EQ(looked,
              (QStringList {QStringLiteral("dlgMensagem"), QStringLiteral("dlgMenuFiscal"),
                            QStringLiteral("dlgMensagem")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, Scale, ::testing::Values(Engine::SQLite), engineName);

} // namespace
