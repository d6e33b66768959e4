/*
 * Turns a caught exception into a log line and an operator message. handleException passes it to
 * describe, which picks the text and origin by type, then logs before showing, so that the log has
 * the error even if the message cannot be displayed.
 */
#include "shared/messages/ErrorHandler.h"

#include "shared/messages/Abort.h"
#include "shared/messages/MensagemMetodo.h"
#include "shared/messages/MessageService.h"

#include <QLoggingCategory>
#include <optional>

namespace juntamesa {

namespace {

Q_LOGGING_CATEGORY(errorsLog, "juntamesa.errors")

struct Report
{
    QString text;
    ErrorContext origin;
};

// What to show and log for an error; nothing for a silent abort.
std::optional<Report> describe(const std::exception_ptr &error, const ErrorContext &where)
{
    // Both project exceptions derive from std::exception, so their handlers must come first;
    // otherwise an EAbort would be reported like any other error.
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        return std::nullopt;
    } catch (const EMensagemMetodo &e) {
        // The exception knows its own method, unit and context but no scheme, so that one comes
        // from the handler's context.
        return Report {e.message(), {e.method(), e.unit(), e.context(), where.schemeId}};
    } catch (const std::exception &e) {
        return Report {QString::fromUtf8(e.what()), where};
    } catch (...) {
        return Report {QStringLiteral("Erro inesperado."), where};
    }
}

void log(const Report &report)
{
    // All four texts go into one arg call, so a "%1" inside an error text is not taken for a
    // placeholder.
    qCCritical(errorsLog).noquote()
        << QStringLiteral("%1 [%2] %3: %4")
               .arg(report.origin.method, report.origin.unit, report.origin.context, report.text);
}

void show(const Report &report)
{
    try {
        Mensagem(report.text, QString(), QStringLiteral("N"), QStringLiteral("N"), tmBloqueio,
                 QString(), report.origin.schemeId, 0, nullptr);
    } catch (...) {
        qCCritical(errorsLog) << "Showing the error message failed.";
    }
}

} // namespace

void handleException(const std::exception_ptr &error, const ErrorContext &where) noexcept
{
    // Rethrowing a null exception_ptr is undefined behaviour.
    if (!error)
        return;
    try {
        if (const auto report = describe(error, where)) {
            log(*report);
            show(*report);
        }
    } catch (...) {
        // Out of memory while reporting: nothing sensible is left to do.
    }
}

} // namespace juntamesa
