#pragma once

#include "platform/DataPacket.h"

class QSqlQuery;

namespace juntamesa {

struct ProviderOptions
{
    // Fixed columns of a query with persistent fields; empty takes those the database returns.
    QList<FieldDef> persistentFields;
    // PostgreSQL folds unquoted names to lower case; the statements name their columns in upper.
    bool upperCaseNames = false;
};

// Packages every remaining row of an executed query, with its column descriptions.
DataPacket packageRows(QSqlQuery &query, const ProviderOptions &options = {});

} // namespace juntamesa
