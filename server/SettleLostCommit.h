#pragma once

#include <QString>
#include <QUuid>

namespace juntamesa {

class DatabaseError;
class TrdmJuntarMesa;

// A new group whose COMMIT reply was lost (the session died at the COMMIT) may have committed
// all the same. On a new session, under the group-writes lock, which waits until the cut
// transaction has ended either way, this looks for the group the confirmation's operation id
// created: its number when the write committed, empty when it did not. Rethrows lost when the
// database cannot be asked, so the outcome stays unknown rather than guessed.
QString groupOfLostCommit(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                          const QUuid &operationId, const DatabaseError &lost);

} // namespace juntamesa
