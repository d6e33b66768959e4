/*
 * Paints the button symbols as vector paths on one square grid, whatever the final size. Each call
 * builds its path afresh: the right-pointing arrow is the base shape and the other directions are
 * rotations of it. paintButtonPicture fits the grid to the target box and chooses between the
 * filled check square and a ringed symbol. The pixmap and the pictures set on a button both go
 * through that function, so a change to a drawing reaches both.
 */
#include "client/ButtonPictures.h"

#include "client/ScreenColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QtMath>

namespace juntamesa {

namespace {

// Drawings are made on a 34 by 34 grid; lines sit on pixel centres so they stay sharp at 1x and 2x.
constexpr qreal gridSize = buttonPictureSize;
constexpr qreal ringWidth = 1.5;
constexpr qreal symbolWidth = 3.0;
constexpr qreal checkWidth = 3.5;
constexpr qreal checkSquareRadius = 6.0;
constexpr QPointF gridCentre {gridSize / 2, gridSize / 2};
constexpr qreal lineY = 17.5;

QPen symbolPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// moveTo starts a new subpath, so separate lines in one path are not joined to each other.
void addLine(QPainterPath &path, QPointF from, QPointF to)
{
    path.moveTo(from);
    path.lineTo(to);
}

void addChevron(QPainterPath &path, qreal tipX)
{
    path.moveTo(tipX - 7, lineY - 7);
    path.lineTo(tipX, lineY);
    path.lineTo(tipX - 7, lineY + 7);
}

// A right-pointing arrow with one or two heads on a shaft.
QPainterPath arrow(int heads)
{
    QPainterPath path;
    if (heads == 1) {
        addLine(path, {9, lineY}, {25, lineY});
        addChevron(path, 25);
    } else {
        // Both shafts, 7 to 27 here and 9 to 25 above, have their middle at x 17, so a turned
        // arrow stays centred along its length.
        addLine(path, {7, lineY}, {27, lineY});
        addChevron(path, 27);
        addChevron(path, 19);
    }
    return path;
}

QPainterPath cross()
{
    QPainterPath path;
    addLine(path, {11.5, 11.5}, {23.5, 23.5});
    addLine(path, {23.5, 11.5}, {11.5, 23.5});
    return path;
}

QPainterPath turned(const QPainterPath &path, qreal degrees)
{
    // The last translate acts on a point first: centre to origin, turn, then back. With y growing
    // downwards, positive degrees turn clockwise, so at 90 the tip (25, 17.5) lands on (16.5, 25),
    // pointing down.
    QTransform turn;
    turn.translate(gridCentre.x(), gridCentre.y());
    turn.rotate(degrees);
    turn.translate(-gridCentre.x(), -gridCentre.y());
    return turn.map(path);
}

QPainterPath ringedSymbol(ButtonSymbol symbol)
{
    switch (symbol) {
    case ButtonSymbol::Cross:
        return cross();
    case ButtonSymbol::ArrowRight:
        return arrow(1);
    case ButtonSymbol::ArrowDown:
        return turned(arrow(1), 90);
    case ButtonSymbol::ArrowLeft:
        return turned(arrow(1), 180);
    case ButtonSymbol::ArrowUp:
        return turned(arrow(1), 270);
    case ButtonSymbol::DoubleArrowRight:
        return arrow(2);
    case ButtonSymbol::DoubleArrowLeft:
        return turned(arrow(2), 180);
    // The check has no ringed form and yields an empty path; paintButtonPicture sends it to
    // paintCheck instead.
    case ButtonSymbol::Check:
        break;
    }
    return {};
}

void paintCheck(QPainter &painter, bool enabled)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(enabled ? ScreenColors::confirmPicture : ScreenColors::disabledFill);
    painter.drawRoundedRect(QRectF(0, 0, gridSize, gridSize), checkSquareRadius, checkSquareRadius);
    QPainterPath mark(QPointF(9, 17.5));
    mark.lineTo(14.5, 23);
    mark.lineTo(25, 11.5);
    painter.strokePath(mark, symbolPen(ScreenColors::white, checkWidth));
}

void paintRinged(QPainter &painter, const QPainterPath &symbol, const QColor &color)
{
    // A pen straddles its line, so half its width comes off: 17 - 0.75 = 16.25 keeps the ring's
    // outer edge on the grid's border.
    const qreal radius = gridSize / 2 - ringWidth / 2;
    painter.setPen(QPen(color, ringWidth));
    painter.setBrush(ScreenColors::white);
    painter.drawEllipse(gridCentre, radius, radius);
    painter.strokePath(symbol, symbolPen(color, symbolWidth));
}

} // namespace

void paintButtonPicture(QPainter &painter, const QRectF &box, ButtonSymbol symbol, bool enabled)
{
    const qreal side = qMin(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Translate before scale, so that the offset is in box units. A 49 by 46 box gives side 46, an
    // offset of 1.5 across and a scale of 46/34.
    painter.translate(box.center() - QPointF(side / 2, side / 2));
    painter.scale(side / gridSize, side / gridSize);
    if (symbol == ButtonSymbol::Check)
        paintCheck(painter, enabled);
    else
        paintRinged(painter, ringedSymbol(symbol),
                    enabled ? ScreenColors::accent : ScreenColors::disabledFill);
    painter.restore();
}

QPixmap buttonPicture(ButtonSymbol symbol, bool enabled, qreal devicePixelRatio)
{
    // Rounded up so that a fractional ratio cuts nothing off: 34 at 1.25 is 42.5, giving 43
    // pixels.
    const int side = qCeil(buttonPictureSize * devicePixelRatio);
    QPixmap pixmap(side, side);
    // Must come before the painter is opened, so that it works in logical units.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintButtonPicture(painter, QRectF(0, 0, buttonPictureSize, buttonPictureSize), symbol,
                       enabled);
    return pixmap;
}

void setButtonSymbol(TBlendedBitBtn &button, ButtonSymbol symbol)
{
    // The symbol is captured by value because the button may paint long after this call has
    // returned.
    button.setPicture([symbol](QPainter &painter, const QRectF &box) {
        paintButtonPicture(painter, box, symbol, true);
    });
    button.setDisabledPicture([symbol](QPainter &painter, const QRectF &box) {
        paintButtonPicture(painter, box, symbol, false);
    });
}

} // namespace juntamesa
