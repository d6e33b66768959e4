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

private:
    QList<Entry> m_entries;
};

} // namespace juntamesa
