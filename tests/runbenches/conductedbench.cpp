// The conducted bench behind the tables: a method-0 test from the flat table tabc_10 or the operator's
// calibration of that table, both 10-30 MHz, the meter TarvoM42CdnTER.
#include "runbench.h"

#include "model/leveltables.h"
#include "model/runsteps.h"
#include "tests/conducted_e2e/benchrun.h"

#include <QPointer>

namespace tarvo::conducted::testing {
namespace {

using runbenches::RunKind;

// Carries the seam's calls onto the conducted bench. BenchSeam brings the waiting, pausing and
// continuing; added here are the 10-30 MHz range, the table files tabc_10 and tabc_10_Aborted, and
// the clicks that start, abort and close this window.
class ConductedSeam : public runbenches::BenchSeam<CondBench> {
public:
    ConductedSeam() {
        // calibrationGrid() reads this range, so it decides the points that lastPointNext(),
        // calibrationTableWhole() and keptOfCalibration() work with. open() and
        // twoRowsOfTheTable() write their tables over the same 10 and 30 as plain numbers: change
        // them together.
        CondBench::start = 10;
        stop = 30;
    }
    QString meterProgram(RunKind) const override { return QStringLiteral("TarvoM42CdnTER"); }
    QString meterName(RunKind) const override { return QStringLiteral("BENCH CDN METER"); }
    QString writtenFile(RunKind kind) const override {
        // the test-information dialog's title names the test's report
        return kind == RunKind::Test ? QStringLiteral("Reports/Conducted run.txt")
                                     : QStringLiteral("Calibrations/tabc_10.FCT");
    }
    // The match allows 0.1 % of the sweep's top, about 0.03 MHz at 30 MHz, where a 1 % step is
    // about 0.3 MHz, so a neighbouring point is not taken for the one before the last.
    bool lastPointNext() override { return lastButOneSent(calibrationGrid().points()); }
    // A table that reads back but stops at an earlier point fails here: its stop must equal the
    // grid's last point exactly.
    bool calibrationTableWhole() override {
        model::CondTable t;
        return model::CondReadTableFile(path(QStringLiteral("Calibrations/")), QStringLiteral("tabc_10.FCT"), t) &&
               t.StopFreq == calibrationGrid().points().back();
    }
    // The store holds the index of the last point, so one is added to make it a count.
    int measuredToKeep() override { return store().LastPointIndex + 1; }
    // Turns the stop frequency of the aborted table into a count of grid points, to be compared
    // with measuredToKeep(); -1 when the file cannot be read.
    int keptOfCalibration() override {
        model::CondTable t;
        if (!model::CondReadTableFile(path(QStringLiteral("Calibrations/")), QStringLiteral("tabc_10_Aborted.FCT"), t))
            return -1;
        int points = 0;
        // The factor takes up float rounding and stays far below a 1 % step: with a stop of 10.1
        // the bound is 10.10101, so 10 and 10.1 count, the point near 10.2 does not, and the
        // result is 2.
        for (float f : calibrationGrid().points())
            if (f <= t.StopFreq * 1.0001f) ++points;
        return points;
    }
    // To be called before open(), which reads the flag. It changes only a calibration, since a
    // test has its table laid out in either case.
    QString useStartFile(RunKind) override {
        startFile_ = true;
        return QStringLiteral("Calibrations/tabc_10.FCT");
    }

    // The table file and its name are settled before the window opens on them. A failure already
    // recorded in the running test also makes this false.
    bool open(RunKind kind) override {
        if (kind == RunKind::Test || startFile_) writeTable("tabc_10", -22, 10, 30);
        if (kind == RunKind::Test) tableName = QStringLiteral("tabc_10");
        openOnBench();
        return window && !HasFailure();
    }
    // Writes no table, so those found in the program folder stay as they are.
    bool reopen() override {
        CondBench::open();
        choose(0, "BENCH Q51");
        choose(1, "BENCH CDN METER");
        choose(3, "BENCH CDN");
        return window && !HasFailure();
    }
    // Brings the window to the tab and option of the run, then presses its start button. A start
    // that the program refuses leaves the run idle, which gives false.
    bool begin(RunKind kind) override {
        if (kind == RunKind::Calibration) {
            window->tabStrip("SSTMain")->setTab(0);
            window->option("optTable", 1)->setValue(true);
            click("optTable", 1);
            click("cmdMakeExec");
        } else {
            window->tabStrip("SSTMain")->setTab(1);
            window->option("optCond", 0)->setValue(true);
            click("optCond", 0);
            // Set after the option's click, so the run starts as method 0 whatever that click left
            // in the store.
            store().TestMethod = 0;
            // The answer is laid ready before the click, because the question comes up while the
            // click is still being handled.
            dialogs.whenText("Selected Calibration Table is").answer(vbNo);
            click("cmdExec");
            if (infoOpen()) {
                fillingInInformation();
                doneInInfo();
            }
        }
        return !idle();
    }
    // 10-20 and 20-30 MHz in 1 % steps from tabc_10 (-22 dBm); tabc_16 at -16 dBm
    QString twoRowsOfTheTable() override {
        // Same range as tabc_10 and 6 dB above its -22 dBm. tabc_10 itself is not written here:
        // open() for a test has laid it out.
        writeTable("tabc_16", -16, 10, 30);
        model::TestSettings& s = store().CondSettings;
        // After the spans come the step of 1 %, the dwell of 1000 ms, the level of 10 V and the CW
        // frequency of 900 MHz, which setTwoRows() enters with CW off.
        setTwoRows(s, {{{10, 20}, {20, 30}}, 1, 1000, 10, 900, QStringLiteral("tabc_10")});
        s.MultiScan = kTrue;
        s.StepInPercent = 1;  // the tables' step type, as the last table taken into use sets it
        return QStringLiteral("tabc_16");
    }
    // Call it after twoRowsOfTheTable(), which would set the level back to 10. Row 1 keeps its
    // level and still fits.
    QString rowTwoOffItsTable() override {
        store().CondSettings.MsTestLevel[1] = 5;  // the table's 10 V
        return QStringLiteral("LIMIT is different");
    }
    // Changes the file and not the rows: it is read, given the level 5 and saved under its own
    // name, so both rows, at 10, are off it.
    QString tableOffTheRows() override {
        model::CondTable t;
        if (!model::CondReadTableFile(path(QStringLiteral("Calibrations/")), QStringLiteral("tabc_10.FCT"), t))
            ADD_FAILURE() << "no table tabc_10";
        t.TestLevel = 5;
        if (!model::CondSaveTableFile(path(QStringLiteral("Calibrations/tabc_10.FCT")), t))
            ADD_FAILURE() << "table tabc_10 not written";
        return QStringLiteral("LIMIT is different");
    }
    // The button that begin() starts the run with also ends it, so this must be called while the
    // run is on.
    void abortByOperator(RunKind kind) override {
        dialogs.whenText(QStringLiteral("Sure you want ")).answer(vbOK);
        click(kind == RunKind::Test ? "cmdExec" : "cmdMakeExec");
    }
    // Being idle is not enough: the flags of the sweep and of the measuring must be cleared too,
    // and the controls unlocked.
    bool usable() override {
        return idle() && window->find(QStringLiteral("cmdExec"))->enabled() && isSet(store().ControlsEnabled) &&
               !isSet(store().SweepActive) && !isSet(store().MeasureActive);
    }
    bool closeWindow() override {
        dialogs.whenText(QStringLiteral("Would you like to exit to the Fendra?")).answer(vbYes);
        dialogs.whenText(QStringLiteral("want to EXIT")).answer(vbOK);
        // Becomes null by itself when the window is destroyed, which is how the closing is told
        // from a mere hiding.
        QPointer<conducted::WirixMainUi> w = window;
        window->parentWidget()->close();
        // Deletions put off with deleteLater() wait for the event loop, so they are carried out
        // here, before the pointer is looked at.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (w.isNull()) window = nullptr;
        return w.isNull();
    }

protected:
    // The calibration's points: 1 % steps over the run's range.
    model::CalGrid calibrationGrid() const { return model::CalGrid{CondBench::start, stop, 1, true}; }
    // Replaces the click on Save that the other benches leave the log with. continueRun() comes
    // here only for a test whose log is visible.
    void leaveEventLog(shell::EventLogWindow& log) override { log.CloseLog(); }
    // The bench's own adjustments go first, so they cannot overwrite the break point. One set with
    // an empty comment is not entered.
    void adjust(model::TestSettings& s, model::DisplaySetting& d) override {
        CondBench::adjust(s, d);
        takeBreakPoint(s);
    }
};

}  // namespace
}  // namespace tarvo::conducted::testing

namespace tarvo::runbenches {

std::unique_ptr<RunBench> makeConductedBench() { return std::make_unique<tarvo::conducted::testing::ConductedSeam>(); }

}  // namespace tarvo::runbenches
