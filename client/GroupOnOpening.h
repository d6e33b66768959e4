#pragma once

#include "platform/DataPacket.h"
#include "shared/messages/TMessages.h"

#include <QString>
#include <QStringList>

namespace juntamesa {

// What a screen that acts on an existing group says under its title as it opens: that the
// group is not among the store's groups (as getNrJuncao reads them), or that its bill was
// requested, naming its lead table (as getVerificaJuncao reads it); empty when the group can be
// acted on.
QString groupRefusal(const QString &NRJUNMESA, const DataPacket &storeGroups,
                     const DataPacket &leadTable, const TMessages &messages);

// "No agrupamento: 01, 02, 03", the members in table order, from the store's memberships as
// getMesas reads them.
QString groupTablesLine(const QString &NRJUNMESA, const DataPacket &memberships,
                        const TMessages &messages);

} // namespace juntamesa
