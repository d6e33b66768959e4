#pragma once

#include <QString>
#include <QStringList>

namespace juntamesa {

class ClientDataSet;

// The table list the data service takes: tables 01, 02 and 03 give "03_02_01_", each number
// and "_" going in front of the text so far; a number holding "_" is left out.
QString tableList(const QStringList &tables);

// The table numbers of a data set, walked from its first row; the walk leaves it on its last.
QStringList walkTables(ClientDataSet &dataSet);

} // namespace juntamesa
