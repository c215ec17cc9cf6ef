#pragma once
// The EUT watched during a test, alike in the three runs (the EUT monitoring beside the settings file in
// use, model/eutmonitoring.h; off unless a channel is set, and then nothing here sends, reads or writes).
// Its channels are checked before RF first goes on (an EUT that does not work before any disturbance
// stops the start, RF never on) and at the end of each point's dwell, at the point held. A NOGO is
// recorded and the run goes on, or the run pauses as the Pause button pauses it (RF off before any other
// command of the generator), or the level where the EUT starts to fail is searched: down in steps until
// every channel is GO again (after the recovery time, RF on at the lower level), then up in fine steps to
// the last GO level, never above the point's level nor below the floor; the operator's Pause is taken
// before the search's next step (RF off first) and the search goes on from where it was at the Continue,
// which sends the step's next level before RF on, never the level that failed (runcontrols.h
// pauseWithinStep); the operator's Abort is heard during a step's recovery wait, RF off at once, and
// declined the step is taken again at its own level. The search and the field off of
// a pause come once the point held has been read (its row keeps its own level and readings); after them
// the field at that frequency stays at the threshold found (or the least level, or off). While the EUT is
// watched no frequency gets more than its own point's level: a next level under the level held goes out
// before the next frequency, a higher one after it. After a NOGO the EUT is checked
// again only once its recovery time has passed since the field left the point it failed at, and so it is
// after a field that stood over its point's level at a closed loop's new frequency. A channel
// that fails (its instrument lost, its program hung) is a bench fault as a meter's: RF off, one box
// naming the channel and what it said, the run ended with its points.
//
//   if (!ctx_.eut().worksBeforeRf(ctx_)) { abandon the start; return; }          // the start
//   if (!ctx_.eut().pointChecked(ctx_, {freq, level, quantity, unit})) return;        // a dwell's end
//   ... the point held read ...
//   if (!ctx_.eut().afterPointRead(ctx_, run_)) return;                           // before the next point
//   if (ended(ctx_.eut().nextPointLevel(ctx_, next))) return;                     // sent, or kept
//   if (ended(ctx_.eut().nextFrequency(ctx_, f))) return;                          // with the level kept
//   if (ended(ctx_.eut().nextFrequencyFromUnder(ctx_, f, testPoint))) return;       // a closed loop's
#include "driverlink/hooks.h"
#include "driverlink/meterreading.h"
#include "model/app.h"
#include "model/eutmonitoring.h"
#include "model/results.h"
#include "monitor/channelchecker.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo {
class Form;
}

namespace tarvo::runcore {

class RunContext;

// The point held at the end of its dwell.
struct HeldPoint {
    float freqMhz = 0;
    float levelDbm = 0;             // the level the generator holds for the point
    std::optional<float> quantity;  // what that level gives the EUT: the table's test level, the levelled reading
    QString quantityUnit;           // "V/m", "V", "mA"
    // A closed loop's reading of that quantity as it levels it (in quantityUnit; none: no value), taken at a
    // threshold found; a point from a table has none and its threshold's quantity is scaled from the table.
    std::function<std::optional<float>()> readQuantity{};
};

// A reading as HeldPoint::readQuantity gives it: its value, when it has one.
std::optional<float> valueOf(const driverlink::MeterReading& reading);
// The same in the test's unit: `inUnit` of the value (a probe's reading as the current it stands for).
std::optional<float> valueOf(const driverlink::MeterReading& reading, float (*inUnit)(float));

class EutWatch {
public:
    using CheckerFactory = std::function<std::unique_ptr<monitor::ChannelChecker>(const model::MonitorChannel&)>;
    // Tests: the channels' checkers made by `factory` instead of the real ones (empty: the real ones again).
    static void setCheckerFactory(CheckerFactory factory);

    // A test starts: its monitoring read from the file beside the settings file in use (a file that
    // cannot be taken is told in a box and leaves monitoring off). True when the EUT is watched.
    bool begin(RunContext& ctx);
    bool on() const { return monitoring_.on(); }
    const model::EutMonitoring& monitoring() const { return monitoring_; }
    // A test starts (its results begun, RF not on yet): its monitoring begun and, when on, the EUT checked
    // before any disturbance. False when the start stops there (told).
    bool startTest(RunContext& ctx) { return !begin(ctx) || worksBeforeRf(ctx); }
    // The test has ended: the drivers its channels started end and the monitoring is off until the next
    // test begins it; the NOGO lines stay for the report.
    void end();

    // The run panel's "EUT fault" button, F9 and the timer of the checks during the dwell, wired to the
    // run's watch (a window's run attaches it once).
    static void attachControls(Form& window, RunContext& ctx);
    // Those of them a running test's lock of its window leaves alone (the watch shows and enables them).
    static const QStringList& controlNames();

    // The start of the box that stops a start where the EUT does not work before any disturbance.
    static QString notWorkingText() { return QStringLiteral("The EUT does not work before any disturbance"); }
    // Before RF first goes on: every channel GO. False when the start stops: one box told which channel
    // said what (RF has not been on).
    bool worksBeforeRf(RunContext& ctx);

    // The operator's "EUT fault" (F9, the run panel's button) while the run is on: the point held is NOGO,
    // with the comment typed (may be empty); the point stays held while it is typed.
    void operatorFault(RunContext& ctx);
    // Every N ms of a dwell, where the lab chose it: the channels checked at the point held; a NOGO (or a
    // failed channel) anywhere in the dwell counts at its end.
    void duringDwellTick(RunContext& ctx);
    bool hasOperatorChannel() const;

    // The end of the point's dwell: once the EUT had its recovery time after a NOGO, the channels checked at
    // the point held, a NOGO recorded. False when the step stops here (the run ended: a failed channel).
    bool pointChecked(RunContext& ctx, const HeldPoint& point);
    // The point held has been read (its reading taken, or its row added), and nothing of the next point
    // has gone out yet: a NOGO is handled as chosen, the threshold searched or the field taken off for
    // the pause. False when the step stops here (the run ended, Abort at the floor).
    bool afterPointRead(RunContext& ctx, driverlink::RunHooks& run);
    // The next point's level, due at the frequency held (a run that watches no EUT calls it too). With no
    // EUT watched it goes out now, before the next frequency. With the EUT watched no frequency ever gets
    // more than its own point's level: a level under the level held goes out now (at the frequency just
    // checked it is under what was checked there), any other is kept for nextFrequency, the interlock
    // asked in its place as the level would have asked it. Once a pause is asked every level is kept.
    [[nodiscard]] driverlink::Outcome nextPointLevel(RunContext& ctx, float dbm);
    // The next point's frequency goes out, and with it the level kept for it: before it when that level is
    // under the level held (a continue may have put the point's level back on), else after it. The EUT's
    // recovery after a NOGO counts from here. After the continue of a pause taken with its point read
    // (runcontrols.h pauseWithPointRead), RF comes on here, once the point is out.
    [[nodiscard]] driverlink::Outcome nextFrequency(RunContext& ctx, float mhz);
    // The next frequency of a closed loop, whose levelling finds the point's level there from the level in
    // force (the store's CurLevel, the level of the point just checked). With no EUT watched (or for no
    // test point) it goes out as nextFrequency sends it, at that level. With the EUT watched a test point's
    // level in force first becomes the new frequency's start (newfrequency.h closedLoopStartDbm: far
    // enough under it that no rise of the bench's response between two points puts the frequency over its
    // own level) and goes out as nextPointLevel sends a next level: the frequency comes in under the level
    // of the point before and the levelling climbs from there to the point's own level, never over it.
    // (The conducted and automotive closed loops, whose next level goes out before their frequency step,
    // take the same start into that level, and send the frequency by nextFrequency.)
    [[nodiscard]] driverlink::Outcome nextFrequencyFromUnder(RunContext& ctx, float mhz, bool testPoint);
    // The field is off since the point held was read (a pause for a NOGO): the point was read with it on.
    bool fieldOffAfterReading() const { return heldDown_ && !heldDown_->mostDbm; }
    // The field at the point held has another level since the point was read (a search left it at the
    // threshold it found, or at the generator's least).
    bool fieldMovedAfterReading() const { return heldDown_ && heldDown_->mostDbm; }
    // The field at the point held stood over the point's level and has come down (a closed loop's first
    // reading at a new frequency found it over its window): the EUT is checked once its recovery time has
    // passed since, so that what that moment did to it is not taken for the point's verdict.
    void fieldStoodOver();
    // While a pause a NOGO asked for lasts: the frequency where the EUT failed.
    std::optional<float> nogoPauseFrequency() const { return nogoPauseAt_; }
    // The run continues after a pause: a level kept for the next frequency becomes the level the
    // continue left in force (the table's at the frequency in force, the point taken back, a level
    // stepped by hand).
    void continued(const RunContext& ctx);

    // What the point's row records (its verdict, values, threshold), once, when the row is added after the
    // check; a row added before it (the check comes after the point's reading) gets it at the check.
    std::optional<model::EutResult> takeResultFor(float freqMhz);
    // The report's line of each NOGO point of the test.
    const QStringList& nogoLines() const { return nogoLines_; }
    // The box of a pause a NOGO asked for, shown once the run has paused with RF off; taken once (the
    // pause has taken the field off).
    QString takePauseBox();

    static constexpr double BelowLimitDb = 0.05;  // a level counts as at a bound within this

private:
    struct Checked {
        monitor::Verdict verdict = monitor::Verdict::Go;
        model::EutResult result;
        QString nogoChannel;        // the first channel NOGO (or failed), with what it said
        bool measuredNoGo = false;  // an instrument or command channel said NOGO
    };
    Checked checkAll(const RunContext& ctx, float freqMhz, float levelDbm, bool withOperator);
    // A NOGO's handling, due once the point held has been read.
    struct Due {
        enum class What { Search, FieldOff } what = What::Search;
        HeldPoint point;
        Checked found;
        bool thresholdJoins = false;  // the point before had a threshold: the chart's trace goes on from it
    };
    // The field at the frequency where the EUT failed, held down until the next frequency goes out.
    struct HeldDown {
        float freqMhz = 0;
        std::optional<float> mostDbm;  // none: off
    };
    enum class Search { Found, Skipped, Aborted, Ended };
    // The search at a NOGO point (`found`: its check; the threshold goes into its result). The field is
    // left at the threshold found (Found) or at the generator's least level (Skipped).
    Search searchThreshold(RunContext& ctx, driverlink::RunHooks& run, const HeldPoint& point, Checked& found);
    Search searchFrom(RunContext& ctx, driverlink::RunHooks& run, const HeldPoint& point, const QString& nogoChannel,
                      model::EutResult& result);
    // The search's end at `lastGo` (the level set last: `levelNow`): the field there, the threshold and its
    // quantity into `result`. False when the run ended.
    bool endSearchAt(RunContext& ctx, const HeldPoint& point, float lastGo, float levelNow, model::EutResult& result);
    // A threshold at `dbm` into `result`: its level as sent, its dB below the point's, and the quantity
    // scaled from the table's test level (a closed loop reads its own there).
    static void thresholdAt(const HeldPoint& point, float dbm, model::EutResult& result);
    // The search reached its floor with the EUT still failing and the operator answered Ignore (or Abort,
    // `aborted`): the threshold lies under the floor, whose figures `result` gives as bounds, with the answer.
    static void thresholdUnderFloor(const HeldPoint& point, float floor, bool aborted, model::EutResult& result);
    // A due search, and what follows from it. False when the step stops.
    bool searchDue(RunContext& ctx, driverlink::RunHooks& run, Due& due);
    // Waits what is left of the EUT's recovery time (the step's timers held). False when the run ended.
    bool awaitRecovery(RunContext& ctx);
    bool recovering() const;
    // One step of a search: a pause asked taken first (the step waits in it), the level set (RF on), the
    // recovery time waited with the operator heard (RF off meanwhile: the step again), every channel
    // checked. None when the run ended there (a failed channel told).
    std::optional<Checked> checkedAt(RunContext& ctx, driverlink::RunHooks& run, float freqMhz, float levelDbm);
    void failChannel(RunContext& ctx, const QString& channel);
    // The point's result on the last row when that row is the point's and has none yet (false: not).
    // The results' last row when it is the point's (at its frequency as sent), else none.
    static model::ResultPoint* rowOf(const HeldPoint& point);
    bool attachToLastRow(const HeldPoint& point, const model::EutResult& result);
    void keep(const HeldPoint& point, const model::EutResult& result);
    // The point's result learnt after it was kept (a threshold found): on its row, or for the row to come.
    void keepAgain(const HeldPoint& point, const model::EutResult& result);
    // The point's row now, with no readings when the run has not taken them: the test ends at it.
    void keepAsRow(const HeldPoint& point, const model::EutResult& result);
    // The point's row as it stands before the run adds it (no readings), for the journal.
    static model::ResultPoint rowAhead(const HeldPoint& point, const model::EutResult& result);
    // The report's NOGO line last made or changed, stated in the results journal.
    void journalNogoLine() const;
    // The report's line of a NOGO point (with its threshold once one was found).
    static QString nogoLine(const HeldPoint& point, const Checked& c);
    // nextFrequency's sends: the frequency and the level kept for it.
    driverlink::Outcome nextPointSent(RunContext& ctx, float mhz);
    // `dbm` (as sent) lies under the level the generator was sent last.
    static bool underLevelHeld(const RunContext& ctx, float dbm);
    // What a check in the dwell found that the dwell's end check did not: a worse verdict counts.
    void takeDwellFinding(float freqMhz, Checked& atEnd);
    void showControls(bool on);

    model::EutMonitoring monitoring_;
    std::vector<std::unique_ptr<monitor::ChannelChecker>> checkers_;  // by channel (none for an operator's)
    bool operatorFault_ = false;
    QString operatorComment_;
    std::optional<std::pair<float, model::EutResult>> pending_;  // for the row of the point at that frequency
    std::optional<std::pair<float, Checked>> dwellFinding_;      // the first NOGO or failure of the dwell
    bool checkingInDwell_ = false;
    Form* window_ = nullptr;  // the window of the test watched
    QStringList nogoLines_;
    QString pauseBox_;
    std::optional<Due> due_;
    std::optional<HeldDown> heldDown_;
    std::optional<float> keptLevel_;     // the next point's level, for its frequency
    bool recoveryDue_ = false;           // the EUT failed at the point held: it recovers from the next frequency
    qint64 recoveredAtMs_ = 0;           // no check before (the link's clock)
    std::optional<float> nogoPauseAt_;   // a pause for a NOGO: where the EUT failed
    bool thresholdAtLastPoint_ = false;  // the point checked last had a threshold (the chart's trace)
};

}  // namespace tarvo::runcore
