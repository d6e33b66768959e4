#pragma once

#include "platform/DataPacket.h"

namespace juntamesa {

class AdoQuery;

// Packages all rows of its query into one data packet. A closed query is opened for the
// packaging and closed again; an open one is packaged from where it stands and then closed, so
// that no read keeps a snapshot or a lock after the call. A closed query on SQLite is read from
// the engine's own statement, into the same packet.
class TDataSetProvider
{
public:
    explicit TDataSetProvider(AdoQuery &query, QList<FieldDef> persistentFields = {});

    DataPacket Data();

    // Off, every read and command goes through Qt's driver: to compare the two.
    static void setEngineReads(bool on);

private:
    AdoQuery &m_query;
    QList<FieldDef> m_persistentFields;
};

// Whether the closed query finds any row, without packaging one.
bool findsRow(AdoQuery &query);

} // namespace juntamesa
