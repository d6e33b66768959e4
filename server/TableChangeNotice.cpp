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
    try {
        TrdmJuntarMesa *dm = rdmJuntarMesa;
        if (!dm || !dm->adcJuntarMesa.connected()
            || changeSignalOf(dm->adcJuntarMesa.dialect()) != ChangeSignal::Notifications) {
            m_session.clear();
            return;
        }
        const QSqlDatabase db = dm->adcJuntarMesa.database();
        if (db.connectionName() == m_session)
            return;
        m_session.clear();
        QSqlDriver *driver = db.driver();
        m_store = storeKey(CDFILIAL, CDLOJA);
        // Only this listener subscribes, so a subscribed driver is already connected to it.
        if (driver->subscribedToNotifications().contains(Channel)) {
            m_session = db.connectionName();
            return;
        }
        if (!driver->subscribeToNotification(Channel))
            return;
        connect(
            driver, &QSqlDriver::notification, this,
            [this](const QString &name, QSqlDriver::NotificationSource, const QVariant &payload) {
                if (name == Channel && payload.toString() == m_store)
                    Q_EMIT tablesChanged();
            });
        m_session = db.connectionName();
    } catch (...) {
        m_session.clear();
    }
}

} // namespace juntamesa
