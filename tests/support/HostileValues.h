#pragma once

#include <QString>
#include <vector>

namespace juntamesa::testing {

struct HostileValue
{
    const char *name; // the fault it would reveal
    QString value;
};

// Texts that break code which builds SQL from its arguments, treats them as patterns, truncates
// them or assumes valid UTF-8. None is a key of any test store.
inline const std::vector<HostileValue> &hostileValues()
{
    static const std::vector<HostileValue> values = {
        {"quote_or_true", QStringLiteral("' OR '1'='1")},
        {"double_quote", QStringLiteral("\"01\"")},
        {"like_percent", QStringLiteral("%")},
        {"like_underscore", QStringLiteral("_")},
        {"like_pattern_list", QStringLiteral("0%_")},
        {"second_statement", QStringLiteral("x'; DELETE FROM MESA; --")},
        {"comment", QStringLiteral("--")},
        {"nul_alone", QString(QChar(u'\0'))},
        {"nul_after_key", QStringLiteral("0001") + QChar(u'\0') + QStringLiteral("' OR 1=1 --")},
        {"latin1_high_bytes", QString::fromLatin1("\xFF\xFE\x80\x81\x9D")},
        {"lone_surrogates", QString(QChar(0xDC00)) + QChar(0xD800)},
        {"empty", QString()},
        {"very_long", QString(100000, u'9')},
        {"megabyte_list", QStringLiteral("%_").repeated(512 * 1024)},
    };
    return values;
}

} // namespace juntamesa::testing
