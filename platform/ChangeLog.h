#pragma once

#include <QList>
#include <QVariant>

namespace juntamesa {

// One row as a saved data set stores it, before its change log is applied.
struct LoggedRow
{
    QList<QVariant> values;
    int state = 0; // the row's state bits (RowState in the XML form)
    QList<bool> unchanged {}; // columns a later version left as its original had them
};

// The rows a data set shows from a file saved with its change log: inserted and modified
// versions where their first version stood, deleted rows and superseded originals left out.
// changeLog holds (row, original row, state) triples; rows count from 1 in file order.
QList<QList<QVariant>> visibleRows(QList<LoggedRow> rows, const QList<qint64> &changeLog);

} // namespace juntamesa
