// How far a run has come, on the replaceable clock: points of the total, the time left from the dwell
// and the pace measured, per position and per row, pauses outside the pace; and the read-out on a
// window's chart and in its title.
#include "runcore/runprogress.h"
#include "charts/charthost.h"
#include "platform/forms/clock.h"
#include "platform/forms/form.h"
#include "platform/forms/table.h"
#include "tests/support/wholerunbench.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvo::runcore {
namespace {

class RunProgressTest : public ::testing::Test {
protected:
    void SetUp() override { setClock(&clock); }
    void TearDown() override { setClock(nullptr); }
    // One point: the dwell and what the point takes beyond it.
    void point(RunProgress& p, qint64 takesMs) {
        clock.advance(takesMs);
        p.pointDone();
    }
    FakeClock clock{5000000};
};

TEST_F(RunProgressTest, ASweepCountsItsPointsAndEstimatesFromDwellAndPace) {
    RunProgress p;
    EXPECT_FALSE(p.remainingMs());
    p.begin(PassKind::Sweep, {{10, 1000}});
    EXPECT_EQ(p.total(), 10);
    EXPECT_EQ(p.percent(), 0);
    // before the first point nothing tells the pace: no time left
    EXPECT_EQ(p.remainingMs(), std::nullopt);
    point(p, 1500);
    point(p, 1500);  // the pace: 500 ms beyond the dwell
    EXPECT_EQ(p.overheadMs(), 500);
    EXPECT_EQ(p.done(), 2);
    EXPECT_EQ(p.percent(), 20);
    EXPECT_EQ(p.elapsedMs(), 3000);
    EXPECT_EQ(p.remainingMs(), 8 * 1500);
    EXPECT_EQ(progressText(p), "Point 2 of 10   20%   elapsed 0:03   left 0:12");

    // a pause counts in the elapsed time, not in the pace
    p.pause();
    clock.advance(60000);
    p.resume();
    point(p, 1500);
    EXPECT_EQ(p.overheadMs(), 500);
    EXPECT_EQ(p.elapsedMs(), 64500);
    for (int i = 0; i < 7; ++i) point(p, 1500);
    p.pointDone();  // beyond the pass's points nothing more counts
    EXPECT_EQ(p.done(), 10);
    p.finish();
    clock.advance(10000);
    EXPECT_EQ(p.percent(), 100);
    EXPECT_EQ(p.remainingMs(), 0);
    EXPECT_EQ(progressTimes(p), "100%   elapsed 1:15   left 0:00");
}

// Before its second point a run tells the time since its start and no time left: the time to its first
// point holds the start's own work (drivers started, instruments checked), which no point left will take;
// the second point gives the pace.
TEST_F(RunProgressTest, TheStartsOwnWorkIsNoPointsPace) {
    RunProgress p;
    p.begin(PassKind::Sweep, {{20, 400}});
    clock.advance(61000);
    EXPECT_EQ(progressText(p), "Point 0 of 20   0%   elapsed 1:01");
    point(p, 1000);  // 62 s from the start to the first point
    EXPECT_EQ(p.remainingMs(), std::nullopt);
    EXPECT_EQ(progressText(p), "Point 1 of 20   5%   elapsed 1:02");
    point(p, 1000);  // between two points: 600 ms beyond the dwell
    EXPECT_EQ(p.overheadMs(), 600);
    EXPECT_EQ(p.remainingMs(), 18 * 1000);
}

// A calibration over positions whose start takes a minute and whose operator takes 20 s to move the probe
// between positions: from its second point on, the time left is what the points measured so far took, a
// point's pace for each point and a move for each position to come; from the first move on it meets the
// run's end to within a point.
TEST_F(RunProgressTest, TheTimeLeftComesFromThePointsMeasuredAndMeetsTheEnd) {
    constexpr int kPositions = 4, kPoints = 25;
    constexpr qint64 kDwell = 1000, kBeyond = 300, kMove = 20000, kStart = 60000;
    RunProgress p;
    p.begin(PassKind::Position, std::vector<ProgressPass>(kPositions, {kPoints, kDwell}));
    clock.advance(kStart);
    std::vector<std::pair<qint64, std::optional<qint64>>> estimates;  // at each point: the time, the time left
    for (int position = 0; position < kPositions; ++position) {
        if (position > 0) {
            p.startPass(position);
            clock.advance(kMove);
        }
        for (int i = 0; i < kPoints; ++i) {
            point(p, kDwell + kBeyond);
            estimates.emplace_back(clock.nowMs(), p.remainingMs());
        }
    }
    const qint64 end = clock.nowMs();
    EXPECT_EQ(estimates.front().second, std::nullopt) << "after the first point";
    for (std::size_t i = 1; i < estimates.size(); ++i) {
        const auto& [at, left] = estimates[i];
        ASSERT_TRUE(left.has_value()) << "point " << i + 1;
        const qint64 actual = end - at;
        // before the first move nothing says what a move takes
        const qint64 slack = i < std::size_t(kPoints) ? qint64(kPositions - 1) * kMove : kDwell + kBeyond;
        EXPECT_LE(std::abs(*left - actual), slack)
            << "point " << i + 1 << ": left " << *left << " ms, the end " << actual << " ms on";
    }
}

// A run ended before its total (an abort, a fault) keeps what it counted: no 100 %, no time left, and
// its time stops at the end.
TEST_F(RunProgressTest, ARunStoppedShortKeepsItsCount) {
    RunProgress p;
    p.begin(PassKind::Sweep, {{10, 1000}});
    for (int i = 0; i < 4; ++i) point(p, 1500);
    p.stop();
    clock.advance(10000);
    p.finish();  // the results' end finishes nothing more
    p.pointDone();
    EXPECT_EQ(p.done(), 4);
    EXPECT_EQ(p.percent(), 40);
    EXPECT_EQ(p.remainingMs(), std::nullopt);
    EXPECT_EQ(progressText(p), "Point 4 of 10   40%   elapsed 0:06");
}

// A threshold search at a point: its steps are shown, its time stays out of the pace of a point, and the
// points left are expected to search as the points done did.
TEST_F(RunProgressTest, ASearchIsShownAndCountedApartFromThePace) {
    RunProgress p;
    p.begin(PassKind::Sweep, {{10, 1000}});
    point(p, 1500);
    clock.advance(1500);
    p.beginSearch();
    for (int i = 0; i < 3; ++i) {
        clock.advance(2000);
        p.searchStep();
    }
    EXPECT_EQ(progressWhere(p), "Point 1 of 10, threshold search step 3");
    p.endSearch();
    p.pointDone();
    EXPECT_EQ(progressWhere(p), "Point 2 of 10");
    EXPECT_EQ(p.overheadMs(), 500);  // the search's 6 s are not what a point takes
    // 8 points at 1.5 s, and 6 s of searching for every 2 points measured
    EXPECT_EQ(p.remainingMs(), 8 * 1500 + 6000 * 8 / 2);
    p.searchStep();  // no search on: nothing counted
    EXPECT_EQ(p.searchSteps(), 3);
}

TEST_F(RunProgressTest, PositionsAndRowsArePasses) {
    struct Case {
        PassKind kind;
        std::vector<ProgressPass> passes;
        const char* where;  // after the first pass and 2 points of the second
        int percent;
        qint64 leftMs;
    };
    const Case cases[] = {
        {PassKind::Position,
         {{5, 1000}, {5, 1000}, {5, 1000}, {5, 1000}},
         "Position 2 of 4, point 2 of 5",
         35,
         (3 + 5 + 5) * 1200 + 2 * 5000},
        // a CW row is one point held for its hold time
        {PassKind::Row, {{4, 1000}, {4, 500}, {1, 30000}}, "Row 2 of 3, point 2 of 4", 66, 2 * 700 + 30200 + 5000},
    };
    for (const Case& c : cases) {
        RunProgress p;
        p.begin(c.kind, c.passes);
        for (int i = 0; i < c.passes[0].points; ++i) point(p, c.passes[0].dwellMs + 200);
        p.startPass(1);
        clock.advance(5000);  // moving the probe: no point's pace, the move to each pass to come
        point(p, c.passes[1].dwellMs + 200);
        point(p, c.passes[1].dwellMs + 200);
        EXPECT_EQ(progressWhere(p), QLatin1String(c.where));
        EXPECT_EQ(p.percent(), c.percent) << c.where;
        EXPECT_EQ(p.overheadMs(), 200) << c.where;
        EXPECT_EQ(p.moveMs(), 5000) << c.where;
        EXPECT_EQ(p.remainingMs(), c.leftMs) << c.where;
    }
}

TEST(RunProgressTexts, DurationsAndTitles) {
    const std::pair<qint64, const char*> durations[] = {
        {0, "0:00"}, {4600, "0:05"}, {125000, "2:05"}, {3725000, "1:02:05"}, {-300, "0:00"}};
    for (const auto& [ms, text] : durations) EXPECT_EQ(durationText(ms), QLatin1String(text)) << ms;
    EXPECT_EQ(titleWithPercent("Radiated Immunity", 44), "44% - Radiated Immunity");
    EXPECT_EQ(titleWithPercent("44% - Radiated Immunity", 45), "45% - Radiated Immunity");
    EXPECT_EQ(titleWithoutPercent("100% - Radiated Immunity"), "Radiated Immunity");
    EXPECT_EQ(titleWithoutPercent("Test 5% - x"), "Test 5% - x");
}

TEST_F(RunProgressTest, TheReadOutOnTheChartAndInTheTitle) {
    testsupport::ensureApplication();
    Form window(QStringLiteral("frmRadMain"));
    ASSERT_TRUE(window.build(charts::chartControlTable(0, 0, 9000, 6000, QString())));
    window.setWindowTitle("Radiated Immunity");
    window.resize(700, 500);
    window.show();
    forms::Control* label = window.find("lbProgress");
    ASSERT_NE(label, nullptr);

    RunProgress p;
    p.begin(PassKind::Sweep, {{4, 1000}});
    point(p, 1000);
    point(p, 1000);
    showProgress(window, p);
    EXPECT_EQ(label->caption(), "Point 2 of 4   50%   elapsed 0:02   left 0:02");
    EXPECT_TRUE(label->visible());
    const QRect at = label->widget()->geometry();
    const int chartWidth = window.find("pctGraph")->widget()->width();
    EXPECT_LE(at.right(), chartWidth);
    EXPECT_GE(at.width(), label->widget()->fontMetrics().horizontalAdvance(label->caption()));
    EXPECT_EQ(window.windowTitle(), "50% - Radiated Immunity");
    for (int i = 0; i < 2; ++i) point(p, 1000);
    p.finish();
    showProgress(window, p);
    EXPECT_EQ(window.windowTitle(), "100% - Radiated Immunity");
    clearProgress(window);
    EXPECT_EQ(window.windowTitle(), "Radiated Immunity");
    EXPECT_FALSE(label->visible());
}

}  // namespace
}  // namespace tarvo::runcore
