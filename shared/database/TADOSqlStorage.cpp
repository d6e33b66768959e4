/*
 * Sets the query's text only when the dialect's text differs, so applying the same dialect again
 * leaves the query untouched.
 */
#include "shared/database/TADOSqlStorage.h"

#include "platform/AdoStatement.h"

namespace juntamesa {

TADOSqlStorage::TADOSqlStorage(AdoQuery &query, DialectTexts texts)
    : ADOQuery(query), m_texts(std::move(texts))
{
}

void TADOSqlStorage::apply(Dialect dialect)
{
    const QString &text = m_texts.forDialect(dialect);
    if (ADOQuery.sql() != text)
        ADOQuery.setSql(text);
}

} // namespace juntamesa
