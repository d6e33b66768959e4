#pragma once

#include "server/GroupingOutcome.h"

#include <QString>
#include <QUuid>

namespace juntamesa {

class DatabaseError;
class TrdmJuntarMesa;

// A group write whose COMMIT reply was lost (the session died at the COMMIT) may have committed
// all the same. On a new session, under the group-writes lock, which waits until the cut
// transaction has ended either way, these look for what the confirmation's operation id wrote.
// They rethrow lost when the database cannot be asked (or keeps no operation ids), so the
// outcome stays unknown rather than guessed.

// The group a new group's operation id created: its number when the write committed, empty
// when it did not.
QString groupOfLostCommit(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                          const QUuid &operationId, const DatabaseError &lost);

// The group and tables an addition's operation id wrote; empty when the write did not commit.
GroupingOutcome additionOfLostCommit(TrdmJuntarMesa &dm, const QString &CDFILIAL,
                                     const QString &CDLOJA, const QUuid &operationId,
                                     const DatabaseError &lost);

} // namespace juntamesa
