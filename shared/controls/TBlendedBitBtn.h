#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

class QPainter;
class QPainterPath;

namespace juntamesa {

enum class ButtonShape { Circle, RoundRect };

enum class PicturePlacement { Center, AboveCaption };

// A painted, shaped push button: a filled circle or rounded rectangle with no outline, a picture
// and an optional caption whose "&" mnemonic answers Alt+letter.
//
// Layout: the picture is drawn at pictureSide by pictureSide, horizontally centred. With
// AboveCaption and both a picture and a caption, picture and caption are stacked with spacing
// between them; otherwise each is centred on its own. margin -1 centres the content vertically;
// margin >= 0 puts it that many pixels below the top edge.
class TBlendedBitBtn : public QAbstractButton
{
    Q_OBJECT

public:
    // The side of the square a picture is drawn in.
    static constexpr int pictureSide = 34;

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
    // The same pictures drawn faster, from a cache: draw paints the picture as the painters do,
    // given the colour under its backdrop (transparent where the shape does not hold all of it);
    // backdrop is what the cached picture covers. Setting a painter again drops it.
    struct CachedPicture
    {
        std::function<void(QPainter &painter, const QRectF &box, bool enabled,
                           const QColor &background)>
            draw;
        std::function<QPainterPath(const QRectF &box)> backdrop;
    };
    void setCachedPicture(CachedPicture picture);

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
    std::optional<CachedPicture> m_cached;
    int m_cachedPictures = 0; // counts the cached pictures set, for the backdrop fit below
    // Whether the shape holds the picture's backdrop, for the layout it was worked out for.
    struct BackdropFit
    {
        QRectF box;
        QSize size;
        ButtonShape shape;
        int picture;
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
