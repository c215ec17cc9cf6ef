// A radiated closed-loop test (801-3-84, 80-100 MHz in 1 % steps, 10 V/m with 1 V/m of tolerance) on a
// bench whose antenna gain rises 8 dB between two of its points, watching the simulated bench's own EUT
// through its check program: its curve lies just over the window the levelling accepts, so it works at every
// point's own level and fails over it, working again 5 s of the run's clock after the field fell.
// Each new frequency comes in 5 dB under the level of the point before; after the rise, 3 dB over its own
// level. It is read at once there, the level comes down at once, and the EUT is checked once its recovery
// time has passed since: no point is NOGO, and at no frequency does the probe read the field over the EUT's
// curve more than that once, and the signed PDF states the EUT meets its criterion. With the stepped
// levelling and with the computed one (whose first level, predicted from the points before, would climb
// straight back over it).
#include "model/levellingchoices.h"
#include "model/results.h"
#include "model/runsteps.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "testbench/fixture/testbench.h"
#include "tests/eut_e2e/fieldatfrequency.h"
#include "tests/levellings_e2e/levellingbench.h"
#include "tests/support/eutchannels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace tarvo::eut {
namespace {

using levellings::Kind;
using model::App;
using runcore::RunPhase;

// The EUT's curve, just over the levelling's window (10..11 V/m).
constexpr double kCurveVm = 11.5;
constexpr int kRecoveryMs = 5000;
// The rise of the antenna's gain between the points kRisePoint and kRisePoint + 1 of the sweep.
constexpr double kRiseDb = 8;
constexpr int kRisePoint = 10;

struct StartCase {
    const char* name;
    model::LevellingMethod levelling;
};

const StartCase kStarts[] = {
    {"Stepped", model::LevellingMethod::Stepped},
    {"Computed", model::LevellingMethod::Computed},
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class ClosedLoopStart : public ::testing::TestWithParam<StartCase> {
protected:
    void SetUp() override {
        bench = levellings::makeBench(App::Radiated);
        bench->setUp();
    }
    void TearDown() override { bench->tearDown(); }
    std::string boxes() const { return bench->messages().join(QStringLiteral(" | ")).toStdString(); }
    // The antenna's gain flat at 1 dBi up to the sweep's point kRisePoint, kRiseDb more from the next one.
    ::testing::AssertionResult gainRisesBetweenTwoPoints() {
        float f = 80;
        for (int i = 0; i < kRisePoint; ++i) f = model::nextSweepFreq(f, true, 1, 0, model::PercentStep::Added);
        const float next = model::nextSweepFreq(f, true, 1, 0, model::PercentStep::Added);
        rise = {f, next};
        const QString gain = QStringLiteral("80:1, %1:1, %2:%3, 1000:%3")
                                 .arg(double(f) + 0.01, 0, 'f', 3)
                                 .arg(double(next) - 0.01, 0, 'f', 3)
                                 .arg(1 + kRiseDb);
        if (!bench->testBench().set(QStringLiteral("radiated.antenna-gain"), gain))
            return ::testing::AssertionFailure() << "the antenna's gain not set";
        return ::testing::AssertionSuccess();
    }
    // The bench's EUT: failing over kCurveVm, working again kRecoveryMs after the field fell (the run's clock).
    ::testing::AssertionResult eutOnTheBench() {
        testbench::TestBench& b = bench->testBench();
        if (!bench->benchOnRunClock()) return ::testing::AssertionFailure() << "the bench is not on the run's clock";
        const bool set = b.set(QStringLiteral("eut.quantity"), QStringLiteral("field")) &&
                         b.set(QStringLiteral("eut.susceptibility"), QStringLiteral("80:%1, 1000:%1").arg(kCurveVm)) &&
                         b.set(QStringLiteral("eut.recovery-ms"), QString::number(kRecoveryMs)) &&
                         b.set(QStringLiteral("eut.latch-up"), QStringLiteral("no"));
        if (!set) return ::testing::AssertionFailure() << "the EUT not laid on the bench";
        bench->monitoring.channels = {testsupport::checkProgramChannel(b)};
        bench->monitoring.onNogo = model::OnNogo::Record;
        bench->monitoring.recoveryMs = kRecoveryMs;
        return ::testing::AssertionSuccess();
    }
    std::unique_ptr<levellings::LevellingBench> bench;
    std::pair<float, float> rise;  // the points the gain rises between
};

// The field a probe reading gave, V/m (none: no field in its reply).
std::optional<double> fieldOf(const testbench::BenchReading& r) {
    bool ok = false;
    const double v = r.reply.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    return ok && r.reply.contains(QLatin1String("V/m")) ? std::optional<double>(v) : std::nullopt;
}

TEST_P(ClosedLoopStart, NoFrequencyStaysOverItsOwnLevelWhereTheFieldPerDbmRoseBetweenPoints) {
    ASSERT_TRUE(gainRisesBetweenTwoPoints());
    ASSERT_TRUE(eutOnTheBench());
    model::LevellingChoices choices;
    choices.levelling = GetParam().levelling;
    ASSERT_TRUE(bench->start(Kind::ClosedLoop, choices)) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    EXPECT_TRUE(bench->messages().filter(QStringLiteral("The EUT monitor")).isEmpty()) << boxes();

    const std::vector<model::ResultPoint> rows = model::theResults().points();
    ASSERT_GT(rows.size(), std::size_t(kRisePoint + 2)) << boxes();
    // the point after the rise came in over its own level: read over the EUT's curve at its frequency
    std::map<float, int> overCurve;  // the probe's readings over the EUT's curve, by row frequency
    for (const testbench::BenchReading& r : bench->testBench().meterReadings(bench->meterProgram(Kind::ClosedLoop))) {
        const std::optional<double> field = fieldOf(r);
        if (!field || *field <= kCurveVm || !r.generator.hasSignal()) continue;
        for (const model::ResultPoint& row : rows)
            if (sameFrequencyAsSent(r.generator.freqMhz, row.freq)) ++overCurve[row.freq];
    }
    const auto afterRise = std::find_if(rows.begin(), rows.end(), [&](const model::ResultPoint& row) {
        return sameFrequencyAsSent(rise.second, row.freq);
    });
    ASSERT_NE(afterRise, rows.end()) << rise.second << " MHz has no row";
    EXPECT_GE(overCurve[afterRise->freq], 1) << "the bench did not put the point after the rise over its own level";
    QStringList over;
    for (const auto& [freq, readings] : overCurve)
        if (readings > 1) over << QStringLiteral("%1 MHz read over the EUT's curve %2 times").arg(freq).arg(readings);
    EXPECT_TRUE(over.isEmpty()) << over.join(QStringLiteral("; ")).toStdString();
    // the EUT works at every point's own level: no point is NOGO
    QStringList nogo;
    for (const model::ResultPoint& row : rows) {
        ASSERT_TRUE(row.eut) << row.freq << " MHz: a row without the EUT's verdict";
        if (row.eut->verdict != QLatin1String("GO")) nogo << QString::number(row.freq) + QStringLiteral(" MHz");
    }
    EXPECT_TRUE(nogo.isEmpty()) << "NOGO at " << nogo.join(QStringLiteral(", ")).toStdString();
    // the signed PDF: a pass, no NOGO point
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
    const QString report = shell::lastRun().reportPath;
    ASSERT_FALSE(report.isEmpty()) << boxes();
    const QString pdf = shell::savePdfReportOf(report);
    ASSERT_FALSE(pdf.isEmpty()) << boxes();
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, "-"}).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("PASS: the EUT meets"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("FAIL:"))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tests, ClosedLoopStart, ::testing::ValuesIn(kStarts),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::eut
