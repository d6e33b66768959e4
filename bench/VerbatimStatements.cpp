/*
 * Builds a data module that runs three of its queries with their first wording. The texts are put
 * in when the connection opens, since one of them depends on the engine's dialect, which is asked
 * of the connection then.
 */
#include "VerbatimStatements.h"

#include "server/TrdmJuntarMesa.h"

namespace juntamesa::bench {

namespace {

QString matchingSql(Dialect dialect)
{
    // Both functions give the position of the table number within the list text, or 0 when absent:
    // '0012' in '0011;0012' gives 6, so the row is kept.
    const QString listTest = dialect == Dialect::PostgreSQL
        ? QStringLiteral("(STRPOS(:P_NRMESA, ME.NRMESA)<>0)")
        : QStringLiteral("(INSTR(:P_NRMESA, ME.NRMESA)<>0)");
    // The percent signs of the LIKE patterns are followed by a quote and not a digit, so arg
    // replaces only %1.
    return QStringLiteral(R"(SELECT
   ME.NRMESA     , ME.NMMESA     , VE.CDFILIAL    , VE.CDLOJA,
   VE.NRVENDAREST, ME.IDSTMESAAUX, VE.DTHRABERMESA
FROM
   MESA ME, VENDAREST VE, COMANDAVEN CO
WHERE
   (ME.CDFILIAL    = VE.CDFILIAL   ) AND
   (ME.CDLOJA      = VE.CDLOJA     ) AND
   (ME.NRMESA      = VE.NRMESA     ) AND
   (ME.CDFILIAL    = CO.CDFILIAL   ) AND
   (ME.CDLOJA      = CO.CDLOJA     ) AND
   (ME.CDFILIAL    = :P_CDFILIAL   ) AND
   (ME.CDLOJA      = :P_CDLOJA     ) AND
   (ME.IDSTMESAAUX = 'O'           ) AND
   (VE.DTHRFECHMESA IS NULL        ) AND
   (VE.CDFILIAL    = CO.CDFILIAL   ) AND
   (VE.NRVENDAREST = CO.NRVENDAREST) AND
   ((CO.DSCOMANDA LIKE 'RES%') OR (CO.DSCOMANDA LIKE 'PKR%')) AND
   %1
ORDER BY
   ME.NRMESA)")
        .arg(listTest);
}

// The LEFT JOIN keeps a table without items as a row with a null seat. NRPRODCOMVEN is among the
// columns, so DISTINCT leaves two items on one seat as two rows.
const auto PosicoesMesasSql = QStringLiteral(
    R"(SELECT DISTINCT JM.CDFILIAL,JM.CDLOJA,JM.NRJUNMESA,ME.NRMESA,VR.NRVENDAREST,CO.NRCOMANDA,IT.NRLUGARMESA,VR.NRPESMESAVEN, IT.NRPRODCOMVEN
FROM JUNCAOMESA JM
INNER JOIN MESAJUNCAO MJ ON MJ.CDFILIAL=JM.CDFILIAL AND MJ.CDLOJA=JM.CDLOJA AND MJ.NRJUNMESA=JM.NRJUNMESA
INNER JOIN MESA ME ON ME.CDFILIAL=MJ.CDFILIAL AND ME.CDLOJA=MJ.CDLOJA AND ME.NRMESA=MJ.NRMESA
INNER JOIN VENDAREST VR ON VR.CDFILIAL=ME.CDFILIAL AND VR.CDLOJA=ME.CDLOJA AND VR.NRMESA=ME.NRMESA
INNER JOIN COMANDAVEN CO ON CO.CDFILIAL=VR.CDFILIAL AND CO.CDLOJA=VR.CDLOJA AND CO.NRVENDAREST=VR.NRVENDAREST
LEFT JOIN ITCOMANDAVEN IT ON IT.CDFILIAL=CO.CDFILIAL AND IT.CDLOJA=CO.CDLOJA AND IT.NRCOMANDA=CO.NRCOMANDA
WHERE JM.CDFILIAL= :P_CDFILIAL AND JM.CDLOJA = :P_CDLOJA AND JM.NRJUNMESA = :P_NRJUNMESA
ORDER BY JM.NRJUNMESA,ME.NRMESA,IT.NRLUGARMESA)");

// Has no condition on DTHRFECHMESA, so movements of the table's closed sales are returned too.
const auto AdiantamentoSql = QStringLiteral(R"(SELECT M.*
  FROM MOVCAIXAMOB M, VENDAREST V
 WHERE M.CDFILIAL = V.CDFILIAL
   AND M.NRVENDAREST = V.NRVENDAREST
   AND V.CDFILIAL = :P_CDFILIAL
   AND V.CDLOJA = :P_CDLOJA
   AND V.NRMESA = :P_NRMESA)");

} // namespace

// The caller owns the returned module: DataModuleSession keeps it in a unique_ptr, and the
// screen's entry frees it on closing.
TrdmJuntarMesa *newVerbatimModule()
{
    auto *module = new TrdmJuntarMesa;
    module->adcJuntarMesa.setAfterConnect([module](AdoConnection &connection) {
        // The module's own handler still has to run, and runs first, so that nothing it sets on
        // these queries can replace the texts below.
        module->adcJuntarMesaAfterConnect(connection);
        module->adqValMesaJun.setSql(matchingSql(connection.dialect()));
        module->adqPosicoesMesas.setSql(PosicoesMesasSql);
        module->adqAdiantamento.setSql(AdiantamentoSql);
    });
    return module;
}

} // namespace juntamesa::bench
