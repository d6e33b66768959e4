#pragma once

#include <QString>

namespace juntamesa {

class TrdmJuntarMesa;

// Steps shared by both group writes, inside their transaction: the matching query picks the
// listed tables that are still eligible and each becomes a member of the group, once.
void InsereMesasDaLista(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                        const QString &NRJUNMESA, const QString &NRMESA);

} // namespace juntamesa
