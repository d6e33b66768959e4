#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace juntamesa::testing {

// How one run of the juntamesa command line ended.
struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The path of the built command line.
QString cliProgram();

// Starts the command line with the connection string in JUNTAMESA_CONEXAO, or without one in
// the environment as it is.
std::unique_ptr<QProcess> startCli(const QStringList &arguments,
                                   const std::optional<QString> &connectionString = std::nullopt);
// Waits for the command line and takes its output; a hang or a crash fails the test and gives
// exit code -1.
Outcome finishCli(QProcess &process);
Outcome runCli(const QStringList &arguments,
               const std::optional<QString> &connectionString = std::nullopt);

} // namespace juntamesa::testing
