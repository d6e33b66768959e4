/*
 * Checks that writing a parsed connection string loses nothing: the bytes are decoded as UTF-8,
 * parsed, written out and parsed again, and both lists of entries are compared. A first text that
 * is refused ends the run quietly, while a mismatch or a refused rewrite aborts the process, which
 * a fuzzer records as a crash.
 */
#include "platform/ConnectionString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

using juntamesa::ConnectionString;

bool sameEntries(const ConnectionString &a, const ConnectionString &b)
{
    const QList<ConnectionString::Entry> &left = a.entries();
    const QList<ConnectionString::Entry> &right = b.entries();
    // Entries are compared by position, so the same pairs in another order count as different.
    if (left.size() != right.size())
        return false;
    for (qsizetype i = 0; i < left.size(); ++i) {
        if (left.at(i).key != right.at(i).key || left.at(i).value != right.at(i).value)
            return false;
    }
    return true;
}

[[noreturn]] void broken(const char *what, const QString &written)
{
    std::fprintf(stderr, "%s: %s\n", what, written.toUtf8().constData());
    std::abort();
}

} // namespace

// Any text either parses or raises std::invalid_argument; what toString() writes parses back to
// the same entries.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    ConnectionString parsed;
    try {
        parsed = ConnectionString::parse(text);
    } catch (const std::invalid_argument &) {
        return 0;
    }
    const QString written = parsed.toString();
    try {
        if (!sameEntries(parsed, ConnectionString::parse(written)))
            broken("written connection string parses to other entries", written);
    } catch (const std::invalid_argument &) {
        // This text came from toString(), so its refusal is a failure, unlike that of the input.
        broken("written connection string does not parse", written);
    }
    return 0;
}
