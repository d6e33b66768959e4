#pragma once

#include "platform/Dialect.h"

namespace juntamesa {

class AdoQuery;

// Holds the texts of one dialect-dependent query and puts the text for the database in use into
// the query; the data module calls apply() once connected, before the query first runs.
class TADOSqlStorage
{
public:
    TADOSqlStorage(AdoQuery &query, DialectTexts texts);

    AdoQuery &ADOQuery;
    const QString &SQLORACLE() const { return m_texts.oracle; }
    const QString &SQLMSSQL() const { return m_texts.mssql; }
    const QString &SQLPOSTGRESQL() const { return m_texts.postgresql; }
    const QString &SQLSQLITE() const { return m_texts.sqlite; }

    void apply(Dialect dialect);

private:
    DialectTexts m_texts;
};

} // namespace juntamesa
