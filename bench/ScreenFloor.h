#pragma once

#include <QObject>
#include <QSet>
#include <QSize>
#include <chrono>

class QWidget;

namespace juntamesa::bench {

using Seconds = std::chrono::duration<double>;

// Notes each window one of whose widgets has been painted, so that an opening is timed until the
// list is on the screen, not only built. Installed on the application while it lives.
class PaintWatch : public QObject
{
public:
    PaintWatch();
    ~PaintWatch() override;
    bool painted(const QWidget *window) const { return m_painted.contains(window); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSet<const QWidget *> m_painted;
};

// The screen's floor: a plain Qt dialog of the given size with a list and an empty selection
// beside it and two buttons, on a connection of its own with the session settings, its list
// filled from the same read packaged as a data packet; the time until it is active and painted.
Seconds openPlainDialog(const QString &connectionString, QSize size);

} // namespace juntamesa::bench
