// The levelling timer of the automotive window: bulk current injection levelled on the current probe
// against the current limit and the forward-power limit (method 3), its table making (method 4), and
// the stripline's levelling on the field meter (methods 5 and 6); the points a closed-loop step and a
// plain test step record.
#include "model/levelling.h"
#include "automotive/run/autorun.h"
#include "automotive/run/levelrules.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "driverlink/procedures.h"
#include "driverlink/replies.h"
#include "model/conversions.h"
#include "model/instruments.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/units.h"

#include <QRegularExpression>

#include <cmath>

namespace tarvo::automotive {

using namespace driverlink;

namespace {

void foreColor(Form& w, const char* name, qint64 color) {
    if (auto* c = w.find(QLatin1String(name))) c->setForeColor(color);
}

// Red read-outs while a step is levelled; a coarse step waits 1500 ms for its next tick.
void applyStep(Form& w, const LevelStep& step) {
    foreColor(w, "lbMonitorMeas", vbRed);
    foreColor(w, "tbMakeMonitor", vbRed);
    if (!step.coarse) return;
    store().CoarseStep = kTrue;
    w.timer(QStringLiteral("TimerProbe"))->setInterval(1500);
}

}  // namespace

// A level as the generator takes it, in whole tenths of a dB.
static long tenths(float level) { return std::lround(double(level) * 10.0); }

// The levelling timer's period between fine steps: the settings' (300 ms as the defaults give it); a
// settings file without one keeps the timer going at 300 ms.
static int fineTickMs(const model::TestSettings& s) { return s.ProbeInterval > 0 ? s.ProbeInterval : 300; }

// The level of a levelling tick, which asked the interlock before it read the probe: the level's RF on
// does not ask it again (one question a tick, not two).
static Outcome sendTickLevel(float level) { return AutoSetLevelInterlockAsked(level); }

bool AutoRun::settle(float level, float* highest) { return model::PushLevelReading(level, highest); }

// ---- the tick -----------------------------------------------------------------------------------------

void AutoRun::TimerProbe() {
    ++ticks_;
    Form& w = *w_;
    GlobalStore& g = store();
    const model::TestSettings& s = g.AutoSettings;
    foreColor(w, "lbCurrLevel", vbWhite);
    if (g.AutoDisplay.MethodOption == 1) {
        FieldLevelling();
        return;
    }
    if (g.AutoDisplay.MethodOption != 0) return;
    ctx_.arm(runcore::StepTimer::Probe, false);
    if (ctx_.runEnded() || isSet(g.TestPaused)) return;  // a late tick levels nothing
    // with the interlock open no current is read: the level would climb to the power limit
    if (stopsForInterlock()) return;
    if (g.CoarseStep != 0) {
        g.CoarseStep = 0;
        w.timer(QStringLiteral("TimerProbe"))->setInterval(fineTickMs(s));
    }
    g.MeasuredValue = readPowerMeter();
    if (ctx_.runEnded()) return;
    if (g.CurLevel > s.GenMaxLevel || g.CurLevel < s.GenMinLevel) {
        levelRangeBox();
        return;
    }
    DoEventsOnce();
    if (ctx_.runEnded() || isSet(g.TestPaused)) return;
    const float limitAmperes = model::LimitAt(g.LimitData, freqInForce()) / 1000.0f;
    const bool closedLoop = g.TestMethod == 3;
    if (!closedLoop && !(g.TestMethod == 4 && calibrating())) return;
    const TargetWindow win =
        targetWindow(limitAmperes, g.OvershootCount, g.LimitData.Tolerance, toleranceOptionOf(g.LimitData));
    DoEventsOnce();
    if (ctx_.runEnded() || isSet(g.TestPaused)) return;
    if (g.MeasuredValue == ReadFailed) {
        ctx_.arm(runcore::StepTimer::Probe);  // no reading: the probe is asked again
        return;
    }
    if (closedLoop)
        closedLoopBranch(limitAmperes, win);
    else
        calibrationBranch(limitAmperes, win);
}

void AutoRun::acceptStep(bool settled, float highest) {
    Form& w = *w_;
    GlobalStore& g = store();
    if (settled) {
        g.CurLevel = highest;
        foreColor(w, "lbCurrLevel", vbYellow);
    }
    foreColor(w, "lbMonitorMeas", vbWhite);
    foreColor(w, "tbMakeMonitor", vbWhite);
    ctx_.arm(runcore::StepTimer::Probe, false);
    ctx_.arm(runcore::StepTimer::Dwell);
    g.OvershootCount = 0;
}

void AutoRun::closedLoopBranch(float limitAmperes, const TargetWindow& win) {
    Form& w = *w_;
    GlobalStore& g = store();
    const float m = g.MeasuredValue;
    const float target = limitAmperes * 50.0f;
    const float fwd = autom().autoFwdDbm();
    float highest = 0;
    if (m < win.lower) {
        // The rise is cut where the forward power would pass its limit; a forward power so near its
        // limit that no rise of a sent tenth is left has reached it.
        const LevelStep step =
            fwd < st_.FwdPowerLimitDbm ? levelStepPower(m, target, st_.FwdPowerLimitW, fwd) : LevelStep{};
        const float next = levelAfterCappedRise(g.CurLevel, step.db, st_.FwdPowerLimitDbm, fwd);
        const bool room = fwd < st_.FwdPowerLimitDbm && (step.db <= 0 || tenths(next) > tenths(g.CurLevel));
        if (room) {
            applyStep(w, step);
            g.CurLevel = next;
            if (settle(g.CurLevel, &highest)) {
                acceptStep(true, highest);
                recordClosedLoopPoint();
            } else {
                runcore::lastCommand(sendTickLevel(g.CurLevel));
            }
            return;
        }
        // the forward power has reached its limit: the step ends at this level
        foreColor(w, "lbCurrLevel", vbWhite);
        foreColor(w, "lbMonitorMeas", vbWhite);
        foreColor(w, "tbMakeMonitor", vbWhite);
        foreColor(w, "lbFwdMeas", QBColor(12));
        ctx_.arm(runcore::StepTimer::Probe, false);
        ctx_.arm(runcore::StepTimer::Dwell);
        g.OvershootCount = 0;
        recordClosedLoopPoint();
        return;
    }
    if (m > win.upper) {
        const LevelStep step = levelStepTo(m, target);
        applyStep(w, step);
        g.CurLevel += step.db;
        if (settle(g.CurLevel, &highest)) {
            acceptStep(true, highest);
            recordClosedLoopPoint();
        } else {
            if (runcore::ended(sendTickLevel(g.CurLevel))) return;
            ++g.OvershootCount;
        }
        return;
    }
    acceptStep(false, 0);
    recordClosedLoopPoint();
}

void AutoRun::calibrationBranch(float limitAmperes, const TargetWindow& win) {
    Form& w = *w_;
    GlobalStore& g = store();
    const float m = g.MeasuredValue;
    if (m >= win.lower && m <= win.upper) {
        acceptStep(false, 0);
        return;
    }
    const LevelStep step = levelStepTo(m, limitAmperes * 50.0f);
    applyStep(w, step);
    g.CurLevel += step.db;
    float highest = 0;
    if (settle(g.CurLevel, &highest)) {
        acceptStep(true, highest);
        return;
    }
    if (runcore::ended(sendTickLevel(g.CurLevel))) return;
    if (m > win.upper) ++g.OvershootCount;
}

// ---- a closed-loop point ------------------------------------------------------------------------------------

void AutoRun::recordClosedLoopPoint() {
    Form& w = *w_;
    GlobalStore& g = store();
    const float fwd = autom().autoFwdDbm();
    const float rev = autom().autoRevDbm();
    float shown = 0, multiplier = 0.001f, current = 0;
    if (const auto* chart = charts::WindowChart::of(w)) {
        shown = chart->monitorValue();
        multiplier = chart->monitorUnitFactor();
        current = chart->monitorDisplayFactor() != 0 ? shown / chart->monitorDisplayFactor() : 0;
    }
    const float freq = freqInForce();
    runcore::RecordedPoint point{freq, g.CurLevel, fwd, rev, current};
    point.monitorInLine = shown;  // as the read-out shows it, in the unit of its range
    runcore::PointRecording how;
    how.chart = runcore::PointChart::LevelCurrentFwdRev;
    how.units = {QStringLiteral("dBm"), QStringLiteral("dBm"), model::UnitPrefixOf(multiplier) + QStringLiteral("A")};
    runcore::recordPoint(ctx_, point, how);

    const int i = st_.RecordBase + g.TableIndex - 1;
    if (i < 0) return;
    if (g.BciTestValues.size() <= std::size_t(i)) g.BciTestValues.resize(std::size_t(i) + 1);
    BciTestValue& r = g.BciTestValues[std::size_t(i)];
    r.RefFreq = freq;
    r.RefCurrent = model::AutoParseCurrent(w.label(QStringLiteral("lbMonitorMeas"))->caption());
    const QString fwdText = w.label(QStringLiteral("lbFwdMeas"))->caption().trimmed();
    r.RefPower = float(leadingNumber(fwdText.section(QLatin1Char(' '), 0, 0)));
    r.CwPowerLimit = float(model::RadWattToDbm(st_.FwdPowerLimitW));
    // the transfer impedance over the current in amperes; none without a current
    const float amperes = r.RefCurrent / 1000.0f;
    r.TransferImpedance = amperes > 0 ? model::AutoCurrentFromPower(model::DbmToWatt(r.RefPower), amperes) : 0;
    r.ReversePower = rev;
    r.CurrentLimit = model::LimitAt(g.LimitData, freq);
    r.GenLevel = g.CurLevel;
}

// ---- the range box ------------------------------------------------------------------------------------------

// RF off, then the operator's answer to a level out of range; Abort ends the run. Ended when the run
// has ended either way.
AutoRun::RangeAnswer AutoRun::askOnLevelOutOfRange() {
    if (runcore::ended(AutoRFOFF())) return RangeAnswer::Ended;
    // the box names the meters whose readings took the level there, with their last readings
    const int answer = MsgBox(ctx_.link().withReadings(QStringLiteral("Level out of RANGE")),
                              vbAbortRetryIgnore | vbExclamation, runTitle());
    if (ctx_.runEnded()) return RangeAnswer::Ended;
    if (answer == vbAbort) {
        AutoEndRun();
        return RangeAnswer::Ended;
    }
    return answer == vbRetry ? RangeAnswer::Retry : RangeAnswer::Ignore;
}

// The step ignores the range and dwells at `level`: sent, RF on, the levelling stopped, the dwell armed.
void AutoRun::dwellAtLevel(float level) {
    GlobalStore& g = store();
    g.CurLevel = level;
    if (runcore::ended(AutoSetLevel(g.CurLevel))) return;
    if (runcore::ended(AutoRFON())) return;
    ctx_.arm(runcore::StepTimer::Probe, false);
    ctx_.arm(runcore::StepTimer::Dwell);
}

void AutoRun::levelRangeBox() {
    Form& w = *w_;
    GlobalStore& g = store();
    const model::TestSettings& s = g.AutoSettings;
    const RangeAnswer answer = askOnLevelOutOfRange();
    if (answer == RangeAnswer::Ended) return;
    if (answer == RangeAnswer::Retry) {
        g.CurLevel = AutoStartLevel();
        if (runcore::ended(AutoSetLevel(g.CurLevel))) return;
        if (runcore::ended(AutoRFON())) return;
        w.timer(QStringLiteral("TimerProbe"))->setInterval(1500);
        return;
    }
    // Ignore: the step dwells at the bound it passed
    dwellAtLevel(g.CurLevel > s.GenMaxLevel ? s.GenMaxLevel : s.GenMinLevel);
}

// ---- the stripline's field levelling --------------------------------------------------------------------------

void AutoRun::FieldLevelling() {
    Form& w = *w_;
    GlobalStore& g = store();
    const model::TestSettings& s = g.AutoSettings;
    ctx_.arm(runcore::StepTimer::Probe, false);
    if (ctx_.runEnded() || isSet(g.TestPaused)) return;
    if (g.CurLevel > s.GenMaxLevel || g.CurLevel < s.GenMinLevel) {
        fieldRangeBox();
        return;
    }
    if (g.TestMethod == 5) {
        readPowerMeter();
        if (ctx_.runEnded()) return;
        g.LastCalLevel = g.CurLevel;
        foreColor(w, "tbMakeMonitor", QBColor(15));
        ctx_.arm(runcore::StepTimer::Dwell);
        foreColor(w, "lbFwdMeas", vbWhite);
        foreColor(w, "lbRevMeas", vbWhite);
        return;
    }
    if (g.TestMethod != 6) return;

    if (g.CoarseStep != 0) {
        readFieldMeter();
        if (ctx_.runEnded()) return;
        g.CoarseStep = 0;
        w.timer(QStringLiteral("TimerProbe"))->setInterval(fineTickMs(s));
    }
    for (;;) {
        g.MeasuredValue = readFieldMeter();
        if (ctx_.runEnded()) return;
        readPowerMeter();
        if (ctx_.runEnded()) return;
        if (!isSet(st_.MeterUnitFault)) break;
        st_.MeterUnitFault = kFalse;
        if (MsgBox(QStringLiteral("Unit is not V/m"), vbRetryCancel | vbExclamation, runTitle()) != vbRetry) {
            if (ctx_.isOn()) AutoEndRun();
            return;
        }
        if (ctx_.runEnded()) return;
    }
    DoEventsOnce();
    if (ctx_.runEnded() || isSet(g.TestPaused)) return;
    const float m = g.MeasuredValue;
    if (m == OverRange) {
        // far too much field: 40 dB down at once, never below the generator's lowest level
        g.CurLevel = std::max(g.CurLevel - 40.0f, s.GenMinLevel);
        g.CoarseStep = kTrue;
        w.timer(QStringLiteral("TimerProbe"))->setInterval(1500);
        runcore::lastCommand(AutoSetLevel(g.CurLevel));
        return;
    }
    if (m == ReadFailed) return;
    const float target = g.TargetLevel;
    float highest = 0;
    auto accept = [&](bool settled) {
        g.LastCalLevel = settled ? highest : g.CurLevel;
        if (settled) foreColor(w, "lbCurrLevel", vbYellow);
        foreColor(w, "tbMakeMonitor", QBColor(15));
        ctx_.arm(runcore::StepTimer::Probe, false);
        ctx_.arm(runcore::StepTimer::Dwell);
    };
    if (m < target || m > target + s.Toller) {
        const LevelStep step = levelStepTo(m, target);
        applyStep(w, step);
        g.CurLevel += step.db;
        const float v = std::min(g.CurLevel, s.GenMaxLevel);
        if (settle(v, &highest)) {
            accept(true);
            return;
        }
        runcore::lastCommand(AutoSetLevel(m < target ? v : g.CurLevel));
        return;
    }
    accept(false);
}

void AutoRun::fieldRangeBox() {
    Form& w = *w_;
    GlobalStore& g = store();
    const model::TestSettings& s = g.AutoSettings;
    DoEventsOnce();
    const RangeAnswer answer = askOnLevelOutOfRange();
    if (answer == RangeAnswer::Ended) return;
    if (answer == RangeAnswer::Retry) {
        g.CurLevel = AutoStartLevel();
        if (runcore::ended(AutoSetLevel(g.CurLevel))) return;
        w.timer(QStringLiteral("TimerProbe"))->setInterval(1500);
        if (runcore::ended(AutoRFON())) return;
        ctx_.startCwTime(s.CWTime);
        return;
    }
    // Ignore: the step dwells at the generator's minimum, whichever bound the level passed
    dwellAtLevel(s.GenMinLevel);
}

// ---- the point of a plain test step -----------------------------------------------------------------------------

namespace {

// A power-meter reply a test from the table can take: forward and reverse (after a monitor) each
// starting with a number.
bool powerReplyTaken(const QString& reply) {
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const QStringList pieces = driverlink::replyPieces(reply);
    if (pieces.size() != 2 && pieces.size() != 3) return false;
    for (const QString& p : pieces)
        if (!number.match(p).hasMatch()) return false;
    return true;
}

}  // namespace

runcore::PointRecording AutoRun::forwardAndReverse() {
    runcore::PointRecording how;
    how.chart = runcore::PointChart::LevelFwdRev;
    how.units = {QStringLiteral("dBm"), QStringLiteral("dBm"), QString()};
    return how;
}

bool AutoRun::PlotCurrentPoint() {
    GlobalStore& g = store();
    readPowerMeter();
    if (ctx_.runEnded()) return true;
    if (!powerReplyTaken(g.MeterReplyText)) return false;
    const float fwd = autom().autoFwdDbm();
    const float rev = autom().autoRevDbm();
    runcore::recordPoint(ctx_, {freqInForce(), g.CurLevel, fwd, rev}, forwardAndReverse());
    return true;
}

void AutoRun::pauseForUnreadableMeter() {
    GlobalStore& g = store();
    const runcore::RunContext::StepMark endings = ctx_.mark();
    if (runcore::ended(AutoRFOFF()) || ctx_.runEnded(endings)) return;
    const model::InstrumentPtr& meter = model::instruments().SelPowerMeter;
    const QString name = meter ? meter->InstrName.trimmed() : QStringLiteral("power meter");
    MsgBox(QStringLiteral("The meter \"") + name + QStringLiteral("\" gave a reading the test cannot take: \"") +
               g.MeterReplyText.trimmed() +
               QStringLiteral("\"\r\nThe test is paused; Continue measures the point again."),
           vbOKOnly | vbExclamation, runTitle());
    if (ctx_.runEnded(endings)) return;
    if (!isSet(g.TestPaused)) setPause();
}

}  // namespace tarvo::automotive
