// The form's stored layout: every component at its place, size, font and colour, in creation
// order (later components stack above earlier ones; the two panels lie above all).
#include "client/ButtonPictures.h"
#include "client/LiveListNotice.h"
#include "client/ScreenColors.h"
#include "client/TDBGrid.h"
#include "client/TFooterLabel.h"
#include "client/TShape.h"
#include "client/TfrmJuntarMesa.h"
#include "shared/controls/CentreDialog.h"
#include "shared/controls/TBlendedBitBtn.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QtMath>

namespace juntamesa {

namespace {

// Centres the form on the primary screen's available area whenever it is shown; a dialog without
// a parent would otherwise be centred on the screen under the pointer.
class PrimaryScreenCentring : public QObject
{
public:
    explicit PrimaryScreenCentring(QDialog *form) : QObject(form)
    {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            centreDialog(*static_cast<QDialog *>(watched), nullptr);
        return false;
    }
};

// Sizes are in pixels, not points, to match the fixed pixel geometry of the form whatever the
// screen's font resolution.
QFont arial(int pixels, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel *label(QWidget *form, const QString &text, const QRect &geometry, const QFont &font)
{
    auto *result = new QLabel(text, form);
    result->setGeometry(geometry);
    result->setFont(font);
    // Without a filled background, whatever lies beneath the label shows around its text.
    result->setAutoFillBackground(false);
    return result;
}

// A move button's letter: at its stored place, widened where the letter's drawing needs more
// room than the stored width, so that no scale factor cuts it.
QLabel *letterLabel(QWidget *form, const QString &letter, QRect geometry)
{
    const QFont font = arial(11, true);
    const QFontMetricsF metrics(font);
    // Takes the larger of the advance and the drawn right edge, since a glyph can reach past its
    // advance, then adds a spare pixel. If the larger is 7.4, needed is 8 + 1 = 9 and a stored
    // width of 8 grows to 9; the left edge does not move.
    const int needed
        = qCeil(qMax(metrics.horizontalAdvance(letter), metrics.boundingRect(letter).right() + 1))
        + 1;
    geometry.setWidth(qMax(geometry.width(), needed));
    return label(form, letter, geometry, font);
}

// The system's window and window-text colours: the background and text of editable fields.
QColor systemWindow()
{
    return QApplication::palette().color(QPalette::Base);
}

QColor systemWindowText()
{
    return QApplication::palette().color(QPalette::Text);
}

TBlendedBitBtn *roundButton(QWidget *form, const QRect &geometry, ButtonSymbol symbol)
{
    auto *button = new TBlendedBitBtn(form);
    button->setGeometry(geometry);
    button->setShape(ButtonShape::Circle);
    button->setFillColor(systemWindow());
    button->setPressedFillColor(systemWindowText());
    button->setPressedFontColor(systemWindow());
    button->setDisabledFillColor(ScreenColors::white);
    button->setDisabledFontColor(ScreenColors::white);
    setButtonSymbol(*button, symbol);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The panel must already have its geometry, because the client area is measured here once and does
// not follow later resizing.
TDBGrid *gridInPanel(QFrame *panel, const QRect &geometry)
{
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel->setLineWidth(1);
    // The grid lies partly outside the panel's client area: only its column shows, its right part
    // and scroll bar are cut off.
    auto *clientArea = new QWidget(panel);
    // Read after the frame is set, so the 1-pixel border is excluded: a panel of 85 by 228 leaves
    // 83 by 226. As the grid's parent, this widget clips it, and the border stays visible.
    clientArea->setGeometry(panel->contentsRect());
    auto *grid = new TDBGrid(clientArea);
    grid->setGeometry(geometry);
    grid->setFont(arial(11, false));
    grid->setFrameStyle(QFrame::NoFrame);
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->horizontalHeader()->setFixedHeight(20);
    grid->horizontalHeader()->setFont(arial(13, true));
    return grid;
}

} // namespace

void TfrmJuntarMesa::createComponents()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Agrupar Mesas"));
    setFixedSize(460, 290);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Qt::black);
    colors.setColor(QPalette::WindowText, Qt::black);
    setPalette(colors);
    setAutoFillBackground(true);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPixelSize(11);
    setFont(formFont);
    new PrimaryScreenCentring(this);

    Shape1 = new TShape(this);
    Shape1->setGeometry(0, 0, 460, 290);
    Shape1->setPen(ScreenColors::accent, 2);
    Shape1->setBrush(ScreenColors::white);

    lblCabec = label(this, QStringLiteral("Agrupar Mesas"), {9, 7, 422, 21}, arial(16, true));
    lblCabec->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    sbtConfirmar = new TBlendedBitBtn(this);
    sbtConfirmar->setGeometry(359, 208, 95, 61);
    sbtConfirmar->setShape(ButtonShape::RoundRect);
    sbtConfirmar->setFillColor(ScreenColors::confirmFill);
    sbtConfirmar->setPressedFillColor(ScreenColors::grey);
    sbtConfirmar->setPressedFontColor(ScreenColors::white);
    sbtConfirmar->setDisabledFillColor(ScreenColors::disabledFill);
    sbtConfirmar->setDisabledFontColor(ScreenColors::white);
    sbtConfirmar->setFontColor(ScreenColors::white);
    sbtConfirmar->setFont(arial(13, true));
    sbtConfirmar->setText(QStringLiteral("C&onfirmar"));
    sbtConfirmar->setPicturePlacement(PicturePlacement::AboveCaption);
    setButtonSymbol(*sbtConfirmar, ButtonSymbol::Check);
    sbtConfirmar->setFocusPolicy(Qt::NoFocus);

    Label3 = letterLabel(this, QStringLiteral("C"), {200, 155, 8, 14});

    lblCodTela = new TFooterLabel(454, this);
    lblCodTela->setGeometry(316, 272, 138, 14);
    lblCodTela->setFont(arial(11, false));
    QPalette grey = lblCodTela->palette();
    grey.setColor(QPalette::WindowText, ScreenColors::grey);
    lblCodTela->setPalette(grey);
    lblCodTela->setText(QStringLiteral("F1 - Menu Fiscal - Dul47152"));

    sbtSair = new TBlendedBitBtn(this);
    sbtSair->setGeometry(413, 4, 37, 30);
    sbtSair->setShape(ButtonShape::RoundRect);
    sbtSair->setFillColor(systemWindow());
    sbtSair->setPressedFillColor(systemWindowText());
    sbtSair->setPressedFontColor(systemWindow());
    sbtSair->setDisabledFillColor(ScreenColors::white);
    sbtSair->setDisabledFontColor(ScreenColors::white);
    sbtSair->setMargin(2);
    sbtSair->setSpacing(0);
    setButtonSymbol(*sbtSair, ButtonSymbol::Cross);
    sbtSair->setFocusPolicy(Qt::NoFocus);

    blbTabAnterior = roundButton(this, {38, 50, 49, 46}, ButtonSymbol::ArrowUp);
    sbtProxOrig = roundButton(this, {38, 155, 49, 46}, ButtonSymbol::ArrowDown);
    sbtAntDest = roundButton(this, {358, 50, 49, 46}, ButtonSymbol::ArrowUp);
    sbtProxDest = roundButton(this, {358, 155, 49, 46}, ButtonSymbol::ArrowDown);
    // A finger held on an arrow goes on moving the row, as a held arrow key does.
    for (TBlendedBitBtn *arrow : {blbTabAnterior, sbtProxOrig, sbtAntDest, sbtProxDest})
        arrow->setAutoRepeat(true);
    sbtAdicionar = roundButton(this, {203, 50, 49, 46}, ButtonSymbol::ArrowRight);
    sbtRemover = roundButton(this, {203, 203, 49, 46}, ButtonSymbol::ArrowLeft);
    sbtAdicionarT = roundButton(this, {203, 98, 49, 46}, ButtonSymbol::DoubleArrowRight);
    sbtRemoverT = roundButton(this, {203, 155, 49, 46}, ButtonSymbol::DoubleArrowLeft);

    Label2 = letterLabel(this, QStringLiteral("B"), {200, 96, 7, 14});
    Label1 = letterLabel(this, QStringLiteral("A"), {200, 51, 8, 14});
    Label4 = letterLabel(this, QStringLiteral("D"), {201, 206, 7, 14});

    Panel1 = new QFrame(this);
    Panel1->setGeometry(272, 42, 85, 228);
    dbgMesaJun = gridInPanel(Panel1, {-2, -2, 127, 231});
    Panel2 = new QFrame(this);
    Panel2->setGeometry(90, 42, 85, 228);
    dbgMesa = gridInPanel(Panel2, {-1, -2, 127, 230});
    setTabOrder(dbgMesaJun, dbgMesa);

    // Under the title, over the lists: what the database did to them while the screen was open.
    lblListNotice = new LiveListNotice(this);
    lblListNotice->setObjectName(QStringLiteral("lblListNotice"));
    lblListNotice->setGeometry(9, 27, 400, 14);
    lblListNotice->setFont(arial(11, true));
    lblListNotice->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QPalette accent = lblListNotice->palette();
    accent.setColor(QPalette::WindowText, ScreenColors::accent);
    lblListNotice->setPalette(accent);

    dbgMesa->setDataSource(&cdsMesaVen, &dtsMesaVen);
    dbgMesaJun->setDataSource(&cdsMesaJun, &dtsMesaJun);
    for (TDBGrid *grid : {dbgMesa, dbgMesaJun})
        grid->horizontalHeader()->resizeSection(0, 81);
}

} // namespace juntamesa
