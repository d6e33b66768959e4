/*
 * Reads seat positions for a grouping that is not written yet: those of the group's present
 * members together with those of the tables the caller lists. The query starts from MESA and tests
 * membership with EXISTS, so a table that is both a member and listed does not come twice. The
 * statement is put together from a common start, one list test per dialect and a common end.
 */
#include "server/DataServiceCall.h"
#include "server/SeatHistory.h"

namespace juntamesa {

namespace {

// The seat positions of the group's members and of the listed tables, in the columns and order
// of getPosicoesMesas; only the test of a table number in the list differs between engines.
const QString PreviaSelect = QStringLiteral(
    R"(SELECT DISTINCT ME.CDFILIAL,ME.CDLOJA,ME.NRMESA,VR.NRVENDAREST,CO.NRCOMANDA,IT.NRLUGARMESA,VR.NRPESMESAVEN,IT.NRPRODCOMVEN
FROM MESA ME
INNER JOIN VENDAREST VR ON VR.CDFILIAL=ME.CDFILIAL AND VR.CDLOJA=ME.CDLOJA AND VR.NRMESA=ME.NRMESA AND VR.DTHRFECHMESA IS NULL
INNER JOIN COMANDAVEN CO ON CO.CDFILIAL=VR.CDFILIAL AND CO.CDLOJA=VR.CDLOJA AND CO.NRVENDAREST=VR.NRVENDAREST
LEFT JOIN ITCOMANDAVEN IT ON IT.CDFILIAL=CO.CDFILIAL AND IT.CDLOJA=CO.CDLOJA AND IT.NRCOMANDA=CO.NRCOMANDA
WHERE ME.CDFILIAL = :P_CDFILIAL AND ME.CDLOJA = :P_CDLOJA
AND (EXISTS (SELECT 1 FROM MESAJUNCAO MJ WHERE MJ.CDFILIAL = ME.CDFILIAL AND MJ.CDLOJA = ME.CDLOJA
             AND MJ.NRJUNMESA = :P_NRJUNMESA AND MJ.NRMESA = ME.NRMESA)
     OR )");

// The leading parenthesis closes the one opened before EXISTS in PreviaSelect, so the OR stays
// inside the store's conditions.
const QString PreviaOrder = QStringLiteral(R"()
ORDER BY ME.NRMESA,IT.NRLUGARMESA)");

// The list needs an underscore after each number, the last included, as only the leading one is
// added here: "0012_0015_" becomes "_0012_0015_", which contains "_0015_". The separators on both
// sides keep 12 from matching inside 0012.
const DialectTexts adqPosicoesPrevia {
    .oracle = PreviaSelect + QStringLiteral("INSTR('_' || :P_NRMESA, '_' || ME.NRMESA || '_')<>0")
        + PreviaOrder,
    .mssql = PreviaSelect
        + QStringLiteral("CHARINDEX(CONCAT('_', ME.NRMESA, '_'), CONCAT('_', :P_NRMESA))<>0")
        + PreviaOrder,
    .postgresql = PreviaSelect
        + QStringLiteral("STRPOS('_' || CAST(:P_NRMESA AS VARCHAR), '_' || ME.NRMESA || '_')<>0")
        + PreviaOrder,
    .sqlite = {},
};

} // namespace

ResultVariant getPosicoesPrevia(const QString &CDFILIAL, const QString &CDLOJA,
                                const QString &NRJUNMESA, const QString &NRMESA) noexcept
{
    return runDataServiceCall(false, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        AdoQuery query(dm.adcJuntarMesa, adqPosicoesPrevia.forDialect(dm.adcJuntarMesa.dialect()));
        TDataSetProvider provider(query);
        return readAll(query, provider,
                       {{"P_CDFILIAL", CDFILIAL},
                        {"P_CDLOJA", CDLOJA},
                        {"P_NRJUNMESA", NRJUNMESA},
                        {"P_NRMESA", NRMESA}});
    });
}

} // namespace juntamesa
