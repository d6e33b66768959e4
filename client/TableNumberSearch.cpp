/*
 * Finds the table a cashier means by typed digits. TypedNumber gathers the digits, and
 * pickTypedNumber passes them to findTableNumber, which looks for the exact text before a looser
 * reading, then words the outcome as a line to show.
 */
#include "client/TableNumberSearch.h"

namespace juntamesa {

namespace {

bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The digits without their leading zeros; a number of zeros reads as "0".
QString withoutLeadingZeros(const QString &digits)
{
    qsizetype first = 0;
    // Stops before the last digit, so "000" gives "0" and "012" gives "12".
    while (first < digits.size() - 1 && digits.at(first) == u'0')
        ++first;
    return digits.mid(first);
}

} // namespace

bool tableNumberReads(const QString &tableNumber, const QString &typed)
{
    const QString number = tableNumber.trimmed();
    // Equal texts match, letters included, but two empty ones do not.
    if (number == typed)
        return !typed.isEmpty();
    if (!allDigits(number) || !allDigits(typed))
        return false;
    return withoutLeadingZeros(number) == withoutLeadingZeros(typed);
}

int findTableNumber(const QStringList &tableNumbers, const QString &typed)
{
    // The exact text goes first: with 05 listed before 5, typing 5 picks 5.
    const int exact = int(tableNumbers.indexOf(typed));
    if (exact >= 0 || typed.isEmpty())
        return exact;
    for (int row = 0; row < tableNumbers.size(); ++row) {
        if (tableNumberReads(tableNumbers.at(row), typed))
            return row;
    }
    return -1;
}

TypedPick pickTypedNumber(const QStringList &tableNumbers, const QString &typed,
                          const TMessages &messages)
{
    const int row = findTableNumber(tableNumbers, typed);
    const QString key = row >= 0 ? QStringLiteral("MESA_DIGITADA") : QStringLiteral("MESA_N_DISP");
    return {row, messages.Msg(key).replace(QStringLiteral("%s"), typed)};
}

QString TypedNumber::type(QChar digit, qint64 nowMs)
{
    // A gap of exactly 1000 ms still continues the number; a clock reading below the last one
    // starts anew.
    if (m_digits.isEmpty() || nowMs < m_lastMs || nowMs - m_lastMs > pauseMs)
        m_digits.clear();
    m_digits.append(digit);
    m_lastMs = nowMs;
    return m_digits;
}

} // namespace juntamesa
