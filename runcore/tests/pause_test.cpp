// The pause of a test, in the three applications on the simulated bench (the real windows offscreen, the
// real TarvoQ51 on the generator simulator, the bench's meter programs): the operator has the bench with
// RF off until the operator's own Continue or Abort Test, both usable while the pause's event log is open.
// The log's Save, its Close and its frame's close take the log away and leave the run paused, RF off; an
// Abort Test, taken at any of these moments, ends the test with RF never on again; a Continue taken with
// the log still open closes it and the run goes on.
#include "tests/runbenches/runbench.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>
#include <string>
#include <vector>

namespace tarvo::runcore::testing {
namespace {

using runbenches::App;
using runbenches::RunKind;

// What the operator does with the pause's event log before leaving the pause.
enum class AtLog { Save, Close, FrameClose, LeaveOpen };
// How the operator leaves the pause.
enum class Leave { Abort, Continue };

struct PauseCase {
    App app;
    AtLog log;
    Leave leave;
};

std::string caseName(const ::testing::TestParamInfo<PauseCase>& info) {
    static const char* const logs[] = {"Save", "Close", "FrameClose", "LogOpen"};
    const PauseCase& c = info.param;
    return std::string(runbenches::appName(c.app)) + logs[int(c.log)] +
           (c.leave == Leave::Abort ? "ThenAbort" : "ThenContinue");
}

std::vector<PauseCase> cases() {
    std::vector<PauseCase> out;
    for (App app : {App::Radiated, App::Conducted, App::Automotive}) {
        for (AtLog log : {AtLog::Save, AtLog::Close, AtLog::FrameClose, AtLog::LeaveOpen})
            out.push_back({app, log, Leave::Abort});
        out.push_back({app, AtLog::LeaveOpen, Leave::Continue});
    }
    return out;
}

// The clock time a run left alone is given to show what it does by itself (more than the continue's wait
// before RF on).
constexpr qint64 kLeftAloneMs = 20000;

class PausedTest : public ::testing::TestWithParam<PauseCase> {
protected:
    void TearDown() override {
        if (bench_) bench_->tearDown();
    }
    std::string shown() const { return bench_->messages().join(QStringLiteral(" | ")).toStdString(); }
    // The RF on commands the generator was sent from command `from` on.
    int rfOnSince(int from) const {
        return int(bench_->testBench().simulatorCommands().mid(from).filter(QStringLiteral("#SRFO ON")).size());
    }
    // The operator's click: nothing happens on a control that is greyed or hidden.
    bool operatorClicks(const char* name) {
        forms::Control* c = bench_->form().find(QLatin1String(name));
        if (!c || !c->enabled() || !c->visible()) return false;
        c->fire(Event::Click);
        return true;
    }
    // Lets the run's timers run `ms` of clock time.
    void leaveAlone(qint64 ms) {
        const qint64 until = bench_->nowMs() + ms;
        bench_->runUntil([this, until] { return bench_->nowMs() >= until || bench_->idle(); }, ms + 1000);
    }
    std::unique_ptr<runbenches::RunBench> bench_;
};

TEST_P(PausedTest, StaysPausedWithRfOffUntilTheOperatorsContinueOrAbort) {
    const PauseCase& c = GetParam();
    bench_ = runbenches::makeBench(c.app);
    runbenches::RunBench& b = *bench_;
    b.setUp();
    if (c.app == App::Radiated) b.useStartFile(RunKind::Test);
    ASSERT_TRUE(b.open(RunKind::Test));
    ASSERT_TRUE(b.begin(RunKind::Test)) << shown();
    ASSERT_TRUE(b.runToPoint(3)) << shown();
    ASSERT_FALSE(b.idle()) << shown();
    ASSERT_TRUE(operatorClicks("cmdPause"));
    ASSERT_TRUE(b.runUntil([&b] { return b.paused() || b.idle(); }));
    ASSERT_TRUE(b.paused()) << shown();
    const int paused = int(b.testBench().simulatorCommands().size());
    shell::EventLogWindow* log = shell::existingLogUi();
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(log->isVisible());

    switch (c.log) {
        case AtLog::Save: log->button(QStringLiteral("cmdSave"))->operatorClick(); break;
        case AtLog::Close: log->button(QStringLiteral("cmdClose"))->operatorClick(); break;
        case AtLog::FrameClose: log->close(); break;
        case AtLog::LeaveOpen: break;
    }
    leaveAlone(kLeftAloneMs);
    EXPECT_TRUE(b.paused()) << "the run left its pause by itself: " << shown();
    EXPECT_EQ(rfOnSince(paused), 0) << "RF on again without the operator's continue";
    EXPECT_FALSE(b.testBench().generatorState()->rfOn);
    if (c.log == AtLog::LeaveOpen) {
        ASSERT_NE(shell::existingLogUi(), nullptr);
        EXPECT_TRUE(shell::existingLogUi()->isVisible());
    } else {
        EXPECT_EQ(shell::existingLogUi(), nullptr) << "the event log is still there";
    }

    if (c.leave == Leave::Continue) {
        ASSERT_TRUE(operatorClicks("cmdPause")) << "no Continue to press";
        ASSERT_TRUE(b.runUntil([&b] { return !b.paused() || b.idle(); }));
        leaveAlone(kLeftAloneMs);
        EXPECT_FALSE(b.paused()) << shown();
        EXPECT_GE(rfOnSince(paused), 1) << "the continue did not switch RF on";
        EXPECT_EQ(shell::existingLogUi(), nullptr) << "the event log outlived its pause";
        return;
    }
    b.boxes().whenText(QStringLiteral("Sure you want ")).answer(vbOK);
    b.boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
    ASSERT_TRUE(operatorClicks("cmdExec")) << "no Abort Test to press";
    ASSERT_TRUE(b.runUntil([&b] { return b.idle(); })) << shown();
    EXPECT_EQ(rfOnSince(paused), 0) << "RF on again on the way to the end";
    EXPECT_FALSE(b.testBench().generatorState()->rfOn);
    EXPECT_EQ(b.messages().filter(QStringLiteral("Sure you want ")).size(), 1) << shown();
    EXPECT_EQ(shell::existingLogUi(), nullptr) << "the event log outlived its test";
    QFile report(b.testBench().path(b.writtenFile(RunKind::Test)));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(report.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Test aborted by the operator"))) << text.right(300).toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Event log n")), c.log == AtLog::Save ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Apps, PausedTest, ::testing::ValuesIn(cases()), caseName);

}  // namespace
}  // namespace tarvo::runcore::testing
