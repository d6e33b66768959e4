#pragma once

#include "server/UndoPlan.h"

#include <QString>
#include <QUuid>

namespace juntamesa {

class AdoConnection;

struct UndoGroup
{
    const QString &CDFILIAL;
    const QString &CDLOJA;
    const QString &NRJUNMESA;
};

// The group's member tables, in table order, and what an undo does to each item of the sales
// its renumbering moved: the undo's preview and its write read it alike.
struct UndoPlan
{
    QStringList tables;
    QList<UndoItem> items;
};

UndoPlan readUndoPlan(AdoConnection &connection, const UndoGroup &group); // UndoPlan.cpp

// The steps of an undo inside the caller's transaction (UndoWrites.cpp). The group's row is
// locked first; a group that does not exist or whose bill was requested is refused.
void lockUndoableGroup(AdoConnection &connection, const UndoGroup &group);
// Writes the seats of the items to restore, each with its history row; answers the items left
// on their seat (those not to restore and those changed since the read).
QList<UndoItem> writeUndoPlan(AdoConnection &connection, const UndoGroup &group,
                              const QList<UndoItem> &items, const QString &operationId);
// One history row of kind "L" for each table the write freed, with its operation id: the record
// of an undo or a take-out that outlives the group's rows.
void markFreed(AdoConnection &connection, const UndoGroup &group, const QStringList &tables,
               const QString &operationId);
// The operation id the undo's history rows carry: the caller's, or a new one.
QString undoOperationId(const QUuid &operationId);
void removeGroup(AdoConnection &connection, const UndoGroup &group);
void removeMember(AdoConnection &connection, const UndoGroup &group, const QString &table);

} // namespace juntamesa
