/*
 * Reports whether a grouping written to this database would survive a failure. The engine supplies
 * a first list of facts and risks, checkSchema appends its own, and runDbCheck prints the facts on
 * out and the risks on err. A single risk makes the exit status 1.
 */
#include "cli/DbCheck.h"

#include "cli/Cli.h"
#include "db/DbSchema.h"
#include "platform/AdoConnection.h"
#include "server/TrdmJuntarMesa.h"

namespace juntamesa::cli {

namespace {

QString presence(bool present)
{
    return present ? QStringLiteral("presente") : QStringLiteral("ausente");
}

// The schema's facts, and its lack as a risk: group writes refuse a database without the index.
void checkSchema(TrdmJuntarMesa &module, Durability &report)
{
    AdoConnection &connection = module.adcJuntarMesa;
    const bool schema = hasSchema(connection);
    // The index is not looked up here: an empty problem text counts as its presence. The
    // OPERATIONID line says "presente" only when both tables have the column, and its absence adds
    // no risk.
    const GroupWriteSupport &support = module.groupWriteSupport();
    report.facts << QStringLiteral("esquema: %1").arg(presence(schema))
                 << QStringLiteral("índice único de MESAJUNCAO (CDFILIAL, CDLOJA, NRMESA): %1")
                        .arg(presence(support.problem.isEmpty()))
                 << QStringLiteral("OPERATIONID em JUNCAOMESA e MESAJUNCAO: %1")
                        .arg(
                            presence(support.operationColumn && support.membershipOperationColumn));
    // At most one of these risks is added. Without a schema, the advice to run db init takes the
    // place of any problem text.
    if (!schema)
        report.risks << QStringLiteral("o esquema não existe: rode juntamesa db init");
    else if (!support.problem.isEmpty())
        report.risks << support.problem;
}

} // namespace

int runDbCheck(TrdmJuntarMesa &module, QTextStream &out, QTextStream &err)
{
    AdoConnection &connection = module.adcJuntarMesa;
    Durability report = connection.engine().durability(connection);
    checkSchema(module, report);
    out << "banco de dados: " << connection.databaseDescription() << '\n';
    for (const QString &fact : std::as_const(report.facts))
        out << fact << '\n';
    // The facts are already out at this point, so they are shown whatever the verdict.
    if (report.risks.isEmpty()) {
        // With one server only a crash of that machine is covered; the loss of the primary is
        // promised only when serverCount is 2 or more.
        out << (connection.serverCount() > 1
                    ? "Um agrupamento informado como gravado sobrevive à perda do servidor "
                      "principal.\n"
                    : "Um agrupamento informado como gravado sobrevive à queda da máquina em que "
                      "foi gravado.\n");
        return Success;
    }
    err << "Um agrupamento informado como gravado pode se perder:\n";
    for (const QString &risk : std::as_const(report.risks))
        err << "  - " << risk << '\n';
    return Failure;
}

} // namespace juntamesa::cli
