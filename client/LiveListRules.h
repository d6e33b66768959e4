#pragma once

#include "platform/DataPacket.h"
#include "server/AvailableTablesPoll.h"

#include <QStringList>
#include <chrono>

// The rules by which the open screen's two lists follow the database, as pure functions.
namespace juntamesa {

// How a fresh read of the available tables changes the two lists. Rows are named by table
// number; the current tables are those the lists stand on afterwards (empty: no current row).
struct ListMerge
{
    QStringList leaveAvailable; // rows deleted from the available list
    QList<AvailableTable> joinAvailable; // rows inserted into it
    QString availableCurrent;
    QStringList leaveSelection; // chosen tables that can no longer be grouped
    QString selectionCurrent;

    bool changesAnything() const;
};

// The fresh tables go to the available list unless the cashier chose them; chosen tables that
// are no longer fresh leave the selection. Each list stays on its current table while the table
// stays in it; otherwise it goes to the table that followed it, or the one before it at the end.
ListMerge mergeFreshTables(const QList<AvailableTable> &fresh,
                           const QList<AvailableTable> &available, const QString &availableCurrent,
                           const QStringList &selection, const QString &selectionCurrent);

// The table a list stands on after its rows changed from before to after (both in list order).
QString currentTableAfter(const QString &current, const QStringList &after);

// The rows of a data packet of the available-tables read.
QList<AvailableTable> availableTablesIn(const DataPacket &packet);

// A chosen table that left the selection, the group it is in now (empty when in none) and why
// the database says it cannot be grouped (empty when it could not say).
struct LeftTable
{
    QString NRMESA;
    QString NRJUNMESA;
    QString reason;
};

// What the screen tells the cashier about tables that left the selection; empty when none did.
QString selectionLeftNotice(const QList<LeftTable> &left);

// What the screen says while the database does not answer its look.
QString liveListTroubleNotice();

// The look's interval from its setting (milliseconds as text): the default when unset or not a
// number, kept between the bounds otherwise.
namespace livelists {
constexpr std::chrono::milliseconds DefaultInterval {1000};
constexpr std::chrono::milliseconds MinimumInterval {100};
constexpr std::chrono::milliseconds MaximumInterval {60000};
constexpr std::chrono::milliseconds LongestBackOff {10000};
} // namespace livelists
std::chrono::milliseconds liveListInterval(const QString &setting);

// The wait before the next look after failures in a row: doubled with each, up to the longest
// back-off (or the interval, when that is longer).
std::chrono::milliseconds nextLookDelay(std::chrono::milliseconds interval, int failures);

} // namespace juntamesa
