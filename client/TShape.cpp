#include "client/TShape.h"

#include <QPainter>

namespace juntamesa {

TShape::TShape(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShape::setPen(const QColor &color, int width)
{
    m_penColor = color;
    m_penWidth = width;
    update();
}

void TShape::setBrush(const QColor &color)
{
    m_brush = color;
    update();
}

// The outline lies inside the rectangle, as the frame of the form is drawn.
void TShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_penColor);
    painter.fillRect(rect().adjusted(m_penWidth, m_penWidth, -m_penWidth, -m_penWidth), m_brush);
}

} // namespace juntamesa
