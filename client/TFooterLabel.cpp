/*
 * Recomputes the label's geometry from its fixed right edge whenever setText runs.
 */
#include "client/TFooterLabel.h"

namespace juntamesa {

TFooterLabel::TFooterLabel(int rightEdge, QWidget *parent) : QLabel(parent), m_rightEdge(rightEdge)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TFooterLabel::setText(const QString &text)
{
    QLabel::setText(text);
    const int width = fontMetrics().horizontalAdvance(text) + 2;
    // Right edge 300 and width 50 put the left at 250.
    setGeometry(m_rightEdge - width, y(), width, height());
}

} // namespace juntamesa
