#pragma once

#include <QLabel>

namespace juntamesa {

// A label sized to its text whose right edge stays put, so that it grows to the left.
class TFooterLabel : public QLabel
{
public:
    TFooterLabel(int rightEdge, QWidget *parent);

    void setText(const QString &text);

private:
    int m_rightEdge;
};

} // namespace juntamesa
