/*
 * Finds the tables that can be offered for grouping: occupied, with an open sale, in no group and
 * not the store's default table. The join gives one row per open sale, so DISTINCT is what keeps a
 * table with two open sales from appearing twice.
 */
#include "server/DataServiceCall.h"
#include "server/Srv_Dul47152.h"
#include "server/Statements.h"

namespace juntamesa {

// Occupied tables of the store with an open sale, in no group, other than the store's default
// table; each once.
const QString statements::adqMesaVen = QStringLiteral(R"(SELECT DISTINCT
   ME.NRMESA, ME.NMMESA, ME.CDFILIAL, ME.CDLOJA,ME.IDSTMESAAUX
FROM
   MESA ME, VENDAREST VE
WHERE
   (ME.CDFILIAL    = VE.CDFILIAL) AND
   (ME.CDLOJA      = VE.CDLOJA  ) AND
   (ME.NRMESA      = VE.NRMESA  ) AND
   (ME.CDFILIAL    = :P_CDFILIAL) AND
   (ME.CDLOJA      = :P_CDLOJA  ) AND
   (VE.DTHRFECHMESA IS NULL     ) AND
   (ME.IDSTMESAAUX = 'O'        ) AND
   (NOT EXISTS(SELECT
                 MJ.NRMESA
              FROM
                 MESAJUNCAO MJ
              WHERE
                 (MJ.CDFILIAL  = ME.CDFILIAL) AND
                 (MJ.NRMESA = ME.NRMESA  ) AND
                 (MJ.CDLOJA    = ME.CDLOJA  ))) AND
   (NOT EXISTS(SELECT
                  LJ.NRMESAPADRAO AS NRMESA
               FROM
                     LOJA LJ
               WHERE
                 (LJ.CDFILIAL     = ME.CDFILIAL) AND
                 (LJ.NRMESAPADRAO = ME.NRMESA  ) AND
                 (LJ.CDLOJA       = ME.CDLOJA  )))
ORDER BY
   ME.NRMESA)");

// The list is only a snapshot. Another terminal may group one of these tables right after the
// read, which is why setICriaJuncao reports the tables it had to leave out.
ResultVariant getRetornaMesas(const QString &CDFILIAL, const QString &CDLOJA) noexcept
{
    return runDataServiceCall(false, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        return readAll(dm.adqMesaVen, dm.dspMesaVen,
                       {{"P_CDFILIAL", CDFILIAL}, {"P_CDLOJA", CDLOJA}});
    });
}

} // namespace juntamesa
