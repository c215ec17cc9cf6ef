// The EUT's NOGO marks and threshold trace on the chart of the three test windows (real host windows):
// at their place on the linear and the logarithmic axis, over the traces, through every redraw of the
// chart until a run clears them, cut off at the grid, and named in the legend only while drawn.
// Every pixel is read from the chart's picture, the one the PDF report takes.
#include "chartwindowhost.h"

#include "charts/chartlegend.h"
#include "charts/chartmath.h"
#include "charts/chartrows.h"
#include "charts/eutmarks.h"
#include "charts/graphlib.h"
#include "model/displaysetting.h"
#include "platform/forms/units.h"
#include "store/store.h"

#include <array>
#include <cstdlib>
#include <functional>

using namespace tarvo;
using namespace tarvo::charts;
using namespace tarvo::charts::testing;
using model::App;

namespace {

struct Point {
    float freq;
    float level;
};

// One application's chart, its frequency axis and points well inside its grid (the host opens the level
// axis at 40 .. -60 dBm, the range of 60 dB taken in a test at 24 .. -36 dBm).
struct EutCase {
    const char* name;
    App app;
    float start, stop;  // MHz
    Point nogo1, threshold1, nogo2, threshold2;
};

class charts_EutMarks : public ChartHostTest, public ::testing::WithParamInterface<EutCase> {
protected:
    void SetUp() override {
        ChartHostTest::SetUp();
        open(GetParam().app);
        setStop(GetParam().stop);
    }

    // The frequency axis to start .. stop, as the window's boxes set it.
    void setStop(float stop) {
        w().textBox("tbFreqStart")->setText(QString::number(GetParam().start));
        w().textBox("tbFreqStop")->setText(QString::number(stop));
        chart().redrawChart();
    }

    bool logShown() const { return w().option("optLog")->value(); }
    forms::Canvas* shown() const { return logShown() ? log() : lin(); }
    forms::Control* graph() const { return control("pctGraph"); }

    // The pixel of the chart's picture where a point of the dBm axis is drawn on the chart shown.
    QPoint pixelOf(Point p) const {
        forms::Canvas* c = shown();
        const bool isLog = logShown();
        const double x = isLog ? logX(double(p.freq) - double(charts::chart().LogFreqOffset)) : p.freq;
        const QPointF at = c->toPixel(x, levelY(isLog, p.level));
        return c->widget()->mapTo(graph()->widget(), QPoint(clampedPixel(at.x()), clampedPixel(at.y())));
    }
    // The grid of the chart shown, in the chart picture's pixels.
    QRect gridArea() const {
        QWidget* c = shown()->widget();
        return QRect(c->mapTo(graph()->widget(), QPoint(0, 0)), c->size());
    }
    QImage picture() const { return chartPicture(w()); }

    static bool colorNear(const QImage& image, QPoint at, qint64 color, int radius = 1) {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const QPoint p = at + QPoint(dx, dy);
                if (image.rect().contains(p) && image.pixelColor(p) == vbColorToQColor(color)) return true;
            }
        return false;
    }
    static qint64 colorAt(const QImage& image, QPoint at) {
        return image.rect().contains(at) ? qColorToVbColor(image.pixelColor(at)) : -1;
    }
    // Pixels of a colour in the picture, inside or outside an area.
    static int count(const QImage& image, qint64 color, const QRect& area, bool inside) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (area.contains(x, y) == inside && image.pixelColor(x, y) == vbColorToQColor(color)) ++n;
        return n;
    }
    static std::vector<QString> legendNames() {
        std::vector<QString> names;
        for (const LegendEntry& e : legendEntries()) names.push_back(e.name);
        return names;
    }

    // A short run: a level trace through both NOGO points, each marked (and its threshold found) before
    // the trace goes on across it.
    void markTwoPoints() {
        const EutCase& c = GetParam();
        PlotPoint(w(), c.nogo1.freq * 0.9f, c.nogo1.level + 6);
        PlotPoint(w(), c.nogo1.freq, c.nogo1.level);
        markNogo(w(), c.nogo1.freq, c.nogo1.level);
        addThreshold(w(), c.threshold1.freq, c.threshold1.level);
        PlotPoint(w(), c.nogo2.freq, c.nogo2.level);
        markNogo(w(), c.nogo2.freq, c.nogo2.level);
        addThreshold(w(), c.threshold2.freq, c.threshold2.level);
        PlotPoint(w(), c.nogo2.freq * 1.05f, c.nogo2.level - 10);
    }

    // Both marks and the threshold trace between them are where they belong on the chart shown.
    void expectMarksInPlace(const std::string& when) {
        const EutCase& c = GetParam();
        const QImage image = picture();
        ASSERT_FALSE(image.isNull());
        for (const Point& p : {c.nogo1, c.nogo2}) {
            ASSERT_TRUE(gridArea().contains(pixelOf(p))) << when;
            EXPECT_EQ(colorAt(image, pixelOf(p)), kEutNogoColor) << when << " NOGO mark at " << p.freq << " MHz";
        }
        for (const Point& p : {c.threshold1, c.threshold2})
            EXPECT_EQ(colorAt(image, pixelOf(p)), kEutThresholdColor) << when << " threshold at " << p.freq << " MHz";
        const QPoint middle = (pixelOf(c.threshold1) + pixelOf(c.threshold2)) / 2;
        EXPECT_TRUE(colorNear(image, middle, kEutThresholdColor)) << when << " the trace between the thresholds";
        const std::vector<QString> names = legendNames();
        ASSERT_GE(names.size(), 2u) << when;
        EXPECT_EQ(names[names.size() - 2], "EUT NOGO") << when;
        EXPECT_EQ(names.back(), "EUT threshold") << when;
    }
};

}  // namespace

// Marked on both axes at the mapped pixel, over the level trace the run drew across them afterwards.
TEST_P(charts_EutMarks, MarksAndThresholdTraceSitAtTheirPointsOverTheTraces) {
    for (const bool isLog : {false, true}) {
        const std::string axis = isLog ? "log" : "lin";
        selectChart(isLog);
        clearEutMarks(w());
        markTwoPoints();
        expectMarksInPlace(axis);
        // the level trace went across the first mark after it was made: it is there, under the mark
        const EutCase& c = GetParam();
        const double x = isLog ? logX(double(c.nogo1.freq) - double(charts::chart().LogFreqOffset)) : c.nogo1.freq;
        EXPECT_TRUE(ChartHostTest::colorNear(shown(), x, levelY(isLog, c.nogo1.level), display().TraceStyles[0].Color))
            << axis;
        // the legend names the run's trace, then the EUT's marks, each in its colour
        const std::vector<LegendEntry> entries = legendEntries();
        ASSERT_EQ(entries.size(), 3u) << axis;
        EXPECT_EQ(entries[0].name, "Generator level (dBm)");
        EXPECT_EQ(entries[1], (LegendEntry{"EUT NOGO", kEutNogoColor}));
        EXPECT_EQ(entries[2], (LegendEntry{"EUT threshold", kEutThresholdColor}));
        saveArtifact(QStringLiteral("eut-marks-%1-%2").arg(GetParam().name, QString::fromStdString(axis)));
    }
}

// Kept with the window: every redraw of the chart shows them again, in the new scale, until cleared.
TEST_P(charts_EutMarks, EveryRedrawOfTheChartShowsThemAgain) {
    clearEutMarks(w());  // a run begins; then it draws its chart frame
    chart().redrawChart();
    markTwoPoints();
    // one more near the right edge: the chart grown larger still shows it
    const Point nearTheEdge = {GetParam().stop * 0.97f, 20};
    markNogo(w(), nearTheEdge.freq, nearTheEdge.level);
    struct Redraw {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Redraw> redraws = {
        {"new chart frame", [&] { chart().redrawChart(); }},
        {"larger",
         [&] {
             store().ChartWidth = 12000;
             store().ChartHeight = 7500;
             chart().redrawChart();
         }},
        {"smaller",
         [&] {
             store().ChartWidth = 9000;
             store().ChartHeight = 5500;
             chart().redrawChart();
         }},
        {"log axis", [&] { selectChart(true); }},
        {"level range", [&] { choose("cbRange", "60"); }},
        {"lin axis", [&] { selectChart(false); }},
        {"frequency range", [&] { setStop(GetParam().stop * 1.5f); }},
    };
    for (const Redraw& r : redraws) {
        r.act();
        expectMarksInPlace(r.name);
        EXPECT_EQ(colorAt(picture(), pixelOf(nearTheEdge)), kEutNogoColor) << r.name;
        EXPECT_EQ(legendNames(), (std::vector<QString>{"EUT NOGO", "EUT threshold"})) << r.name;
    }
    EXPECT_EQ(charts::chart().Level.span, 60);  // the range change did take
}

// A run begins: the chart is as it was before any mark, and stays so through a redraw.
TEST_P(charts_EutMarks, ClearingTakesEveryMarkAndTheirLegendAway) {
    const QImage before = picture();
    markTwoPoints();
    ASSERT_NE(picture(), before);
    clearEutMarks(w());
    EXPECT_TRUE(legendEntries().size() == 1u && legendEntries()[0].name == "Generator level (dBm)");
    chart().redrawChart();
    EXPECT_TRUE(legendEntries().empty());
    EXPECT_FALSE(control("pctLegend")->visible());
    EXPECT_EQ(picture(), before);  // the same frame drawn, nothing of the marks left on it
    // and a run after it starts its own marks
    const EutCase& c = GetParam();
    markNogo(w(), c.nogo2.freq, c.nogo2.level);
    EXPECT_EQ(colorAt(picture(), pixelOf(c.nogo2)), kEutNogoColor);
    EXPECT_NE(colorAt(picture(), pixelOf(c.nogo1)), kEutNogoColor);
    EXPECT_EQ(legendNames(), std::vector<QString>{"EUT NOGO"});
}

// The legend names a NOGO mark and the threshold trace only while the chart shows one.
TEST_P(charts_EutMarks, TheLegendNamesThemOnlyWhileDrawn) {
    const EutCase& c = GetParam();
    EXPECT_TRUE(legendEntries().empty());
    clearEutMarks(w());  // a window never marked: still nothing
    EXPECT_TRUE(legendEntries().empty());
    EXPECT_FALSE(control("pctLegend")->visible());
    // above the frequency axis: kept, not drawn, not named
    const Point beyond = {c.stop * 1.2f, c.nogo1.level};
    markNogo(w(), beyond.freq, beyond.level);
    addThreshold(w(), beyond.freq, c.threshold1.level);
    addThreshold(w(), c.stop * 1.4f, c.threshold2.level);
    EXPECT_TRUE(legendEntries().empty());
    // the axis taken further shows them
    setStop(c.stop * 1.5f);
    EXPECT_EQ(legendNames(), (std::vector<QString>{"EUT NOGO", "EUT threshold"}));
    EXPECT_EQ(colorAt(picture(), pixelOf(beyond)), kEutNogoColor);
    // back: gone from the chart and from the legend
    setStop(c.stop);
    EXPECT_TRUE(legendEntries().empty());
    // one NOGO mark on the grid: named, in its colour, in the legend above the grid
    clearEutMarks(w());
    markNogo(w(), c.nogo1.freq, c.nogo1.level);
    EXPECT_EQ(legendEntries(), (std::vector<LegendEntry>{{"EUT NOGO", kEutNogoColor}}));
    forms::Control* box = control("pctLegend");
    ASSERT_TRUE(box->visible());
    const QRect legendArea(box->widget()->mapTo(graph()->widget(), QPoint(0, 0)), box->widget()->size());
    EXPECT_GE(count(picture(), kEutNogoColor, legendArea, true), 18);  // its sample line
    // a threshold joins it
    addThreshold(w(), c.threshold1.freq, c.threshold1.level);
    EXPECT_EQ(legendNames(), (std::vector<QString>{"EUT NOGO", "EUT threshold"}));
}

// A threshold found after points that passed starts the threshold trace anew: nothing of it between the
// two thresholds, each drawn at its point.
TEST_P(charts_EutMarks, AThresholdAfterPointsThatPassedStartsTheTraceAnew) {
    const EutCase& c = GetParam();
    for (const bool isLog : {false, true}) {
        const std::string axis = isLog ? "log" : "lin";
        selectChart(isLog);
        clearEutMarks(w());
        markNogo(w(), c.nogo1.freq, c.nogo1.level);
        addThreshold(w(), c.threshold1.freq, c.threshold1.level, false);
        markNogo(w(), c.nogo2.freq, c.nogo2.level);
        addThreshold(w(), c.threshold2.freq, c.threshold2.level, false);
        const QImage image = picture();
        for (const Point& p : {c.threshold1, c.threshold2})
            EXPECT_EQ(colorAt(image, pixelOf(p)), kEutThresholdColor) << axis << " threshold at " << p.freq << " MHz";
        const QPoint middle = (pixelOf(c.threshold1) + pixelOf(c.threshold2)) / 2;
        EXPECT_FALSE(colorNear(image, middle, kEutThresholdColor, 3)) << axis << ": a line across the points between";
    }
}

// The NOGO marks and the threshold trace in colours of their own: far from every default trace colour of the
// three windows (the reverse trace's reds among them), their limit, cursor, break and chart colours.
TEST(charts_EutMarkColours, AreNoTraceLimitCursorOrBackgroundColour) {
    const auto rgb = [](qint64 c) {
        return std::array<int, 3>{int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
    };
    // apart by at least a quarter of the full scale in one of red, green and blue
    const auto farFrom = [&](qint64 a, qint64 b) {
        const std::array<int, 3> x = rgb(a), y = rgb(b);
        int most = 0;
        for (int i = 0; i < 3; ++i) most = std::max(most, std::abs(x[std::size_t(i)] - y[std::size_t(i)]));
        return most >= 64;
    };
    for (const App app : {App::Radiated, App::Conducted, App::Automotive}) {
        const model::DisplaySetting d = model::defaultDisplaySetting(app);
        std::vector<qint64> taken = {d.CursorColor, d.BreakColor, d.LimitColor, d.ChartColors[0], d.ChartColors[1]};
        for (const auto& style : d.TraceStyles) taken.push_back(style.Color);
        for (const qint32 c : chartRows(app).defaultTraceColors) taken.push_back(c);
        for (const qint64 c : taken) {
            EXPECT_TRUE(farFrom(kEutNogoColor, c)) << "NOGO against " << std::hex << c;
            EXPECT_TRUE(farFrom(kEutThresholdColor, c)) << "threshold against " << std::hex << c;
        }
    }
    EXPECT_TRUE(farFrom(kEutNogoColor, kEutThresholdColor));
}

// Points off the grid (below the start, above the stop, above the top level, below the bottom one) draw
// nothing outside the grid; the threshold trace running out to them stops at the grid's edge.
TEST_P(charts_EutMarks, PointsOffTheGridAreCutOffAtItsEdge) {
    const EutCase& c = GetParam();
    const float top = charts::chart().Level.top, bottom = charts::chart().Level.bottom;
    const std::vector<Point> outside = {{c.start * 0.7f, c.nogo1.level}, {c.stop * 1.1f, c.nogo1.level},
                                        {c.nogo1.freq, top + 1},         {c.nogo1.freq, bottom - 1},
                                        {c.stop * 5, top + 50},          {c.start * 0.001f, bottom - 80}};
    for (const bool isLog : {false, true}) {
        const std::string axis = isLog ? "log" : "lin";
        selectChart(isLog);
        clearEutMarks(w());
        for (const Point& p : outside) markNogo(w(), p.freq, p.level);
        addThreshold(w(), c.threshold1.freq, c.threshold1.level);
        for (const Point& p : outside) addThreshold(w(), p.freq, p.level);
        const QImage image = picture();
        const QRect legendArea(control("pctLegend")->widget()->mapTo(graph()->widget(), QPoint(0, 0)),
                               control("pctLegend")->widget()->size());
        const QRect grid = gridArea();
        EXPECT_EQ(count(image, kEutNogoColor, QRect(), false), 0) << axis << ": no mark, not even a part of one";
        EXPECT_EQ(count(image, kEutThresholdColor, grid.united(legendArea), false), 0) << axis;
        EXPECT_GT(count(image, kEutThresholdColor, grid, true), 20) << axis << ": the trace inside the grid";
        EXPECT_EQ(legendNames(), std::vector<QString>{"EUT threshold"}) << axis;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Apps, charts_EutMarks,
    ::testing::Values(EutCase{"Radiated", App::Radiated, 80, 1000, {150, -10}, {150, -22}, {400, 5}, {400, -8}},
                      // the second NOGO point on the reference line (0 dBm)
                      EutCase{"Conducted", App::Conducted, 0.15f, 80, {10, -12}, {10, -20}, {30, 0}, {30, -8}},
                      // the automotive log axis draws at the frequency less 5 kHz: far off at 20 kHz
                      EutCase{
                          "Automotive", App::Automotive, 0.01f, 1, {0.02f, -25}, {0.02f, -30}, {0.6f, 10}, {0.6f, -5}}),
    [](const auto& info) { return std::string(info.param.name); });
