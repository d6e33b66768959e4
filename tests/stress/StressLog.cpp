/*
 * Stores stress run records as text files with one JSON object per line, and reads them back. Each
 * attempt can leave two lines, "confirm" and "result", and the reader pairs them by attempt number
 * to find attempts that were confirmed but never reported a result. The order matters: a confirm
 * written after its result would be taken for an unfinished attempt. Floor events go through the
 * same line writer and reader but have their own fields. Files that cannot be opened for these
 * steps, and malformed lines, raise std::runtime_error.
 */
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

// The key names are repeated in fromJson, so a field must be added or renamed in both. The event
// name is a separate argument because it belongs to the line and not to the record.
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
        {QStringLiteral("startedMs"), r.startedMs}, {QStringLiteral("durationMs"), r.durationMs},
        {QStringLiteral("openedMs"), r.openedMs},   {QStringLiteral("confirmedMs"), r.confirmedMs},
        {QStringLiteral("pausedMs"), r.pausedMs}};
}

// A missing key or a value of the wrong type does not fail: it becomes 0, an empty string or an
// empty list.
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
    // Times are read as doubles and narrowed to qint64, which is exact for whole numbers up to 2
    // to the power 53.
    r.startedMs = qint64(o.value(QStringLiteral("startedMs")).toDouble());
    r.durationMs = qint64(o.value(QStringLiteral("durationMs")).toDouble());
    r.openedMs = qint64(o.value(QStringLiteral("openedMs")).toDouble());
    r.confirmedMs = qint64(o.value(QStringLiteral("confirmedMs")).toDouble());
    r.pausedMs = qint64(o.value(QStringLiteral("pausedMs")).toDouble());
    return r;
}

void appendLine(const QString &path, const QJsonObject &object)
{
    // The file is opened for each line and closed on return, which flushes Qt's buffer. Lines
    // already written therefore survive if the process stops later.
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    // Compact output contains no line breaks, and those inside strings are escaped, so one object
    // stays on one line as readLines requires.
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

QList<QJsonObject> readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    QList<QJsonObject> lines;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        // Broken JSON gives a null document, which fails this test just as an array does. A
        // half-written line thus stops the whole read instead of being skipped.
        if (!doc.isObject())
            throw std::runtime_error("malformed line in " + path.toStdString());
        lines.append(doc.object());
    }
    return lines;
}

void readFile(const QString &path, TerminalHistory &history)
{
    // Confirmed attempts still waiting for a result. The table is local to one file, so equal
    // attempt numbers in different files do not cancel each other.
    QHash<int, AttemptRecord> pending;
    for (const QJsonObject &line : readLines(path)) {
        const AttemptRecord r = fromJson(line);
        if (line.value(QStringLiteral("event")).toString() == QStringLiteral("confirm")) {
            pending.insert(r.attempt, r);
        } else {
            // Every event other than "confirm" counts as a result. For confirm 1, result 1,
            // confirm 2, attempt 1 ends in results and attempt 2 stays pending. A result without a
            // confirm is kept too, since removing an absent key does nothing.
            pending.remove(r.attempt);
            history.results.append(r);
        }
    }
    // QHash has no defined order, so the unfinished attempts of a file may come out in any
    // sequence.
    history.unfinished.append(pending.values());
}

} // namespace

QStringList AttemptRecord::tableNumbers() const
{
    // "12_13" gives "12" and "13". Skipping empty parts makes an empty string give an empty list
    // instead of one blank number.
    return tables.split(u'_', Qt::SkipEmptyParts);
}

AttemptLog::AttemptLog(QString path) : m_path(std::move(path)) { }

// To be called before the result of the same attempt is written, since it is this line that lets
// readFile notice a missing result.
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
    appendLine(m_path, toJson(event, record));
}

TerminalHistory readAttemptLogs(const QString &folder)
{
    TerminalHistory history;
    const QDir dir(folder);
    // Results follow file name and then line order, not time across terminals. A folder that does
    // not exist has no entries and gives an empty history.
    for (const QString &name : dir.entryList({QStringLiteral("*.jsonl")}, QDir::Files))
        readFile(dir.filePath(name), history);
    return history;
}

void appendFloorEvent(const QString &path, const FloorEvent &event)
{
    // Tables are a JSON array here, unlike the underscore-joined string of an attempt, so the two
    // kinds of line need different readers.
    appendLine(path,
               {{QStringLiteral("event"), event.event},
                {QStringLiteral("group"), event.group},
                {QStringLiteral("tables"), QJsonArray::fromStringList(event.tables)},
                {QStringLiteral("ms"), event.ms}});
}

QList<FloorEvent> readFloorLog(const QString &folder)
{
    const QString path = QDir(folder).filePath(kFloorLogName);
    QList<FloorEvent> events;
    // A run without floor events may have no file, which means an empty list; readLines would
    // throw in that case.
    if (!QFile::exists(path))
        return events;
    for (const QJsonObject &line : readLines(path)) {
        FloorEvent event;
        event.event = line.value(QStringLiteral("event")).toString();
        event.group = line.value(QStringLiteral("group")).toString();
        for (const QJsonValue &table : line.value(QStringLiteral("tables")).toArray())
            event.tables.append(table.toString());
        event.ms = qint64(line.value(QStringLiteral("ms")).toDouble());
        events.append(event);
    }
    return events;
}

} // namespace juntamesa::stress
