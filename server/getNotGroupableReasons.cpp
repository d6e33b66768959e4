#include "server/DataServiceCall.h"
#include "server/GroupWrites.h"
#include "server/Srv_Dul47152.h"

namespace juntamesa {

ResultVariant getNotGroupableReasons(const QString &CDFILIAL, const QString &CDLOJA,
                                     const QString &NRMESA) noexcept
{
    return runDataServiceCall(false, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        DataPacket reasons({{QStringLiteral("NRMESA"), FieldType::String, 0},
                            {QStringLiteral("MOTIVO"), FieldType::String, 0}});
        for (const LeftOutTable &table : leftOutTables(dm, CDFILIAL, CDLOJA, NRMESA, {}))
            reasons.appendRow({table.NRMESA, table.reason});
        return reasons;
    });
}

} // namespace juntamesa
