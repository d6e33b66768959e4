#pragma once

#include <QString>
#include <QStringList>

namespace juntamesa {

// Whether a table number reads as the digits typed: "5" finds 05 and 5, "12" finds 12 and 012.
// A number that is not all digits matches only its own text.
bool tableNumberReads(const QString &tableNumber, const QString &typed);

// The row of the first table, in list order, whose number is exactly the typed text, else the
// first that reads as it; -1 when none does.
int findTableNumber(const QStringList &tableNumbers, const QString &typed);

// The digits the cashier is typing: a digit that follows the previous one within the pause
// continues the number, a later one starts a new number.
class TypedNumber
{
public:
    static constexpr qint64 pauseMs = 1000;

    // Adds the digit typed at the given time (milliseconds on a steady clock); returns the
    // number typed so far.
    QString type(QChar digit, qint64 nowMs);

private:
    QString m_digits;
    qint64 m_lastMs = 0;
};

} // namespace juntamesa
