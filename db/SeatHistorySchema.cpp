#include "db/SeatHistorySchema.h"

#include "db/DbSchema.h"
#include "platform/AdoConnection.h"

#include <QSqlDatabase>

namespace juntamesa {

void ensureSeatHistory(AdoConnection &connection)
{
    if (connection.engine().schemaName().isEmpty())
        return;
    if (!hasSchema(connection))
        return;
    const QStringList tables = connection.database().tables();
    const bool present = std::any_of(tables.begin(), tables.end(), [](const QString &table) {
        return table.compare(QStringLiteral("MESARENUMJUNCAO"), Qt::CaseInsensitive) == 0;
    });
    if (present)
        return;
    // Every statement of the schema creates only what is missing. The groups already there were
    // renumbered when they were made: they are marked, so that none is taken for unfinished.
    createSchema(connection);
    connection.execute(QStringLiteral(
        "INSERT INTO MESARENUMJUNCAO (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA, IDOPERACAO) "
        "SELECT CDFILIAL, CDLOJA, NRJUNMESA, NRMESA, 'instalacao' FROM MESAJUNCAO"));
}

} // namespace juntamesa
