/*
 * Gives the current time from a replaceable function kept in one static, or from the system clock
 * while that is empty.
 */
#include "shared/fiscal/FiscalClock.h"

namespace juntamesa {

namespace {

std::function<QDateTime()> &currentClock()
{
    static std::function<QDateTime()> current;
    return current;
}

} // namespace

void setFiscalClock(std::function<QDateTime()> clock)
{
    currentClock() = std::move(clock);
}

QDateTime fiscalNow()
{
    return currentClock() ? currentClock()() : QDateTime::currentDateTime();
}

} // namespace juntamesa
