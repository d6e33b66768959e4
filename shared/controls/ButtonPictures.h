#pragma once

#include <QColor>
#include <QPixmap>

class QPainter;
class QPainterPath;
class QRectF;

namespace juntamesa {

enum class ButtonSymbol {
    Check,
    Cross,
    ArrowUp,
    ArrowDown,
    ArrowRight,
    ArrowLeft,
    DoubleArrowRight,
    DoubleArrowLeft
};

// Logical width and height of every button picture.
inline constexpr int buttonPictureSize = 34;

// Draws the picture as vectors into the centred square of box, so it is crisp at any scale.
// Enabled pictures are accent-coloured on a white ringed disc (the check: white on green);
// disabled ones are the same drawings in the disabled grey.
void paintButtonPicture(QPainter &painter, const QRectF &box, ButtonSymbol symbol, bool enabled);

// The picture at its logical size, rendered for the given device pixel ratio.
QPixmap buttonPicture(ButtonSymbol symbol, bool enabled, qreal devicePixelRatio = 1.0);

// Draws the picture as paintButtonPicture does, with the same pixels, where its backdrop (see
// buttonPictureBackdrop) is painted in one opaque background colour: from a per-process cache of
// pictures rendered once per symbol, state, size, device pixel ratio, place within a pixel and
// background. A background that is not opaque, or a turned or sheared painter, gets the drawing
// itself.
void drawButtonPicture(QPainter &painter, const QRectF &box, ButtonSymbol symbol, bool enabled,
                       const QColor &background);

// What the cached picture of a box covers, with the pixels on its edge: the caller paints it in
// the background colour before drawing the picture.
QPainterPath buttonPictureBackdrop(const QRectF &box, ButtonSymbol symbol);

} // namespace juntamesa
