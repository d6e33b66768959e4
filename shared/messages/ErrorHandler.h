#pragma once

#include <QString>
#include <exception>
#include <utility>

namespace juntamesa {

// Where an event handler runs, for the error log and the message shown.
struct ErrorContext
{
    QString method;
    QString unit;
    QString context;
    QString schemeId;
};

// Shows and logs an error that ended an operation: EAbort is silent, EMensagemMetodo shows its
// text with its own method, unit and context in the log, any other error shows its description.
// Never throws, not even when showing the message fails.
void handleException(const std::exception_ptr &error, const ErrorContext &where) noexcept;

// Runs an event handler so that no exception crosses Qt's event loop.
template<class F>
void runGuarded(const ErrorContext &where, F &&handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
        handleException(std::current_exception(), where);
    }
}

} // namespace juntamesa
