#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace juntamesa {

// A connection string of the OLE DB form "Key=Value;Key=Value". Keys match without regard to
// letter case; a value may be quoted with "..." or '...' (a doubled quote stands for itself) or
// wrapped in {...} as ODBC does, so that it can hold ';' and '='.
class ConnectionString
{
public:
    struct Entry
    {
        QString key;
        QString value;
    };

    // Throws std::invalid_argument for text that is not of that form.
    static ConnectionString parse(QStringView text);

    std::optional<QString> value(QStringView key) const;
    QString valueOr(QStringView key, const QString &fallback) const;
    const QList<Entry> &entries() const { return m_entries; }

    // The entries other than the given keys, written back in the same form.
    QString toString(const QStringList &leaveOut = {}) const;
    // The entries other than the given keys as an ODBC connection string. The driver manager
    // knows only {...} quoting, with "}" doubled inside: a value that needs quoting is written
    // so (one written braced goes as it stands), so that no value can add or change a key.
    // Throws std::invalid_argument, whose text is the key, for a key holding a character ODBC
    // reserves or given twice.
    QString toOdbcString(const QStringList &leaveOut = {}) const;

private:
    QList<Entry> m_entries;
};

} // namespace juntamesa
