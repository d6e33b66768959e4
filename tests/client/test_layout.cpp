// The screen as drawn: places and stacking of the components, colours of the rendered screen,
// the grids' single visible column, the footer growing left, the fonts and the form's keys.
#include "PacketText.h"
#include "ScreenFixture.h"
#include "StoreBuilder.h"
#include "client/TDBGrid.h"
#include "client/TFooterLabel.h"
#include "client/TShape.h"
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "shared/controls/TBlendedBitBtn.h"

#include <QApplication>
#include <QFontInfo>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

// GoogleTest finds a PrintTo by the namespace of its argument, so the overloads must live where
// QPoint and QRect do, which these macros open when Qt is built inside a namespace. Without them a
// failed comparison would print raw bytes instead of coordinates.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QPoint &point, std::ostream *os)
{
    *os << '(' << point.x() << ", " << point.y() << ')';
}
inline void PrintTo(const QRect &rect, std::ostream *os)
{
    *os << '(' << rect.x() << ", " << rect.y() << ", " << rect.width() << ", " << rect.height()
        << ')';
}
QT_END_NAMESPACE

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QColor accent(0xCC, 0x5B, 0x2C);
const QColor disabledGrey(0xCC, 0xCC, 0xCC);
const QColor muted(0xF2, 0xD6, 0xCA);
// The full text of the refusal when no table has been moved. Message lists are compared whole, so
// the longer refusal for a single table would not match.
const QString opeInv
    = QStringLiteral("Operação bloqueada. Mesas a serem agrupadas devem ser informadas.");

bool near(const QColor &a, const QColor &b, int tolerance)
{
    // Each channel is compared by itself and the limit is included: disabledGrey with tolerance 6
    // accepts 198 to 210 in red, green and blue.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of the rectangle whose colour lies within tolerance of the colour.
int countNear(const QImage &image, const QRect &area, const QColor &color, int tolerance)
{
    int count = 0;
    // QRect's bottom and right are the last pixels inside, hence <=. An area of 40 by 17 at (110,
    // 43) covers x 110 to 149 and y 43 to 59, 680 pixels. The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += near(image.pixelColor(x, y), color, tolerance) ? 1 : 0;
    return count;
}

// The next control that Tab reaches from the widget.
QWidget *nextTabStop(QWidget *widget)
{
    QWidget *next = widget->nextInFocusChain();
    // The focus chain is a ring, so the walk ends at the widget itself when no other control takes
    // Tab. The policy is tested as a bit because StrongFocus and WheelFocus include TabFocus.
    // Hidden or disabled controls are not skipped.
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

QImage shot(QWidget &form)
{
    // The tests read pixels at widget coordinates, which holds only at a device pixel ratio of 1;
    // at 2 every position would be doubled.
    return form.grab().toImage();
}

// Counts the key presses that reach a widget itself, after the form's preview.
class KeySpy : public QObject
{
public:
    // The target is not owned. Qt drops the filter when the spy is destroyed, so a spy may live on
    // the stack of a script.
    KeySpy(QWidget *target, int key) : m_key(key) { target->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only the press is counted; a key click also sends a release, which would make it two.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == m_key)
            ++m_count;
        // Returning false passes the event on, so the spy does not change what it observes.
        return false;
    }

private:
    int m_key;
    int m_count = 0;
};

class ScreenLayout : public ScreenTest
{
protected:
    // Three tables fill the available list, while the grouped list starts empty. Later checks rely
    // on this: a size of 3, and 01 as the first table to move.
    void arrange(StoreBuilder &store) override { store.mesasOcupadas({"01", "02", "03"}); }

    // Opens a new group's screen, focus on the list of tables to group, and runs the script.
    void onScreen(const std::function<void(TfrmJuntarMesa &)> &script)
    {
        const QString error = openScreen({}, [&](TfrmJuntarMesa &form) {
            // The focus decides more than where keys go: the available grid, left without the
            // keyboard, draws its current row muted, and the colour test looks for that.
            form.dbgMesaJun->setFocus();
            script(form);
        });
        // If the screen failed to open, the script and all its checks would be skipped; the empty
        // error is what proves that they ran.
        EXPECT_EQ(error, QString());
    }
};

TEST_P(ScreenLayout, TheFormIsAFramelessBlackDialogCentredOnThePrimaryScreensAvailableArea)
{
    onScreen([](TfrmJuntarMesa &form) {
        EXPECT_EQ(form.size(), QSize(460, 290));
        EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Agrupar Mesas"));
        EXPECT_EQ(form.parentWidget(), nullptr);
        EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::black));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Measured from the corner of the available area, which need not be (0, 0) when a panel
        // takes part of the screen. With 1024 by 768 available at the origin, the form stands at
        // (282, 239).
        EXPECT_EQ(form.geometry().topLeft(),
                  screen.topLeft()
                      + QPoint((screen.width() - 460) / 2, (screen.height() - 290) / 2));
    });
}

TEST_P(ScreenLayout, ComponentsStandAtTheirPlacesInCreationOrderWithThePanelsOnTop)
{
    onScreen([](TfrmJuntarMesa &form) {
        struct Place
        {
            const char *name;
            QWidget *widget;
            QRect geometry;
        };
        // The order of the rows is an expectation too: it is compared with the stacking below, so
        // a new visible control on the form needs its row at the right position.
        const Place places[] = {
            {"Shape1", form.Shape1, {0, 0, 460, 290}},
            {"lblCabec", form.lblCabec, {9, 7, 422, 21}},
            {"sbtConfirmar", form.sbtConfirmar, {359, 208, 95, 61}},
            {"Label3", form.Label3, {200, 155, 8, 14}},
            {"lblCodTela", form.lblCodTela, {}},
            {"sbtSair", form.sbtSair, {413, 4, 37, 30}},
            {"blbTabAnterior", form.blbTabAnterior, {38, 50, 49, 46}},
            {"sbtProxOrig", form.sbtProxOrig, {38, 155, 49, 46}},
            {"sbtAntDest", form.sbtAntDest, {358, 50, 49, 46}},
            {"sbtProxDest", form.sbtProxDest, {358, 155, 49, 46}},
            {"sbtAdicionar", form.sbtAdicionar, {203, 50, 49, 46}},
            {"sbtRemover", form.sbtRemover, {203, 203, 49, 46}},
            {"sbtAdicionarT", form.sbtAdicionarT, {203, 98, 49, 46}},
            {"sbtRemoverT", form.sbtRemoverT, {203, 155, 49, 46}},
            {"Label2", form.Label2, {200, 96, 7, 14}},
            {"Label1", form.Label1, {200, 51, 8, 14}},
            {"Label4", form.Label4, {201, 206, 7, 14}},
            {"Panel1", form.Panel1, {272, 42, 85, 228}},
            {"Panel2", form.Panel2, {90, 42, 85, 228}},
        };
        QList<QWidget *> expectedOrder;
        for (const Place &place : places) {
            expectedOrder.append(place.widget);
            EXPECT_EQ(place.widget->parentWidget(), &form) << place.name;
            EXPECT_TRUE(place.widget->isVisible()) << place.name;
            // The footer has no rectangle here because its place depends on its text; a test of
            // its own checks it.
            if (place.geometry.isNull())
                continue;
            // The width of the expected rectangle singles out the four letters, 7 or 8 wide;
            // lblCabec, also a label but 422 wide, is compared exactly.
            if (qobject_cast<QLabel *>(place.widget) && place.geometry.width() < 10) {
                // A letter stands at its place and widens only where its drawing needs room.
                const QRect g = place.widget->geometry();
                EXPECT_EQ(g.topLeft(), place.geometry.topLeft()) << place.name;
                EXPECT_EQ(g.height(), place.geometry.height()) << place.name;
                EXPECT_GE(g.width(), place.geometry.width()) << place.name;
            } else {
                EXPECT_EQ(place.widget->geometry(), place.geometry) << place.name;
            }
        }
        QList<QWidget *> stacking;
        // Qt keeps child widgets in stacking order, lowest first, and moves a raised one to the
        // end of the list. Children that are not widgets, and hidden widgets, take no part.
        for (QObject *child : form.children())
            if (auto *widget = qobject_cast<QWidget *>(child); widget && widget->isVisible())
                stacking.append(widget);
        EXPECT_EQ(stacking, expectedOrder) << "bottom to top";
    });
}

// The grids lie partly outside their panels: the panel's client area shows the single column,
// the grid's right part and its scroll bar are cut off.
TEST_P(ScreenLayout, EachPanelShowsItsGridsSingleColumnAndHidesTheScrollBar)
{
    onScreen([](TfrmJuntarMesa &form) {
        struct Grid
        {
            const char *name;
            QFrame *panel;
            TDBGrid *grid;
            QRect geometry;
        };
        // The small negative offsets push the grid's own edge out of sight, and the width of 127
        // carries its right side far beyond the panel's 85.
        const Grid grids[] = {
            {"dbgMesaJun", form.Panel1, form.dbgMesaJun, {-2, -2, 127, 231}},
            {"dbgMesa", form.Panel2, form.dbgMesa, {-1, -2, 127, 230}},
        };
        for (const Grid &g : grids) {
            // The grid is a child of an inner area, not of the panel, so that the area clips it
            // inside the border: 85 by 228 less one pixel on every side leaves 83 by 226 at (1,
            // 1).
            QWidget *clientArea = g.grid->parentWidget();
            EXPECT_EQ(clientArea->parentWidget(), g.panel) << g.name;
            EXPECT_EQ(clientArea->geometry(), QRect(1, 1, 83, 226)) << g.name << ": single line";
            EXPECT_EQ(g.grid->geometry(), g.geometry) << g.name;
            // ASSERT leaves the script here, as what follows reads column 0 and would mean nothing
            // without it.
            ASSERT_EQ(g.grid->model()->columnCount(), 1) << g.name;
            EXPECT_EQ(g.grid->model()->headerData(0, Qt::Horizontal).toString(),
                      QStringLiteral("Mesa"));
            EXPECT_EQ(g.grid->columnWidth(0), 81) << g.name << ": survives loading the list";
            // Interactive keeps the width it was given; a stretching or content-sized column would
            // change when rows are loaded.
            EXPECT_EQ(g.grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
            // The column covers x 0 to 80 of the viewport, so 81 is the first position after it,
            // and in the panel's coordinates it may equal the panel's width but not exceed it.
            const int columnEnd = g.grid->viewport()->mapTo(g.panel, QPoint(81, 0)).x();
            EXPECT_LE(columnEnd, g.panel->width()) << g.name << ": the column shows whole";
            QScrollBar *bar = g.grid->verticalScrollBar();
            // Asks whether the bar is shown within the grid, whatever clips it: it must be present
            // and cut off, not switched off. The grids end at x 126 and 127 of the panel, which
            // leaves room for a bar that starts at 85 or later.
            EXPECT_TRUE(bar->isVisibleTo(g.grid)) << g.name;
            EXPECT_GE(bar->mapTo(g.panel, QPoint(0, 0)).x(), g.panel->width())
                << g.name << ": the scroll bar lies outside the panel";
        }
        EXPECT_EQ(form.focusWidget(), form.dbgMesaJun);
        EXPECT_EQ(nextTabStop(form.dbgMesaJun), form.dbgMesa) << "tab order";
    });
}

TEST_P(ScreenLayout, ArialResolvesToLiberationSansAtTheLayoutsSizes)
{
    onScreen([](TfrmJuntarMesa &form) {
        struct Text
        {
            const char *name;
            QFont font;
            int pixels;
            bool bold;
        };
        const Text texts[] = {
            {"lblCabec", form.lblCabec->font(), 16, true},
            {"sbtConfirmar", form.sbtConfirmar->font(), 13, true},
            {"lblCodTela", form.lblCodTela->font(), 11, false},
            {"Label1", form.Label1->font(), 11, true},
            {"dbgMesa cells", form.dbgMesa->font(), 11, false},
            {"dbgMesaJun title", form.dbgMesaJun->horizontalHeader()->font(), 13, true},
        };
        for (const Text &t : texts) {
            // QFont holds only what was asked for; QFontInfo reports the font that was really
            // matched, so a machine without Liberation Sans fails here instead of shifting the
            // layout unnoticed.
            const QFontInfo info(t.font);
            EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans")) << t.name;
            EXPECT_EQ(info.pixelSize(), t.pixels) << t.name;
            EXPECT_EQ(info.bold(), t.bold) << t.name;
        }
    });
}

TEST_P(ScreenLayout, TheRenderedScreenHasTheLayoutsColours)
{
    onScreen([](TfrmJuntarMesa &form) {
        const QImage image = shot(form);
        struct Pixel
        {
            const char *why;
            QPoint at;
            QColor color;
        };
        // Points are chosen clear of text and pictures, so they can be compared exactly. For
        // instance x 172 lies past the end of the 81 pixel column and before the panel's right
        // border at 174, and (100, 250) lies below the three rows of the list. Moving a control
        // means choosing its points again.
        const Pixel pixels[] = {
            {"frame outline at the corner", {0, 0}, accent},
            {"frame outline is 2 px wide", {1, 145}, accent},
            {"frame outline on the right", {458, 145}, accent},
            {"frame fill inside the outline", {3, 145}, Qt::white},
            {"confirm button fill", {364, 238}, QColor(0x22, 0xDD, 0x64)},
            {"panel's single-line border", {90, 150}, Qt::black},
            {"available grid's title background", {93, 50}, accent},
            {"grouped grid's title background", {276, 50}, accent},
            {"title row beyond the column is the grid's white", {172, 50}, Qt::white},
            {"grid cells' white background", {100, 250}, Qt::white},
            {"the list without the keyboard shows its current row muted", {94, 70}, muted},
        };
        // Names such as #cc5b2c leave out the alpha channel and can be read in a failure message.
        for (const Pixel &p : pixels)
            EXPECT_EQ(image.pixelColor(p.at).name(), p.color.name()) << p.why;
        // Text is smoothed at its edges, so its exact pixels depend on the rasteriser. The test
        // asks for a minimum number of nearly matching pixels within the title row, and below it
        // within the rows.
        const QRect title(110, 43, 40, 17);
        EXPECT_GT(countNear(image, title, Qt::white, 40), 10) << "white title text";
        EXPECT_GT(countNear(image, QRect(100, 80, 60, 15), Qt::black, 60), 5) << "black cell text";
    });
}

TEST_P(ScreenLayout, ADisabledMoveButtonIsWhiteWithAGreyPictureAndIgnoresClicks)
{
    onScreen([](TfrmJuntarMesa &form) {
        form.sbtAdicionar->setEnabled(false);
        const QImage image = shot(form);
        const QRect button = form.sbtAdicionar->geometry();
        EXPECT_EQ(image.pixelColor(button.left() + 4, button.center().y()).name(),
                  QColor(Qt::white).name())
            << "white fill beside the picture";
        // The wide tolerance also catches smoothed edges that still carry some accent. Grey is not
        // mistaken for it: its green is 204 against the accent's 91, a difference of 113.
        EXPECT_EQ(countNear(image, button, accent, 60), 0) << "no accent left";
        EXPECT_GT(countNear(image, button, disabledGrey, 6), 20) << "the picture in grey";
        click(form.sbtAdicionar);
        EXPECT_TRUE(tablesOf(form.cdsMesaJun).isEmpty());
        EXPECT_EQ(tablesOf(form.cdsMesaVen).size(), 3);

        // The same click on the enabled button shows that it does hit its target, so the lack of
        // effect above came from the disabled state.
        form.sbtAdicionar->setEnabled(true);
        click(form.sbtAdicionar);
        EXPECT_EQ(tablesOf(form.cdsMesaJun), QStringList {QStringLiteral("01")})
            << "enabled again, the same click moves the table";
    });
}

TEST_P(ScreenLayout, TheFooterGrowsLeftWithItsRightEdgeAt454)
{
    onScreen([](TfrmJuntarMesa &form) {
        // The long text has to come last, because the checks after the loop look at the label as
        // the last round left it.
        const QString texts[] = {
            QStringLiteral("F1"),
            QStringLiteral("F1 - Menu Fiscal - Dul47152 - v1.0.0 - um rodapé bem mais longo"),
        };
        for (const QString &text : texts) {
            form.lblCodTela->setText(text);
            const QRect geometry = form.lblCodTela->geometry();
            // Written as x plus width because QRect::right() would give 453, the last pixel
            // inside.
            EXPECT_EQ(geometry.x() + geometry.width(), 454) << text.toStdString();
            EXPECT_EQ(geometry.y(), 272);
            EXPECT_EQ(geometry.height(), 14);
            EXPECT_GE(geometry.width(), form.lblCodTela->fontMetrics().horizontalAdvance(text))
                << "sized to its text";
        }
        // With the right edge fixed at 454, an x below 316 means a label wider than 138 pixels.
        EXPECT_LT(form.lblCodTela->x(), 316) << "a long text grows to the left";
        EXPECT_TRUE(form.lblCodTela->alignment().testFlag(Qt::AlignRight));
    });
}

// Form means that no control has the focus and the form itself receives the key.
enum class Focus { GroupedList, AvailableList, Form };

// reachesGrid is how many presses the spied grid must see: 1 when a grid has the focus, also for
// Esc, which closes the screen, and 0 when the form has it. messages and menus count only what
// this one key caused.
struct KeyCase
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Focus focus;
    QStringList messages;
    bool staysOpen;
    int menus;
    int reachesGrid;
};

// Keys go in through the window, as the platform delivers them, to whatever has the focus.
TEST_P(ScreenLayout, FormKeysAreHandledOnceAndTheKeyGoesOnToTheGrid)
{
    const KeyCase cases[] = {
        {"Enter on the grouped list confirms",
         Qt::Key_Return,
         Qt::NoModifier,
         Focus::GroupedList,
         {opeInv},
         true,
         0,
         1},
        {"Enter on the available list confirms",
         Qt::Key_Return,
         Qt::NoModifier,
         Focus::AvailableList,
         {opeInv},
         true,
         0,
         1},
        {"Enter with no control focused confirms",
         Qt::Key_Return,
         Qt::NoModifier,
         Focus::Form,
         {opeInv},
         true,
         0,
         0},
        {"keypad Enter confirms",
         Qt::Key_Enter,
         Qt::KeypadModifier,
         Focus::GroupedList,
         {opeInv},
         true,
         0,
         1},
        {"Ctrl+Enter confirms: the modifiers are not tested",
         Qt::Key_Return,
         Qt::ControlModifier,
         Focus::GroupedList,
         {opeInv},
         true,
         0,
         1},
        {"Esc closes at once without a question",
         Qt::Key_Escape,
         Qt::NoModifier,
         Focus::GroupedList,
         {},
         false,
         0,
         1},
        {"F1 opens the fiscal menu and keeps the screen",
         Qt::Key_F1,
         Qt::NoModifier,
         Focus::AvailableList,
         {},
         true,
         1,
         1},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        onScreen([&](TfrmJuntarMesa &form) {
            // The casts give both grids the common type QWidget *, which the conditional needs to
            // combine them with the form.
            QWidget *focus = c.focus == Focus::GroupedList ? static_cast<QWidget *>(form.dbgMesaJun)
                : c.focus == Focus::AvailableList          ? static_cast<QWidget *>(form.dbgMesa)
                                                           : &form;
            focus->setFocus();
            // Without the focus where the case wants it, the counts below would describe another
            // situation, so the script stops here. That leaves only this script; the loop goes on
            // with the next case.
            ASSERT_EQ(QApplication::focusWidget(), focus);
            const QStringList available = tablesOf(form.cdsMesaVen);
            // Each case opens a screen of its own, but the recorder keeps the messages and menus
            // of the cases before it, so the counts are taken just before the key.
            const qsizetype messagesBefore = recorder().texts().size();
            const int menusBefore = recorder().menus();
            // When the form has the focus, the spy sits on the available grid to show that the key
            // does not stray there.
            KeySpy spy(focus == &form ? form.dbgMesa : focus, c.key);
            // Esc closes the screen during the key click and the form may be gone afterwards, so
            // its end is checked through the guard and the script returns before form is used
            // again.
            const QPointer<TfrmJuntarMesa> guard(&form);
            QTest::keyClick(form.windowHandle(), c.key, c.modifiers);
            EXPECT_EQ(recorder().texts().mid(messagesBefore), c.messages) << "handled exactly once";
            EXPECT_EQ(recorder().menus() - menusBefore, c.menus);
            EXPECT_EQ(spy.count(), c.reachesGrid) << "the key is never cleared";
            if (!c.staysOpen) {
                EXPECT_TRUE(guard.isNull() || !guard->isVisible());
                return;
            }
            EXPECT_TRUE(form.isVisible());
            // Enter with nothing grouped and F1 must both leave the lists as they were.
            EXPECT_EQ(tablesOf(form.cdsMesaVen), available);
            EXPECT_TRUE(tablesOf(form.cdsMesaJun).isEmpty());
        });
        EXPECT_EQ(frmJuntarMesa, nullptr);
    }
}

// Tab and Shift+Tab belong to the grid, also when it is empty or on its last row.
TEST_P(ScreenLayout, TabNeverTakesTheFocusOutOfAGrid)
{
    onScreen([](TfrmJuntarMesa &form) {
        const std::pair<const char *, TDBGrid *> grids[]
            = {{"empty dbgMesaJun", form.dbgMesaJun}, {"dbgMesa", form.dbgMesa}};
        for (const auto &[name, grid] : grids) {
            grid->setFocus();
            // With three tables listed, a Tab that moved down one row each time would be on the
            // last row by the third press. In the focus chain dbgMesa follows dbgMesaJun, so a Tab
            // that got past the grid would show at once. The focus is checked after every key, as
            // a later one could bring it back.
            for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab}) {
                QTest::keyClick(form.windowHandle(), key);
                EXPECT_EQ(QApplication::focusWidget(), grid) << name;
            }
        }
    });
}

TEST_P(ScreenLayout, AltOAnswersTheConfirmCaption)
{
    onScreen([&](TfrmJuntarMesa &form) {
        QTest::keyClick(form.windowHandle(), Qt::Key_O, Qt::AltModifier);
        // The button's reaction may come after the key click has returned, so the first message is
        // waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder().texts().isEmpty(); }));
        // Leaves time for a second message to arrive; compared at once, the list could hold one
        // entry even if the key confirmed twice.
        QTest::qWait(50);
        EXPECT_EQ(recorder().texts(), QStringList {opeInv});
        EXPECT_TRUE(form.isVisible());
    });
}

INSTANTIATE_TEST_SUITE_P(Engines, ScreenLayout, ::testing::Values(Engine::SQLite), engineName);

} // namespace
