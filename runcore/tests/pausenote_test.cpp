// A note the operator saves in a test's pause, in the three applications on the simulated bench (the real
// windows offscreen, the real TarvoQ51 on the generator simulator, the bench's meter programs): it is on the
// disk in the run's results journal the moment Save returns, the run still paused, as a point is, so a kill
// after it keeps it; a note typed and not saved is dropped at the continue. Once the end of the run is under
// way (its RF off, its boxes) the pause's event log is gone: no note comes after the end the report states.
#include "model/results.h"
#include "model/testending.h"
#include "platform/files/fileio.h"
#include "platform/forms/clock.h"
#include "tests/runbenches/runbench.h"
#include "tests/support/reporttimes.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace tarvo::runcore::testing {
namespace {

using testsupport::ReportTimes;
using testsupport::timesIn;

using runbenches::App;
using runbenches::RunBench;
using runbenches::RunKind;

const QString kNote = QStringLiteral("Note: the EUT's display flickered, reset by hand");

struct NoteCase {
    App app;
    bool saved;  // Save, else the note left typed in the log at the continue
    const char* name;
};

class NoteInAPause : public runbenches::WholeRunCases<NoteCase> {
protected:
    std::string shown() const { return bench_->messages().join(QStringLiteral(" | ")).toStdString(); }
    QString report() const { return bench_->testBench().path(bench_->writtenFile(RunKind::Test)); }
    // What the run's results journal holds on the disk now.
    model::RunResults journaled() const {
        model::RunResults r;
        if (const auto bytes = files::readFileWhole(model::resultsJournalPath(report())))
            model::parseResultsJournal(*bytes, r);
        return r;
    }
    // The test run to its third point and paused by the operator, its event log open.
    ::testing::AssertionResult pausedWithItsLog() {
        RunBench& b = *bench_;
        if (GetParam().app == App::Radiated) b.useStartFile(RunKind::Test);
        if (!b.open(RunKind::Test) || !b.begin(RunKind::Test) || !b.runToPoint(3) || b.idle())
            return ::testing::AssertionFailure() << "the test did not run: " << shown();
        b.form().find(QStringLiteral("cmdPause"))->fire(Event::Click);
        if (!b.runUntil([&b] { return b.paused() || b.idle(); }) || !b.paused())
            return ::testing::AssertionFailure() << "not paused: " << shown();
        if (!shell::existingLogUi() || !shell::existingLogUi()->isVisible())
            return ::testing::AssertionFailure() << "no event log in the pause";
        return ::testing::AssertionSuccess();
    }
};

bool isNote(const model::ResultEvent& e) { return e.kind.startsWith(QStringLiteral("Event log")); }

TEST_P(NoteInAPause, IsOnTheDiskOnceSavedAndDroppedWhenOnlyTyped) {
    const NoteCase& c = GetParam();
    RunBench& b = *bench_;
    ASSERT_TRUE(pausedWithItsLog());
    shell::EventLogWindow* log = shell::existingLogUi();
    log->textBox(QStringLiteral("tbCommentLog"))->setText(kNote);
    if (c.saved) {
        log->button(QStringLiteral("cmdSave"))->operatorClick();
        ASSERT_TRUE(b.paused());
        // on the disk at once, the run still paused: its last entry
        const model::RunResults now = journaled();
        ASSERT_FALSE(now.events().empty()) << "no results journal on the disk";
        EXPECT_EQ(now.events().back().kind, QStringLiteral("Event log 1"));
        EXPECT_EQ(now.events().back().text, kNote);
    }
    // the run's own Continue, the log still open when only typed in: closed as its Close, the note goes
    b.form().find(QStringLiteral("cmdPause"))->fire(Event::Click);
    ASSERT_FALSE(b.paused() || b.idle()) << shown();
    const model::RunResults journal = journaled();  // the run on again
    ASSERT_TRUE(b.runUntil([&b] { return b.idle(); })) << shown();
    model::RunResults results;
    ASSERT_TRUE(model::readResultsFile(model::fileBesideReport(report(), QStringLiteral("csv")), results));
    for (const model::RunResults* r : std::array<const model::RunResults*, 2>{&journal, &results}) {
        const auto notes = std::count_if(r->events().begin(), r->events().end(), isNote);
        EXPECT_EQ(notes, c.saved ? 1 : 0);
    }
    const QString text = QString::fromLatin1(files::readFileWhole(report()).value_or(QByteArray()));
    EXPECT_EQ(text.count(kNote), c.saved ? 1 : 0) << text.right(600).toStdString();
}

const NoteCase kNoteCases[] = {
    {App::Radiated, true, "RadiatedSaved"},     {App::Radiated, false, "RadiatedTypedOnly"},
    {App::Conducted, true, "ConductedSaved"},   {App::Conducted, false, "ConductedTypedOnly"},
    {App::Automotive, true, "AutomotiveSaved"}, {App::Automotive, false, "AutomotiveTypedOnly"},
};
INSTANTIATE_TEST_SUITE_P(Apps, NoteInAPause, ::testing::ValuesIn(kNoteCases),
                         [](const ::testing::TestParamInfo<NoteCase>& i) { return std::string(i.param.name); });


// The operator's Abort Test in a pause, a note typed in its log; the end of the run, once its RF is off, shows
// its "Test Finished" box, and the operator, some seconds on, presses the log's Save: there is no log to
// save by then, and the report's end block stands after its last event block, at a time not before it.
class TheEndUnderWay : public ::testing::Test {
protected:
    void TearDown() override {
        if (bench_) bench_->tearDown();
    }
    std::unique_ptr<RunBench> bench_;
};

TEST_F(TheEndUnderWay, TakesThePausesEventLogAwaySoNoNoteComesAfterTheEndItStates) {
    bench_ = runbenches::makeBench(App::Radiated);
    RunBench& b = *bench_;
    b.setUp();
    ASSERT_TRUE(b.open(RunKind::Test));
    ASSERT_TRUE(b.begin(RunKind::Test));
    ASSERT_TRUE(b.runToPoint(3));
    b.form().find(QStringLiteral("cmdPause"))->fire(Event::Click);
    ASSERT_TRUE(b.runUntil([&b] { return b.paused() || b.idle(); }) && b.paused());
    ASSERT_NE(shell::existingLogUi(), nullptr);
    shell::existingLogUi()->textBox(QStringLiteral("tbCommentLog"))->setText(kNote);
    bool logAtTheEnd = false;
    b.boxes().whenText(QStringLiteral("Sure you want ")).answer(vbOK);
    b.boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
    b.boxes().whenText(QStringLiteral("Test Finished")).answer(vbOK).whileOpen([&logAtTheEnd] {
        Wait(4000);  // the operator's seconds
        shell::EventLogWindow* log = shell::existingLogUi();
        logAtTheEnd = log && log->isVisible();
        if (logAtTheEnd) log->button(QStringLiteral("cmdSave"))->operatorClick();
    });
    b.form().find(QStringLiteral("cmdExec"))->fire(Event::Click);
    ASSERT_TRUE(b.runUntil([&b] { return b.idle(); }));
    EXPECT_FALSE(logAtTheEnd) << "the pause's event log outlived the run's time";

    const QString report = QString::fromLatin1(
        files::readFileWhole(b.testBench().path(b.writtenFile(RunKind::Test))).value_or(QByteArray()));
    const ReportTimes t = timesIn(report);
    ASSERT_FALSE(t.end.isEmpty()) << report.right(600).toStdString();
    EXPECT_TRUE(t.endLast) << report.right(600).toStdString();
    for (const QString& at : t.events) EXPECT_LE(at, t.end) << report.right(600).toStdString();
    model::RunResults results;
    ASSERT_TRUE(model::readResultsFile(
        model::fileBesideReport(b.testBench().path(b.writtenFile(RunKind::Test)), QStringLiteral("csv")), results));
    const std::vector<model::RunResults::Entry> entries = results.byTime();
    ASSERT_FALSE(entries.empty());
    ASSERT_NE(entries.back().event, nullptr);
    EXPECT_EQ(entries.back().event->kind, model::kEndEvent);
}

}  // namespace
}  // namespace tarvo::runcore::testing
