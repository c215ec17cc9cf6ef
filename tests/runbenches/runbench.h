#pragma once
// The seam between the tables of whole-run cases (the fault matrix, the end of a run) and the
// end-to-end benches of the three applications: one small interface (open the window, start a run,
// run it, end it, reach the window and its boxes) over each application's bench, so a table of cases
// is one table whatever bench runs a row. Each bench is its application's WholeRunBench (the real
// window, the real TarvoQ51 on the generator simulator, the bench's meter programs).
//
//   std::unique_ptr<RunBench> b = makeBench(App::Conducted);
//   b->setUp();
//   ASSERT_TRUE(b->open(RunKind::Test));
//   ASSERT_TRUE(b->begin(RunKind::Test));
//   ASSERT_TRUE(b->runToRest());
//   b->tearDown();
#include "model/app.h"
#include "model/testsettings.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "runcore/runphase.h"
#include "shell/eventlog.h"
#include "shell/infodialog.h"
#include "store/store.h"
#include "tests/support/benchview.h"
#include "tests/support/fieldatboxes.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo::runbenches {

using model::App;
enum class RunKind { Test, Calibration };

class RunBench : public testsupport::BenchView {
public:
    // ---- before setUp --------------------------------------------------------------------------------
    // More tarvo-gensim options for the bench's generator simulator ("--found-state ...").
    virtual void addSimulatorOptions(const QStringList& options) = 0;

    // ---- before the window opens ---------------------------------------------------------------------
    // The meter program the run reads (its section in the bench file).
    virtual QString meterProgram(RunKind kind) const = 0;
    // The file a run of this kind reads at its start and a lab may meet cut short: a test's level table,
    // the table a calibration would overwrite. From this call on the bench lays the file out whole
    // before the window opens (a radiated test then runs from that table rather than closed loop).
    // Its path relative to the program folder.
    virtual QString useStartFile(RunKind kind) = 0;
    // A break point at `mhz` whose box shows `comment`.
    virtual void setBreakPoint(float mhz, const QString& comment) = 0;

    // The meter the run reads, by the name the instrument list gives it.
    virtual QString meterName(RunKind kind) const = 0;
    // The file a run of this kind writes and a full or read-only folder stops: a calibration's table,
    // a test's report. Its path relative to the program folder.
    virtual QString writtenFile(RunKind kind) const = 0;

    // ---- the run -------------------------------------------------------------------------------------
    // Lays the run out, opens the window and chooses the bench's instruments; false when it did not open.
    virtual bool open(RunKind kind) = 0;
    // The program starts on the program folder as it stands (the settings files and tables another
    // program left there, killed mid-run): the window opens on them and the bench's instruments are
    // chosen, nothing of the set-up written; false when it did not open.
    virtual bool reopen() = 0;
    // The operator's start of the run (its questions about the table answered no: keep it); whether the
    // run is on. A test's information dialog gets `whileInformationOpen` run before its Done, when set.
    virtual bool begin(RunKind kind) = 0;
    std::function<void()> whileInformationOpen;
    // The operator turns the window from its calibration to its test (the test's tab or method), as
    // begin(RunKind::Test) then starts it.
    virtual void chooseTest() {}
    // The operator opens the calibration panel (the table tab, "Make automatic table", where a window proposes
    // its table's name).
    void showCalibrationPanel();
    // The operator clicks into the panel's table-name box, types `name` over its text and clicks into the
    // comment box: the window's own focus events, so the box's LostFocus runs as a lab's typing runs it.
    // False when the box did not take the focus, or did not lose it.
    bool typeTableName(const QString& name);
    // Runs the window's timers until the run has measured `points` points, or is over.
    virtual bool runToPoint(int points) = 0;
    // Runs the window's timers until the run is at rest, idle or paused (false: still on after the bound).
    virtual bool runToRest() = 0;
    virtual bool idle() = 0;
    virtual bool paused() = 0;
    // The window is usable: idle, its start buttons there and enabled, its controls unlocked.
    virtual bool usable() = 0;
    // Runs a started run to where a table throws its fault: past its third point, a calibration over
    // several positions into its second position (so that it has a finished position to keep).
    virtual bool runToFault(RunKind) { return runToPoint(3); }
    // The operator continues a paused run from the run's own Continue button (a test's event log, when
    // open, left first).
    virtual void continueRun(RunKind kind) = 0;
    // The operator pauses the run from the run's own Pause button; true once the run is paused.
    virtual bool pauseByOperator(RunKind kind) = 0;
    // A calibration measures the point before its last (of its last position): the generator's next
    // frequency is its last.
    virtual bool lastPointNext() = 0;
    // The table a calibration made is there whole: it reads back, and its last point is the sweep's.
    virtual bool calibrationTableWhole() = 0;
    // What a calibration has measured that an end before its last point must keep, and what the file it
    // keeps holds (-1: no such file): points of the sweep, positions of a radiated calibration.
    virtual int measuredToKeep() = 0;
    virtual int keptOfCalibration() = 0;
    // The end of the run a closed window asks for (the exit question already answered).
    virtual void abortForExit() = 0;
    // A calibration in its second position paused by the operator, who then switches RF on by hand;
    // whether it got there. Only a bench whose window offers it.
    virtual bool pauseWithOperatorRf() {
        ADD_FAILURE() << "this bench has no RF switched on in a pause";
        return false;
    }
    // The operator's abort of the run, its questions ("Sure you want to FINISH?", "Make a table
    // anyway?") answered OK. Only a bench whose window offers it.
    virtual void abortByOperator(RunKind) { ADD_FAILURE() << "this bench has no operator's abort"; }
    // The operator closes the window (its exit question answered yes); true when it has gone.
    virtual bool closeWindow() = 0;
    // The operator's start delay of a test: on, `seconds` long.
    virtual void setStartDelay(int seconds) = 0;

    // ---- a multi-scan test ---------------------------------------------------------------------------
    // The test of open(RunKind::Test) from its level table (useStartFile), set up before its START as two
    // multi-scan rows of that table, the lower and the upper part of a sweep, both modulated AM 1 kHz at
    // 80 %; the table flat, so that every point of both rows is sent the same level. Beside it a second
    // table, 6 dB higher, that fits the rows as well: its name.
    virtual QString twoRowsOfTheTable() = 0;
    // The two rows' entries: `spans` their frequencies (MHz), the rest alike, AM 1 kHz at 80 %, no CW.
    struct TwoRows {
        std::pair<float, float> spans[2];
        float stepPercent;
        float dwellMs;
        float level;
        float cwMhz;
        QString table;
    };
    static void setTwoRows(model::TestSettings& s, const TwoRows& rows);
    // Row 2 of twoRowsOfTheTable set up off its table: its level (the automotive row: its limit, a limit file
    // that is there) another than the table's. The reason the table search gives.
    virtual QString rowTwoOffItsTable() = 0;
    // The rows' table file rewritten so that it fits neither row (its level, the automotive table: the limit
    // it names, another). The reason the table search gives.
    virtual QString tableOffTheRows() = 0;
    // A bench whose rows run with limit files of their own (the automotive): row 2 set up with a limit file
    // that is not there; the limit file of the rows cut short (the lab's disk), so that it cannot be read. The
    // reason its reader gives.
    virtual QString rowTwoLimitNotThere() {
        ADD_FAILURE() << "this bench's rows have no limit files";
        return {};
    }
    virtual QString limitOfTheRowsCut() {
        ADD_FAILURE() << "this bench's rows have no limit files";
        return {};
    }

    // ---- what the generator saw ----------------------------------------------------------------------
    // The generator's last RF command (in the simulator's log) switched RF off.
    virtual bool rfOffAtGenerator() const = 0;
    // The generator was never told to switch RF on.
    bool rfNeverOn() { return testBench().simulatorCommands().filter(QStringLiteral("#SRFO ON")).isEmpty(); }
};

// The bench of a run of this kind, set up: a radiated test runs from its level table (the coupler pair
// read at each point), the others as their bench lays them out.
std::unique_ptr<RunBench> benchOfRun(App app, RunKind kind);

std::unique_ptr<RunBench> makeRadiatedBench();
std::unique_ptr<RunBench> makeConductedBench();
std::unique_ptr<RunBench> makeAutomotiveBench();
std::unique_ptr<RunBench> makeBench(App app);
const char* appName(App app);

// A table of whole-run cases, each run on the bench of its case's application (`app`): the bench set up
// before the case; after it the watch of its boxes and what the case laid beside the bench (`letGo`) taken
// away before the bench goes.
template <class Case>
class WholeRunCases : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        bench_ = makeBench(this->GetParam().app);
        bench_->setUp();
    }
    void TearDown() override {
        watch_.reset();
        if (!bench_) return;
        letGo();
        bench_->tearDown();
    }
    virtual void letGo() {}

    std::unique_ptr<RunBench> bench_;
    std::optional<testsupport::FieldAtBoxes> watch_;
};

// An application's whole-run bench seen through the seam: what every bench does alike.
template <class AppBench>
class BenchSeam : public testsupport::SeamOver<AppBench, RunBench> {
public:
    void setBreakPoint(float mhz, const QString& comment) override {
        breakMhz_ = mhz;
        breakComment_ = comment;
    }
    bool runToPoint(int points) override {
        return this->runUntil([this, points] { return store().PointIndex >= points || idle(); });
    }
    bool runToRest() override {
        return this->runUntil([this] { return idle() || paused(); });
    }
    bool idle() override { return this->runPhase() == runcore::RunPhase::Idle; }
    bool paused() override { return this->runPhase() == runcore::RunPhase::Paused; }
    void abortForExit() override { this->run().abortForExit(); }
    bool rfOffAtGenerator() const override { return AppBench::rfOffAtGenerator(); }
    void addSimulatorOptions(const QStringList& options) override { moreSimulatorOptions_ += options; }

    void setStartDelay(int seconds) override {
        this->form().check(QStringLiteral("chkStartDelay"))->setValue(1);
        this->form().textBox(QStringLiteral("tbStartDelay"))->setText(QString::number(seconds));
    }

    bool pauseByOperator(RunKind kind) override {
        forms::Control* button =
            this->form().find(kind == RunKind::Test ? QStringLiteral("cmdPause") : QStringLiteral("cmdMakePause"));
        if (!button) {
            ADD_FAILURE() << "no Pause button";
            return false;
        }
        button->fire(Event::Click);
        return this->runUntil([this] { return paused() || idle(); }) && paused();
    }
    void continueRun(RunKind kind) override {
        shell::EventLogWindow* log = shell::existingLogUi();
        if (kind == RunKind::Test && log && log->isVisible()) leaveEventLog(*log);
        forms::Control* button =
            this->form().find(kind == RunKind::Test ? QStringLiteral("cmdPause") : QStringLiteral("cmdMakePause"));
        if (!button) {
            ADD_FAILURE() << "no Continue button";
            return;
        }
        button->fire(Event::Click);
    }

protected:
    QStringList simulatorOptions() const override { return AppBench::simulatorOptions() + moreSimulatorOptions_; }
    // The frequency the generator was last sent, MHz (0: none).
    float lastFrequencySent() const {
        const QStringList commands = this->bench->simulatorCommands();
        for (qsizetype i = commands.size() - 1; i >= 0; --i)
            if (commands[i].startsWith(QLatin1String("#SCFR "))) return commands[i].mid(6).chopped(1).toFloat();
        return 0;
    }
    // The generator was last sent the frequency before the last of a sweep.
    bool lastButOneSent(const std::vector<float>& sweep) const {
        return sweep.size() >= 2 && std::abs(lastFrequencySent() - sweep[sweep.size() - 2]) < 1e-3f * sweep.back();
    }
    // The test-information dialog a START opens, when it did (a refused START opens none).
    static bool infoOpen() { return shell::existingInfoUi() && shell::existingInfoUi()->isVisible(); }
    // What the case does while the operator fills the dialog in, before its Done.
    void fillingInInformation() {
        if (this->whileInformationOpen) this->whileInformationOpen();
    }
    // The operator's way out of the event log of a paused test before the continue (its Save, in most
    // windows).
    virtual void leaveEventLog(shell::EventLogWindow& log) {
        log.button(QStringLiteral("cmdSave"))->fire(Event::Click);
    }
    // The settings' first break point, when the row set one.
    void takeBreakPoint(model::TestSettings& s) const {
        if (breakComment_.isEmpty()) return;
        s.BreakFreq[0] = breakMhz_;
        s.BreakComment[0].set(breakComment_);
    }

    bool startFile_ = false;  // useStartFile was called

private:
    float breakMhz_ = 0;
    QString breakComment_;
    QStringList moreSimulatorOptions_;
};

}  // namespace tarvo::runbenches
