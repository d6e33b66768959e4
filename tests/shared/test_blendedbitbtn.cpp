/*
 * Checks the blended button and its symbol pictures by rendering them and sampling or comparing
 * pixels, with clicks counted through a signal spy. A shared fixture puts one circular button in
 * an active window, and tables of cases feed it states and click points. Picture tests call the
 * picture functions directly, without a widget. The closing tests compare cached pictures with
 * direct drawing, first on plain images and then through whole buttons. Widgets and pixmaps both
 * need the application that the registered environment creates, so it must exist before a test
 * body runs.
 */
#include "shared/controls/ButtonPictures.h"
#include "shared/controls/ScreenColors.h"
#include "shared/controls/TBlendedBitBtn.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Shows colours as #aarrggbb in failure messages.
void PrintTo(const QColor &color, std::ostream *out)
{
    *out << color.name(QColor::HexArgb).toStdString();
}

namespace juntamesa {
namespace {

// The widgets need an application, which must be gone before the process exits.
class ApplicationEnvironment : public testing::Environment
{
public:
    // QApplication keeps references to argc and argv rather than copies, so both are members
    // declared before m_application and outlive it.
    void SetUp() override { m_application = std::make_unique<QApplication>(m_argc, m_argv); }
    void TearDown() override { m_application.reset(); }

private:
    int m_argc = 1;
    // Eighteen characters and the terminating null; a longer name needs a larger array.
    char m_name[19] = "test_blendedbitbtn";
    char *m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_application;
};

// GoogleTest takes ownership of the environment. Initialising this constant is what registers it,
// before main runs the tests; the pointer itself is not needed afterwards.
[[maybe_unused]] testing::Environment *const applicationEnvironment
    = testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Channels within rounding of a partly covered pixel, alpha aside.
bool nearColor(const QColor &actual, const QColor &expected)
{
    // The limit is inclusive and applies to each channel alone: for an expected red of 0x30, 0x36
    // passes and 0x37 fails.
    constexpr int tolerance = 6;
    return qAbs(actual.red() - expected.red()) <= tolerance
        && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

// The two fills differ clearly, so a button painted in the wrong state cannot match by rounding.
const QColor fill {0x30, 0x60, 0xC0};
const QColor pressedFill {0x20, 0x20, 0x20};

// An 80 px circle showing the right arrow: its picture box is (23, 23) to (57, 57).
constexpr QPoint fillPoint {40, 8};
// Relative to the picture box this is (12, 17): left of the centre, on the row the arrow's shaft
// runs along.
constexpr QPoint shaftPoint {35, 40};
// About 55 px from the centre at (40, 40), so inside the widget's rectangle but outside the 40 px
// radius.
constexpr QPoint cornerPoint {1, 1};
constexpr QPoint centrePoint {40, 40};

// Greys have saturation 0 on a scale to 255; the threshold leaves room for slight tints from
// rounding. For example (200, 170, 200) gives 38 and passes as grey. Fully transparent pixels are
// ignored, as their colour is not visible.
bool isSaturated(QRgb pixel)
{
    return qAlpha(pixel) > 0 && QColor::fromRgba(pixel).hsvSaturation() > 40;
}

// Stops at the first match; a null or empty image has no rows to scan and gives false.
bool hasPixel(const QImage &image, const std::function<bool(QRgb)> &test)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                return true;
    return false;
}

// A circular arrow button in its own top-level window, shown offscreen and active.
class BlendedBitBtnTest : public testing::Test
{
protected:
    // The button is configured before the window is shown, so it first appears in its final shape
    // and colours. Tests change only what they need on top of this.
    void SetUp() override
    {
        button->setGeometry(10, 10, 80, 80);
        button->setShape(ButtonShape::Circle);
        button->setFillColor(fill);
        button->setPressedFillColor(pressedFill);
        button->setDisabledFillColor(ScreenColors::white);
        button->setSymbol(ButtonSymbol::ArrowRight);
        window.resize(200, 200);
        window.show();
        window.activateWindow();
        // Keyboard focus and shortcuts work only in an active window. A failure here is fatal, so
        // the test body is then skipped.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The image is in device pixels with its origin at the button's own corner, so the sample
    // points above hold at a pixel ratio of 1.
    QImage render() const { return button->grab().toImage(); }

    // Declaration order matters: the button needs its parent and the spy needs the button.
    // Destruction runs in reverse, so the spy goes first and the window then deletes the button as
    // its child.
    QWidget window;
    TBlendedBitBtn *button = new TBlendedBitBtn(&window);
    QSignalSpy clicked {button, &QAbstractButton::clicked};
};

// One button state with the colours expected at fillPoint and shaftPoint.
struct StateCase
{
    const char *name;
    bool enabled;
    bool held;
    QColor fill;
    QColor picture;
};

class ButtonStateTest : public BlendedBitBtnTest, public testing::WithParamInterface<StateCase>
{
protected:
    // Presses without releasing, so the button is still down when it is grabbed. The enabled flag
    // is set first because it decides whether a press has an effect.
    QImage renderInState()
    {
        button->setEnabled(GetParam().enabled);
        if (GetParam().held)
            QTest::mousePress(button, Qt::LeftButton, {}, centrePoint);
        return render();
    }
};

TEST_P(ButtonStateTest, PaintsTheStateFillAndPicture)
{
    const StateCase &state = GetParam();
    const QImage image = renderInState();

    // Exact comparison is possible because both points lie well inside their areas, away from
    // blended edges.
    EXPECT_EQ(image.pixelColor(fillPoint), state.fill);
    EXPECT_EQ(image.pixelColor(shaftPoint), state.picture);
    EXPECT_NE(image.pixelColor(cornerPoint), state.fill) << "the circle must not fill its corners";
}

TEST_P(ButtonStateTest, ShowsAccentOnlyWhenEnabled)
{
    // Searches the whole image for an exact accent pixel, so accent left anywhere in a disabled
    // button fails, not just at the sampled points.
    const bool accent = hasPixel(renderInState(), [](QRgb pixel) {
        return QColor::fromRgba(pixel) == ScreenColors::accent;
    });
    EXPECT_EQ(accent, GetParam().enabled);
}

// Copies fill and pressedFill during start-up, so those constants must stay defined above this
// table.
const StateCase stateCases[] = {
    {"EnabledUsesFillAndAccent", true, false, fill, ScreenColors::accent},
    {"HeldDownUsesPressedFill", true, true, pressedFill, ScreenColors::accent},
    {"DisabledUsesDisabledFillAndGreyPicture", false, false, ScreenColors::white,
     ScreenColors::disabledFill},
};

// The name becomes the last part of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(States, ButtonStateTest, testing::ValuesIn(stateCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BlendedBitBtnTest, RoundRectFillsWhereACircleWouldNot)
{
    button->setShape(ButtonShape::RoundRect);
    button->resize(120, 60);
    const QImage image = render();
    // A 60 px circle centred in 120 by 60 would span x 30 to 90, so fill at x 6 shows that the
    // shape reaches the sides.
    EXPECT_EQ(image.pixelColor({6, 30}), fill);
    EXPECT_NE(image.pixelColor({0, 0}), fill) << "corners are rounded";
}

struct ClickCase
{
    const char *name;
    bool enabled;
    QPoint point;
    int clicks;
};

class ButtonClickTest : public BlendedBitBtnTest, public testing::WithParamInterface<ClickCase>
{
};

// The corner case lies within the widget's bounds, so it passes only if the button tests the click
// against its circle rather than its rectangle.
TEST_P(ButtonClickTest, ClicksOnlyInsideAnEnabledShape)
{
    button->setEnabled(GetParam().enabled);
    QTest::mouseClick(button, Qt::LeftButton, {}, GetParam().point);
    EXPECT_EQ(clicked.count(), GetParam().clicks);
}

const ClickCase clickCases[] = {
    {"ClickInsideCircleClicks", true, centrePoint, 1},
    {"ClickOnDisabledButtonDoesNothing", false, centrePoint, 0},
    {"ClickOutsideCircleDoesNothing", true, cornerPoint, 0},
};

INSTANTIATE_TEST_SUITE_P(Clicks, ButtonClickTest, testing::ValuesIn(clickCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BlendedBitBtnTest, SpaceActivates)
{
    button->setFocus();
    // Sends both press and release; a Qt button goes down on the first and clicks on the second.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(BlendedBitBtnTest, CaptionMnemonicAnswersAltO)
{
    button->setText(QStringLiteral("C&onfirmar"));

    // Keys go to the window, not to the button, so only the shortcut made from the ampersand can
    // reach it. A shortcut presses the button at once, which is why isDown shows a wrong match
    // without waiting.
    QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    EXPECT_FALSE(button->isDown()) << "only the underlined letter is a shortcut";

    QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
    // Qt answers a button's shortcut with an animated click, whose signal arrives a moment after
    // the key, so the count has to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([this] { return clicked.count() == 1; }));
}

TEST_F(BlendedBitBtnTest, FocusRingShowsOnlyForKeyboardFocus)
{
    const QImage unfocused = render();
    button->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(render(), unfocused);
    // A widget that already has focus gets no new focus event, so focus is dropped first to let
    // the Tab reason reach the button.
    button->clearFocus();
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_NE(render(), unfocused);
}

TEST_F(BlendedBitBtnTest, SizeHintHoldsPictureAndCaption)
{
    // Without a caption the hint is the 34 px picture alone; a margin of 2 then gives 34 + 2 * 2 =
    // 38.
    EXPECT_EQ(button->sizeHint(), QSize(34, 34));

    button->setMargin(2);
    EXPECT_EQ(button->sizeHint(), QSize(38, 38)) << "margin pads both sides";

    // A margin of -1 is expected to add no padding, so the sum below has no margin term.
    button->setMargin(-1);
    button->setShape(ButtonShape::RoundRect);
    button->setText(QStringLiteral("C&onfirmar"));
    // Measured with the mnemonic flag so that the ampersand takes no width. With a caption 16 px
    // high and a spacing of 4, the expected height would be 34 + 4 + 16 = 54.
    const QSize caption = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    EXPECT_EQ(button->sizeHint(),
              QSize(qMax(34, caption.width()), 34 + button->spacing() + caption.height()));
}

// A symbol and a pixel its strokes cover completely, so that the colour there can be compared
// exactly.
struct PictureCase
{
    const char *name;
    ButtonSymbol symbol;
    QPoint onSymbol;
};

class ButtonPictureTest : public testing::TestWithParam<PictureCase>
{
};

// Pixel (17, 0) lies on the ring (or the check's square); (17, 4) inside the disc, off the symbol.
TEST_P(ButtonPictureTest, EnabledPictureUsesItsColours)
{
    // The check is a solid square with a white mark, so its edge and inside share one colour; the
    // other symbols have an accent ring and mark on a white disc.
    const bool check = GetParam().symbol == ButtonSymbol::Check;
    const QColor edge = check ? ScreenColors::confirmPicture : ScreenColors::accent;
    const QColor inside = check ? ScreenColors::confirmPicture : ScreenColors::white;
    const QColor symbol = check ? ScreenColors::white : ScreenColors::accent;
    const QImage image = buttonPicture(GetParam().symbol, true).toImage();
    EXPECT_EQ(image.size(), QSize(34, 34));
    // The top pixel of a ring is only partly covered, so its colour is compared with tolerance and
    // its alpha is left out.
    EXPECT_TRUE(nearColor(image.pixelColor(17, 0), edge));
    EXPECT_EQ(image.pixelColor(17, 4), inside);
    EXPECT_EQ(image.pixelColor(GetParam().onSymbol), symbol) << "the symbol itself is drawn";
}

TEST_P(ButtonPictureTest, DisabledPictureIsGrey)
{
    const bool check = GetParam().symbol == ButtonSymbol::Check;
    const QImage image = buttonPicture(GetParam().symbol, false).toImage();
    EXPECT_TRUE(nearColor(image.pixelColor(17, 0), ScreenColors::disabledFill));
    EXPECT_EQ(image.pixelColor(GetParam().onSymbol),
              check ? ScreenColors::white : ScreenColors::disabledFill);
    // Scans the blended edges too, where a trace of the enabled colours could survive although the
    // sampled points are grey.
    EXPECT_FALSE(hasPixel(image, isSaturated));
}

// Every ringed symbol's strokes cross the middle pixel; the check's mark bends at (14, 22).
const PictureCase pictureCases[] = {
    {"Check", ButtonSymbol::Check, {14, 22}},
    {"Cross", ButtonSymbol::Cross, {17, 17}},
    {"ArrowUp", ButtonSymbol::ArrowUp, {17, 17}},
    {"ArrowDown", ButtonSymbol::ArrowDown, {17, 17}},
    {"ArrowRight", ButtonSymbol::ArrowRight, {17, 17}},
    {"ArrowLeft", ButtonSymbol::ArrowLeft, {17, 17}},
    {"DoubleArrowRight", ButtonSymbol::DoubleArrowRight, {17, 17}},
    {"DoubleArrowLeft", ButtonSymbol::DoubleArrowLeft, {17, 17}},
};

INSTANTIATE_TEST_SUITE_P(Symbols, ButtonPictureTest, testing::ValuesIn(pictureCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ButtonPictureScaleTest, TwiceThePixelRatioDrawsAtTwiceTheResolution)
{
    const QPixmap pixmap = buttonPicture(ButtonSymbol::ArrowRight, true, 2.0);
    EXPECT_EQ(pixmap.size(), QSize(68, 68));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
    const QImage image = pixmap.toImage();
    // Pixel coordinates ignore the ratio: row 34 is logical row 17, and x 20 to 32 is logical 10
    // to 16. An unbroken run of exact accent shows that the shaft is drawn at this size.
    for (int x = 20; x <= 32; ++x)
        EXPECT_EQ(image.pixelColor(x, 34), ScreenColors::accent) << "shaft at x " << x;
}

void configureConfirm(TBlendedBitBtn &button)
{
    button.setShape(ButtonShape::RoundRect);
    button.setFillColor(ScreenColors::confirmFill);
    button.setPressedFillColor(ScreenColors::grey);
    button.setPressedFontColor(ScreenColors::white);
    button.setDisabledFillColor(ScreenColors::disabledFill);
    button.setDisabledFontColor(ScreenColors::white);
    button.setText(QStringLiteral("C&onfirmar"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    button.setFont(font);
    button.setFontColor(ScreenColors::white);
    button.setPicturePlacement(PicturePlacement::AboveCaption);
    button.setSymbol(ButtonSymbol::Check);
}

// Pressing swaps the palette's window and text colours. The colours are read once, so a later
// palette change does not reach the button.
void configureWindowColoured(TBlendedBitBtn &button, ButtonShape shape, ButtonSymbol symbol)
{
    const QPalette palette = button.palette();
    button.setShape(shape);
    button.setFillColor(palette.color(QPalette::Window));
    button.setPressedFillColor(palette.color(QPalette::WindowText));
    button.setPressedFontColor(palette.color(QPalette::Window));
    button.setDisabledFillColor(ScreenColors::white);
    button.setDisabledFontColor(ScreenColors::white);
    button.setSymbol(symbol);
}

void configureExit(TBlendedBitBtn &button)
{
    configureWindowColoured(button, ButtonShape::RoundRect, ButtonSymbol::Cross);
    // The 34 px picture and a margin of 2 need 38 px, which fits the 40 px button on the sheet.
    button.setMargin(2);
    button.setSpacing(0);
}

struct SheetButton
{
    QSize size;
    std::function<void(TBlendedBitBtn &)> configure;
};

std::function<void(TBlendedBitBtn &)> navigation(ButtonSymbol symbol)
{
    // Captures the symbol by value, as the returned function runs after this call has ended.
    return [symbol](TBlendedBitBtn &button) {
        configureWindowColoured(button, ButtonShape::Circle, symbol);
    };
}

// The screen's ten buttons in rows: normal, held down, disabled. Saved for a visual check.
TEST(ScreenButtonsSheetTest, RendersEachStateWithItsFill)
{
    const SheetButton buttons[] = {
        {{110, 75}, configureConfirm},
        {{40, 40}, configureExit},
        {{50, 50}, navigation(ButtonSymbol::ArrowUp)},
        {{50, 50}, navigation(ButtonSymbol::ArrowDown)},
        {{50, 50}, navigation(ButtonSymbol::ArrowRight)},
        {{50, 50}, navigation(ButtonSymbol::ArrowLeft)},
        {{50, 50}, navigation(ButtonSymbol::DoubleArrowRight)},
        {{50, 50}, navigation(ButtonSymbol::DoubleArrowLeft)},
        {{50, 50}, navigation(ButtonSymbol::ArrowRight)},
        {{50, 50}, navigation(ButtonSymbol::ArrowLeft)},
    };
    constexpr int gap = 10;
    // The tallest button, 75 px, plus the gap.
    constexpr int rowHeight = 85;
    QWidget sheet;
    std::vector<TBlendedBitBtn *> placed;
    for (int row = 0; row < 3; ++row) {
        int x = gap;
        for (const SheetButton &spec : buttons) {
            auto *button = new TBlendedBitBtn(&sheet);
            spec.configure(*button);
            button->setGeometry(QRect(QPoint(x, gap + row * rowHeight), spec.size));
            // Sets the pressed look directly, without mouse events, so that a whole row can be
            // down at once.
            button->setDown(row == 1);
            button->setEnabled(row != 2);
            placed.push_back(button);
            x += spec.size.width() + gap;
        }
        // x has already moved past the last button and its gap: the widths and gaps add up to 660,
        // and the height is 10 + 3 * 85 = 265.
        sheet.resize(x, gap + 3 * rowHeight);
    }
    const QImage image = sheet.grab().toImage();
    // A relative path, so the picture lands in the working directory and replaces the one from the
    // previous run; a directory that cannot be written fails the test.
    EXPECT_TRUE(image.save(QStringLiteral("blendedbitbtn_sheet.png")));

    for (const TBlendedBitBtn *button : placed) {
        // Disabled is tested first, so it takes precedence over down.
        const QColor expected = !button->isEnabled() ? button->disabledFillColor()
            : button->isDown()                       ? button->pressedFillColor()
                                                     : button->fillColor();
        // Two pixels in at mid-height is inside both shapes and clear of the picture: even in the
        // 40 px button, a centred 34 px picture starts at column 3.
        const QPoint fillSample(button->x() + 2, button->geometry().center().y());
        EXPECT_EQ(image.pixelColor(fillSample), expected) << "button at " << button->x();
    }
}

// A picture taken from the cache paints the pixels its drawing paints, on every background,
// state and pixel ratio, at whole and at half pixels.
TEST(ButtonPictureCacheTest, CachedPicturesPaintTheDrawingsPixels)
{
    const QColor backgrounds[] = {ScreenColors::white, Qt::black, ScreenColors::disabledFill,
                                  ScreenColors::accent, Qt::transparent};
    // The loops make 8 * 2 * 3 * 5 * 2 = 480 combinations, each compared twice.
    for (const PictureCase &picture : pictureCases) {
        for (const bool enabled : {true, false}) {
            for (const qreal ratio : {1.0, 2.0, 1.5}) {
                for (const QColor &background : backgrounds) {
                    for (const QPointF at : {QPointF(3, 2), QPointF(3.5, 2)}) {
                        const auto render = [&](bool cached) {
                            QImage image(QSize(40, 40) * ratio,
                                         QImage::Format_ARGB32_Premultiplied);
                            // Set before the painter starts, so that the box is given in logical
                            // units: the 40 px image is 60 device pixels wide at ratio 1.5.
                            image.setDevicePixelRatio(ratio);
                            // The same colour is passed to drawButtonPicture, which has to be told
                            // what the picture will lie on.
                            image.fill(background);
                            QPainter painter(&image);
                            // The ratio decides where the box falls on the device: x 3.5 stays a
                            // half pixel at ratio 1, becomes 7 at 2 and 5.25 at 1.5, while x 3
                            // becomes 4.5 at 1.5.
                            const QRectF box(at, QSizeF(34, 34));
                            if (cached)
                                drawButtonPicture(painter, box, picture.symbol, enabled,
                                                  background);
                            else
                                paintButtonPicture(painter, box, picture.symbol, enabled);
                            return image;
                        };
                        for (int pass = 0; pass < 2; ++pass) { // rendered, then from the cache
                            EXPECT_EQ(render(true), render(false))
                                << picture.name << (enabled ? " enabled" : " disabled") << " at "
                                << ratio << "x on " << background.name().toStdString() << " at x "
                                << at.x();
                        }
                    }
                }
            }
        }
    }
}

// Buttons look the same with their symbols' cached pictures as with the drawings, in every
// state, over a parent of another colour: the screen's round and confirm buttons, and a circle
// no larger than its picture, whose corners the picture's backdrop must leave alone.
TEST(ButtonPictureCacheTest, ButtonsLookAsWithTheDrawings)
{
    struct Case
    {
        const char *name;
        ButtonShape shape;
        QSize size;
        ButtonSymbol symbol;
        QColor fill;
        QString caption;
    };
    // The odd widths put a centred picture on a half pixel: (49 - 34) / 2 = 7.5 and (95 - 34) / 2
    // = 30.5. The tight circle leaves no room around its picture.
    const Case cases[] = {
        {"round",
         ButtonShape::Circle,
         {49, 46},
         ButtonSymbol::DoubleArrowLeft,
         ScreenColors::white,
         {}},
        {"confirm",
         ButtonShape::RoundRect,
         {95, 61},
         ButtonSymbol::Check,
         ScreenColors::confirmFill,
         QStringLiteral("C&onfirmar")},
        {"tight_circle",
         ButtonShape::Circle,
         {34, 34},
         ButtonSymbol::ArrowUp,
         ScreenColors::disabledFill,
         {}},
    };
    for (const Case &c : cases) {
        for (int state = 0; state < 3; ++state) {
            // Indexed by the cached flag: 1 holds the symbol version, 0 the drawn one.
            QImage images[2];
            for (const bool cached : {true, false}) {
                QWidget parent;
                parent.setAutoFillBackground(true);
                // The accent surround makes a backdrop that spills past the circle's edge visible
                // in the comparison.
                parent.setPalette(QPalette(ScreenColors::accent));
                parent.resize(100, 70);
                auto *button = new TBlendedBitBtn(&parent);
                button->setShape(c.shape);
                button->setGeometry(QRect(QPoint(1, 2), c.size));
                button->setFillColor(c.fill);
                button->setPressedFillColor(Qt::black);
                button->setDisabledFillColor(ScreenColors::white);
                button->setText(c.caption);
                if (cached) {
                    button->setSymbol(c.symbol);
                } else {
                    // Capturing the case by reference is enough, because the button is painted and
                    // destroyed within this iteration.
                    button->setPicture([&c](QPainter &painter, const QRectF &box) {
                        paintButtonPicture(painter, box, c.symbol, true);
                    });
                    button->setDisabledPicture([&c](QPainter &painter, const QRectF &box) {
                        paintButtonPicture(painter, box, c.symbol, false);
                    });
                }
                // State 0 is normal, 1 held down and 2 disabled.
                button->setDown(state == 1);
                button->setEnabled(state != 2);
                // Grabs the parent rather than the button, so the surroundings at the button's
                // corners are compared too. The image must be taken here, as the parent and its
                // button end with the iteration.
                images[cached] = parent.grab().toImage();
            }
            EXPECT_EQ(images[true], images[false]) << c.name << " in state " << state;
        }
    }
}

} // namespace
} // namespace juntamesa
