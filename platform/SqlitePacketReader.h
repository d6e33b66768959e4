#pragma once

#include "platform/DataSetProvider.h"

namespace juntamesa {

class AdoCommand;
class AdoQuery;
class AdoStatement;

// Reads a closed query of a SQLite connection straight from the engine's statement into the
// packet Qt's driver would give: the same columns, values and error texts, with text read once
// as UTF-8. Each statement text is prepared once per connection with its column descriptions;
// after the read the statement is reset, so that no snapshot or lock outlives the call.
DataPacket readSqlitePacket(AdoQuery &query, const ProviderOptions &options);

// Whether the query finds any row; no column is read.
bool sqliteFindsRow(AdoQuery &query);

// Runs a command of a SQLite connection straight on the engine's statement, prepared once per
// connection: the rows it changed, and the same error texts as Qt's driver.
int sqliteExecute(AdoCommand &command);

// Whether the statement runs on the engine's own statements rather than through Qt's driver;
// off, everything goes through the driver, to compare the two.
bool runsOnEngine(const AdoStatement &statement);
void setEngineStatements(bool on);

} // namespace juntamesa
