#pragma once

#include <QString>
#include <QStringList>

namespace juntamesa {

class AdoConnection;

// The shared library's _GetStringConexVek: the whole connection string of the terminal's
// database, asked before every connection attempt. In order: the environment variable
// JUNTAMESA_CONEXAO; the first line that is not blank or a '#' comment of the first of the
// connection files (connectionFilePaths) that holds one; the embedded SQLite database in the
// user's data directory, only when none does. Empty when a connection file is there but cannot
// be used (unreadable, not a regular file, a NUL, too large): useTerminalDatabase says why.
// (A leading underscore and capital letter is reserved in C++, hence the name without it.)
QString GetStringConexVek(const QString &unused = {});

// The connection files in the order they are read: "juntamesa.conexao" beside the executable,
// then $XDG_CONFIG_HOME/juntamesa/ (~/.config/juntamesa/), then /etc/juntamesa/.
QStringList connectionFilePaths();

// The connection string of the embedded database; creates its directory.
QString defaultConnectionString();

// Points the connection at the terminal's database, as asked before every connection attempt;
// only the embedded default may be created when its file does not exist. Throws DatabaseError
// naming the connection file and the reason when that file cannot be used.
void useTerminalDatabase(AdoConnection &connection);

} // namespace juntamesa
