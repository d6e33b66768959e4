#pragma once

#include <QStringList>

namespace juntamesa {

class TrdmJuntarMesa;

// Steps shared by both group writes, inside their transaction: the matching query picks the
// listed tables that are still eligible and each becomes a member of the group, once. Returns
// the tables it added, in table-number order.
QStringList InsereMesasDaLista(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                               const QString &NRJUNMESA, const QString &NRMESA);

} // namespace juntamesa
