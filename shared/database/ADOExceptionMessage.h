#pragma once

#include <QString>
#include <exception>

namespace juntamesa {

class AdoConnection;

// The error text of a failed data-service call. It never shows the connection's password.
QString ADOExceptionMessage(const std::exception_ptr &error, const AdoConnection &connection,
                            const QString &context);

// The text a failed data-service call answers: the error's text, followed by "Nada foi
// gravado." once, when the call writes and nothing of it can have reached the database.
QString dataServiceErrorText(const std::exception_ptr &error, const AdoConnection &connection,
                             bool writes);

} // namespace juntamesa
