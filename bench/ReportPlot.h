#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace juntamesa::bench {

// One line of the plot: an engine's variant of an operation, the median time in milliseconds per
// history size, with the fastest and slowest repetition as its whisker.
struct PlotSeries
{
    QString engine;
    QString variant;
    QMap<int, double> milliseconds;
    QMap<int, double> low;
    QMap<int, double> high;
};

// One panel per operation, time against history size on logarithmic axes.
void drawResultsPlot(const QString &path, const QStringList &operations,
                     const QMap<QString, QList<PlotSeries>> &seriesByOperation);

} // namespace juntamesa::bench
