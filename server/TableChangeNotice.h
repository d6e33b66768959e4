#pragma once

#include <QObject>
#include <QString>

namespace juntamesa {

class TrdmJuntarMesa;

// Tells the open screens of the store at once that a group write of ours was committed, where the
// engine delivers notifications (PostgreSQL NOTIFY); elsewhere their poll finds it. A failure
// changes nothing of the write, which is committed already.
void notifyTablesChanged(TrdmJuntarMesa &dm, const QString &CDFILIAL,
                         const QString &CDLOJA) noexcept;

// Hears those notices on the data module's current session. A session hears only the channels it
// subscribed to, so a new session (after a reconnect) subscribes again.
class TableChangeListener : public QObject
{
    Q_OBJECT
public:
    explicit TableChangeListener(QObject *parent = nullptr);

    // Subscribes the data module's current session unless it already is; does nothing where the
    // engine delivers no notifications, no session is open or a call holds the connection.
    void listen(const QString &CDFILIAL, const QString &CDLOJA) noexcept;
    // The session subscribed to; empty when none.
    const QString &session() const { return m_session; }

Q_SIGNALS:
    void tablesChanged();

private:
    void subscribe(TrdmJuntarMesa &dm, const QString &store);

    QString m_session;
    QString m_store;
};

} // namespace juntamesa
