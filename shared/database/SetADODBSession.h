#pragma once

namespace juntamesa {

class AdoConnection;

// Readies a connection just made (the wait limits are already set): the engine's session
// settings (DatabaseEngine::setUpSession), and the schema of an embedded database on first use.
void SetADODBSession(AdoConnection &connection);

// Tries to make the connection active; true when it is.
bool TryConnect(AdoConnection &connection);

} // namespace juntamesa
