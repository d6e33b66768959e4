#pragma once

#include <QString>

namespace juntamesa {

class AdoConnection;

// The shared library's _GetStringConexVek: the whole connection string of the terminal's
// database, asked before every connection attempt. In order: the environment variable
// JUNTAMESA_CONEXAO; the first line of "juntamesa.conexao" beside the executable that is not
// blank or a '#' comment; the embedded SQLite database in the user's data directory, only when
// there is neither. Empty when "juntamesa.conexao" is there but cannot be used (unreadable, not
// a regular file, a NUL, no connection string): useTerminalDatabase says why.
// (A leading underscore and capital letter is reserved in C++, hence the name without it.)
QString GetStringConexVek(const QString &unused = {});

// The connection string of the embedded database; creates its directory.
QString defaultConnectionString();

// Points the connection at the terminal's database, as asked before every connection attempt;
// only the embedded default may be created when its file does not exist. Throws DatabaseError
// naming the connection file and the reason when that file cannot be used.
void useTerminalDatabase(AdoConnection &connection);

} // namespace juntamesa
