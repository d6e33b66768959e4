#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace juntamesa {

// A listed table that the group write left out, with the reason staff read.
struct LeftOutTable
{
    QString NRMESA;
    QString reason;

    friend bool operator==(const LeftOutTable &, const LeftOutTable &) = default;
};

// What a group write did: the group, the listed tables now in it and those left out. A write
// whose operation id had already created its group reports that group with alreadyWritten set.
struct GroupingOutcome
{
    QString NRJUNMESA;
    QStringList grouped;
    QList<LeftOutTable> leftOut;
    bool alreadyWritten = false;
};

// The entries of a table list ("03_02_01_"), each once, in list order.
QStringList tableListEntries(const QString &NRMESA);
// " A mesa N está repetida na lista …" for each table the list names more than once; empty when
// none is.
QString describeRepeated(const QString &NRMESA);

// "mesa 02: já está no agrupamento 1; mesa 05: não está mais ocupada", at most a screenful.
QString describeLeftOut(const QList<LeftOutTable> &leftOut);

// Why a table of the store cannot be grouped now; empty when it can.
struct TableState
{
    QString NRMESA;
    QString IDSTMESAAUX;
    QString NRJUNMESA; // its group, empty when in none
    bool hasGroupableSale = false; // an open sale with a RES or PKR ticket
};
QString whyNotGroupable(const TableState &state);

// The reason for each listed entry that is not among the grouped tables; states holds what the
// store knows of the listed tables that exist.
QList<LeftOutTable> leftOutOf(const QStringList &entries, const QStringList &grouped,
                              const QList<TableState> &states);

// The reason given for a table whose number holds the list's separator.
QString separatorReason();

} // namespace juntamesa
