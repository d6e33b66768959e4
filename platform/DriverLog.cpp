#include "platform/DriverLog.h"

#include <QString>
#include <atomic>
#include <mutex>

namespace juntamesa {

Q_LOGGING_CATEGORY(driverLog, "juntamesa.driver", QtWarningMsg)
Q_LOGGING_CATEGORY(replicationLog, "juntamesa.replication", QtWarningMsg)

namespace {

std::atomic<QtMessageHandler> previousHandler {nullptr};

// Qt's SQL drivers warn through the default category, each with a text of its own.
bool isDriverWarning(const QMessageLogContext &context, const QString &text)
{
    static const char *const prefixes[]
        = {"QPSQL", "QODBC", "QSQLITE", "QSqlQuery::", "QSqlDatabase", "Unable to free", "QOCI"};
    if (context.category && qstrcmp(context.category, "default") != 0)
        return false;
    for (const char *prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// A message written from a handler would be printed on stderr by Qt: the driver's warning goes
// straight to the handler before, under the driver log's name, and only when that log is on.
void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const QtMessageHandler previous = previousHandler.load();
    if (!isDriverWarning(context, text)) {
        if (previous)
            previous(type, context, text);
        return;
    }
    if (!driverLog().isInfoEnabled() || !previous)
        return;
    const QMessageLogContext driver(context.file, context.line, context.function,
                                    driverLog().categoryName());
    previous(QtInfoMsg, driver, text.trimmed());
}

} // namespace

void routeDriverWarnings()
{
    static std::once_flag once;
    std::call_once(once, [] { previousHandler.store(qInstallMessageHandler(handle)); });
}

} // namespace juntamesa
