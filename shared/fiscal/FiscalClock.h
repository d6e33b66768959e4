#pragma once

#include <QDateTime>
#include <functional>

namespace juntamesa {

// The time stamped on audit-log entries, to the second; replaceable for tests, and an empty
// function restores the system clock.
void setFiscalClock(std::function<QDateTime()> clock);
QDateTime fiscalNow();

} // namespace juntamesa
