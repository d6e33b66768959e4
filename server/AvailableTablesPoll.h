#pragma once

#include <QList>
#include <QString>

namespace juntamesa {

class TrdmJuntarMesa;

// One table of the store that can still be grouped, as the available list holds it.
struct AvailableTable
{
    QString NRMESA;
    QString NMMESA;
    QString CDFILIAL;
    QString CDLOJA;
    QString IDSTMESAAUX;

    friend bool operator==(const AvailableTable &, const AvailableTable &) = default;
};

// What one look at the available tables found.
struct AvailableTablesPoll
{
    bool skipped = false; // nothing read: no other connection committed since the previous look,
                          // or a call in flight held the connection
    QList<AvailableTable> tables; // otherwise the store's available tables
    QString error; // the error text of a failed look; nothing else is set then
};

// The cheap look an open screen repeats: the store's available tables, read with the available
// list's own statement. On SQLite nothing is read while the commit counter of other connections
// (PRAGMA data_version) stands where it stood at the previous look.
class AvailableTablesReader
{
public:
    AvailableTablesPoll poll(const QString &CDFILIAL, const QString &CDLOJA) noexcept;

private:
    bool othersCommittedSinceLastLook(TrdmJuntarMesa &dm);

    QString m_session; // the connection session the counter was read on
    qlonglong m_commits = -1;
};

} // namespace juntamesa
