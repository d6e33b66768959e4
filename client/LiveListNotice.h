#pragma once

#include <QLabel>

namespace juntamesa {

// The line of the screen that tells the cashier, without a box to close, what the database did
// to the lists: tables that left the selection, or that the lists stopped following it; and
// the table number being typed; and the group the screen adds to. The number typed shows while
// it lasts, then the trouble while it lasts, then the last tables that left, then the group.
class LiveListNotice : public QLabel
{
    Q_OBJECT
public:
    explicit LiveListNotice(QWidget *parent = nullptr);

    void setLeftSelection(const QString &text);
    void setTrouble(const QString &text);
    void setTyping(const QString &text);
    void setGroup(const QString &text);

private:
    void showCurrent();

    QString m_left;
    QString m_trouble;
    QString m_typing;
    QString m_group;
};

} // namespace juntamesa
