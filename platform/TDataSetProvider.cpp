/*
 * Turns a query into one data packet, or only tells whether it finds a row, by one of two routes:
 * a closed query that runs on the engine's statements goes to the SQLite reader, any other through
 * its Qt cursor, which is closed afterwards.
 */
#include "platform/TDataSetProvider.h"

#include "platform/AdoConnection.h"
#include "platform/AdoStatement.h"
#include "platform/DataSetProvider.h"
#include "platform/DatabaseEngine.h"
#include "platform/SqlitePacketReader.h"

namespace juntamesa {

namespace {

bool readsFromEngine(const AdoQuery &query)
{
    // An open query has a cursor position to respect, which a fresh run of the engine's statement
    // would ignore.
    return !query.isOpen() && runsOnEngine(query);
}

} // namespace

TDataSetProvider::TDataSetProvider(AdoQuery &query, QList<FieldDef> persistentFields)
    : m_query(query), m_persistentFields(std::move(persistentFields))
{
}

DataPacket TDataSetProvider::Data()
{
    ProviderOptions options;
    options.persistentFields = m_persistentFields;
    options.upperCaseNames = DatabaseEngine::of(m_query.dialect()).lowerCaseNames();
    if (readsFromEngine(m_query))
        return readSqlitePacket(m_query, options);
    if (!m_query.isOpen())
        m_query.open();
    DataPacket packet = packageRows(m_query.cursor(), options);
    m_query.close();
    return packet;
}

void TDataSetProvider::setEngineReads(bool on)
{
    setEngineStatements(on);
}

bool findsRow(AdoQuery &query)
{
    if (readsFromEngine(query))
        return sqliteFindsRow(query);
    query.open();
    const bool found = query.cursor().next();
    query.close();
    return found;
}

} // namespace juntamesa
