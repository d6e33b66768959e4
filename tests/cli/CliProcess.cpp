/*
 * Runs the built command line as a child process for the tests. startCli returns without waiting,
 * so a caller can act while the process runs and must then hand it to finishCli, which waits and
 * collects the output; runCli does both in one call.
 */
#include "CliProcess.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace juntamesa::testing {

QString cliProgram()
{
    return QStringLiteral(JUNTAMESA_CLI);
}

std::unique_ptr<QProcess> startCli(const QStringList &arguments,
                                   const std::optional<QString> &connectionString)
{
    auto process = std::make_unique<QProcess>();
    if (connectionString) {
        // Setting a process environment replaces all of it, so the variable is added to a copy of
        // the system's.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("JUNTAMESA_CONEXAO"), *connectionString);
        process->setProcessEnvironment(environment);
    }
    process->start(cliProgram(), arguments);
    return process;
}

Outcome finishCli(QProcess &process)
{
    Outcome outcome;
    const std::string arguments = process.arguments().join(u' ').left(200).toStdString();
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "juntamesa hung: " << arguments;
        process.kill();
        // Waits for the killed child to end, so that the QProcess is not destroyed while it still
        // runs.
        process.waitForFinished();
        return outcome;
    }
    // An exit code means something only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "juntamesa crashed: " << arguments;
        return outcome;
    }
    outcome.exitCode = process.exitCode();
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

Outcome runCli(const QStringList &arguments, const std::optional<QString> &connectionString)
{
    const std::unique_ptr<QProcess> process = startCli(arguments, connectionString);
    return finishCli(*process);
}

} // namespace juntamesa::testing
