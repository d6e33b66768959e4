/*
 * Splits message lines into key and text when the table is set, then searches them in order, so
 * the earlier of two equal keys wins.
 */
#include "shared/messages/TMessages.h"

#include <QDebug>

namespace juntamesa {

TMessages::TMessages(QStringList lines)
{
    setMessages(std::move(lines));
}

void TMessages::setMessages(QStringList lines)
{
    m_entries.clear();
    m_entries.reserve(lines.size());
    for (const QString &line : std::as_const(lines)) {
        // Only the first bar separates: "A|B|C" gives key "A" and text "B|C".
        const qsizetype bar = line.indexOf(u'|');
        if (bar < 0) {
            qWarning().noquote() << "Message table line without a bar ignored:" << line;
            continue;
        }
        m_entries.append({line.left(bar), line.mid(bar + 1)});
    }
}

QString TMessages::Msg(const QString &key) const
{
    for (const Entry &entry : m_entries) {
        if (QString::compare(entry.key, key, Qt::CaseInsensitive) == 0)
            return entry.text;
    }
    qWarning().noquote() << "Message key not in the table:" << key;
    // The caller still gets a sentence to display, so a missing key does not interrupt the screen.
    return QStringLiteral("Mensagem não cadastrada (%1).").arg(key);
}

} // namespace juntamesa
