#pragma once

#include "platform/AdoStatement.h"
#include "server/SeatHistory.h"

namespace juntamesa {

class AdoConnection;

// Writes seat changes of one group one at a time, each with its history row, on statements
// prepared once for all of them. Runs inside the caller's transaction.
class SeatWriter
{
public:
    SeatWriter(AdoConnection &connection, const QString &CDFILIAL, const QString &CDLOJA,
               const QString &NRJUNMESA, const QString &IDOPERACAO, const QString &IDTIPOHIST);

    // False when the item no longer holds the seat read: nothing was written for it.
    bool write(const SeatChange &change);

private:
    AdoCommand m_update;
    AdoCommand m_history;
};

} // namespace juntamesa
