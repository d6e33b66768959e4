#pragma once

#include <QString>
#include <functional>

namespace juntamesa {

class AdoConnection;

// Runs work on the fiscal package's own connection, apart from the screen's data module: opened
// on first use from GetStringConexVek() and readied by SetADODBSession, then kept open. When work
// fails because the connection was lost, it reconnects and runs work once more. Any failure
// throws DatabaseError with the context before the error text, never showing the password.
// The connection belongs to the thread of the screen, which makes every call.
void onFiscalConnection(const QString &context, const std::function<void(AdoConnection &)> &work);

// Closes the package's connection, as when the module unloads; the next call opens it anew.
void closeFiscalConnection();

} // namespace juntamesa
