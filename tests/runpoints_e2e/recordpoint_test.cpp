// A recorded point, one table over the three applications and their run kinds on the simulated bench:
// the point a dwell (or a levelled step) ends with shows on the chart, in the run's trace, in the
// reading line the event log shows and, where the application keeps one, in its data log; once, at
// the frequency and level the generator held while it was measured.
#include "pointbench.h"

#include "charts/chartstate.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tarvo::runpoints {
namespace {

using runcore::RunPhase;

struct PointCase {
    const char* name;
    App app;
    RunKind kind;
};

class RecordedPoint : public OnBench<PointCase> {
protected:
    // Runs until the run has recorded `points` points; the generator's frequency and level while the
    // last of them was measured (as they stood just before it was recorded).
    testbench::GeneratorState runToPoint(int points) {
        testbench::GeneratorState held;
        const bool reached = bench->runUntil([&] {
            if (recordedPoints() < points) held = *bench->testBench().generatorState();
            return recordedPoints() >= points || bench->phase() == RunPhase::Idle || bench->phase() == RunPhase::Paused;
        });
        EXPECT_TRUE(reached);
        EXPECT_EQ(recordedPoints(), points) << runcore::phaseName(bench->phase()) << ": " << boxes();
        return held;
    }
    static float number(const QString& text) {
        QString t = text;
        return float(vb::Val(model::FixDecimal(t)));
    }
};

// The level trace (slot 0) of the chart the window shows ends at (freq, level).
::testing::AssertionResult levelTraceEndsAt(float freq, float level) {
    const charts::TraceMemory& t = charts::chart().Traces;
    const float logX = float(double(freq) - double(charts::chart().LogFreqOffset));
    const bool onLin = std::abs(t.LinPrevX[0] - freq) < 1e-3f && std::abs(t.LinPrevY[0] - level) < 1e-3f;
    const bool onLog = std::abs(t.LogPrevX[0] - logX) < 1e-3f && std::abs(t.LogPrevY[0] - level) < 1e-3f;
    if (onLin || onLog) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the level trace ends at lin (" << t.LinPrevX[0] << ", " << t.LinPrevY[0]
                                         << "), log (" << t.LogPrevX[0] << ", " << t.LogPrevY[0] << "), not (" << freq
                                         << ", " << level << ")";
}

TEST_P(RecordedPoint, ShowsOnceOnTheChartInTheTraceTheLineAndTheLog) {
    const PointCase& c = GetParam();
    ASSERT_TRUE(bench->start(c.kind, 1000)) << boxes();
    const testbench::GeneratorState held = runToPoint(1);
    if (HasFailure()) return;

    // the trace: the point, at what the generator held
    const auto& points = model::theTrace().Points;
    const auto first = std::find_if(points.begin(), points.end(), [](const auto& p) { return !p.isBreak(); });
    ASSERT_NE(first, points.end());
    EXPECT_NEAR(first->GenFreq, held.freqMhz, held.freqMhz * 1e-4);
    EXPECT_NEAR(first->GenLevel, held.levelDbm, 0.051);
    // the chart: the level trace drawn to it
    EXPECT_TRUE(levelTraceEndsAt(first->GenFreq, first->GenLevel));
    // the reading line: its frequency and level
    const auto& line = model::ReadingTexts();
    EXPECT_TRUE(line[0].endsWith(QLatin1String(" MHz"))) << line[0].toStdString();
    EXPECT_NEAR(number(line[0]), first->GenFreq, 0.0006) << line[0].toStdString();
    EXPECT_TRUE(line[1].endsWith(QLatin1String(" dBm"))) << line[1].toStdString();
    EXPECT_NEAR(number(line[1]), first->GenLevel, 0.006) << line[1].toStdString();
    // the data log: one line after its two headers, the point's frequency and level first
    if (const std::optional<QStringList> log = bench->dataLog()) {
        ASSERT_EQ(log->size(), 3) << log->join('\n').toStdString();
        const QStringList columns = log->at(2).split(QLatin1Char('\t'));
        ASSERT_GE(columns.size(), 2) << log->at(2).toStdString();
        EXPECT_NEAR(number(columns[0].trimmed()), first->GenFreq, 0.0006) << log->at(2).toStdString();
        EXPECT_NEAR(number(columns[1].trimmed()), first->GenLevel, 0.006) << log->at(2).toStdString();
    }

    // the next point: one more in the trace and the log, at the next frequency
    runToPoint(2);
    if (HasFailure()) return;
    std::vector<float> freqs;
    for (const model::TracePoint& p : points)
        if (!p.isBreak()) freqs.push_back(p.GenFreq);
    ASSERT_EQ(freqs.size(), 2u);
    EXPECT_GT(freqs[1], freqs[0]);
    if (const std::optional<QStringList> log = bench->dataLog()) {
        EXPECT_EQ(log->size(), 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, RecordedPoint,
                         ::testing::Values(PointCase{"RadiatedTable", App::Radiated, RunKind::TableTest},
                                           PointCase{"RadiatedLevelled", App::Radiated, RunKind::LevelledTest},
                                           PointCase{"ConductedTable", App::Conducted, RunKind::TableTest},
                                           PointCase{"ConductedCalibration", App::Conducted, RunKind::Calibration},
                                           PointCase{"AutomotiveTable", App::Automotive, RunKind::TableTest},
                                           PointCase{"AutomotiveClosedLoop", App::Automotive, RunKind::LevelledTest},
                                           PointCase{"AutomotiveStripline", App::Automotive, RunKind::StriplineTest}),
                         [](const ::testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::runpoints
