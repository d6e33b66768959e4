#pragma once

#include "platform/DataPacket.h"

namespace juntamesa {

class AdoQuery;

// Packages all rows of its query into one data packet. A closed query is opened for the
// packaging and closed again; an open one is packaged from where it stands and then closed, so
// that no read keeps a snapshot or a lock after the call.
class TDataSetProvider
{
public:
    explicit TDataSetProvider(AdoQuery &query, QList<FieldDef> persistentFields = {});

    DataPacket Data();

private:
    AdoQuery &m_query;
    QList<FieldDef> m_persistentFields;
};

} // namespace juntamesa
