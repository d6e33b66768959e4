#pragma once

#include <QStringList>
#include <QTextStream>

namespace juntamesa::cli {

enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

// Runs one command line (without the program name); prints results to out and errors to err.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace juntamesa::cli
