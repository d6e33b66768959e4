#pragma once

#include "platform/DataSetProvider.h"

namespace juntamesa {

class AdoQuery;

// Reads a closed query of a SQLite connection straight from the engine's statement into the
// packet Qt's driver would give: the same columns, values and error texts, with text read once
// as UTF-8. Each statement text is prepared once per connection with its column descriptions;
// after the read the statement is reset, so that no snapshot or lock outlives the call.
DataPacket readSqlitePacket(AdoQuery &query, const ProviderOptions &options);

// Whether the query finds any row; no column is read.
bool sqliteFindsRow(AdoQuery &query);

} // namespace juntamesa
