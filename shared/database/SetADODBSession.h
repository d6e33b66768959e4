#pragma once

namespace juntamesa {

class AdoConnection;

// Readies a connection just made (the wait limits are already set). SQLite: write-ahead log with
// synchronous FULL, so that a reported write survives a power loss on any SQLite build, foreign
// keys, and the schema on first use. PostgreSQL: UTF-8.
void SetADODBSession(AdoConnection &connection);

// Tries to make the connection active; true when it is.
bool TryConnect(AdoConnection &connection);

} // namespace juntamesa
