#pragma once

#include "platform/DataPacket.h"

#include <QMetaType>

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

// The steps of packaging shared by every reader, so that one reading from the engine directly
// fills the packet a reader through Qt's driver would.

// A column as the driver describes it: its name, the type of its values and its declared length
// (0 or less when none).
FieldDef describedField(const QString &name, QMetaType type, int length,
                        const ProviderOptions &options);
// The packet's columns: the persistent fields, cut to the columns the query returns, or else the
// described ones.
QList<FieldDef> packetFields(QList<FieldDef> described, const ProviderOptions &options);
// A value as the driver reads it, brought to its column's kind where one of the two is text and
// the other is not.
QVariant packetValue(QVariant value, FieldType type);

} // namespace juntamesa
