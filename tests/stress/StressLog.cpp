#include "StressLog.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace juntamesa::stress {

namespace {

QJsonObject toJson(const QString &event, const AttemptRecord &r)
{
    QJsonArray messages;
    for (const ShownText &m : r.messages)
        messages.append(
            QJsonObject {{QStringLiteral("tipo"), m.tipo}, {QStringLiteral("texto"), m.texto}});
    return {
        {QStringLiteral("event"), event},           {QStringLiteral("terminal"), r.terminal},
        {QStringLiteral("attempt"), r.attempt},     {QStringLiteral("kind"), r.kind},
        {QStringLiteral("group"), r.group},         {QStringLiteral("tables"), r.tables},
        {QStringLiteral("outcome"), r.outcome},     {QStringLiteral("messages"), messages},
        {QStringLiteral("startedMs"), r.startedMs}, {QStringLiteral("durationMs"), r.durationMs}};
}

AttemptRecord fromJson(const QJsonObject &o)
{
    AttemptRecord r;
    r.terminal = o.value(QStringLiteral("terminal")).toInt();
    r.attempt = o.value(QStringLiteral("attempt")).toInt();
    r.kind = o.value(QStringLiteral("kind")).toString();
    r.group = o.value(QStringLiteral("group")).toString();
    r.tables = o.value(QStringLiteral("tables")).toString();
    r.outcome = o.value(QStringLiteral("outcome")).toString();
    for (const QJsonValue &m : o.value(QStringLiteral("messages")).toArray())
        r.messages.append(
            {m[QStringLiteral("tipo")].toInt(), m[QStringLiteral("texto")].toString()});
    r.startedMs = qint64(o.value(QStringLiteral("startedMs")).toDouble());
    r.durationMs = qint64(o.value(QStringLiteral("durationMs")).toDouble());
    return r;
}

void readFile(const QString &path, TerminalHistory &history)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    QHash<int, AttemptRecord> pending;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (!doc.isObject())
            throw std::runtime_error("malformed line in " + path.toStdString());
        const AttemptRecord r = fromJson(doc.object());
        if (doc.object().value(QStringLiteral("event")).toString() == QStringLiteral("confirm")) {
            pending.insert(r.attempt, r);
        } else {
            pending.remove(r.attempt);
            history.results.append(r);
        }
    }
    history.unfinished.append(pending.values());
}

} // namespace

QStringList AttemptRecord::tableNumbers() const
{
    return tables.split(u'_', Qt::SkipEmptyParts);
}

AttemptLog::AttemptLog(QString path) : m_path(std::move(path)) { }

void AttemptLog::confirming(const AttemptRecord &record) const
{
    append(QStringLiteral("confirm"), record);
}

void AttemptLog::result(const AttemptRecord &record) const
{
    append(QStringLiteral("result"), record);
}

void AttemptLog::append(const QString &event, const AttemptRecord &record) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + m_path.toStdString());
    file.write(QJsonDocument(toJson(event, record)).toJson(QJsonDocument::Compact) + '\n');
}

TerminalHistory readAttemptLogs(const QString &folder)
{
    TerminalHistory history;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.jsonl")}, QDir::Files))
        readFile(dir.filePath(name), history);
    return history;
}

} // namespace juntamesa::stress
