#pragma once

#include "platform/ConnectionString.h"

#include <QString>

namespace juntamesa {

// The servers a PostgreSQL connection string names, as Qt's driver takes them: the host text
// (one host, or a list "h1,h2"), a single port number or -1, and the connect options that carry
// the rest (the timeouts are set beside them).
struct PostgresConnectOptions
{
    QString host;
    int port = -1;
    QString options; // ";key=value;key=value" to append to the connect options, or empty
};

// Reads Host/Server, Port (one port, or one per host), SSL Mode and Target Session Attrs. With more
// than one host the session goes to the server that accepts writes unless Target Session Attrs says
// otherwise. Throws DatabaseError for a value libpq would refuse or misread; the password is never
// part of the result.
PostgresConnectOptions postgresConnectOptions(const ConnectionString &text);

} // namespace juntamesa
