#pragma once

#include "shared/messages/TMessages.h"

#include <QString>
#include <QStringList>

namespace juntamesa {

// Whether a table number reads as the digits typed: "5" finds 05 and 5, "12" finds 12 and 012.
// A number that is not all digits matches only its own text.
bool tableNumberReads(const QString &tableNumber, const QString &typed);

// The row of the first table, in list order, whose number is exactly the typed text, else the
// first that reads as it; -1 when none does.
int findTableNumber(const QStringList &tableNumbers, const QString &typed);

// What the number typed so far does: the row of the available table it picks (-1 when no
// table reads as it, and the current row stays), and the line under the title, "Mesa: 3_"
// while it finds a table, "Nenhuma mesa disponível com o número 31." when it finds none.
struct TypedPick
{
    int row = -1;
    QString line;
};

TypedPick pickTypedNumber(const QStringList &tableNumbers, const QString &typed,
                          const TMessages &messages);

// The digits the cashier is typing: a digit that follows the previous one within the pause
// continues the number, a later one starts a new number, and so does one after a key that
// ends the number (a letter, Enter, Esc, an arrow).
class TypedNumber
{
public:
    static constexpr qint64 pauseMs = 1000;

    // Adds the digit typed at the given time (milliseconds on a steady clock); returns the
    // number typed so far.
    QString type(QChar digit, qint64 nowMs);
    void end() { m_digits.clear(); }

private:
    QString m_digits;
    qint64 m_lastMs = 0;
};

} // namespace juntamesa
