// The window a run leaves when it ends in a pause (as an aborted calibration or test does).
//
// Start Test after calibrations made in the same window: whatever the calibrations before left (one the
// operator aborted in its pause, one run to its end), Start Test is offered, not greyed, and the
// operator's press leads to the test's start (its table question, its test-information dialog, the run
// on) or to a box saying why not, within a bound of the run's clock, in the three windows.
#include "tests/runbenches/runbench.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace tarvo::runbenches {
namespace {

struct StartCase {
    const char* name;
    App app;
    bool aborted;   // a calibration the operator aborts (in the pause its question takes)
    bool finished;  // then a calibration run to its end
    // What the press brings: the test's table question, kept, and the test under way after its
    // information dialog's Done; or, where the calibrations left no table in use, the box saying so.
    const char* firstSaid;
    bool testRuns;
};

const char* const kTableQuestion = "Selected Calibration Table is";
const char* const kNoTable = "No Calibration Table selected";

class StartTestAfterCalibrations : public WholeRunCases<StartCase> {
protected:
    QString told() const { return bench_->messages().join(QStringLiteral(" | ")); }
    // The operator's Start Test can be pressed: the button is there and not greyed (nor its frame).
    bool startTestOffered() {
        const forms::Control* start = bench_->form().find(QStringLiteral("cmdExec"));
        return start && start->visible() && start->widget() && start->widget()->isEnabled();
    }
};

TEST_P(StartTestAfterCalibrations, LeadsToTheTestsStart) {
    const StartCase& c = GetParam();
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Calibration));
    if (c.aborted) {
        ASSERT_TRUE(b.begin(RunKind::Calibration)) << told().toStdString();
        ASSERT_TRUE(b.runToFault(RunKind::Calibration)) << told().toStdString();
        b.abortByOperator(RunKind::Calibration);
        ASSERT_TRUE(b.runToRest() && b.idle()) << told().toStdString();
    }
    if (c.finished) {
        ASSERT_TRUE(b.begin(RunKind::Calibration)) << told().toStdString();
        ASSERT_TRUE(b.runToRest() && b.idle()) << told().toStdString();
    }
    b.chooseTest();
    // offered, the seam's press is the operator's (a greyed button takes no press)
    ASSERT_TRUE(startTestOffered()) << "Start Test greyed after the calibrations";

    const qsizetype before = b.messages().size();
    // the test method chosen gave its standard's range: the operator takes the table's
    b.boxes().whenText(QStringLiteral("Table settings are")).answer(vbYes);
    b.begin(RunKind::Test);
    const auto said = [&] { return b.messages().mid(before).filter(QString::fromLatin1(c.firstSaid)).size(); };
    EXPECT_TRUE(b.runUntil([&] { return said() > 0 && !b.idle() == c.testRuns; }, 60 * 1000))
        << "after the press, " << runcore::phaseName(b.phase()) << ": "
        << b.messages().mid(before).join(" | ").toStdString();
    EXPECT_EQ(said(), 1);
}

const StartCase kCases[] = {
    {"ConductedAborted", App::Conducted, true, false, kTableQuestion, true},
    {"ConductedAbortedThenFinished", App::Conducted, true, true, kTableQuestion, true},
    {"ConductedFinished", App::Conducted, false, true, kTableQuestion, true},
    // an aborted calibration's table the operator asked for ("Make a table anyway?" answered OK) is the lab's
    {"AutomotiveAborted", App::Automotive, true, false, kTableQuestion, true},
    {"AutomotiveAbortedThenFinished", App::Automotive, true, true, kTableQuestion, true},
    {"AutomotiveFinished", App::Automotive, false, true, kTableQuestion, true},
    // the table made anyway of the positions finished; a finished constant-field calibration's table is no
    // test's
    {"RadiatedAborted", App::Radiated, true, false, kTableQuestion, true},
    {"RadiatedAbortedThenFinished", App::Radiated, true, true, kNoTable, false},
    {"RadiatedFinished", App::Radiated, false, true, kNoTable, false},
};

INSTANTIATE_TEST_SUITE_P(Windows, StartTestAfterCalibrations, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A test the operator aborts ends in the pause its question takes, which offers the manual controls: its
// end takes them back as a finished test's does, and an RF button pressed at rest sends nothing.
struct AbortCase {
    App app;
};

class AbortedTestLeaves : public WholeRunCases<AbortCase> {};

TEST_P(AbortedTestLeaves, NoManualControlAtRest) {
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Test));
    ASSERT_TRUE(b.begin(RunKind::Test)) << b.messages().join(" | ").toStdString();
    ASSERT_TRUE(b.runToPoint(3));
    b.abortByOperator(RunKind::Test);
    ASSERT_TRUE(b.runToRest() && b.idle()) << b.messages().join(" | ").toStdString();
    Form& w = b.form();
    for (const char* name : {"cmdRF", "cmdMod"})
        EXPECT_FALSE(w.find(QLatin1String(name))->widget()->isEnabled()) << name << " offered at rest";
    for (const char* name : {"cmdFreqSpinUp", "cmdFreqSpinDw", "cmdLevelSpinUp", "cmdLevelSpinDw"})
        EXPECT_FALSE(w.find(QLatin1String(name))->visible()) << name << " shown at rest";
    const qsizetype sent = b.testBench().simulatorCommands().size();
    w.check(QStringLiteral("cmdRF"))->operatorClick();
    ASSERT_FALSE(b.runUntil([] { return false; }, 2000));  // the press has its time
    EXPECT_EQ(b.testBench().simulatorCommands().mid(sent).filter(QStringLiteral("#SRFO ON")).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, AbortedTestLeaves,
                         ::testing::Values(AbortCase{App::Radiated}, AbortCase{App::Conducted},
                                           AbortCase{App::Automotive}),
                         [](const auto& info) { return std::string(appName(info.param.app)); });

}  // namespace
}  // namespace tarvo::runbenches
