#pragma once

#include <QLoggingCategory>

namespace juntamesa {

// The developer log of the database drivers: Qt's SQL drivers' own warnings ("Unable to free
// statement", "QPSQLDriver::rollbackTransaction: Database not open") and the server's notices.
// Off by default, as staff never read it; QT_LOGGING_RULES="juntamesa.driver.info=true" shows it.
Q_DECLARE_LOGGING_CATEGORY(driverLog)
// The developer log of what a session finds of the servers' replication at connecting, such as a
// two-server connection string whose standby is not synchronous. Off by default, likewise:
// QT_LOGGING_RULES="juntamesa.replication.info=true".
Q_DECLARE_LOGGING_CATEGORY(replicationLog)

// Takes the SQL drivers' warnings off stderr into driverLog, once a process; every other message
// goes on to the handler installed before.
void routeDriverWarnings();

} // namespace juntamesa
