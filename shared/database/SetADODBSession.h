#pragma once

namespace juntamesa {

class AdoConnection;

// Readies a connection just made. SQLite: write-ahead log, a busy timeout so that terminals
// sharing the file wait for each other, and the schema on first use. PostgreSQL: UTF-8.
void SetADODBSession(AdoConnection &connection);

// Tries to make the connection active; true when it is.
bool TryConnect(AdoConnection &connection);

// How long a SQLite writer waits for another terminal's transaction.
inline constexpr int SqliteBusyTimeoutMs = 10000;

} // namespace juntamesa
