/*
 * Draws the benchmark results as one image: a grid of fixed-size panels, one cell per operation,
 * above a strip with the legend. Each panel first gathers the range of its values, then draws the
 * frame, the grid, the whiskers and the median lines over them. Colour tells the engine and dash
 * pattern the variant; panels and legend take both from the same two functions, so they agree.
 */
#include "ReportPlot.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace juntamesa::bench {

namespace {

constexpr int PanelWidth = 420;
constexpr int PanelHeight = 300;
// Four columns make the image 1680 pixels wide. The legend's six entries, 240 apart from 20 on,
// need 1460, so three columns (1260) would cut it off.
constexpr int Columns = 4;
constexpr int LegendHeight = 40;
// Left, top, right and bottom: room for the time labels, the title, a small gap, and the sizes
// with their caption. It leaves 345 by 230 pixels of a panel.
const QMargins Inner(60, 30, 15, 40);

QColor engineColor(const QString &engine)
{
    return engine == QStringLiteral("sqlite") ? QColor(31, 119, 180) : QColor(230, 110, 20);
}

Qt::PenStyle variantStyle(const QString &variant)
{
    if (variant == QStringLiteral("floor"))
        return Qt::DotLine;
    return variant == QStringLiteral("verbatim") ? Qt::DashLine : Qt::SolidLine;
}

// Starts inverted, so the first value sets both ends, and high below low means that nothing was
// included.
struct Range
{
    double low = 1e300;
    double high = -1e300;
    void include(double value)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // Position of value in [0, 1] on a logarithmic scale widened to whole decades.
    double at(double value) const
    {
        // For 3 to 250 the scale runs from 10^0 to 10^3, and 30 lies at 1.48 / 3, about 0.49. When
        // low and high are both 10, the a + 1 keeps the divisor from being zero.
        const double a = std::floor(std::log10(low));
        const double b = std::max(a + 1, std::ceil(std::log10(high)));
        return (std::log10(value) - a) / (b - a);
    }
};

void drawPanel(QPainter &p, const QRect &area, const QString &title, const QList<PlotSeries> &all)
{
    Range x, y;
    for (const PlotSeries &series : all) {
        for (auto it = series.milliseconds.cbegin(); it != series.milliseconds.cend(); ++it) {
            x.include(it.key());
            // The floor of 1e-4 keeps a zero time out of the logarithm. A size without a whisker
            // end uses its median.
            y.include(std::max(series.low.value(it.key(), it.value()), 1e-4));
            y.include(std::max(series.high.value(it.key(), it.value()), 1e-4));
        }
    }
    const QRect plot = area.marginsRemoved(Inner);
    p.setPen(Qt::black);
    p.drawRect(plot);
    p.drawText(QRect(area.left(), area.top() + 5, area.width(), 20), Qt::AlignCenter, title);
    p.drawText(QRect(plot.left(), plot.bottom() + 18, plot.width(), 18), Qt::AlignCenter,
               QStringLiteral("closed sales (log)"));
    // Without values the panel keeps its frame and title. Leaving here also keeps first() below
    // from being called on an empty list.
    if (y.high < y.low)
        return;
    for (double decade = std::pow(10, std::floor(std::log10(y.low))); decade <= y.high * 10;
         decade *= 10) {
        const double f = y.at(decade);
        // The loop may step past the scale: with values from 3 to 100 it reaches 1000, which lies
        // at 1.5 and is skipped. The margin of 0.01 absorbs rounding at both ends.
        if (f < -0.01 || f > 1.01)
            continue;
        const int py = plot.bottom() - int(f * plot.height());
        p.setPen(QColor(220, 220, 220));
        p.drawLine(plot.left(), py, plot.right(), py);
        p.setPen(Qt::black);
        p.drawText(QRect(area.left(), py - 8, Inner.left() - 4, 16),
                   Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(decade) + QStringLiteral(" ms"));
    }
    // Unlike the time axis, this one isn't widened to decades: the smallest and largest size sit
    // on the frame's edges. A single size goes to the centre, as the division would be by zero.
    const auto px = [&](int size) {
        return x.high > x.low ? plot.left()
                + (std::log10(size) - std::log10(x.low)) / (std::log10(x.high) - std::log10(x.low))
                    * plot.width()
                              : plot.center().x();
    };
    for (auto it = all.first().milliseconds.cbegin(); it != all.first().milliseconds.cend(); ++it)
        p.drawText(QRect(int(px(it.key())) - 40, plot.bottom() + 2, 80, 16), Qt::AlignCenter,
                   QString::number(it.key()));
    const auto py
        = [&](double ms) { return plot.bottom() - y.at(std::max(ms, 1e-4)) * plot.height(); };
    for (const PlotSeries &series : all) {
        p.setPen(QPen(engineColor(series.engine), 1));
        // Whiskers are thin and solid whatever the variant, and drawn before the line so that it
        // stays on top.
        for (auto it = series.low.cbegin(); it != series.low.cend(); ++it)
            p.drawLine(QPointF(px(it.key()), py(it.value())),
                       QPointF(px(it.key()), py(series.high.value(it.key(), it.value()))));
        p.setPen(QPen(engineColor(series.engine), 2, variantStyle(series.variant)));
        QPainterPath path;
        for (auto it = series.milliseconds.cbegin(); it != series.milliseconds.cend(); ++it) {
            const QPointF point(px(it.key()), py(it.value()));
            if (path.elementCount() == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
            p.drawEllipse(point, 2, 2);
        }
        p.drawPath(path);
    }
}

void drawLegend(QPainter &p, int top)
{
    int left = 20;
    for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("postgresql")}) {
        for (const QString &variant :
             {QStringLiteral("floor"), QStringLiteral("ours"), QStringLiteral("verbatim")}) {
            p.setPen(QPen(engineColor(engine), 2, variantStyle(variant)));
            p.drawLine(left, top + 20, left + 40, top + 20);
            p.setPen(Qt::black);
            const QString name
                = variant == QStringLiteral("verbatim") ? QStringLiteral("first wording") : variant;
            p.drawText(left + 46, top + 25, engine + u' ' + name);
            left += 240;
        }
    }
}

} // namespace

void drawResultsPlot(const QString &path, const QStringList &operations,
                     const QMap<QString, QList<PlotSeries>> &seriesByOperation)
{
    // Rounds up, so 6 operations take (6 + 3) / 4 = 2 rows.
    const int rows = int((operations.size() + Columns - 1) / Columns);
    QImage image(PanelWidth * Columns, PanelHeight * rows + LegendHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < operations.size(); ++i) {
        const QRect area((i % Columns) * PanelWidth, (i / Columns) * PanelHeight, PanelWidth,
                         PanelHeight);
        // An operation without series leaves its cell blank, and the others keep their places.
        if (!seriesByOperation.value(operations[i]).isEmpty())
            drawPanel(p, area, operations[i], seriesByOperation.value(operations[i]));
    }
    drawLegend(p, PanelHeight * rows);
    p.end();
    image.save(path);
}

} // namespace juntamesa::bench
