#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

class QSqlError;

namespace juntamesa {

// What went wrong, as far as the staff can act on it. Everything the engines report is sorted
// into one of these by classifyFault(); Other keeps the engine's text as it is.
enum class Fault {
    Other,
    DiskFull,
    IoError,
    ReadOnly,
    Damaged,
    Locked, // another terminal holds what the call needs, past the wait limit
    NoAnswer, // the server took the statement and never answered
    Unreachable,
    ServerGone,
    PasswordRefused,
    PermissionDenied,
    FileReplaced,
    FileMissing,
    NotReplicated, // committed on the primary, but its synchronous standby never confirmed it
    ParentGone, // a row the write refers to was removed by another session (a foreign key)
    NotADatabase, // a SQLite file that holds no store of ours: empty, or another program's
};

// A failure reported by the database layer: the connection, a statement or a transaction.
class DatabaseError : public std::exception
{
public:
    explicit DatabaseError(QString message, QString nativeCode = {}, Fault fault = Fault::Other);

    const QString &message() const { return m_message; }
    const QString &nativeCode() const { return m_nativeCode; }
    Fault fault() const { return m_fault; }
    // A commit whose answer never came: the write may or may not be in the database.
    bool outcomeUnknown() const { return m_outcomeUnknown; }
    void setOutcomeUnknown() { m_outcomeUnknown = true; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_nativeCode;
    Fault m_fault;
    bool m_outcomeUnknown = false;
    QByteArray m_utf8;
};

// Sorts an engine's error (its native code: SQLite's result code or PostgreSQL's SQLSTATE, and
// its text) into the faults staff can act on.
Fault classifyFault(const QString &nativeCode, const QString &engineText);

// The one text staff read for a fault: what happened, which database (never its password), what
// to do, and the engine's own text in parentheses for support. waitLimit is in seconds.
QString staffText(Fault fault, const QString &database, const QString &engineText,
                  int waitLimit = 0);

// The driver's own text of an error, or a fallback when it has none.
QString engineTextOf(const QSqlError &error);

} // namespace juntamesa
