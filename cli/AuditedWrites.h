#pragma once

#include "platform/ResultVariant.h"

#include <QStringList>
#include <QTextStream>
#include <optional>

namespace juntamesa::cli {

// Who a command's audit entries name: the till and operator of the terminal context file beside
// the executable, the operator replaced by --operador CODE when given.
struct CliOperator
{
    QString CDCAIXA;
    QString CDOPERADOR;
    QString NMOPERADOR;
};

CliOperator cliOperator(const QString &operatorCode);

// setICriaJuncao and setInsereMesa with one audit entry each, as the screen writes them: kept in
// the outbox before the write where the database keeps operation ids, naming the tables the
// write grouped. The exit status, or nothing when the command is neither.
std::optional<int> runAuditedGroupWrite(const QString &name, const QStringList &values,
                                        const CliOperator &who, QTextStream &err);

// What an undo or a take-out answered, and whether its audit entry was written or kept.
struct AuditedUndo
{
    ResultVariant result;
    bool audited = true;
};

// setDesfazJuncao with its audit entry ("DES_MES"), and setRetiraMesa with its entry
// ("RET_MES", naming the table and the group): kept in the outbox before the write, naming the
// tables the write freed; an entry that could be neither written nor kept gives its reason on
// err.
AuditedUndo runAuditedUndo(const QStringList &values, const CliOperator &who, QTextStream &err);
AuditedUndo runAuditedTakeOut(const QStringList &values, const CliOperator &who, QTextStream &err);

// "juntamesa audit": the entries waiting in this terminal's outbox for the connection's database,
// and those set aside with the reason the database refused them.
int listAuditOutbox(QTextStream &out);

} // namespace juntamesa::cli
