#pragma once

#include <QString>
#include <exception>

namespace juntamesa {

class AdoConnection;

// The error text of a failed data-service call. It never shows the connection's password.
QString ADOExceptionMessage(std::exception_ptr error, const AdoConnection &connection,
                            const QString &context);

} // namespace juntamesa
