#pragma once

#include <QLabel>

namespace juntamesa {

// The line of the screen that tells the cashier, without a box to close, what the database did
// to the lists: tables that left the selection, or that the lists stopped following it. The
// trouble shows while it lasts; the last tables that left show otherwise.
class LiveListNotice : public QLabel
{
    Q_OBJECT
public:
    explicit LiveListNotice(QWidget *parent = nullptr);

    void setLeftSelection(const QString &text);
    void setTrouble(const QString &text);

private:
    void showCurrent();

    QString m_left;
    QString m_trouble;
};

} // namespace juntamesa
