#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace juntamesa {

// The screen's message table: ordered "KEY|Text" lines looked up by key without regard to case.
class TMessages
{
public:
    TMessages() = default;
    explicit TMessages(QStringList lines);

    // Replaces the table; lines without a bar are ignored with a warning.
    void setMessages(QStringList lines);

    // The text of the first entry with the key, or a sentence naming the missing key.
    QString Msg(const QString &key) const;

private:
    struct Entry
    {
        QString key;
        QString text;
    };
    QList<Entry> m_entries;
};

} // namespace juntamesa
