#include "platform/TDataSetProvider.h"

#include "platform/AdoConnection.h"
#include "platform/AdoStatement.h"
#include "platform/DataSetProvider.h"
#include "platform/DatabaseEngine.h"

namespace juntamesa {

TDataSetProvider::TDataSetProvider(AdoQuery &query, QList<FieldDef> persistentFields)
    : m_query(query), m_persistentFields(std::move(persistentFields))
{
}

DataPacket TDataSetProvider::Data()
{
    if (!m_query.isOpen())
        m_query.open();
    ProviderOptions options;
    options.persistentFields = m_persistentFields;
    options.upperCaseNames = DatabaseEngine::of(m_query.dialect()).lowerCaseNames();
    DataPacket packet = packageRows(m_query.cursor(), options);
    m_query.close();
    return packet;
}

} // namespace juntamesa
