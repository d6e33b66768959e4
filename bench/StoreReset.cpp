/*
 * Undoes in SQL, over a connection of its own, what a benchmark iteration left in the synthetic
 * store. SynthGroupCount is the dividing line: groups numbered above it count as made by the
 * benchmarks and are removed, the others stay. Group 900 is only cleared again while that constant
 * is below 900.
 */
#include "StoreReset.h"

#include "cli/Synth.h"

namespace juntamesa::bench {

namespace {

QString quotedList(const QStringList &tables)
{
    return u'\'' + tables.join(QStringLiteral("', '")) + u'\'';
}

} // namespace

StoreReset::StoreReset(const QString &connectionString)
    : m_db(NativeConnection::open(connectionString))
{
}

void StoreReset::createGroup(const QStringList &tables)
{
    // Removes the group 900 of an earlier call, which the insert below would otherwise repeat.
    dropNewGroups();
    m_db->exec("INSERT INTO JUNCAOMESA (CDFILIAL, CDLOJA, NRJUNMESA) VALUES ('0001', '01', '900')");
    for (const QString &table : tables)
        m_db->exec(QStringLiteral("INSERT INTO MESAJUNCAO (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA) "
                                  "VALUES ('0001', '01', '900', '%1')")
                       .arg(table)
                       .toUtf8()
                       .constData());
}

long StoreReset::dropNewGroups()
{
    // NRJUNMESA is text, so it is cast to compare as a number; as text '1000' would sort before
    // '900'.
    const QString kept = QStringLiteral("CDFILIAL = '0001' AND CDLOJA = '01' AND CAST(NRJUNMESA AS "
                                        "INTEGER) > %1")
                             .arg(SynthGroupCount);
    // Members go before their groups, and only their count is returned.
    const NativeStatement members
        = m_db->prepare(QStringLiteral("DELETE FROM MESAJUNCAO WHERE ") + kept);
    const long dropped = m_db->run(members, {});
    m_db->exec((QStringLiteral("DELETE FROM JUNCAOMESA WHERE ") + kept).toUtf8().constData());
    // Sets the counter back so that each iteration numbers its new groups from the same point.
    m_db->exec(QStringLiteral("UPDATE VEKPROXCODIGO SET NRULTCODIGO = %1 WHERE CDFILIAL = '0001' "
                              "AND CDLOJA = '01'")
                   .arg(SynthGroupCount)
                   .toUtf8()
                   .constData());
    m_db->exec("DELETE FROM LOGCONTROLEACESSO");
    return dropped;
}

void StoreReset::restoreSeats(const QStringList &tables)
{
    // The seat follows from the item number: item 3 gives 3 % 4 + 1, seat '04', and item 4 gives
    // '01'. Only sales still open, with no DTHRFECHMESA, are touched.
    m_db->exec(QStringLiteral(
                   "UPDATE ITCOMANDAVEN SET NRLUGARMESA = '0' || CAST(CAST(NRPRODCOMVEN AS "
                   "INTEGER) % 4 + 1 AS VARCHAR(2)) WHERE CDFILIAL = '0001' AND CDLOJA = '01' AND "
                   "NRVENDAREST IN (SELECT NRVENDAREST FROM VENDAREST WHERE CDFILIAL = '0001' AND "
                   "CDLOJA = '01' AND DTHRFECHMESA IS NULL AND NRMESA IN (%1))")
                   .arg(quotedList(tables))
                   .toUtf8()
                   .constData());
    // The marks and history of the last renumbering, so that the next one writes every seat; the
    // store's own groups keep theirs, or the next opening would renumber them first.
    const QString made = QStringLiteral("CDFILIAL = '0001' AND CDLOJA = '01' AND CAST(NRJUNMESA "
                                        "AS INTEGER) > %1")
                             .arg(SynthGroupCount);
    for (const QString &table :
         {QStringLiteral("MESARENUMJUNCAO"), QStringLiteral("HISTLUGARMESA")})
        m_db->exec((QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + made)
                       .toUtf8()
                       .constData());
}

} // namespace juntamesa::bench
