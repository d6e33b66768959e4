/*
 * Draws the state of a long job, one stage at a time. stage closes the previous stage and starts
 * the clocks, step counts and now and then asks refresh to redraw, and finish writes the closing
 * line. Everything shown is worked out from m_done, m_total and the time since the stage began.
 */
#include "cli/Progress.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace juntamesa {

namespace {

constexpr int BarWidth = 30;
constexpr qint64 RedrawMilliseconds = 100;

QString duration(double seconds)
{
    // Negative times become 0, which happens when more steps were done than announced. For example
    // 75.4 seconds round to 75 and give "1:15".
    const long long whole = std::max(0LL, std::llround(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString count(double value)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', 0);
}

} // namespace

// The null test comes first because fileno must not be called on a null stream.
Progress::Progress(std::FILE *stream) : Progress(stream, stream && isatty(fileno(stream)) == 1) { }

Progress::Progress(std::FILE *stream, bool terminal) : m_stream(stream), m_terminal(terminal) { }

Progress::~Progress()
{
    finish();
}

void Progress::stage(const QString &name, long long total)
{
    finish();
    m_name = name;
    m_total = total;
    m_done = 0;
    m_active = true;
    m_stageTime.start();
    m_drawTime.start();
    if (m_terminal)
        draw();
}

void Progress::refresh()
{
    // step gets here once in 1024 steps, and this limit then keeps redraws at least 100 ms apart.
    if (!m_active || !m_terminal || m_drawTime.elapsed() < RedrawMilliseconds)
        return;
    m_drawTime.restart();
    draw();
}

void Progress::draw()
{
    // With no total there is no share or time left to show, only the elapsed time. The carriage
    // return and the erase sequence replace the old line, even when it was longer.
    if (m_total <= 0) {
        const QString line = QStringLiteral("\r%1... %2\x1b[K")
                                 .arg(m_name, duration(double(m_stageTime.elapsed()) / 1000.0));
        std::fputs(line.toUtf8().constData(), m_stream);
        std::fflush(m_stream);
        return;
    }
    const double fraction = m_total > 0 ? std::min(1.0, double(m_done) / double(m_total)) : 1.0;
    const double seconds = double(m_stageTime.elapsed()) / 1000.0;
    const double rate = seconds > 0 ? double(m_done) / seconds : 0;
    const int filled = int(fraction * BarWidth);
    // Nothing can be estimated until a step has been counted, and the test also avoids a division
    // by zero.
    const QString left = rate > 0 ? duration(double(m_total - m_done) / rate) : QStringLiteral("?");
    const QString line = QStringLiteral("\r%1 [%2%3] %4% %5 linhas/s, faltam %6\x1b[K")
                             .arg(m_name, QString(filled, u'#'), QString(BarWidth - filled, u'.'))
                             .arg(int(fraction * 100), 3)
                             .arg(count(rate), left);
    std::fputs(line.toUtf8().constData(), m_stream);
    std::fflush(m_stream);
}

void Progress::finish()
{
    // Makes a second call harmless, so stage, the destructor and callers may each call finish.
    if (!m_active || !m_stream)
        return;
    // Raises the count to the announced total so that the last bar is full; a higher real count is
    // kept.
    m_done = std::max(m_done, m_total);
    const double seconds = double(m_stageTime.elapsed()) / 1000.0;
    if (m_terminal) {
        draw();
        std::fputs("\n", m_stream);
    } else {
        const QString time
            = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(seconds, 'f', 1);
        const QString line = m_total > 0
            ? QStringLiteral("%1: %2 linhas em %3 s\n").arg(m_name, count(double(m_done)), time)
            : QStringLiteral("%1: %2 s\n").arg(m_name, time);
        std::fputs(line.toUtf8().constData(), m_stream);
    }
    std::fflush(m_stream);
    m_active = false;
}

Progress &silentProgress()
{
    // The null stream is never written to: without a terminal neither stage nor refresh draws, and
    // finish returns at once.
    static Progress silent(nullptr, false);
    return silent;
}

} // namespace juntamesa
