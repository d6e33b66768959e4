#pragma once

#include "shared/controls/ButtonPictures.h"

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

namespace juntamesa {

enum class ButtonShape { Circle, RoundRect };

enum class PicturePlacement { Center, AboveCaption };

// A painted, shaped push button: a filled circle or rounded rectangle with no outline, a picture
// and an optional caption whose "&" mnemonic answers Alt+letter.
//
// Layout: the picture is drawn at 34 by 34, horizontally centred. With AboveCaption and both a
// picture and a caption, picture and caption are stacked with spacing between them; otherwise
// each is centred on its own. margin -1 centres the content vertically; margin >= 0 puts it that
// many pixels below the top edge.
//
// The screen's buttons are configured so:
// - confirm: RoundRect, fill #22DD64, pressed fill #808080 / font white, disabled fill #CCCCCC /
//   font white, caption "C&onfirmar" in Arial 13 px bold white, AboveCaption, symbol Check;
// - exit: RoundRect, fill palette Window, pressed fill WindowText / font Window, disabled
//   white / white, no caption, margin 2, spacing 0, symbol Cross;
// - the eight move and navigation buttons: Circle, fill Window, pressed WindowText / Window,
//   disabled white / white, no caption, the arrow symbols.
class TBlendedBitBtn : public QAbstractButton
{
    Q_OBJECT

public:
    // Draws a picture into the given box.
    using PicturePainter = std::function<void(QPainter &painter, const QRectF &box)>;

    explicit TBlendedBitBtn(QWidget *parent = nullptr);

    ButtonShape shape() const { return m_shape; }
    void setShape(ButtonShape shape);

    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor &color);
    QColor pressedFillColor() const { return m_pressedFillColor; }
    void setPressedFillColor(const QColor &color);
    QColor pressedFontColor() const { return m_pressedFontColor; }
    void setPressedFontColor(const QColor &color);
    QColor disabledFillColor() const { return m_disabledFillColor; }
    void setDisabledFillColor(const QColor &color);
    QColor disabledFontColor() const { return m_disabledFontColor; }
    void setDisabledFontColor(const QColor &color);

    PicturePainter picture() const { return m_picture; }
    void setPicture(PicturePainter picture);
    // Falls back to the normal picture when empty.
    PicturePainter disabledPicture() const { return m_disabledPicture; }
    void setDisabledPicture(PicturePainter picture);
    // Sets both pictures to the symbol's drawings.
    void setSymbol(ButtonSymbol symbol);

    PicturePlacement picturePlacement() const { return m_placement; }
    void setPicturePlacement(PicturePlacement placement);
    int margin() const { return m_margin; }
    void setMargin(int margin);
    int spacing() const { return m_spacing; }
    void setSpacing(int spacing);

    QSize sizeHint() const override;
    // Where the picture and the caption are drawn, in the button's coordinates.
    QRectF pictureRect() const;
    QRectF captionRect() const;

    // Whether the button shows its hint (tool tip) when the pointer rests on it.
    bool showHint() const { return m_showHint; }
    void setShowHint(bool show) { m_showHint = show; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void setColor(QColor &member, const QColor &color);
    void setLayoutValue(int &member, int value);
    const PicturePainter &currentPicture() const;
    QColor currentFill() const;
    QColor pictureBackground(const QRectF &box) const;
    QColor currentFontColor() const;
    QSizeF pictureSize() const;
    QSizeF captionSize() const;
    bool stacksContent() const;
    void paintFocusRing(QPainter &painter) const;

    ButtonShape m_shape = ButtonShape::RoundRect;
    QColor m_fillColor;
    QColor m_fontColor;
    QColor m_pressedFillColor;
    QColor m_pressedFontColor;
    QColor m_disabledFillColor;
    QColor m_disabledFontColor;
    PicturePainter m_picture;
    PicturePainter m_disabledPicture;
    std::optional<ButtonSymbol> m_symbol; // pictures drawn from the cache of symbol pictures
    // Whether the shape holds the picture's backdrop, for the layout it was worked out for.
    struct BackdropFit
    {
        QRectF box;
        QSize size;
        ButtonShape shape;
        ButtonSymbol symbol;
        friend bool operator==(const BackdropFit &, const BackdropFit &) = default;
    };
    mutable std::optional<std::pair<BackdropFit, bool>> m_backdropFit;
    PicturePlacement m_placement = PicturePlacement::AboveCaption;
    int m_margin = -1;
    int m_spacing = 4;
    bool m_keyboardFocus = false;
    bool m_showHint = true;
};

} // namespace juntamesa
