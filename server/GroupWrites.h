#pragma once

#include "server/GroupingOutcome.h"

#include <QString>
#include <QUuid>

namespace juntamesa {

class AdoConnection;
class TrdmJuntarMesa;

// Steps of the group writes, inside their transaction.

// Takes the store's group-write lock (the group-number counter row) until the transaction ends,
// so that new groups and additions of one store run one after the other and each sees the
// memberships the one before it committed.
void lockGroupWrites(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA);
bool groupExists(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                 const QString &NRJUNMESA);
QStringList groupMembers(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                         const QString &NRJUNMESA);
// The group an operation id already created; empty when none (or the database has no column
// for it).
QString groupOfOperation(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                         const QUuid &operationId);
// The tables an operation id already put into a group, with the group; empty when none (or the
// database has no column for it).
GroupingOutcome membershipsOfOperation(TrdmJuntarMesa &dm, const QString &CDFILIAL,
                                       const QString &CDLOJA, const QUuid &operationId);
void recordOperation(TrdmJuntarMesa &dm, const QString &CDFILIAL, const QString &CDLOJA,
                     const QString &NRJUNMESA, const QUuid &operationId);
// What the store knows of the listed tables that exist: status, group, a groupable sale.
QList<TableState> listedTableStates(TrdmJuntarMesa &dm, const QString &CDFILIAL,
                                    const QString &CDLOJA, const QString &NRMESA);
// The listed tables that are not among grouped, each with its reason.
QList<LeftOutTable> leftOutTables(TrdmJuntarMesa &dm, const QString &CDFILIAL,
                                  const QString &CDLOJA, const QString &NRMESA,
                                  const QStringList &grouped);

// What the database offers the group writes, checked once per connection.
struct GroupWriteSupport
{
    QString problem; // empty when group writes may run; otherwise what the database lacks
    bool operationColumn = false; // JUNCAOMESA keeps the operation id
    bool membershipOperationColumn = false; // and MESAJUNCAO, for each table a write added
};
// Checks the unique index that keeps a table in one group, creating it where our schema is in
// use (JUNCAOMESA has our operation-id column). Never throws.
GroupWriteSupport checkGroupWriteSupport(AdoConnection &connection);

// Index name and column name of each column of a unique index on MESAJUNCAO.
struct IndexColumn
{
    QString index;
    QString column;
};
// True when one of the unique indexes covers only the branch, store and table number, with the
// table number: then no table can be in two groups.
bool keepsOneGroupPerTable(const QList<IndexColumn> &uniqueColumns);

} // namespace juntamesa
