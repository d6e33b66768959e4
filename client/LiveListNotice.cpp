#include "client/LiveListNotice.h"

namespace juntamesa {

// The line shows only while it has something to say.
LiveListNotice::LiveListNotice(QWidget *parent) : QLabel(parent)
{
    hide();
}

void LiveListNotice::setLeftSelection(const QString &text)
{
    m_left = text;
    showCurrent();
}

void LiveListNotice::setTrouble(const QString &text)
{
    m_trouble = text;
    showCurrent();
}

void LiveListNotice::setTyping(const QString &text)
{
    m_typing = text;
    showCurrent();
}

void LiveListNotice::setGroup(const QString &text)
{
    m_group = text;
    showCurrent();
}

void LiveListNotice::showCurrent()
{
    QString text = m_group;
    for (const QString *first : {&m_typing, &m_trouble, &m_left}) {
        if (!first->isEmpty()) {
            text = *first;
            break;
        }
    }
    // A text longer than the line ends with an ellipsis; the tip holds it whole.
    setText(fontMetrics().elidedText(text, Qt::ElideRight, width()));
    setToolTip(text);
    setVisible(!text.isEmpty());
}

} // namespace juntamesa
