/*
 * Paints a push button whose visible shape is also its click area, and works out where its picture
 * and caption go. Setters store a value and ask for a repaint, and those that can change the
 * wanted size ask for a new layout too. sizeHint(), pictureRect() and captionRect() measure
 * through the same helpers, so the size asked for and the layout drawn follow one set of rules.
 * paintEvent() lays fill, picture, caption and focus ring over one another in that order, with
 * colours picked by the enabled and pressed state.
 */
#include "shared/controls/TBlendedBitBtn.h"

#include "shared/controls/ScreenColors.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace juntamesa {

namespace {

constexpr qreal minimumCornerRadius = 4;
constexpr qreal focusRingInset = 3;

QPainterPath shapePath(ButtonShape shape, const QRectF &bounds)
{
    const qreal side = qMin(bounds.width(), bounds.height());
    QPainterPath path;
    if (shape == ButtonShape::Circle) {
        // The shorter side is the diameter: an 80 by 50 button shows a 50 pixel circle, and the 15
        // pixels left and right of it are neither painted nor clickable.
        path.addEllipse(bounds.center(), side / 2, side / 2);
    } else {
        // A sixth of the shorter side, but at least 4: a 60 by 48 button gets radius 8, a 20 by 18
        // one gets 4 instead of 3.
        const qreal radius = qMax(side / 6, minimumCornerRadius);
        path.addRoundedRect(bounds, radius, radius);
    }
    return path;
}

// The spacing is added even beside an empty box, so this is only for content that has both;
// stacksContent() sees to that.
QSizeF stackedSize(const QSizeF &picture, const QSizeF &caption, int spacing)
{
    return {qMax(picture.width(), caption.width()), picture.height() + spacing + caption.height()};
}

// A box of the given size, horizontally centred in bounds; vertically centred when top < 0.
QRectF placeBox(const QRectF &bounds, const QSizeF &size, qreal top)
{
    const qreal y = top < 0 ? bounds.center().y() - size.height() / 2 : bounds.top() + top;
    return {QPointF(bounds.center().x() - size.width() / 2, y), size};
}

// A picture larger than the room the button leaves it is drawn smaller, never cut.
QSizeF fitted(const QSizeF &picture, const QRectF &bounds, int margin)
{
    // A margin of -1 means "centre" and must not count as a size, hence the floor of 0. A 40 by 30
    // button with margin 2 leaves 26, so a 34 by 34 picture becomes 26 by 26.
    const qreal room = qMin(bounds.width(), bounds.height()) - 2 * qMax(margin, 0);
    // Without room the factor below would be zero or negative, so the picture keeps its size.
    if (room <= 0 || (picture.width() <= room && picture.height() <= room))
        return picture;
    return picture * (room / qMax(picture.width(), picture.height()));
}

struct ContentBoxes
{
    QRectF picture;
    QRectF caption;
};

ContentBoxes placeContent(const QRectF &bounds, const QSizeF &picture, const QSizeF &caption,
                          bool stacked, int margin, int spacing)
{
    if (!stacked)
        return {placeBox(bounds, fitted(picture, bounds, margin), margin),
                placeBox(bounds, caption, margin)};
    // The stack is placed as one box and then split. In a 100 by 80 button with margin -1, a 34 by
    // 34 picture, a 60 by 16 caption and spacing 4 make a 60 by 54 stack at (20, 13); the picture
    // starts at y 13 and the caption at y 51.
    const QRectF stack = placeBox(bounds, stackedSize(picture, caption, spacing), margin);
    const QRectF captionRow(stack.left(), stack.top() + picture.height() + spacing, stack.width(),
                            caption.height());
    return {placeBox(stack, picture, 0), placeBox(captionRow, caption, 0)};
}

} // namespace

TBlendedBitBtn::TBlendedBitBtn(QWidget *parent)
    : QAbstractButton(parent)
    , m_fillColor(ScreenColors::white)
    , m_fontColor(Qt::black)
    , m_pressedFillColor(ScreenColors::grey)
    , m_pressedFontColor(ScreenColors::white)
    , m_disabledFillColor(ScreenColors::disabledFill)
    , m_disabledFontColor(ScreenColors::white)
{
}

void TBlendedBitBtn::setShape(ButtonShape shape)
{
    m_shape = shape;
    // A circle asks for a square, so the shape changes the size hint as well as the painting.
    updateGeometry();
    update();
}

void TBlendedBitBtn::setFillColor(const QColor &color)
{
    setColor(m_fillColor, color);
}

void TBlendedBitBtn::setFontColor(const QColor &color)
{
    setColor(m_fontColor, color);
}

void TBlendedBitBtn::setPressedFillColor(const QColor &color)
{
    setColor(m_pressedFillColor, color);
}

void TBlendedBitBtn::setPressedFontColor(const QColor &color)
{
    setColor(m_pressedFontColor, color);
}

void TBlendedBitBtn::setDisabledFillColor(const QColor &color)
{
    setColor(m_disabledFillColor, color);
}

void TBlendedBitBtn::setDisabledFontColor(const QColor &color)
{
    setColor(m_disabledFontColor, color);
}

void TBlendedBitBtn::setPicture(PicturePainter picture)
{
    // paintEvent() prefers the symbol to the painters; if it stayed set, the new picture would not
    // be drawn.
    m_symbol.reset();
    m_picture = std::move(picture);
    updateGeometry();
    update();
}

void TBlendedBitBtn::setDisabledPicture(PicturePainter picture)
{
    // Dropping the symbol leaves its enabled drawing in m_picture, so after setSymbol() only the
    // disabled look changes.
    m_symbol.reset();
    m_disabledPicture = std::move(picture);
    updateGeometry();
    update();
}

void TBlendedBitBtn::setSymbol(ButtonSymbol symbol)
{
    setPicture([symbol](QPainter &painter, const QRectF &box) {
        paintButtonPicture(painter, box, symbol, true);
    });
    setDisabledPicture([symbol](QPainter &painter, const QRectF &box) {
        paintButtonPicture(painter, box, symbol, false);
    });
    // Comes last because both setters above clear it. The painters are still needed: pictureSize()
    // and stacksContent() look at m_picture, not at the symbol.
    m_symbol = symbol;
}

void TBlendedBitBtn::setPicturePlacement(PicturePlacement placement)
{
    m_placement = placement;
    updateGeometry();
    update();
}

void TBlendedBitBtn::setMargin(int margin)
{
    setLayoutValue(m_margin, margin);
}

void TBlendedBitBtn::setSpacing(int spacing)
{
    setLayoutValue(m_spacing, spacing);
}

QSize TBlendedBitBtn::sizeHint() const
{
    const QSizeF picture = pictureSize();
    const QSizeF caption = captionSize();
    const QSizeF content
        = stacksContent() ? stackedSize(picture, caption, m_spacing) : picture.expandedTo(caption);
    const int padding = 2 * qMax(m_margin, 0);
    QSize hint(qCeil(content.width()) + padding, qCeil(content.height()) + padding);
    // Grows the shorter side to the longer, so content of 60 by 54 asks for 60 by 60.
    if (m_shape == ButtonShape::Circle)
        hint = hint.expandedTo(hint.transposed());
    return hint;
}

// Works the layout out afresh on each call, as captionRect() does, so a change of text, font or
// size needs no extra step here.
QRectF TBlendedBitBtn::pictureRect() const
{
    return placeContent(rect(), pictureSize(), captionSize(), stacksContent(), m_margin, m_spacing)
        .picture;
}

QRectF TBlendedBitBtn::captionRect() const
{
    return placeContent(rect(), pictureSize(), captionSize(), stacksContent(), m_margin, m_spacing)
        .caption;
}

void TBlendedBitBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentFill());
    painter.drawPath(shapePath(m_shape, rect()));

    const QRectF box = pictureRect();
    if (m_symbol)
        drawButtonPicture(painter, box, *m_symbol, isEnabled(), pictureBackground(box));
    else if (const PicturePainter &picture = currentPicture())
        picture(painter, box);
    painter.setFont(font());
    painter.setPen(currentFontColor());
    painter.drawText(captionRect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus() && m_keyboardFocus)
        paintFocusRing(painter);
}

void TBlendedBitBtn::focusInEvent(QFocusEvent *event)
{
    // The ring is for focus reached by Tab or Shift+Tab, not by a click. The flag keeps its value
    // when focus leaves, so paintEvent() also asks hasFocus().
    m_keyboardFocus
        = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

// A press outside the painted shape is no hit: on a 50 by 50 circle the point (3, 3) is about 31
// from the centre, beyond the radius of 25.
bool TBlendedBitBtn::hitButton(const QPoint &pos) const
{
    return shapePath(m_shape, rect()).contains(QPointF(pos));
}

void TBlendedBitBtn::setColor(QColor &member, const QColor &color)
{
    member = color;
    update();
}

void TBlendedBitBtn::setLayoutValue(int &member, int value)
{
    member = value;
    updateGeometry();
    update();
}

const TBlendedBitBtn::PicturePainter &TBlendedBitBtn::currentPicture() const
{
    return !isEnabled() && m_disabledPicture ? m_disabledPicture : m_picture;
}

// Disabled wins over pressed, here and in currentFontColor().
QColor TBlendedBitBtn::currentFill() const
{
    if (!isEnabled())
        return m_disabledFillColor;
    return isDown() ? m_pressedFillColor : m_fillColor;
}

// The fill lies under the whole of a symbol's backdrop only where the shape holds it.
QColor TBlendedBitBtn::pictureBackground(const QRectF &box) const
{
    // The symbol is read unchecked, so call this only when one is set, as paintEvent() does.
    const BackdropFit fit {box, size(), m_shape, *m_symbol};
    // The path test runs again only when the box, size, shape or symbol has changed. The colour is
    // no part of the key because it does not affect the fit; it is read anew below.
    if (!m_backdropFit || !(m_backdropFit->first == fit)) {
        const bool inside
            = shapePath(m_shape, rect()).contains(buttonPictureBackdrop(box, *m_symbol));
        m_backdropFit = std::make_pair(fit, inside);
    }
    return m_backdropFit->second ? currentFill() : QColor(Qt::transparent);
}

QColor TBlendedBitBtn::currentFontColor() const
{
    if (!isEnabled())
        return m_disabledFontColor;
    return isDown() ? m_pressedFontColor : m_fontColor;
}

QSizeF TBlendedBitBtn::pictureSize() const
{
    // Only the normal picture counts: a button given just a disabled one is laid out as if it had
    // none.
    return m_picture ? QSizeF(buttonPictureSize, buttonPictureSize) : QSizeF(0, 0);
}

// Measures with the mnemonic flag that paintEvent() draws with, so the "&" takes up no width.
QSizeF TBlendedBitBtn::captionSize() const
{
    return text().isEmpty() ? QSizeF(0, 0)
                            : QSizeF(fontMetrics().size(Qt::TextShowMnemonic, text()));
}

bool TBlendedBitBtn::stacksContent() const
{
    // A lone picture must not be stacked: the unused spacing of 4 would lift it 2 pixels above the
    // centre.
    return m_placement == PicturePlacement::AboveCaption && m_picture && !text().isEmpty();
}

void TBlendedBitBtn::paintFocusRing(QPainter &painter) const
{
    // The ring is shaped from the smaller bounds, so it follows the circle or the rounded corners
    // inside the fill.
    const QRectF ring
        = QRectF(rect()).adjusted(focusRingInset, focusRingInset, -focusRingInset, -focusRingInset);
    painter.setPen(QPen(currentFontColor(), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shapePath(m_shape, ring));
}

bool TBlendedBitBtn::event(QEvent *event)
{
    // Reports the event as handled, so the base class does not show the tool tip; its text stays
    // set.
    if (event->type() == QEvent::ToolTip && !m_showHint)
        return true;
    return QAbstractButton::event(event);
}

} // namespace juntamesa
