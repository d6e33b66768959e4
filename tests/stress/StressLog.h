#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace juntamesa::stress {

// One message the screen showed during an attempt.
struct ShownText
{
    int tipo = 0;
    QString texto;
};

// One attempt of a stress terminal: a screen opened, tables moved, the grouping confirmed.
struct AttemptRecord
{
    int terminal = 0;
    int attempt = 0;
    QString kind; // "new" or "add"
    QString group; // the group added to, or the group a new grouping created
    QString tables; // the list the screen sent, "0007_0003_"
    QString outcome; // "success", "refusal", "error" or "noop"
    QList<ShownText> messages;
    qint64 startedMs = 0; // wall clock, ms since the epoch
    qint64 openedMs = 0; // the screen became active (0: it never did)
    qint64 confirmedMs = 0; // the cashier pressed confirm (0: never)
    qint64 durationMs = 0;
    qint64 pausedMs = 0; // of it, the cashier's own pauses on the open screen

    QStringList tableNumbers() const;
};

// A terminal's log: one JSON line when it confirms (before the write) and one with the
// outcome, each flushed at once so that a killed terminal leaves its last confirmation behind.
class AttemptLog
{
public:
    explicit AttemptLog(QString path);
    void confirming(const AttemptRecord &record) const;
    void result(const AttemptRecord &record) const;

private:
    void append(const QString &event, const AttemptRecord &record) const;
    QString m_path;
};

struct TerminalHistory
{
    QList<AttemptRecord> results;
    QList<AttemptRecord> unfinished; // confirmed, never reported: the terminal died writing
};

// Reads every "*.jsonl" log of the folder; throws std::runtime_error on a malformed line.
TerminalHistory readAttemptLogs(const QString &folder);

// What the other modules of the point-of-sale did meanwhile: a party's bill paid, its sales
// closed, its tables freed and its group removed ("freed"), or a new sale opened on a free
// table ("opened").
struct FloorEvent
{
    QString event;
    QString group; // the group removed
    QStringList tables;
    qint64 ms = 0; // wall clock of the commit
};

// The floor process's log in a run's folder, read by the checker beside the terminals' logs.
const QString kFloorLogName = QStringLiteral("floor.ndjson");

void appendFloorEvent(const QString &path, const FloorEvent &event);
// The floor log of the folder, or nothing when the run had no floor process.
QList<FloorEvent> readFloorLog(const QString &folder);

} // namespace juntamesa::stress
