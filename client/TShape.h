#pragma once

#include <QColor>
#include <QWidget>

namespace juntamesa {

// A filled rectangle with an outline, painted under the form's other components.
class TShape : public QWidget
{
public:
    explicit TShape(QWidget *parent = nullptr);

    void setPen(const QColor &color, int width);
    void setBrush(const QColor &color);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_penColor = Qt::black;
    int m_penWidth = 1;
    QColor m_brush = Qt::white;
};

} // namespace juntamesa
