/*
 * Works on table lists and on states already read, without touching the database, and gives the
 * Portuguese texts that staff read. leftOutOf walks the listed entries and asks whyNotGroupable
 * for the reason of those the store knows; describeLeftOut then joins the reasons into one
 * message. Table numbers are compared as text, so "3" and "03" are different tables.
 */
#include "server/GroupingOutcome.h"

#include <QSet>

namespace juntamesa {

namespace {

// A refusal names the tables; beyond this many it counts the rest.
constexpr int ShownTables = 20;

} // namespace

QStringList tableListEntries(const QString &NRMESA)
{
    QStringList entries;
    QSet<QString> seen;
    for (const QString &entry : NRMESA.split(u'_', Qt::SkipEmptyParts)) {
        if (!seen.contains(entry)) {
            seen.insert(entry);
            entries.append(entry);
        }
    }
    return entries;
}

QString describeRepeated(const QString &NRMESA)
{
    QStringList repeated;
    QSet<QString> seen;
    for (const QString &entry : NRMESA.split(u'_', Qt::SkipEmptyParts)) {
        // "03_02_03_03_" reports 03 once: its second mention adds it, its third finds it in
        // repeated.
        if (seen.contains(entry) && !repeated.contains(entry))
            repeated.append(entry);
        seen.insert(entry);
    }
    QString text;
    for (qsizetype i = 0; i < repeated.size() && i < ShownTables; ++i)
        text += QStringLiteral(" A mesa %1 está repetida na lista e conta uma vez só.")
                    .arg(repeated[i]);
    return text;
}

QString describeLeftOut(const QList<LeftOutTable> &leftOut)
{
    QStringList parts;
    for (qsizetype i = 0; i < leftOut.size() && i < ShownTables; ++i)
        parts.append(QStringLiteral("mesa %1: %2").arg(leftOut[i].NRMESA, leftOut[i].reason));
    QString text = parts.join(QStringLiteral("; "));
    // With 23 tables left out, 20 are named and "; e mais 3 mesas" follows.
    if (leftOut.size() > ShownTables)
        text += QStringLiteral("; e mais %1 mesas").arg(leftOut.size() - ShownTables);
    return text;
}

QString separatorReason()
{
    return QStringLiteral("o número da mesa contém \"_\", que separa as mesas na lista");
}

QString whyNotGroupable(const TableState &state)
{
    // Comes first because the list cannot name such a table: "1_2_" reads as tables 1 and 2.
    if (state.NRMESA.contains(u'_'))
        return separatorReason();
    if (!state.NRJUNMESA.isEmpty())
        return QStringLiteral("já está no agrupamento %1").arg(state.NRJUNMESA);
    // Has to precede the test for "O", which would call this table no longer occupied.
    if (state.IDSTMESAAUX == QStringLiteral("S"))
        return QStringLiteral("a conta da mesa já foi solicitada");
    if (state.IDSTMESAAUX != QStringLiteral("O"))
        return QStringLiteral("não está mais ocupada");
    if (!state.hasGroupableSale)
        return QStringLiteral("não tem venda aberta com comanda RES ou PKR");
    return {};
}

QList<LeftOutTable> leftOutOf(const QStringList &entries, const QStringList &grouped,
                              const QList<TableState> &states)
{
    const QSet<QString> joined(grouped.begin(), grouped.end());
    QList<LeftOutTable> leftOut;
    for (const QString &entry : entries) {
        if (joined.contains(entry))
            continue;
        const auto state = std::find_if(states.begin(), states.end(),
                                        [&](const TableState &s) { return s.NRMESA == entry; });
        QString reason = state == states.end() ? QStringLiteral("não existe nesta loja")
                                               : whyNotGroupable(*state);
        // The state shows no obstacle and yet the table was not grouped, so it is taken to have
        // changed between the write and this reading.
        if (reason.isEmpty())
            reason = QStringLiteral("outro terminal a alterou durante a gravação");
        leftOut.append({entry, reason});
    }
    return leftOut;
}

} // namespace juntamesa
