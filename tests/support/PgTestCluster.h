#pragma once

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace juntamesa::testing {

// A primary and its synchronous standby on loopback, run by scripts/pg-test-cluster in a
// folder of its own, stopped and removed when this goes.
class PgTestCluster
{
public:
    explicit PgTestCluster(QString script) : m_script(std::move(script))
    {
        // The servers run as the postgres user when the tests run as root.
        QFile::setPermissions(m_parent.path(),
                              QFile::permissions(m_parent.path()) | QFile::ReadOther
                                  | QFile::ExeOther);
        QString output;
        if (run(QStringLiteral("start"), &output))
            m_connectionString = output.trimmed().section(u'\n', -1);
        else
            m_error = QStringLiteral("the test cluster did not start: ") + output.trimmed();
    }

    ~PgTestCluster() { run(QStringLiteral("stop")); }

    PgTestCluster(const PgTestCluster &) = delete;
    PgTestCluster &operator=(const PgTestCluster &) = delete;

    // Empty when both servers run; otherwise why not.
    const QString &error() const { return m_error; }
    // "Provider=PostgreSQL;Host=127.0.0.1,127.0.0.1;Port=p1,p2;Database=postgres;..."
    const QString &connectionString() const { return m_connectionString; }

    // Each returns the wall clock (ms since the epoch) when it was done, or 0 when it failed.
    qint64 killPrimary() { return run(QStringLiteral("kill-primary")) ? now() : 0; }
    qint64 promote() { return run(QStringLiteral("promote")) ? now() : 0; }

    // "port primary|standby|down" for each server.
    QString status()
    {
        QString output;
        run(QStringLiteral("status"), &output);
        return output.trimmed();
    }

private:
    static qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

    bool run(const QString &action, QString *output = nullptr)
    {
        QProcess process;
        process.setProcessChannelMode(output ? QProcess::MergedChannels
                                             : QProcess::ForwardedChannels);
        process.start(QStringLiteral("bash"), {m_script, action, folder()});
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        if (output)
            *output = QString::fromUtf8(process.readAll());
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QString folder() const { return m_parent.filePath(QStringLiteral("cluster")); }

    QString m_script;
    QTemporaryDir m_parent;
    QString m_connectionString;
    QString m_error;
};

} // namespace juntamesa::testing
