#pragma once

#include "shared/controls/TBlendedBitBtn.h"

#include <QPixmap>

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
inline constexpr int buttonPictureSize = TBlendedBitBtn::pictureSide;

// Draws the picture as vectors into the centred square of box, so it is crisp at any scale.
// Enabled pictures are accent-coloured on a white ringed disc (the check: white on green);
// disabled ones are the same drawings in the disabled grey.
void paintButtonPicture(QPainter &painter, const QRectF &box, ButtonSymbol symbol, bool enabled);

// The picture at its logical size, rendered for the given device pixel ratio.
QPixmap buttonPicture(ButtonSymbol symbol, bool enabled, qreal devicePixelRatio = 1.0);

// Sets the button's normal and disabled pictures to the symbol's drawings.
void setButtonSymbol(TBlendedBitBtn &button, ButtonSymbol symbol);

} // namespace juntamesa
