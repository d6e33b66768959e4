#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

class QSqlError;

namespace juntamesa {

// A failure reported by the database layer: the connection, a statement or a transaction.
class DatabaseError : public std::exception
{
public:
    explicit DatabaseError(QString message, QString nativeCode = {});

    const QString &message() const { return m_message; }
    const QString &nativeCode() const { return m_nativeCode; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_nativeCode;
    QByteArray m_utf8;
};

// Throws DatabaseError with the driver's text, after the context when one is given.
[[noreturn]] void throwDatabaseError(const QSqlError &error, const QString &context = {});

} // namespace juntamesa
