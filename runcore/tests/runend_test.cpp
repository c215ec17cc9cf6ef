// The end of a run, in the three applications: whatever ends it, RF and modulation are off, as the
// generator holds them, before any box of the end (its question, its table, its report, its
// "Finished"), and no timer of the run (the step chain's, the data log's) goes on after it. One row a
// case: the application, the run kind and how the run ends.
#include "tests/runbenches/runbench.h"
#include "tests/support/fieldatboxes.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <optional>
#include <ostream>
#include <string>

namespace tarvo::runcore::testing {
namespace {

using runbenches::App;
using runbenches::RunBench;
using runbenches::RunKind;
using testsupport::expectFieldOffFrom;
using testsupport::expectRunTimersOff;
using testsupport::FieldAtBoxes;

enum class End {
    Finished,               // the sweep ran to its end
    AbortedAfterRfInPause,  // the operator paused, switched RF on by hand, then aborted
    ExitAtBreakPoint,       // the window closed while a break point's box waits
};

struct EndCase {
    App app;
    RunKind kind;
    End end;
    const char* firstEndBox;    // from this box on, RF and modulation were off at every box (an exit's:
                                // its break point's box, RF off there, the field off after it)
    const char* madeFile = "";  // the table the run made in Calibrations, "" none
    qint64 madeSize = -1;       // its size, -1 any
    const char* shown = "";     // a box the end shows as well
    const char* lastBox = "";   // the last box of the end
    float breakMhz = 0;         // an exit's break point, whose box is firstEndBox
};

constexpr const char* kSaveSweep = "Would you like to save this sweep?";

// clang-format off
const EndCase kEnds[] = {
    // application   run kind              how it ends                 first box of the end    table made         size  also shown              last box         break MHz
    {App::Radiated,   RunKind::Calibration, End::Finished,              "Test Finished",        "MATRIX.FAC",      -1,   "",                     "",              0},
    {App::Radiated,   RunKind::Calibration, End::AbortedAfterRfInPause, "Sure you want ",       "MATRIX_Aborted.FAC", 3503, "",                     "",              0},
    {App::Radiated,   RunKind::Test,        End::ExitAtBreakPoint,      "Look at the EUT",      "",                -1,   "",                     "",              90},
    {App::Conducted,  RunKind::Calibration, End::Finished,              "Calibration Finished", "tabc_10.FCT",     -1,   "",                     "",              0},
    {App::Conducted,  RunKind::Test,        End::ExitAtBreakPoint,      "change the clamp",     "",                -1,   "",                     "",              20},
    {App::Automotive, RunKind::Calibration, End::Finished,              kSaveSweep,             "tab_FLAT100.A4T", -1,   "Calibration Finished", "",              0},
    {App::Automotive, RunKind::Test,        End::Finished,              kSaveSweep,             "",                -1,   "",                     "Test Finished", 0},
    {App::Automotive, RunKind::Test,        End::ExitAtBreakPoint,      "MOVE CLAMP",           "",                -1,   "",                     "",              50},
};
// clang-format on

std::string caseName(const EndCase& c) {
    static const char* ends[] = {"Finished", "AbortedAfterRfInPause", "ExitAtBreakPoint"};
    return std::string(runbenches::appName(c.app)) + (c.kind == RunKind::Test ? "Test" : "Calibration") +
           ends[int(c.end)];
}
void PrintTo(const EndCase& c, std::ostream* os) { *os << caseName(c); }

// The break point's box, shown once, waited with RF off (the modulation stays set for the sweep to go
// on), and every box after it, the end's, with RF and modulation off.
void expectRfOffAtBreakAndFieldOffAfter(const FieldAtBoxes& watch, const QString& breakBox) {
    ASSERT_EQ(watch.texts().filter(breakBox).size(), 1) << watch.texts().join(" | ").toStdString();
    qsizetype at = 0;
    while (!watch.boxes()[at].text.contains(breakBox)) ++at;
    EXPECT_FALSE(watch.boxes()[at].rfOn) << "RF on while the break point's box waited";
    for (qsizetype i = at + 1; i < watch.boxes().size(); ++i) {
        EXPECT_FALSE(watch.boxes()[i].rfOn) << "RF on while \"" << watch.boxes()[i].text.toStdString() << "\" waited";
        EXPECT_FALSE(watch.boxes()[i].modOn)
            << "modulation on while \"" << watch.boxes()[i].text.toStdString() << "\" waited";
    }
}

class RunEnd : public runbenches::WholeRunCases<EndCase> {};

TEST_P(RunEnd, FieldOffBeforeEveryBoxOfTheEndAndNoTimerAfter) {
    const EndCase& c = GetParam();
    const QString firstEndBox = QString::fromLatin1(c.firstEndBox);
    if (c.end == End::ExitAtBreakPoint) {
        bench_->setBreakPoint(c.breakMhz, firstEndBox);
        bench_->boxes().whenText(firstEndBox).whileOpen([this] { bench_->abortForExit(); });
    }
    ASSERT_TRUE(bench_->open(c.kind));
    watch_.emplace(bench_->boxes(), bench_->testBench());
    ASSERT_TRUE(bench_->begin(c.kind)) << watch_->texts().join(" | ").toStdString();
    if (c.end == End::AbortedAfterRfInPause) {
        ASSERT_TRUE(bench_->pauseWithOperatorRf());
        bench_->abortByOperator(c.kind);
    }
    ASSERT_TRUE(bench_->runToRest());
    EXPECT_TRUE(bench_->idle()) << watch_->texts().join(" | ").toStdString();

    if (c.end == End::ExitAtBreakPoint) {
        expectRfOffAtBreakAndFieldOffAfter(*watch_, firstEndBox);
    } else {
        expectFieldOffFrom(*watch_, firstEndBox);
    }
    const auto state = bench_->testBench().generatorState();
    EXPECT_FALSE(state && state->rfOn) << "RF on at the generator after the end";
    EXPECT_TRUE(bench_->rfOffAtGenerator());
    expectRunTimersOff(bench_->form());

    const QString made = bench_->testBench().path(QStringLiteral("Calibrations/") + QLatin1String(c.madeFile));
    if (*c.madeFile) {
        EXPECT_TRUE(QFileInfo(made).isFile()) << c.madeFile << ": " << watch_->texts().join(" | ").toStdString();
    }
    if (c.madeSize >= 0) {
        EXPECT_EQ(QFileInfo(made).size(), c.madeSize);
    }
    if (*c.shown) {
        EXPECT_TRUE(watch_->texts().contains(QString::fromLatin1(c.shown)));
    }
    if (*c.lastBox) {
        EXPECT_EQ(watch_->texts().value(watch_->texts().size() - 1), QString::fromLatin1(c.lastBox));
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, RunEnd, ::testing::ValuesIn(kEnds),
                         [](const ::testing::TestParamInfo<EndCase>& i) { return caseName(i.param); });

}  // namespace
}  // namespace tarvo::runcore::testing
