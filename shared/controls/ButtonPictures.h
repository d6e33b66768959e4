#pragma once

#include <QPixmap>

class QPainter;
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

} // namespace juntamesa
