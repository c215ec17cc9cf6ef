#pragma once
// The EUT watched during a test, alike in the three runs (the EUT monitoring beside the settings file in
// use, model/eutmonitoring.h; off unless a channel is set, and then nothing here sends, reads or writes).
// Its channels are checked before RF first goes on (an EUT that does not work before any disturbance
// stops the start, RF never on) and at the end of each point's dwell, at the point held. A NOGO is
// recorded and the run goes on, or the run pauses as the Pause button pauses it, or the level where the
// EUT starts to fail is searched: down in steps until every channel is GO again (after the recovery
// time, RF on at the lower level), then up in fine steps to the last GO level, never above the point's
// level nor below the floor. A channel that fails (its instrument lost, its program hung) is a bench
// fault as a meter's: RF off, one box naming the channel and what it said, the run ended with its points.
//
//   if (!ctx_.eut().worksBeforeRf(ctx_)) { abandon the start; return; }          // the start
//   if (!ctx_.eut().pointChecked(ctx_, run_, {freq, level, quantity, unit})) return;  // a dwell's end
#include "driverlink/hooks.h"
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
};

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

    // The end of the point's dwell: the channels checked at the point held, a NOGO handled as chosen.
    // False when the step stops here (the run ended: a failed channel, Abort at the floor).
    bool pointChecked(RunContext& ctx, driverlink::RunHooks& run, const HeldPoint& point);

    // What the point's row records (its verdict, values, threshold), once, when the row is added after the
    // check; a row added before it (the check comes after the point's reading) gets it at the check.
    std::optional<model::EutResult> takeResultFor(float freqMhz);
    // The report's line of each NOGO point of the test.
    const QStringList& nogoLines() const { return nogoLines_; }
    // The box of a pause a NOGO asked for, shown once the run has paused with RF off; taken once.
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
    enum class Search { Found, Skipped, Aborted, Ended };
    // The search at a NOGO point (`found`: its check; the threshold goes into its result).
    Search searchThreshold(RunContext& ctx, driverlink::RunHooks& run, const HeldPoint& point, Checked& found);
    Search searchFrom(RunContext& ctx, driverlink::RunHooks& run, const HeldPoint& point, const QString& nogoChannel,
                      model::EutResult& result);
    // One step of a search: the level set (RF on), the recovery time waited, every channel checked. None
    // when the run ended there (a failed channel told).
    std::optional<Checked> checkedAt(RunContext& ctx, float freqMhz, float levelDbm);
    void failChannel(RunContext& ctx, const QString& channel);
    // The point's result on the last row when that row is the point's and has none yet (false: not).
    bool attachToLastRow(const HeldPoint& point, const model::EutResult& result);
    void keep(const HeldPoint& point, const model::EutResult& result);
    // The point's row now, with no readings when the run has not taken them: the test ends at it.
    void keepAsRow(const HeldPoint& point, const model::EutResult& result);
    // The report's line of a NOGO point (with its threshold once one was found).
    static QString nogoLine(const HeldPoint& point, const Checked& c);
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
};

}  // namespace tarvo::runcore
