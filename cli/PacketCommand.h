#pragma once

#include <QStringList>
#include <QTextStream>

namespace juntamesa::cli {

// "juntamesa packet [--format xml|table] [--code-page PAGE] FILE": prints a data-packet file of
// either form in the XML form, or as a table for people. Returns the exit code.
int runPacketCommand(const QStringList &arguments, bool table, QTextStream &out, QTextStream &err);

} // namespace juntamesa::cli
