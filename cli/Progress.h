#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

namespace juntamesa {

// Shows the progress of long work in stages. On a terminal one line is redrawn with a bar, the
// rate and the time left; elsewhere (a log, a pipe) one line is written as each stage ends.
class Progress
{
public:
    // Writes to stream (stderr by default); a terminal is detected unless forced.
    explicit Progress(std::FILE *stream = stderr);
    Progress(std::FILE *stream, bool terminal);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // Ends the stage under way, if any, and starts one of total steps (rows; 0 when unknown).
    void stage(const QString &name, long long total);
    // One more step of the current stage done; cheap enough to call on every row.
    void step()
    {
        if ((++m_done & 1023) == 0)
            refresh();
    }
    // Ends the stage under way.
    void finish();

private:
    void refresh();
    void draw();

    std::FILE *m_stream;
    bool m_terminal;
    QString m_name;
    long long m_total = 0;
    long long m_done = 0;
    bool m_active = false;
    QElapsedTimer m_stageTime;
    QElapsedTimer m_drawTime;
};

// A progress that shows nothing, for callers that do not want one.
Progress &silentProgress();

} // namespace juntamesa
