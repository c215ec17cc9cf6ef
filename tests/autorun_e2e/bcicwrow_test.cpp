// A bulk-current-injection multi-scan test whose first row holds a CW frequency: the row ends after the rows'
// CW time, as the stripline's, the conducted and the radiated CW rows do, and the sweep row after it runs; an
// unattended night is never held on it until an operator aborts; the test's report states the time the row held.
#include "autorunbench.h"

#include "platform/forms/timers.h"
#include "shell/pdfreport.h"

namespace tarvo::automotive::testing {
namespace {

struct CwRowCase {
    const char* name;
    int method;        // 2 from the table, 3 in closed loop
    qint32 cwSeconds;  // the rows' CW time (0: none set)
    qint64 heldMs;     // how long the row holds
};

// How late a row may end: its hold's last tick (a dwell of 0.5 s, or a closed loop's levelling and dwell) and
// the next row's start. Its time counts from the row's start, its sends before RF on taking a few hundred ms.
constexpr qint64 kLateMs = 3000;

class BciCwRow : public AutoRunBench, public ::testing::WithParamInterface<CwRowCase> {};

// The "Dwell Time" line of the report's first multi-scan row (the CW row), its blanks closed up.
QString cwRowDwellLine(const QStringList& report) {
    bool inRowOne = false;
    for (const QString& line : report) {
        const QString l = line.simplified();
        if (l.startsWith(QStringLiteral("Multi scan setting n"))) inRowOne = l.endsWith(QLatin1Char('1'));
        if (inRowOne && l.startsWith(QStringLiteral("Dwell Time:"))) return l;
    }
    return {};
}

TEST_P(BciCwRow, EndsAfterItsCwTimeAndTheNextRowRuns) {
    const CwRowCase& c = GetParam();
    bciTestSetUp(c.method);
    model::TestSettings& s = store().AutoSettings;
    sweepThenCwRows(s, 0, QStringLiteral("tab_FLAT100"));
    for (std::size_t row = 0; row < 2; ++row) store().AutoDisplay.MsLimitFile[row].set(QStringLiteral("FLAT100"));
    s.CWTime = c.cwSeconds;
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    // the row's field on at its CW frequency
    ASSERT_TRUE(forms::TimerScheduler::instance().runUntil([this] { return bench->generatorState()->rfOn; }, 60000));
    const qint64 started = clock.nowMs();
    // bounded: a row held until an operator aborts it would hold this test for the whole bound
    ASSERT_TRUE(forms::TimerScheduler::instance().runUntil(
        [this] { return store().MultiScanRow >= 2 || !run().isRunOn(); }, 10 * 60 * 1000))
        << "the CW row still holds after 10 minutes: " << phaseName(run().phase()) << ", frequency "
        << bench->generatorState()->freqMhz << ", RF " << bench->generatorState()->rfOn;
    const qint64 held = clock.nowMs() - started;
    EXPECT_GE(held, c.heldMs - 1000);
    EXPECT_LE(held, c.heldMs + kLateMs) << "the row held past its time";
    ASSERT_TRUE(runToEnd(10 * 60 * 1000));
    // the sweep row after it ran: its frequencies went out after the CW frequency's
    const std::vector<float> sent = frequenciesSent();
    ASSERT_FALSE(sent.empty());
    EXPECT_NEAR(sent.back(), 10, 0.01) << "the sweep row did not run to its stop";
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_EQ(count(QStringLiteral("Test Finished")), 1) << texts().join(" | ").toStdString();
    // its report states the time the CW row held
    const QString report = shell::lastRun().reportPath;
    ASSERT_FALSE(report.isEmpty());
    EXPECT_EQ(cwRowDwellLine(files::readTextLines(report)), QStringLiteral("Dwell Time: %1 s").arg(c.heldMs / 1000));
}

INSTANTIATE_TEST_SUITE_P(Rows, BciCwRow,
                         ::testing::Values(CwRowCase{"FromTheTable", 2, 3, 3000}, CwRowCase{"InClosedLoop", 3, 3, 3000},
                                           CwRowCase{"FromTheTableNoTimeSet", 2, 0, 30000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::automotive::testing
