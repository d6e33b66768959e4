#pragma once

#include "platform/DataPacket.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace juntamesa::bench {

using Rows = std::vector<std::vector<std::string>>;

// A statement prepared once through the engine's C API, with the values of its ":P_" names laid
// out in placeholder order once, outside any measured loop.
struct NativeStatement
{
    int id = -1;
    QStringList placeholderNames; // one per placeholder, repeats included
};
using Values = std::vector<std::string>;
Values valuesFor(const NativeStatement &statement,
                 std::initializer_list<std::pair<const char *, std::string>> named);

// The floor: sqlite3 or libpq straight, prepared statements and nothing else.
class NativeConnection
{
public:
    // An OLE DB connection string of provider SQLite or PostgreSQL.
    static std::unique_ptr<NativeConnection> open(const QString &connectionString);
    virtual ~NativeConnection() = default;

    virtual bool isSqlite() const = 0;
    virtual void exec(const char *sql) = 0;
    NativeStatement prepare(const QString &sql);
    // Runs the statement; every column of every row read (or only the first row) is touched and,
    // when rows is given, copied there. Returns the rows read or, for a write, the rows changed.
    virtual long run(const NativeStatement &statement, const Values &values, Rows *rows = nullptr,
                     bool firstRowOnly = false)
        = 0;
    // Runs a read and packages its rows into a data packet as our data service does: column
    // names, kinds and widths described once per statement, each value of its column's kind.
    virtual DataPacket read(const NativeStatement &statement, const Values &values) = 0;

protected:
    virtual int prepareText(const std::string &positionalSql, int parameters) = 0;
};

} // namespace juntamesa::bench
