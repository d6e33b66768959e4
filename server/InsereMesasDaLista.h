#pragma once

#include <QStringList>

class QUuid;

namespace juntamesa {

class TrdmJuntarMesa;

// Steps shared by both group writes, inside their transaction: the matching query picks the
// listed tables that are still eligible and each becomes a member of the group, once. Returns
// the tables it added, in table-number order. Each membership keeps operationId where the
// database has the column for it.
QStringList InsereMesasDaLista(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                               const QString &NRJUNMESA, const QString &NRMESA,
                               const QUuid &operationId);

} // namespace juntamesa
