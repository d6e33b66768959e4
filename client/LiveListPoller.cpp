#include "client/LiveListPoller.h"

#include "client/LiveListRules.h"
#include "client/ScreenCursor.h"
#include "platform/ScreenWait.h"
#include "server/TrdmJuntarMesa.h"

#include <QApplication>
#include <QWidget>

namespace juntamesa {

namespace {

quint64 sessionsOpened()
{
    const TrdmJuntarMesa *dm = rdmJuntarMesa;
    return dm ? dm->adcJuntarMesa.sessionsOpened() : 0;
}

} // namespace

LiveListPoller::LiveListPoller(QWidget *screen)
    : QObject(screen)
    , m_screen(screen)
    , m_interval(liveListInterval(qEnvironmentVariable(IntervalSetting)))
{
    m_timer.setInterval(m_interval);
    connect(&m_timer, &QTimer::timeout, this, &LiveListPoller::look);
    // A notice of our own writes brings the next look forward, once however many arrive.
    connect(&m_listener, &TableChangeListener::tablesChanged, this,
            [this] { QTimer::singleShot(0, this, &LiveListPoller::look); });
}

void LiveListPoller::start(const QString &CDFILIAL, const QString &CDLOJA)
{
    m_filial = CDFILIAL;
    m_loja = CDLOJA;
    m_last.reset();
    m_failures = 0;
    m_listener.listen(m_filial, m_loja);
    m_timer.start(m_interval);
}

void LiveListPoller::stop()
{
    m_timer.stop();
}

void LiveListPoller::setInterval(std::chrono::milliseconds interval)
{
    m_interval = interval;
    m_timer.setInterval(m_interval);
}

// The screen is what the cashier is working in only while nothing stands above it and it waits
// for nothing (a call to the data service, the audit log's retry).
bool LiveListPoller::screenWaits() const
{
    return QApplication::activeModalWidget() != m_screen || HourglassShown()
        || ScreenWait::active();
}

void LiveListPoller::look()
{
    if (!m_timer.isActive() || m_looking || screenWaits() || backingOff())
        return;
    m_looking = true;
    report(m_reader.poll(m_filial, m_loja));
    // A reconnected session hears nothing until it subscribes again.
    m_listener.listen(m_filial, m_loja);
    if (m_failures > 0) {
        m_backOff.setRemainingTime(nextLookDelay(m_interval, m_failures));
        m_sessionAtFailure = sessionsOpened();
    }
    m_looking = false;
}

// After failed looks the next one waits longer, but not once the screen's own call (a
// confirmation) has opened a new session: the server is back and the lists may be stale.
bool LiveListPoller::backingOff() const
{
    return m_failures > 0 && !m_backOff.hasExpired() && sessionsOpened() == m_sessionAtFailure;
}

void LiveListPoller::report(const AvailableTablesPoll &poll)
{
    LiveListUpdate update;
    if (!poll.error.isEmpty()) {
        if (m_failures++ > 0)
            return;
        update.trouble = liveListTroubleNotice();
        Q_EMIT updated(update);
        return;
    }
    const bool recovered = std::exchange(m_failures, 0) > 0;
    const bool changed = !poll.skipped && m_last != poll.tables;
    if (!poll.skipped)
        m_last = poll.tables;
    if (changed)
        update.tables = poll.tables;
    if (changed || recovered)
        Q_EMIT updated(update);
}

} // namespace juntamesa
