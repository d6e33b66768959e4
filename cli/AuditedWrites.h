#pragma once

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

// The undo's audit entry ("DES_MES"), naming the tables the undo freed; false with the reason
// on err when it could be neither written nor kept.
bool auditUndo(const QStringList &values, const QStringList &freed, const CliOperator &who,
               QTextStream &err);

// The entry of a table taken out of a group ("RET_MES"), naming the table, the group and the
// tables freed.
bool auditTakeOut(const QStringList &values, const QStringList &freed, const CliOperator &who,
                  QTextStream &err);

// "juntamesa audit": the entries waiting in this terminal's outbox for the connection's database,
// and those set aside with the reason the database refused them.
int listAuditOutbox(QTextStream &out);

} // namespace juntamesa::cli
