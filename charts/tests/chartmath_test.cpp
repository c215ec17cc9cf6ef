// The chart's arithmetic: geometry, scales, logarithms, decades, label texts and places, limits.
#include "charts/chartmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QLocale>

namespace {
// The plain start and stop captions follow the process locale; tests fix it.
const bool kCLocale = (QLocale::setDefault(QLocale::c()), true);
}  // namespace

using namespace tarvo::charts;

TEST(charts_Geometry, WorkedChartOf700By470) {
    const GridGeometry g = computeGridGeometry(700, 470);
    EXPECT_EQ(g.DivWidth, 30);  // 590 / 20 = 29.5 rounds to the even 30
    EXPECT_EQ(g.GridWidth, 600);
    EXPECT_EQ(g.DivHeight, 20);
    EXPECT_EQ(g.GridHeight, 400);
    EXPECT_EQ(g.x0, 50);
    EXPECT_EQ(g.y0, 28);
    EXPECT_EQ(g.xR, 650);
    EXPECT_EQ(g.yB, 428);
}

TEST(charts_Geometry, TooSmallOrInvalidSizesKeepOnePixelDivisions) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto [w, h] : {std::pair{100.0, 50.0}, std::pair{0.0, 0.0}, std::pair{nan, nan}, std::pair{121.0, 81.0}}) {
        const GridGeometry g = computeGridGeometry(w, h);
        EXPECT_GE(g.DivWidth, 1) << w;
        EXPECT_GE(g.DivHeight, 1) << h;
        EXPECT_EQ(g.GridWidth, 20 * g.DivWidth);
        EXPECT_EQ(g.GridHeight, 20 * g.DivHeight);
    }
}

TEST(charts_Scales, RescaleRoundsTheReferenceDivision) {
    struct Case {
        float refDivision, ref, span, top, bottom;
    };
    for (const Case& c : {Case{3, -20, 100, 50, -50}, Case{2.5f, 0, 100, 80, -20},  // 10 - 2.5 = 7.5 rounds to 8
                          Case{3.5f, 0, 100, 60, -40},                              // 6.5 rounds to 6
                          Case{6, 0, 100, 40, -60}, Case{0, 10, 50, 60, 10}, Case{10, 10, 50, 10, -40}}) {
        LevelScale s{c.ref, c.span, 0, 0};
        rescale(s, c.refDivision);
        EXPECT_FLOAT_EQ(s.top, c.top) << c.refDivision;
        EXPECT_FLOAT_EQ(s.bottom, c.bottom) << c.refDivision;
    }
}

TEST(charts_Scales, MapToPixel) {
    EXPECT_FLOAT_EQ(MapToPixel(10, 0, 20, -20, 100), 30);
    EXPECT_FLOAT_EQ(MapToPixel(123, -1, 20, -20, 100), 0);
    EXPECT_TRUE(std::isnan(MapToPixel(10, 0, 0, -20, 100)));  // no scale: nothing to draw
    EXPECT_FLOAT_EQ(xStepOf(1000, 80, 200), 4.6f);
    EXPECT_FLOAT_EQ(xStepOf(1000, 80, 0), 0);
}

TEST(charts_Log, RoundedDecimalLogarithms) {
    struct Case {
        double f;
        float x;
    };
    for (const Case& c :
         {Case{100, 2}, Case{1000, 3}, Case{0.15, -0.824f}, Case{230, 2.362f}, Case{3162, 3.5f}, Case{0.01, -2}}) {
        EXPECT_FLOAT_EQ(logX(c.f), c.x) << c.f;
    }
    EXPECT_TRUE(std::isnan(logX(0)));
    EXPECT_TRUE(std::isnan(logX(-5)));
    EXPECT_TRUE(std::isnan(logX(std::nan(""))));
}

TEST(charts_Log, DecadeIndexAndCount) {
    struct Index {
        float f;
        int decade;
    };
    for (const Index& c : {Index{0.009f, -2}, Index{0.05f, -1}, Index{0.5f, 0}, Index{5, 1}, Index{50, 2},
                           Index{500, 3}, Index{5000, 4}, Index{20000, 5}, Index{0.01f, -1}, Index{1, 1}}) {
        EXPECT_EQ(DecadeIndex(c.f), c.decade) << c.f;
    }
    struct Count {
        float start, stop;
        int n;
    };
    for (const Count& c :
         {Count{80, 1000, 1}, Count{0.15f, 230, 3}, Count{1, 10, 0}, Count{0.02f, 0.1f, 0}, Count{0.005f, 0.02f, 1},
          Count{0.005f, 0.2f, 2}, Count{20000, 50000, 0}, Count{1000, 80, -1}}) {
        EXPECT_EQ(DecadeCount(c.start, c.stop), c.n) << c.start << ".." << c.stop;
    }
}

TEST(charts_Labels, LinearFrequencyCaptions) {
    const auto a = linearFrequencyCaptions(80, 1000);
    const QStringList expected = {"80.0",  "172.0", "264.0", "356.0", "448.0", "540.0",
                                  "632.0", "724.0", "816.0", "908.0", "1000.0"};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(a[i], expected[i]) << i;

    const auto b = linearFrequencyCaptions(0.15f, 230);
    EXPECT_EQ(b[0], "0.15");  // at or below 1 MHz: up to two decimals
    EXPECT_EQ(b[1], "23.1");  // 23.135 MHz
    EXPECT_EQ(b[10], "230.0");

    const auto c = linearFrequencyCaptions(0, 10);
    EXPECT_EQ(c[0], "0.");
    EXPECT_EQ(c[1], "1.");  // exactly 1 MHz keeps its point

    const auto d = linearFrequencyCaptions(1000, 80);  // descending
    EXPECT_EQ(d[0], "1000.0");
    EXPECT_EQ(d[10], "80.0");
}

TEST(charts_Labels, LevelCaptionsAndReferenceColour) {
    const AxisLabels dbm = levelAxisLabels(0, -100, 0, "##0.00");
    EXPECT_EQ(dbm[0].caption, "0.00");
    EXPECT_EQ(dbm[0].color, kReferenceLabelColor);
    EXPECT_EQ(dbm[1].caption, "-10.00");
    EXPECT_EQ(dbm[10].caption, "-100.00");
    for (int i = 1; i < 11; ++i) EXPECT_EQ(dbm[i].color, kPlainLabelColor) << i;

    // A reference between two labels colours none of them.
    for (const AxisLabel& l : levelAxisLabels(3.6667f, 3.3333f, 3.333f, "##0.00"))
        EXPECT_EQ(l.color, kPlainLabelColor) << l.caption.toStdString();

    // The field axis: reference 0.1 V/m is found in single precision.
    const AxisLabels field = levelAxisLabels(0.4f, -0.6f, 0.1f, "##0.0#");
    EXPECT_EQ(field[3].caption, "0.1");
    EXPECT_EQ(field[3].color, kReferenceLabelColor);

    // Two decimals only where needed.
    const AxisLabels log = levelAxisLabels(12.5f, 10, 100, "##0.0#");
    EXPECT_EQ(log[0].caption, "12.5");
    EXPECT_EQ(log[1].caption, "12.25");
    EXPECT_EQ(log[2].caption, "12.0");

    const float nan = std::nanf("");
    for (const AxisLabel& l : levelAxisLabels(nan, 0, 0, "##0.00")) EXPECT_TRUE(l.caption.isEmpty());
}

TEST(charts_Labels, LogarithmicFrequencyCaptions) {
    struct Case {
        float start, stop;
        QStringList captions;
    };
    for (const Case& c :
         {Case{0.15f, 230, {"0.15", "1", "10", "100", "1000", "230"}}, Case{80, 1000, {"80", "100", "1000", "1000"}},
          Case{1, 10, {"1", "10", "10"}}, Case{0.01f, 1, {"0.01", "0.1", "1", "1"}},
          Case{0.005f, 0.02f, {"0.005", "0.01", "0.1", "0.02"}}, Case{1000, 80, {"1000", "80"}}}) {
        const LogFrequencyCaptions got = logFrequencyCaptions(c.start, c.stop);
        ASSERT_EQ(int(got.captions.size()), c.captions.size()) << c.start;
        for (int i = 0; i < c.captions.size(); ++i)
            EXPECT_EQ(got.captions[i], c.captions[i]) << c.start << " label " << i;
    }
}

TEST(charts_Labels, PlacesOnTheWorkedChart) {
    const GridGeometry g = computeGridGeometry(700, 470);
    const double W = 40, H = 13;

    const LevelLabelPlaces level = levelLabelPlaces(g, W, H);
    for (int j = 0; j < 11; ++j) {
        EXPECT_EQ(level.left[j].left, 10);
        EXPECT_EQ(level.right[j].left, 650);
        EXPECT_EQ(level.left[j].top, 22 + 40 * j);  // b = 21.5 -> 22, sY = 20
    }

    const auto lin = linearFrequencyPlaces(g, W, H);
    for (int j = 0; j < 11; ++j) {
        EXPECT_EQ(lin[j].left, 30 + 60 * j);
        EXPECT_EQ(lin[j].top, 434);  // 434.5 rounds to the even 434
    }

    const auto log = logFrequencyPlaces(g, 0.15f, 230, W, H);
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].left, 30);
    EXPECT_EQ(log[0].top, 440.5);
    EXPECT_EQ(log[5].left, 630);  // 5 x 120 + 30
    // Decade labels centred under the wide lines of 1, 10 and 100 MHz: 188 pixels per decade.
    EXPECT_NEAR(log[1].left, 30 + 188 * 0.824, 1e-3);
    EXPECT_NEAR(log[2].left, 30 + 188 * 1.824, 1e-3);
    EXPECT_NEAR(log[3].left, 30 + 188 * 2.824, 1e-3);
    EXPECT_EQ(log[1].top, 427.5);

    // Equal frequencies must not divide by zero.
    const auto same = logFrequencyPlaces(g, 100, 100, W, H);
    for (const LabelPlace& p : same) EXPECT_TRUE(std::isfinite(p.left) && std::isfinite(p.top));

    EXPECT_EQ(unitIconPlace(0, 700, 470, 32, 16).left, 334);
    EXPECT_EQ(unitIconPlace(0, 700, 470, 32, 16).top, 452);
    EXPECT_EQ(unitIconPlace(1, 700, 470, 32, 16).left, -2);
    EXPECT_EQ(unitIconPlace(2, 700, 470, 32, 16).left, 661);
    EXPECT_EQ(unitIconPlace(2, 700, 470, 32, 16).top, 227);
}

TEST(charts_LogGrid, DecadeLines) {
    // 0.15 to 230 MHz: decades -2 to 2, a wide line at each power of ten.
    const auto lines = logDecadeLines(-0.824f, 2.362f);
    ASSERT_EQ(lines.size(), 50u);
    QList<float> wide;
    for (const DecadeLine& l : lines)
        if (l.width == 2) wide << l.x;
    EXPECT_EQ(wide, (QList<float>{-2, -1, 0, 1, 2}));
    EXPECT_FLOAT_EQ(lines[1].x, logX(0.02));
    EXPECT_FLOAT_EQ(lines[9].x, -1);  // the tenth line of a decade is the next power of ten

    // 80 to 1000 MHz: LogStart 1.903 is not below 0.1, decades 0 to 3.
    EXPECT_EQ(logDecadeLines(1.903f, 3).size(), 40u);
    // A stop of 3162 MHz: LogStop 3.5 rounds to 4, decades up to 10000 MHz.
    EXPECT_EQ(logDecadeLines(1.903f, 3.5f).back().x, 5);
    EXPECT_EQ(logDecadeLines(1.903f, std::nanf("")).size(), 0u);
}

TEST(charts_Limits, StraightWhereTheShapeIsAStraightLine) {
    struct Case {
        bool logChart;
        bool logScale;
        float l1, l2;
    };
    for (const Case& c :
         {Case{true, true, 10, 20}, Case{true, false, 10, 10}, Case{false, false, 10, 20}, Case{false, true, 10, 10}}) {
        const auto pieces = limitPieces(c.logChart, 1, c.l1, 100, c.l2, c.logScale, 1);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].f1, 1);
        EXPECT_EQ(pieces[0].f2, 100);
        EXPECT_EQ(pieces[0].l1, c.l1);
        EXPECT_EQ(pieces[0].l2, c.l2);
    }
}

TEST(charts_Limits, SteppedAtXStep) {
    // Linear in frequency on the logarithmic chart: pieces end at 1, 1.3, 1.6, 1.9 and stop there.
    const auto log = limitPieces(true, 1, 10, 2, 20, false, 0.3f);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].f1, 1);
    EXPECT_EQ(log[0].f2, 1);  // the first piece has zero length
    EXPECT_EQ(log[0].l1, log[0].l2);
    EXPECT_NEAR(log[1].f2, 1.3, 1e-5);
    EXPECT_NEAR(log[2].f2, 1.6, 1e-5);
    EXPECT_NEAR(log[3].f2, 1.9, 1e-5);
    EXPECT_NEAR(log[3].l2, 19, 1e-4);
    for (std::size_t i = 1; i < log.size(); ++i) {
        EXPECT_EQ(log[i].f1, log[i - 1].f2);
        EXPECT_EQ(log[i].l1, log[i - 1].l2);
    }

    // Linear in log f on the linear chart: 10 to 20 mA between 1 and 100 MHz is 15 at 10 MHz.
    const auto lin = limitPieces(false, 1, 10, 100, 20, true, 1);
    ASSERT_EQ(lin.size(), 100u);
    EXPECT_EQ(lin[9].f2, 10);
    EXPECT_FLOAT_EQ(lin[9].l2, 15);
}

TEST(charts_Limits, BadStepsNeverLoopForever) {
    const float nan = std::nanf("");
    // A step of 0, below 0 or not a number, or equal ends: one straight segment.
    for (float step : {0.0f, -1.0f, nan}) {
        EXPECT_EQ(limitPieces(true, 1, 10, 2, 20, false, step).size(), 1u) << step;
        EXPECT_EQ(limitPieces(false, 1, 10, 2, 20, true, step).size(), 1u) << step;
    }
    EXPECT_EQ(limitPieces(true, 5, 10, 5, 20, false, 0.1f).size(), 1u);
    EXPECT_EQ(limitPieces(false, 0, 10, 5, 20, true, 0.1f).size(), 1u);  // no logarithm of 0
    // A step far below the float resolution of the frequency still ends.
    const auto fine = limitPieces(true, 1000, 10, 1001, 20, false, 1e-9f);
    EXPECT_LE(fine.size(), std::size_t(kMaxLimitPieces));
    EXPECT_GT(fine.size(), 1u);
    // A start above the stop draws no stepped piece.
    EXPECT_TRUE(limitPieces(true, 2, 10, 1, 20, false, 0.3f).empty());
}

// A step finer than the bound allows is widened: a segment keeps to kMaxLimitPieces pieces and still
// reaches its stop (within one step). Steps added up in single precision used to go past the bound
// (20004 pieces over the conducted range, 29833 on a narrow band) or stop short of the end.
TEST(charts_Limits, AFineStepKeepsToTheBoundAndReachesTheStop) {
    struct Case {
        float start, stop, xStep;
    };
    for (const Case& c : {Case{0.15f, 230, 0.001f}, Case{0.15f, 230, 1e-6f}, Case{47.2631f, 47.3769f, 1e-9f},
                          Case{80, 1000, 0.01f}, Case{1000, 1001, 1e-9f}, Case{0.01f, 1e6f, 1e-3f}}) {
        for (const bool logChart : {true, false}) {
            const auto pieces = limitPieces(logChart, c.start, 10, c.stop, 20, !logChart, c.xStep);
            ASSERT_FALSE(pieces.empty()) << c.start << " " << c.stop;
            EXPECT_LE(pieces.size(), std::size_t(kMaxLimitPieces)) << c.start << " " << c.stop << " " << c.xStep;
            const double widened = (double(c.stop) - double(c.start)) / (kMaxLimitPieces - 1);
            EXPECT_GE(double(pieces.back().f2), double(c.stop) - 1.001 * widened) << c.start << " " << c.stop;
            EXPECT_LE(pieces.back().f2, c.stop);
            EXPECT_EQ(pieces.front().f1, c.start);
        }
    }
}
