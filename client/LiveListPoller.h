#pragma once

#include "server/AvailableTablesPoll.h"
#include "server/TableChangeNotice.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

class QWidget;

namespace juntamesa {

// What the screen learns from one look at the database.
struct LiveListUpdate
{
    std::optional<QList<AvailableTable>> tables; // set when the available tables changed
    QString trouble; // why the lists do not follow the database now; empty while they do
};

// Keeps the open screen's lists following the database: looks at the store's available tables
// every interval, at once when a write of ours is announced, and reports what changed. It never
// looks while the screen waits for something else (a message box above it, the hourglass, a call
// in flight), and waits longer after each failed look, unless a call of the screen's own has
// meanwhile found the server again.
class LiveListPoller : public QObject
{
    Q_OBJECT
public:
    // The interval's setting: milliseconds, in this environment variable.
    static constexpr const char *IntervalSetting = "JUNTAMESA_INTERVALO_LISTAS";

    explicit LiveListPoller(QWidget *screen);

    void start(const QString &CDFILIAL, const QString &CDLOJA);
    void stop();
    bool isActive() const { return m_timer.isActive(); }

    std::chrono::milliseconds interval() const { return m_interval; }
    void setInterval(std::chrono::milliseconds interval);
    // The database session on which our writes' notices are heard; empty when none.
    const QString &listeningSession() const { return m_listener.session(); }

Q_SIGNALS:
    void updated(const LiveListUpdate &update);

private:
    void look();
    bool screenWaits() const;
    void report(const AvailableTablesPoll &poll);
    bool backingOff() const;

    QWidget *m_screen;
    QTimer m_timer;
    AvailableTablesReader m_reader;
    TableChangeListener m_listener;
    QString m_filial;
    QString m_loja;
    std::optional<QList<AvailableTable>> m_last; // the tables of the last read
    std::chrono::milliseconds m_interval;
    int m_failures = 0;
    QDeadlineTimer m_backOff; // while looks fail: when the next one is due
    quint64 m_sessionAtFailure = 0; // the data module's session count at the last failed look
    bool m_looking = false;
};

} // namespace juntamesa
