#pragma once
// The parts of AutoRun, one class per concern and a file each (the calibration two).
// Each takes its run's context, state and form from the owner when it is made, and reaches the other
// parts through the owner (run_.parts().sweep.TimerDwell() ...).
#include "automotive/run/autorun.h"
#include "automotive/run/levelrules.h"
#include "driverlink/meterreading.h"
#include "model/computedlevel.h"
#include "runcore/labsettings.h"
#include "runcore/recordpoint.h"
#include "runcore/runcontrols.h"
#include "runcore/runend.h"
#include "runcore/runresults.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvo::charts {
class WindowChart;
}

namespace tarvo::automotive {

// What every part holds of its run.
class RunPart {
protected:
    explicit RunPart(AutoRun& run);
    AutoRun& run_;
    runcore::RunContext& ctx_;
    AutoRunState& st_;
    Form& w_;
};

// A CW frequency has its level in the table: within its points (the table's first point not at 0).
bool hasLevelAt(const model::AutoTable& table, float mhz);

// The small steps the parts share: the table's levels and limits, the meter readings, a break point,
// the interlock before a step, the run's clock and title, the start of a sweep on a table point.
class RunSteps : public RunPart {
public:
    RunSteps(AutoRun& run, driverlink::FormLinkWindow& link);
    bool calibrating() const { return st_.AutoCalibrating != 0; }
    float tableLevelAt(int index) const;  // decoded, dBm
    float nextLevelAt(int index) const;   // AutoNextLevel of the table level
    void setForwardPowerLimit(int index);
    bool percentStep() const;
    // The frequency of the step in force: the CW point a CW run holds, else CurFreq.
    float freqInForce() const;
    // A power-meter reading, shown on the read-outs (its legacy(): ReadFailed, OverRange, NoValue or the
    // value). The forward and reverse powers it read are kept for the chart's cursor.
    driverlink::MeterReading readPowerMeter();
    float readFieldMeter();
    // The field meter's last reading, as readFieldMeter took it.
    const driverlink::MeterReading& lastFieldReading() const { return fieldReading_; }
    // The forward and reverse powers of the last power reading, in dBm as read (-199 none).
    float forwardDbm() const;
    float reverseDbm() const;
    // A break point (runcore's stop), the sweep's start level sent again when asked. False when the run
    // ended on the way.
    bool breakPoint(bool sendStartLevel);
    // The interlock found open before a step reads or levels: already told by the RF on that followed the
    // last level sent, or told now by a query. The run pauses there with RF off. True when the caller
    // stops: paused, or the run ended on the way.
    bool stopsForInterlock();
    // The automotive run's message title ("ISO 11452_4" or "ISO 11452_5").
    QString runTitle() const;
    void SetStatus(const QString& text);
    charts::WindowChart* chart() const;
    void redrawChart();  // the Y scale and the frequency axis of the settings

    // The current limit in use (LimitData) asks for other currents than the file of its name (applied in the
    // limit editor and not saved): true when so, told in one box with the currents of both and `remedy`.
    bool limitInUseNotSaved(const QString& remedy);

    // the start of a sweep or a stripline test
    void resetRunPosition();
    bool findMatchingTable();
    // A multi-scan row's settings fit the level table its start will search, held against `limit` (the
    // current limit the row runs with), and a CW row's frequency has its level there (true where the method
    // searches none); false after the box saying why.
    bool rowFitsItsTable(model::TestSettings& row, const model::LimitRecord& limit);
    void startOnTablePoint();
    void showRunOn();
    void offerPause();

private:
    // Whether a sweep of `s` takes its levels from a level table searched at its start (a bulk-current-
    // injection test, a closed loop's first sweep, a stripline sweep).
    bool tableSearched(const model::TestSettings& s) const;
    // The level table of a sweep of `s` into `table`, held against the current limit `limit`; false after
    // the box saying why none fits.
    bool findTable(model::TestSettings& s, model::AutoTable& table, const model::LimitRecord& limit) const;
    driverlink::FormLinkWindow& link_;
    driverlink::MeterReading fieldReading_;
};

// The way into a run: the START button, the checks of each method's instruments, of the limit and the
// level table, the test-information dialog's Done (EseguiScansione) and StartScan.
class RunStart : public RunPart {
public:
    explicit RunStart(AutoRun& run) : RunPart(run) {}
    void cmdExecClick();
    void cmdExecGotFocus();
    void EseguiScansione();
    void AbilitaControlliAttuali();
    void StartScan();
    bool CheckInstrumentsRange(model::TestMethod method);
    void InitRunControlsList();

private:
    void startTest();
    // START's questions and checks, up to the test information (or a calibration's scan); false when the
    // start ended there.
    bool startGoesOn();
    bool checksBeforeStart(model::TestMethod method);
    bool unsavedLimitRefused(model::TestMethod method);
    void beginTrace();
    void waitStartDelay();
};

// The bulk-current-injection sweep (methods 2, 3 and 4): its start, the dwell timer that measures the
// finished step and sends the next level, the step timer that sends the next frequency or ends the
// sweep, and the end of a test.
class BciSweep : public RunPart {
public:
    explicit BciSweep(AutoRun& run) : RunPart(run) {}
    void AutoStartSweep();
    void TimerDwell();
    void TimerContinue();
    // The sweep (or a CW row's hold) has ended: a calibration's next position, the next multi-scan row, or the
    // test's end (the stripline's rows end here too).
    void sweepEnded();

private:
    void firstStepLevel();
    void holdCwPoint();
    bool nextTableStep(bool cw, int next);
    bool eutChecked();
    void finishTest();
};

// The multi-scan rows: the single-scan set-up saved at the start and given back at the end, each row's
// settings and limit file taken in turn.
class ScanRows : public RunPart {
public:
    explicit ScanRows(AutoRun& run) : RunPart(run) {}
    enum class Row { Save, Restore, Load };
    // False when the row loaded could not take its limit file (Load): the row is refused, the run ended.
    bool AutoSelectScanParams(Row mode);
    // A multi-scan test's rows each checked before the generator is taken, their limit files read and their
    // tables held against them as each row's start will (runcore::everyRowFits): a row that does not fit
    // refuses the test, its report taken back and the window given back as the test information's Abort
    // gives it back. True when the test goes on.
    bool rowsFitAtStart();

private:
    // The limit file `name` into `limit`: false after "File not found." (a name that names no file of the
    // Limits folder, or none, leaves `limit` as it is).
    static bool takeLimit(const QString& name, model::LimitRecord& limit);
    void loadLimit(const QString& name);
    bool rowTakesItsLimit();
    bool setupSaved_ = false;
    bool rowsLoaded_ = false;
};

// The stripline methods (5 the test from the level table, 6 its table making): the start with its own
// instrument checks, the step at the end of every dwell, the table level of the next step and the
// timed CW row of a multi-scan run.
class StriplineRun : public RunPart {
public:
    explicit StriplineRun(AutoRun& run) : RunPart(run) {}
    void StartTest();
    void NextStep();
    void striplineLevelStep();
    void MultiscanTiming();

private:
    // The start's checks (the sweep's frequencies, the table, the instruments, the generator), a multi-scan
    // row's boxes naming the row: true when the start is refused (the run ended or never began).
    bool checksRefuse();
    bool startRefused();
    bool instrumentsRefused();
    bool holdCwPoint(bool tableRun);
    // A start refused after StartScan linked the generator: the run ends as every run does.
    void refuseStart();
};

// What the levellings of a tick share: the read-outs' colours, a step applied and timed, the timer's fine
// period, the settling on a pair of levels, the level a tick sends, and the 40 dB down after a reading over
// range (levelling.cpp).
class LevelTickPart : public RunPart {
protected:
    explicit LevelTickPart(AutoRun& run) : RunPart(run) {}
    void foreColor(const char* name, qint64 color);
    // Red read-outs while a step is levelled; a coarse step waits 1500 ms for its next tick.
    void applyStep(const LevelStep& step);
    int fineTickMs() const;
    static bool settle(float level, float* highest);
    driverlink::Outcome sendTickLevel(float level);
    void levelDownForOverRange(float level);
};

// The levelling timer: each tick goes to the levelling of the method, the bulk current injection's on the
// current probe (methods 3 and 4) or the stripline's on the field (5 and 6) (levelling.cpp).
class Levelling : public LevelTickPart {
public:
    explicit Levelling(AutoRun& run) : LevelTickPart(run) {}
    void TimerProbe();
};

// Bulk current injection levelled on the current probe: the closed loop against the current limit and the
// forward-power limit (method 3) and its table making (4); with the EUT watched a closed-loop test's new
// frequency climbs from under its level into the window the limit's first overshoot opens
// (runcore/newfrequency.h) (currentlevelling.cpp).
class CurrentLevelling : public LevelTickPart {
public:
    explicit CurrentLevelling(AutoRun& run) : LevelTickPart(run) {}
    void tick();
    // With the EUT watched a closed-loop test's new frequency is read at once where it came in, a reading
    // over the window taking the level down at once (runcore::levelDownAtArrival); nothing otherwise.
    [[nodiscard]] driverlink::Outcome readAtArrival();
    // A closed-loop test with the EUT watched: each frequency climbs from under its level.
    bool climbsFromUnder() const;
    // The step is accepted at the level in force (`settled`: at `highest`, the higher of a pair across the
    // window) and dwells.
    void acceptStep(bool settled, float highest);
    // The forward power has reached its limit: the step ends at this level.
    void stopAtPowerLimit();

private:
    TargetWindow currentWindow(float limitAmperes) const;
    LevelStep stepFromUnder(float m, const TargetWindow& win) const;
    // The reading in g.MeasuredValue, taken, against the limit's target window.
    void closedLoopBranch(float limitAmperes, const TargetWindow& win);
    void calibrationBranch(float limitAmperes, const TargetWindow& win);
    // The tick's current reading into MeasuredValue; false when the tick ends on it (over range, no value).
    bool takeReading(const driverlink::MeterReading& reading);
    std::optional<float> underOverRange(float level, float limitAmperes);
    // With the choice "CarrierLevelling = on" a closed loop levels the unmodulated carrier and dwells
    // with the modulation on.
    void modulateForDwell();
};

// The stripline's levelling on the field meter: the stripline test reads its powers and dwells at the table
// level (method 5); its table making levels the field to the test level (6) (fieldlevelling.cpp).
class FieldLevelling : public LevelTickPart {
public:
    explicit FieldLevelling(AutoRun& run) : LevelTickPart(run) {}
    void tick();
    // The table making keeps `level` for the point (the higher of a pair when `settled`) and dwells.
    void acceptField(bool settled, float level, float m);

private:
    bool readFieldAndPower();
    void fieldStep(float reading);
};

// The computed levelling, with the choice "Levelling = computed" (computedlevelling.cpp).
class ComputedLevelling : public LevelTickPart {
public:
    explicit ComputedLevelling(AutoRun& run) : LevelTickPart(run) {}
    // A run starts: the computed levelling has no point in hand and nothing to predict from.
    void beginRun();
    // The sweep has set the next frequency: with the computed levelling a closed loop's predicted level
    // goes out now, so the first tick reads there.
    void predictNextPoint();
    // A calibration's next point, before its frequency goes out: with the computed levelling its point
    // opened and its predicted level, which goes out with the frequency (runcore::sendPointWithStart);
    // nothing where the steps level it.
    std::optional<float> calibrationPointStart();
    // The tick's reading `m` (and the forward power read with it) to the point's computed levelling:
    // true when it handled the tick, false when the stepped tick goes on with it (the computed levelling
    // gave the point back, or the choice is off).
    bool levelComputed(float m, std::optional<float> fwdDbm);
    // The point was accepted at `level` with the reading `m`: what the next points predict from.
    void rememberPoint(float level, float m, std::optional<float> fwdDbm);
    // No point in hand: the level in force is none of the computed levelling's (`handedBack`: the stepped
    // levelling takes the point on).
    void drop(bool handedBack) { computed_.drop(handedBack); }

private:
    // The point of the computed levelling opens at the level in force: its first level (a step to it shown
    // and timed as a step), not yet sent.
    float openComputedPoint();
    // What the point levels, the band it is accepted in and where its levels may go (the store's step).
    struct PointInputs {
        model::Levelled what;
        model::AcceptanceRule rule;
        model::LevelLimits limits;
    };
    PointInputs pointInputs() const;
    model::ComputedPoints computed_;
    int pointNo_ = 0;  // points the computed levelling began in this run
};

// The range boxes of a level a levelling took out of the generator's range: "Level out of RANGE" with RF
// off, Abort ending the run, Retry from the start level, Ignore dwelling at a bound (rangebox.cpp).
class LevelRangeBox : public RunPart {
public:
    explicit LevelRangeBox(AutoRun& run) : RunPart(run) {}
    // The current levelling's: Ignore dwells at the bound the level passed.
    void currentOutOfRange();
    // The stripline's: Ignore dwells at the generator's minimum.
    void fieldOutOfRange();

private:
    enum class Answer { Ended, Retry, Ignore };
    Answer ask();
    void dwellAtLevel(float level);
};

// The points a step records: a plain test step's, a closed-loop step's (with its test values), a
// stripline step's, a calibration's, and the level a closed-loop step writes back into the table.
class RunPoints : public RunPart {
public:
    explicit RunPoints(AutoRun& run) : RunPart(run) {}
    // The point of a plain test step: read, drawn and stored. False when the meter's reply has no
    // forward and reverse numbers: nothing is stored.
    bool PlotCurrentPoint();
    void recordClosedLoopPoint();
    void recordStriplinePoint();
    void AutoPlotMeasuredPoint(float freq, float level);
    void AutoStoreMeasuredLevel(float level);
    // A table-level test's meter gave a reply it cannot take: RF off, the operator told once (the meter
    // and its reply), the run paused; the continue plays the step again.
    void pauseForUnreadableMeter();

private:
    driverlink::MeterReading untaken_;  // the plain step's last reading, which pauseForUnreadableMeter names
};

// A point read from the coupler pair: the level, forward and reverse in dBm.
runcore::PointRecording forwardAndReverse();

// The calibration: its start from the calibration panel, the preparation of a bulk-current-injection
// or stripline sweep, the end of the sweep that makes the table before the run ends, the abort that
// makes a table of the points so far, the offer to save the sweep; and (calreport.cpp) the table and
// its *.WHL report.
class Calibration : public RunPart {
public:
    explicit Calibration(AutoRun& run) : RunPart(run) {}
    void cmdMakeExecClick();
    void AutoPrepareCalibration();
    void AutoPrepareFieldCalibration();
    void AutoFillCalVectorHead();
    void AutoFillCalVectorRange();
    void AutoNextPosition();
    void saveSweepCal();
    void forgetTableNotWritten();
    void abortCalibration();
    // Whether the run is a calibration that stored a point: an abort then has a table to keep.
    bool measuredAPoint() const;
    // The "_Aborted" table of the points a calibration stored so far, and its report, as `wanted` says
    // (runcore/labsettings.h: the lab's table only when the operator said so; nothing when the run is no
    // calibration or stored no point).
    void keepAbortedTable(runcore::AbortedTable wanted);
    // Makes the level table from the calibration vector, saves it and writes the *.WHL report (a file
    // that cannot be written is told by its path); the settings' table name becomes "None". `name` may be
    // changed. True when the table was written.
    bool AutoMakeCalibrationReport(QString& name, bool interrupted, int lastPointIndex);

private:
    bool calibrationRefused(model::TestMethod method, const QString& name);
    void clearTableStart();
    void moveFocusToExec();
    QString reportPath_;  // the *.WHL report written last ("" none)
};

// The run-time controls: the space bar's pause request, RF, MOD, the manual reading, the manual
// frequency and level steps, the CW button, and the spin buttons and RF and MOD states they show.
class ManualControls : public RunPart {
public:
    explicit ManualControls(AutoRun& run) : RunPart(run) {}
    void spaceBar();
    void cmdRFClick();
    void cmdModClick();
    void cmdMeasuresClick();
    void stepFrequency(int direction);  // and sends it
    void stepLevel(int direction);      // and sends it
    void cmdCWClick();
    void ShowRFState();
    void ShowModState();
    void ShowFreqSpin(bool shown);
    void ShowLevelSpin(bool shown);
};

// Pause and continue (the shared rules with the automotive PauseRules), the Abort of a test, the exit's
// abort and the end of every run.
class PauseAndEnd : public RunPart {
public:
    explicit PauseAndEnd(AutoRun& run) : RunPart(run) {}
    void cmdPauseClick();
    // Continues a paused run (the phase says so), else pauses it.
    void setPause();
    void abortTest();
    void abortForExit();
    void AutoEndRun();

private:
    runcore::PauseRules pauseRules();
    void pause();
    void resume();
    // A run that replays the table takes the table level of the frequency in force again at a continue
    // (a level stepped by hand goes, a frequency stepped by hand stays).
    void resendTableLevel();
    void showRunEnded();
    bool ending_ = false;
};

// The run's results and progress (runcore/runresults.h): begun at the start of a test (a multi-scan run
// per row) or of a calibration (its one position), a row per point with its multi-scan row, calibration
// position and levelling outcome, finished after the report (the results file beside it, a
// calibration's level table kept for the PDF report).
class RunReports : public RunPart {
public:
    explicit RunReports(AutoRun& run) : RunPart(run) {}
    void beginRun();
    void nextRow();  // the multi-scan row just taken (the store's MultiScanRow, from 1)
    // The row, position and levelling outcome of a point a test records.
    void markPoint(runcore::RecordedPoint& point) const;
    // A calibration's point, with the current (bulk current injection, mA) or the field (stripline, V/m).
    void addCalibrationPoint(float freq, float level, float fwdDbm, float revDbm, float monitor);
    // A test's end, after RF off (a finished test after its questions): the test values and the end
    // block closing its report, the results beside it (runcore::closeTestReport).
    void closeTest(const runcore::TestEnd& how);
    // A calibration's results; its table (`tableMade`) for the last run's PDF.
    void finishCalibration(const QString& reportPath, const QString& tableName, int lastPointIndex, bool tableMade);
    // A calibration point's current (mA) or field (V/m) as the results and the report state it: the
    // current as its read-out gave it.
    model::ResultReading monitorReading(float monitor) const;

private:
    std::vector<runcore::ProgressPass> passes() const;
};

// The window while a run owns it: every control but the run controls and the timers greyed, and
// afterwards enabled again except those that were already disabled before the lock.
class WindowLock : public RunPart {
public:
    explicit WindowLock(AutoRun& run) : RunPart(run) {}
    void AutoLockFormControls(bool enable, const QStringList& keep);
    const std::vector<QString>& rememberedDisabled() const { return remembered_; }

private:
    std::vector<QString> remembered_;
    bool locked_ = false;
};

// One object per concern, made with their owner.
struct AutoRunParts {
    AutoRunParts(AutoRun& run, driverlink::FormLinkWindow& link)
        : steps(run, link),
          start(run),
          sweep(run),
          rows(run),
          stripline(run),
          levelling(run),
          current(run),
          field(run),
          computed(run),
          rangeBox(run),
          points(run),
          calibration(run),
          controls(run),
          pauseEnd(run),
          reports(run),
          lock(run) {}
    RunSteps steps;
    RunStart start;
    BciSweep sweep;
    ScanRows rows;
    StriplineRun stripline;
    Levelling levelling;
    CurrentLevelling current;
    FieldLevelling field;
    ComputedLevelling computed;
    LevelRangeBox rangeBox;
    RunPoints points;
    Calibration calibration;
    ManualControls controls;
    PauseAndEnd pauseEnd;
    RunReports reports;
    WindowLock lock;
};

}  // namespace tarvo::automotive
