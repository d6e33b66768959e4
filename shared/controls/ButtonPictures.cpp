/*
 * Draws button pictures as vector paths on a fixed grid and keeps rendered copies for repeated
 * use. paintButtonPicture is the one drawing routine: it scales the grid to the target box and
 * paints the check or a ringed symbol. buttonPicture renders that into a new pixmap on each call.
 * drawButtonPicture works out where the box falls on the device, takes a matching pixmap from
 * QPixmapCache or renders one, and draws directly when the painter's transform, the box or the
 * background rules that out.
 */
#include "shared/controls/ButtonPictures.h"

#include "shared/controls/ScreenColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QTransform>
#include <QtMath>
#include <optional>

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

void addLine(QPainterPath &path, QPointF from, QPointF to)
{
    path.moveTo(from);
    path.lineTo(to);
}

// The arms start 7 units behind the tip and 7 above and below it: a tip at 25 has arms from (18,
// 10.5) and (18, 24.5).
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

// Turns about the grid's centre (17, 17), not about the line at 17.5. A half turn takes 17.5 to
// 16.5, again a pixel centre, so turned arrows stay as sharp.
QPainterPath turned(const QPainterPath &path, qreal degrees)
{
    // The step added last is applied to the points first: the centre moves to the origin, the path
    // is turned, and it moves back.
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
    // The check has no ring and is drawn by paintCheck, so it gives an empty path here.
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
    // The pen straddles the circle, so half its width is taken off: 17 - 0.75 = 16.25 keeps the
    // outer edge of the ring within the grid.
    const qreal radius = gridSize / 2 - ringWidth / 2;
    painter.setPen(QPen(color, ringWidth));
    painter.setBrush(ScreenColors::white);
    painter.drawEllipse(gridCentre, radius, radius);
    painter.strokePath(symbol, symbolPen(color, symbolWidth));
}

} // namespace

void paintButtonPicture(QPainter &painter, const QRectF &box, ButtonSymbol symbol, bool enabled)
{
    // The shorter side sets the scale. In a box of 50 by 34 the picture is 34 wide and starts 8
    // units from the left.
    const qreal side = qMin(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center() - QPointF(side / 2, side / 2));
    painter.scale(side / gridSize, side / gridSize);
    if (symbol == ButtonSymbol::Check)
        paintCheck(painter, enabled);
    else
        paintRinged(painter, ringedSymbol(symbol),
                    enabled ? ScreenColors::accent : ScreenColors::disabledFill);
    painter.restore();
}

namespace {

QPixmap renderedPicture(ButtonSymbol symbol, bool enabled, qreal devicePixelRatio)
{
    // Rounded up so that a fractional ratio does not cut the last pixel: 34 at 1.25 is 42.5 and
    // gives 43 pixels.
    const int side = qCeil(buttonPictureSize * devicePixelRatio);
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintButtonPicture(painter, QRectF(0, 0, buttonPictureSize, buttonPictureSize), symbol,
                       enabled);
    return pixmap;
}

// The picture's own pixels reach at most this far past its box (or, ringed, past its disc) with
// their antialiased edge; its backdrop reaches a little further.
constexpr qreal pictureReach = 1.5;

QPainterPath backdrop(const QRectF &box, ButtonSymbol symbol, qreal reach)
{
    QPainterPath path;
    if (symbol == ButtonSymbol::Check)
        path.addRect(box.adjusted(-reach, -reach, reach, reach));
    else
        path.addEllipse(box.center(), box.width() / 2 + reach, box.height() / 2 + reach);
    return path;
}

// Where a picture's pixmap lands on the device: the whole pixel it starts at, the box's offset
// from there and its side, in device pixels.
struct DevicePlace
{
    QPoint pixel;
    QPointF offset;
    qreal side;
    qreal ratio;
};

// Gives no place unless the painter only moves and scales evenly, without mirroring, and the box
// is square; other cases cannot be served by an upright pixmap copied pixel for pixel.
std::optional<DevicePlace> devicePlace(const QPainter &painter, const QRectF &box)
{
    const QTransform &transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale || transform.m11() != transform.m22()
        || transform.m11() <= 0 || box.width() != box.height())
        return std::nullopt;
    const qreal reach = pictureReach + 1;
    const QRectF device = transform.mapRect(box);
    const QRectF extent = transform.mapRect(box.adjusted(-reach, -reach, reach, reach));
    // Rounding down to a whole pixel leaves the fraction in the offset. At scale 1, a box at 10.25
    // has its extent at 7.75, so the pixel is 7 and the offset 3.25.
    const QPoint pixel(qFloor(extent.left()), qFloor(extent.top()));
    return DevicePlace {pixel, device.topLeft() - QPointF(pixel), device.width(), transform.m11()};
}

// The key holds the values' bytes as they are, behind a prefix of its own: texts built from
// numbers would cost more than the drawing they save.
QString cacheKey(ButtonSymbol symbol, bool enabled, const DevicePlace &place,
                 const QColor &background)
{
    struct Values
    {
        qreal side;
        qreal ratio;
        qreal x;
        qreal y;
        QRgb background;
        qint16 symbol;
        qint16 enabled;
    };
    const Values values {place.side,        place.ratio,    place.offset.x(), place.offset.y(),
                         background.rgba(), qint16(symbol), qint16(enabled)};
    static_assert(sizeof(Values) % sizeof(QChar) == 0);
    // Rules out padding, whose bytes have no defined value and could give equal places different
    // keys.
    static_assert(sizeof(Values) == 4 * sizeof(qreal) + sizeof(QRgb) + 2 * sizeof(qint16));
    QString key = QStringLiteral("juntamesa-button:");
    key.append(reinterpret_cast<const QChar *>(&values), sizeof(Values) / sizeof(QChar));
    return key;
}

// The backdrop in whole pixels of the background colour and the picture drawn over it as it
// would be drawn straight onto the device; the rest is left transparent.
QPixmap pictureOnBackdrop(ButtonSymbol symbol, bool enabled, const DevicePlace &place,
                          const QColor &background)
{
    const QRectF box(place.offset, QSizeF(place.side, place.side));
    // The offset is the margin on the left and is repeated on the right: a side of 34 with an
    // offset of 3.25 needs 40.5, so 41 pixels.
    const int extent = qCeil(place.side + 2 * place.offset.x());
    QPixmap pixmap(extent, qCeil(place.side + 2 * place.offset.y()));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillPath(backdrop(box, symbol, pictureReach * place.ratio), background);
    paintButtonPicture(painter, box, symbol, enabled);
    painter.end();
    // Set only after painting, because the box is already in device pixels; set earlier, the ratio
    // would scale the drawing a second time.
    pixmap.setDevicePixelRatio(place.ratio);
    return pixmap;
}

} // namespace

QPixmap buttonPicture(ButtonSymbol symbol, bool enabled, qreal devicePixelRatio)
{
    return renderedPicture(symbol, enabled, devicePixelRatio);
}

QPainterPath buttonPictureBackdrop(const QRectF &box, ButtonSymbol symbol)
{
    // One unit wider than the backdrop inside the cached pixmap, so the pixmap's smoothed edge
    // falls on ground the caller has painted.
    return backdrop(box, symbol, pictureReach + 1);
}

void drawButtonPicture(QPainter &painter, const QRectF &box, ButtonSymbol symbol, bool enabled,
                       const QColor &background)
{
    const std::optional<DevicePlace> place = devicePlace(painter, box);
    // The cached edge pixels are already mixed with the background, which matches direct drawing
    // only over an opaque colour.
    if (!place || background.alpha() != 255) {
        paintButtonPicture(painter, box, symbol, enabled);
        return;
    }
    const QString key = cacheKey(symbol, enabled, *place, background);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = pictureOnBackdrop(symbol, enabled, *place, background);
        QPixmapCache::insert(key, picture);
    }
    // The start pixel is in device coordinates and is mapped back to the painter's. As the
    // pixmap's ratio equals the painter's scale, each of its pixels covers one device pixel.
    painter.drawPixmap(painter.deviceTransform().inverted().map(QPointF(place->pixel)), picture);
}

} // namespace juntamesa
