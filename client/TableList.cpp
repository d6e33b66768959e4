/*
 * Builds the service's table list from a data set in two steps, the first of which moves its
 * current row.
 */
#include "client/TableList.h"

#include "platform/ClientDataSet.h"

namespace juntamesa {

QString tableList(const QStringList &tables)
{
    QString list;
    for (const QString &table : tables) {
        // The underscore ends each entry, so a number holding one would split.
        if (!table.contains(u'_'))
            list.prepend(table + u'_');
    }
    return list;
}

QStringList walkTables(ClientDataSet &dataSet)
{
    QStringList tables;
    dataSet.First();
    while (!dataSet.Eof()) {
        tables.append(dataSet.fieldText(QStringLiteral("NRMESA")));
        dataSet.Next();
    }
    return tables;
}

} // namespace juntamesa
