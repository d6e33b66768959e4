#include "server/TableChangeNotice.h"

#include "server/TrdmJuntarMesa.h"

#include <QSqlDriver>

namespace juntamesa {

namespace {

const QString Channel = QStringLiteral("juntamesa_mesas");

// The function form of NOTIFY takes its channel and payload as bound values.
const QString NotifyStatement = QStringLiteral("SELECT pg_notify(:P_CANAL, :P_LOJA)");

constexpr std::chrono::seconds NotifyTimeout {5};

// The payload names the store, so that the screens of the other stores of the database ignore it.
QString storeKey(const QString &CDFILIAL, const QString &CDLOJA)
{
    return CDFILIAL + u'/' + CDLOJA;
}

} // namespace

void notifyTablesChanged(TrdmJuntarMesa &dm, const QString &CDFILIAL,
                         const QString &CDLOJA) noexcept
{
    try {
        AdoConnection &connection = dm.adcJuntarMesa;
        if (!connection.connected()
            || changeSignalOf(connection.dialect()) != ChangeSignal::Notifications)
            return;
        AdoQuery notify(connection, NotifyStatement, NotifyTimeout);
        notify.setParameter(QStringLiteral("P_CANAL"), Channel);
        notify.setParameter(QStringLiteral("P_LOJA"), storeKey(CDFILIAL, CDLOJA));
        notify.open();
        notify.close();
    } catch (...) {
        // The screens' poll finds the write all the same.
    }
}

TableChangeListener::TableChangeListener(QObject *parent) : QObject(parent) { }

void TableChangeListener::listen(const QString &CDFILIAL, const QString &CDLOJA) noexcept
{
    TrdmJuntarMesa *dm = rdmJuntarMesa;
    if (!dm) {
        m_session.clear();
        return;
    }
    // A call in flight holds the connection; the next look subscribes.
    if (dm->busy())
        return;
    try {
        dm->serve([&] { subscribe(*dm, storeKey(CDFILIAL, CDLOJA)); });
    } catch (...) {
        m_session.clear();
    }
}

// On the connection's thread. The notices come on that thread too, and are queued to this
// listener's.
void TableChangeListener::subscribe(TrdmJuntarMesa &dm, const QString &store)
{
    AdoConnection &connection = dm.adcJuntarMesa;
    if (!connection.connected()
        || changeSignalOf(connection.dialect()) != ChangeSignal::Notifications) {
        m_session.clear();
        return;
    }
    const QSqlDatabase db = connection.database();
    if (db.connectionName() == m_session)
        return;
    m_session.clear();
    QSqlDriver *driver = db.driver();
    m_store = store;
    // A session taken up from an earlier screen is subscribed already, though not to this
    // listener.
    if (!driver->subscribedToNotifications().contains(Channel)
        && !driver->subscribeToNotification(Channel))
        return;
    connect(
        driver, &QSqlDriver::notification, this,
        [this](const QString &name, QSqlDriver::NotificationSource, const QVariant &payload) {
            if (name == Channel && payload.toString() == m_store)
                Q_EMIT tablesChanged();
        },
        Qt::QueuedConnection);
    m_session = db.connectionName();
}

} // namespace juntamesa
