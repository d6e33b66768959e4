#pragma once

#include <QStringList>
#include <QTextStream>

namespace juntamesa::cli {

// "juntamesa packet [--format xml|table] [--code-page PAGE] FILE": prints a data-packet file of
// either form in the XML form, or as a table for people; arguments holds the file alone, the
// options come parsed. An unknown code page is a usage error. Returns the exit code.
int runPacketCommand(const QStringList &arguments, bool table, const QString &codePage,
                     QTextStream &out, QTextStream &err);

} // namespace juntamesa::cli
