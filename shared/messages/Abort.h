#pragma once

#include <exception>

namespace juntamesa {

// Ends an operation silently: the general error handler neither shows nor logs it.
class EAbort : public std::exception
{
public:
    const char *what() const noexcept override;
};

[[noreturn]] void Abort();

} // namespace juntamesa
