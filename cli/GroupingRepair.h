#pragma once

#include "cli/AuditedWrites.h"

#include <QStringList>
#include <QTextStream>
#include <optional>

namespace juntamesa::cli {

// The undo and the finishing of unfinished renumberings:
//   setDesfazJuncao CDFILIAL CDLOJA NRJUNMESA   undoes a grouping with its audit entry; prints
//                                               the items it left
//   setRetiraMesa CDFILIAL CDLOJA NRJUNMESA NRMESA   takes one table out, with its audit entry
//   setRenumeraPendentes CDFILIAL CDLOJA        renumbers the groupings whose renumbering never ran
// The exit status, or nothing when the name is neither.
std::optional<int> runGroupingRepair(const QString &name, const QStringList &values,
                                     const CliOperator &who, QTextStream &out, QTextStream &err);

// The usage lines of these commands.
QString groupingRepairUsage();

} // namespace juntamesa::cli
