#include "runcore/eutwatch.h"

#include "charts/eutmarks.h"
#include "driverlink/driverlink.h"
#include "model/numtext.h"
#include "model/runjournal.h"
#include "platform/files/vbnum.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"
#include "runcore/newfrequency.h"
#include "runcore/outcome.h"
#include "runcore/runcontext.h"
#include "runcore/runcontrols.h"
#include "runcore/runend.h"
#include "runcore/runresults.h"
#include "store/store.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvo::runcore {

namespace {

EutWatch::CheckerFactory& checkerFactory() {
    static EutWatch::CheckerFactory factory;
    return factory;
}

std::unique_ptr<monitor::ChannelChecker> checkerOf(const model::MonitorChannel& channel) {
    if (channel.kind == model::ChannelKind::Operator) return nullptr;
    const EutWatch::CheckerFactory& factory = checkerFactory();
    return factory ? factory(channel) : monitor::makeChecker(channel);
}

QString mhzText(float mhz) { return model::fixedDecimal(vb::Format(mhz, "####0.000")) + QStringLiteral(" MHz"); }
QString dbmText(float dbm) { return model::fixedDecimal(vb::Format(dbm, "##0.0")) + QStringLiteral(" dBm"); }
// The figures the monitoring's lines give: a channel's value, a threshold's quantity, a dB.
const QString kFigureFormat = QStringLiteral("0.0##");
QString numberText(double v) { return model::fixedDecimal(vb::Format(v, kFigureFormat)); }
// A figure the results keep as the report's line gives it.
float figureAsShown(double v) { return model::asShown(v, kFigureFormat); }
// A channel's value (or a threshold's quantity read) as the results keep it, to the thousandth; the results file,
// the report's lines and the PDF all write it as the results file does (model::resultNumber), one figure in the
// three.
float channelFigure(double v) {
    const float shown = figureAsShown(v);
    return std::isfinite(shown) ? shown : float(v);
}

// A channel and what it gave: `"Supply" 0.4 V`, `"Supply": EUT fault`, `"Supply" failed: no end within 5000 ms`.
QString channelSaid(const model::MonitorChannel& channel, const monitor::ChannelResult& r) {
    QString name = QLatin1Char('"') + channel.name + QLatin1Char('"');
    if (r.verdict == monitor::Verdict::Failed) name += QStringLiteral(" failed");
    if (r.verdict != monitor::Verdict::Failed && r.value && monitor::finiteValue(*r.value)) {
        const QString unit = channel.unit.isEmpty() ? QString() : QLatin1Char(' ') + channel.unit;
        return name + QLatin1Char(' ') + model::resultNumber(channelFigure(*r.value)) + unit;
    }
    return r.said.isEmpty() ? name : name + QStringLiteral(": ") + r.said;
}

// A threshold's quantity as the report's line gives it: "6.3 V/m", "6.3 V/m scaled from the table".
QString thresholdQuantityText(const model::ResultReading& q) {
    const QString text = numberText(q.value.value_or(0)) + QLatin1Char(' ') + q.unit;
    return q.name == model::kThresholdScaled ? text + QStringLiteral(" scaled from the table") : text;
}

bool sameFrequency(float a, float b) { return std::abs(double(a) - double(b)) < 1e-4 * std::max(1.0f, b); }

QString verdictText(monitor::Verdict v) {
    switch (v) {
        case monitor::Verdict::Go: return QStringLiteral("GO");
        case monitor::Verdict::NoGo: return QStringLiteral("NOGO");
        case monitor::Verdict::Failed: break;
    }
    return QStringLiteral("channel failed");
}

}  // namespace

std::optional<float> valueOf(const driverlink::MeterReading& reading) {
    if (!reading.hasValue() || !std::isfinite(reading.value)) return std::nullopt;
    return float(reading.value);
}

std::optional<float> valueOf(const driverlink::MeterReading& reading, float (*inUnit)(float)) {
    const std::optional<float> value = valueOf(reading);
    return value ? std::optional<float>(inUnit(*value)) : std::nullopt;
}

void EutWatch::setCheckerFactory(CheckerFactory factory) { checkerFactory() = std::move(factory); }

bool EutWatch::begin(RunContext& ctx) {
    end();
    window_ = &ctx.form();
    dwellFinding_.reset();
    nogoLines_.clear();
    pending_.reset();
    pauseBox_.clear();
    due_.reset();
    heldDown_.reset();
    keptLevel_.reset();
    recoveryDue_ = false;
    recoveredAtMs_ = 0;
    nogoPauseAt_.reset();
    thresholdAtLastPoint_ = false;
    operatorFault_ = false;
    operatorComment_.clear();
    const model::MonitoringRead read = model::readEutMonitoring(model::eutMonitoringPath(ctx.settingsFilePath()));
    monitoring_ = read.monitoring;
    if (!read.problem.isEmpty()) MsgBox(read.problem, vbOKOnly | vbExclamation, ctx.messageTitle());
    for (const model::MonitorChannel& channel : monitoring_.channels) checkers_.push_back(checkerOf(channel));
    showControls(on());
    return on();
}

void EutWatch::showControls(bool on) {
    if (!window_) return;
    if (forms::Control* button = window_->find(QStringLiteral("cmdEutFault"))) {
        button->setVisible(on && hasOperatorChannel());
        button->setEnabled(on && hasOperatorChannel());
    }
    if (forms::Timer* timer = window_->timer(QStringLiteral("TimerEut"))) {
        const bool during = on && monitoring_.duringDwellEveryMs > 0;
        if (during) timer->setInterval(monitoring_.duringDwellEveryMs);
        timer->setEnabled(during);
    }
}

const QStringList& EutWatch::controlNames() {
    static const QStringList names{QStringLiteral("cmdEutFault")};
    return names;
}

void EutWatch::attachControls(Form& window, RunContext& ctx) {
    window.onClick(QStringLiteral("cmdEutFault"), [&ctx] { ctx.eut().operatorFault(ctx); });
    window.onTimer(QStringLiteral("TimerEut"), [&ctx] { ctx.eut().duringDwellTick(ctx); });
    // F9 wherever the focus is in the window
    window.setKeyPreview(true);
    window.onWindowKeyDown([&ctx](EventArgs& key) {
        if (key.keyCode != vbKeyF1 + 8 || key.shift != 0) return;
        key.keyCode = 0;  // the key is the EUT's, no control's
        ctx.eut().operatorFault(ctx);
    });
}

void EutWatch::end() {
    for (const std::unique_ptr<monitor::ChannelChecker>& checker : checkers_)
        if (checker) checker->close();
    checkers_.clear();
    monitoring_ = {};
    dwellFinding_.reset();
    showControls(false);
}

bool EutWatch::hasOperatorChannel() const {
    return std::any_of(monitoring_.channels.begin(), monitoring_.channels.end(),
                       [](const model::MonitorChannel& c) { return c.kind == model::ChannelKind::Operator; });
}

EutWatch::Checked EutWatch::checkAll(const RunContext& ctx, float freqMhz, float levelDbm, bool withOperator) {
    Checked out;
    const monitor::CheckPoint at{ctx.app(), freqMhz, levelDbm};
    for (std::size_t i = 0; i < monitoring_.channels.size(); ++i) {
        const model::MonitorChannel& channel = monitoring_.channels[i];
        monitor::ChannelResult r;
        if (!checkers_[i]) {
            // the operator's channel: NOGO once the operator said so for the point held
            const bool fault = withOperator && operatorFault_;
            r.verdict = fault ? monitor::Verdict::NoGo : monitor::Verdict::Go;
            r.said = fault ? QStringLiteral("EUT fault") : QString();
        } else {
            r = checkers_[i]->check(at);
        }
        const bool finite = r.value && monitor::finiteValue(*r.value);
        out.result.channels.push_back(
            {channel.name, channel.unit, finite ? std::optional<float>(channelFigure(*r.value)) : std::nullopt});
        if (r.verdict == monitor::Verdict::NoGo && checkers_[i]) out.measuredNoGo = true;
        if (r.verdict == monitor::Verdict::Go || out.verdict == monitor::Verdict::Failed) continue;
        if (r.verdict == monitor::Verdict::Failed || out.verdict == monitor::Verdict::Go) {
            out.verdict = r.verdict;
            out.nogoChannel = channelSaid(channel, r);
        }
    }
    out.result.verdict = verdictText(out.verdict);
    if (withOperator && operatorFault_) out.result.comment = operatorComment_;
    return out;
}

bool EutWatch::worksBeforeRf(RunContext& ctx) {
    if (!on()) return true;
    const Checked c = checkAll(ctx, ctx.store().CurFreq, ctx.store().CurLevel, false);
    if (c.verdict == monitor::Verdict::Go) return true;
    MsgBox(notWorkingText() + QStringLiteral(": ") + c.nogoChannel + QStringLiteral(".\r\nThe test is not started."),
           vbOKOnly | vbExclamation, ctx.messageTitle());
    return false;
}

void EutWatch::operatorFault(RunContext& ctx) {
    if (!on() || !hasOperatorChannel() || !ctx.isOn() || ctx.isPaused() || operatorFault_) return;
    // the fault is the point's held now; no step moves on while the comment is typed
    operatorFault_ = true;
    const RunContext::HeldTimers held(ctx);
    const QString comment = InputBox(QStringLiteral("EUT fault at ") + mhzText(ctx.store().CurFreq) +
                                         QStringLiteral(": a comment for the results (may be empty)"),
                                     ctx.messageTitle(), QString());
    operatorComment_ = comment.simplified();
}

void EutWatch::duringDwellTick(RunContext& ctx) {
    if (!on() || monitoring_.duringDwellEveryMs <= 0 || checkingInDwell_) return;
    if (!ctx.isOn() || ctx.isPaused() || !ctx.armed(StepTimer::Dwell) || !ctx.link().rfIsOn()) return;
    if (recovering()) return;  // the EUT still recovers from its last failure: the dwell's end waits for it
    const float freq = ctx.store().CurFreq;
    if (dwellFinding_ && !sameFrequency(dwellFinding_->first, freq)) dwellFinding_.reset();
    if (dwellFinding_ && dwellFinding_->second.verdict == monitor::Verdict::Failed) return;
    // the dwell's end waits for the check
    checkingInDwell_ = true;
    const RunContext::HeldTimers held(ctx);
    Checked c = checkAll(ctx, freq, ctx.store().CurLevel, false);
    checkingInDwell_ = false;
    if (c.verdict == monitor::Verdict::Go) return;
    if (!dwellFinding_ || c.verdict == monitor::Verdict::Failed) dwellFinding_ = std::make_pair(freq, std::move(c));
}

void EutWatch::takeDwellFinding(float freqMhz, Checked& atEnd) {
    std::optional<std::pair<float, Checked>> found;
    found.swap(dwellFinding_);
    if (!found || !sameFrequency(found->first, freqMhz)) return;
    Checked& inDwell = found->second;
    const auto worse = [](monitor::Verdict a, monitor::Verdict b) {
        const auto rank = [](monitor::Verdict v) {
            return v == monitor::Verdict::Failed ? 2 : v == monitor::Verdict::NoGo;
        };
        return rank(a) > rank(b);
    };
    if (!worse(inDwell.verdict, atEnd.verdict)) return;
    inDwell.result.comment = atEnd.result.comment;
    inDwell.measuredNoGo = inDwell.measuredNoGo || atEnd.measuredNoGo;
    atEnd = std::move(inDwell);
}

void EutWatch::failChannel(RunContext& ctx, const QString& channel) {
    ctx.link().communicationError(
        ctx.messageTitle(), QStringLiteral("The EUT monitor ") + channel + QStringLiteral(".\r\nThe test is stopped."));
}

std::optional<EutWatch::Checked> EutWatch::checkedAt(RunContext& ctx, driverlink::RunHooks& run, float freqMhz,
                                                     float levelDbm) {
    ctx.progress().searchStep();
    showProgress(ctx.form(), ctx.progress());
    const RunContext::StepMark step = ctx.mark();
    for (;;) {
        // the operator heard before the step's level goes out (an Abort takes RF off at once); the
        // operator's Pause is taken before the step, RF off first; the continue of either brings this
        // step's level on, never the level held (which may have failed)
        ctx.stepLevelDbm = levelDbm;
        if (!waitHearingOperator(ctx, 0) || !pauseWithinStep(ctx, run, levelDbm)) return std::nullopt;
        if (ended(ctx.link().setLevel(levelDbm)) || ctx.runEnded(step)) return std::nullopt;
        if (!ctx.link().rfIsOn() && (ended(ctx.link().rfOn()) || ctx.runEnded(step))) return std::nullopt;
        // the EUT's recovery at this level, the operator heard all along (an Abort takes RF off at once);
        // RF off meanwhile (an Abort declined) takes the step again
        const int rfOffs = ctx.link().rfOffs();
        if (!waitHearingOperator(ctx, monitoring_.recoveryMs) || ctx.runEnded(step)) return std::nullopt;
        if (ctx.link().rfOffs() == rfOffs && !ctx.isPaused()) break;
    }
    Checked c = checkAll(ctx, freqMhz, levelDbm, false);
    if (c.verdict == monitor::Verdict::Failed) {
        failChannel(ctx, c.nogoChannel);
        return std::nullopt;
    }
    return c;
}

EutWatch::Search EutWatch::searchThreshold(RunContext& ctx, driverlink::RunHooks& run, const HeldPoint& point,
                                           Checked& found) {
    // the search's levels arm no levelling (a closed loop's level sends arm it) and no tick of the run
    // comes between them
    const RunContext::HeldTimers held(ctx);
    const StepTakingPauses ownPauses(ctx);  // the operator's Pause and Abort within the search
    const bool levelling = ctx.armed(StepTimer::Probe);
    ctx.progress().beginSearch();
    const Search search = searchFrom(ctx, run, point, found.nogoChannel, found.result);
    ctx.progress().endSearch();
    if (ctx.isOn()) showProgress(ctx.form(), ctx.progress());
    if (!levelling && ctx.isOn()) ctx.arm(StepTimer::Probe, false);
    return search;
}

EutWatch::Search EutWatch::searchFrom(RunContext& ctx, driverlink::RunHooks& run, const HeldPoint& point,
                                      const QString& nogoChannel, model::EutResult& result) {
    const float top = point.levelDbm;
    const float floor = float(double(top) - monitoring_.floorDb);
    float lastNoGo = top;
    QString failing = nogoChannel;
    std::optional<float> go;
    // down in steps until every channel is GO again, never below the floor
    for (float level = top; !go;) {
        const float next = std::max(float(double(level) - monitoring_.searchStepDb), floor);
        const std::optional<Checked> c = checkedAt(ctx, run, point.freqMhz, next);
        if (!c) return Search::Ended;
        if (c->verdict == monitor::Verdict::Go) {
            go = next;
            break;
        }
        lastNoGo = next;
        failing = c->nogoChannel;
        level = next;
        if (next > floor + BelowLimitDb) continue;
        // still failing at the floor: the operator's turn, the field off
        const RunContext::StepMark step = ctx.mark();
        if (ended(ctx.link().rfOff()) || ctx.runEnded(step)) return Search::Ended;
        const int answer =
            MsgBox(QStringLiteral("The EUT still fails at ") + dbmText(floor) + QStringLiteral(", ") +
                       numberText(monitoring_.floorDb) + QStringLiteral(" dB under the test level, at ") +
                       mhzText(point.freqMhz) + QStringLiteral(": ") + failing +
                       QStringLiteral(".\r\nRetry once the EUT is reset, Ignore to skip this frequency, Abort "
                                      "to end the test."),
                   vbAbortRetryIgnore | vbExclamation, ctx.messageTitle());
        if (ctx.runEnded(step)) return Search::Ended;
        if (answer != vbRetry) thresholdUnderFloor(point, floor, answer == vbAbort, result);
        if (answer == vbAbort) return Search::Aborted;
        if (answer != vbRetry) {
            // on to the next frequency with the field at the generator's least: the skipped frequency's
            // failing level is not put back on an EUT the operator has just reset
            if (ended(ctx.link().setLevel(ctx.settings().GenMinLevel)) || ctx.runEnded(step)) return Search::Ended;
            if (ended(ctx.link().rfOn()) || ctx.runEnded(step)) return Search::Ended;
            return Search::Skipped;
        }
        // the search again from the point's level, on the EUT the operator has reset
        level = top;
        lastNoGo = top;
    }
    // up in fine steps to the last level at which the EUT works, under the first that failed
    float lastGo = *go;
    float levelNow = lastGo;
    for (float up = float(double(lastGo) + monitoring_.fineStepDb); up < lastNoGo - BelowLimitDb;
         up = float(double(up) + monitoring_.fineStepDb)) {
        const std::optional<Checked> c = checkedAt(ctx, run, point.freqMhz, up);
        if (!c) return Search::Ended;
        levelNow = up;
        if (c->verdict != monitor::Verdict::Go) break;
        lastGo = up;
    }
    return endSearchAt(ctx, point, lastGo, levelNow, result) ? Search::Found : Search::Ended;
}

bool EutWatch::endSearchAt(RunContext& ctx, const HeldPoint& point, float lastGo, float levelNow,
                           model::EutResult& result) {
    // the field stays at the threshold: never again above it at this frequency
    const RunContext::StepMark step = ctx.mark();
    if (levelNow != lastGo && (ended(ctx.link().setLevel(lastGo)) || ctx.runEnded(step))) return false;
    thresholdAt(point, lastGo, result);
    if (point.readQuantity) {
        // a closed loop reads what the threshold gives the EUT, kept as the report's line gives it: the results
        // file, the report and the PDF state one figure
        const std::optional<float> read = point.readQuantity();
        if (ctx.runEnded(step)) return false;
        if (read)
            result.thresholdQuantity =
                model::ResultReading{model::kThresholdRead, point.quantityUnit, channelFigure(*read)};
    }
    return true;
}

void EutWatch::thresholdAt(const HeldPoint& point, float dbm, model::EutResult& result) {
    const float top = point.levelDbm;
    // the levels as the generator held them: a whole number of tenths apart
    const float sent = levelAsSent(dbm);
    result.thresholdDbm = sent;
    result.thresholdBelowDb = levelAsSent(levelAsSent(top) - sent);
    if (!point.readQuantity && point.quantity)
        result.thresholdQuantity = model::ResultReading{
            model::kThresholdScaled, point.quantityUnit,
            figureAsShown(double(*point.quantity) * std::pow(10.0, (double(dbm) - double(top)) / 20.0))};
}

void EutWatch::thresholdUnderFloor(const HeldPoint& point, float floor, bool aborted, model::EutResult& result) {
    thresholdAt(point, floor, result);
    result.thresholdUnder = true;
    const QString answer = aborted ? QStringLiteral("Abort at the search's floor")
                                   : QStringLiteral("Ignore at the search's floor (the frequency skipped)");
    result.comment = result.comment.isEmpty() ? answer : result.comment + QStringLiteral("; ") + answer;
}

bool EutWatch::awaitRecovery(RunContext& ctx) {
    if (!recovering()) return true;
    const RunContext::HeldTimers held(ctx);
    const RunContext::StepMark step = ctx.mark();
    driverlink::services().wait(double(recoveredAtMs_ - driverlink::services().nowMs()));
    DoEventsOnce();  // the operator's Abort is heard
    return !ctx.runEnded(step);
}

bool EutWatch::recovering() const { return driverlink::services().nowMs() < recoveredAtMs_; }

void EutWatch::fieldStoodOver() {
    if (on()) recoveredAtMs_ = std::max(recoveredAtMs_, driverlink::services().nowMs() + monitoring_.recoveryMs);
}

bool EutWatch::pointChecked(RunContext& ctx, const HeldPoint& point) {
    if (!on()) return true;
    if (!awaitRecovery(ctx)) return false;
    const RunContext::StepMark step = ctx.mark();
    Checked c = checkAll(ctx, point.freqMhz, point.levelDbm, true);
    takeDwellFinding(point.freqMhz, c);
    operatorFault_ = false;
    operatorComment_.clear();
    nogoPauseAt_.reset();
    const bool thresholdJoins = std::exchange(thresholdAtLastPoint_, false);
    if (ctx.runEnded(step)) return false;
    if (c.verdict == monitor::Verdict::Failed) {
        keep(point, c.result);
        failChannel(ctx, c.nogoChannel);
        return false;
    }
    if (c.verdict == monitor::Verdict::NoGo) {
        // the line is the report's at once: a search the run ends in keeps it
        nogoLines_ << nogoLine(point, c);
        journalNogoLine();
        charts::markNogo(ctx.form(), point.freqMhz, point.levelDbm);
        recoveryDue_ = true;
        if (monitoring_.onNogo == model::OnNogo::Pause) {
            pauseBox_ = QStringLiteral("The EUT failed at ") + mhzText(point.freqMhz) + QStringLiteral(", ") +
                        dbmText(point.levelDbm) + QStringLiteral(": ") + c.nogoChannel +
                        QStringLiteral(".\r\nThe test is paused.");
            ctx.store().PauseRequest = kTrue;
            nogoPauseAt_ = point.freqMhz;
            due_ = Due{Due::What::FieldOff, point, c, false};
        } else if (monitoring_.onNogo == model::OnNogo::ThresholdSearch && c.measuredNoGo) {
            // a channel that measures decides the search; an operator's NOGO alone is recorded
            due_ = Due{Due::What::Search, point, c, thresholdJoins};
        }
    }
    keep(point, c.result);
    return true;
}

bool EutWatch::afterPointRead(RunContext& ctx, driverlink::RunHooks& run) {
    if (!due_) return true;
    Due due = std::move(*due_);
    due_.reset();
    if (due.what == Due::What::Search) return searchDue(ctx, run, due);
    // the pause a NOGO asked for: the field off before any other command, the next point's level kept
    const RunContext::StepMark step = ctx.mark();
    if (ended(ctx.link().rfOff()) || ctx.runEnded(step)) return false;
    heldDown_ = HeldDown{due.point.freqMhz, std::nullopt};
    return true;
}

bool EutWatch::searchDue(RunContext& ctx, driverlink::RunHooks& run, Due& due) {
    const Search search = searchThreshold(ctx, run, due.point, due.found);
    // the report's line gives what the search found: its threshold, or the floor the EUT still failed at
    if (search != Search::Ended && !nogoLines_.isEmpty()) {
        nogoLines_.last() = nogoLine(due.point, due.found);
        journalNogoLine();
    }
    switch (search) {
        case Search::Ended: keepAgain(due.point, due.found.result); return false;
        case Search::Aborted:
            keepAsRow(due.point, due.found.result);  // the point the test ends at
            // the operator's abort: the test ends as the Abort button ends it
            noteOperatorAbort(ctx);
            run.unlockControls();
            run.endRun();
            return false;
        case Search::Skipped:
            heldDown_ = HeldDown{due.point.freqMhz, float(ctx.settings().GenMinLevel)};
            keepAgain(due.point, due.found.result);
            return true;
        case Search::Found: break;
    }
    heldDown_ = HeldDown{due.point.freqMhz, due.found.result.thresholdDbm};
    if (due.found.result.thresholdDbm)
        charts::addThreshold(ctx.form(), due.point.freqMhz, *due.found.result.thresholdDbm, due.thresholdJoins);
    thresholdAtLastPoint_ = due.found.result.thresholdDbm.has_value();
    keepAgain(due.point, due.found.result);
    return true;
}

bool EutWatch::underLevelHeld(const RunContext& ctx, float dbm) {
    const std::optional<float> held = ctx.link().lastSentLevel();
    return held && levelAsSent(dbm) < levelAsSent(*held);
}

driverlink::Outcome EutWatch::nextPointLevel(RunContext& ctx, float dbm) {
    if (!pauseAsked(ctx) && (!on() || underLevelHeld(ctx, dbm))) return ctx.link().setLevel(dbm);
    keptLevel_ = dbm;
    return ctx.link().askInterlockAsLevel();
}

driverlink::Outcome EutWatch::nextFrequency(RunContext& ctx, float mhz) {
    const driverlink::Outcome sent = nextPointSent(ctx, mhz);
    // a continue left RF off at the point it had read: on again now, with the next point out
    if (ended(sent) || !std::exchange(ctx.rfWithNextPoint, false)) return sent;
    const driverlink::Outcome on = ctx.link().rfIsOn() ? sent : ctx.link().rfOn();
    ShowRFState(ctx.form());
    return on;
}

driverlink::Outcome EutWatch::nextPointSent(RunContext& ctx, float mhz) {
    // a kept level under the level held goes first (a continue may have put the point's level back on);
    // with RF off (a continue leaves it to the next point) the frequency goes first, so that a link that
    // follows every level with RF on (the automotive one) brings it on at the next point
    if (ctx.link().rfIsOn() && keptLevel_ && underLevelHeld(ctx, *keptLevel_))
        if (const driverlink::Outcome sent =
                ctx.link().setLevelInterlockAsked(*std::exchange(keptLevel_, std::nullopt));
            ended(sent))
            return sent;
    if (const driverlink::Outcome sent = ctx.link().setFreq(mhz); ended(sent)) return sent;
    if (heldDown_ && sameFrequency(ctx.link().lastSentFrequency(), heldDown_->freqMhz))
        return driverlink::Outcome::Done;
    heldDown_.reset();
    if (std::exchange(recoveryDue_, false)) recoveredAtMs_ = driverlink::services().nowMs() + monitoring_.recoveryMs;
    // its interlock question was asked when it was kept
    if (const std::optional<float> kept = std::exchange(keptLevel_, std::nullopt))
        return ctx.link().setLevelInterlockAsked(*kept);
    return driverlink::Outcome::Done;
}

driverlink::Outcome EutWatch::nextFrequencyFromUnder(RunContext& ctx, float mhz, bool testPoint) {
    if (on() && testPoint) {
        float& start = ctx.store().CurLevel;
        start = closedLoopStartDbm(ctx, start, start);
        if (const driverlink::Outcome sent = nextPointLevel(ctx, start); ended(sent)) return sent;
    }
    return nextFrequency(ctx, mhz);
}

void EutWatch::continued(const RunContext& ctx) {
    nogoPauseAt_.reset();
    if (keptLevel_) keptLevel_ = ctx.store().CurLevel;
}

QString EutWatch::nogoLine(const HeldPoint& point, const Checked& c) {
    QString line = QStringLiteral("EUT NOGO at ") + mhzText(point.freqMhz) + QStringLiteral(", ") +
                   dbmText(point.levelDbm) + QStringLiteral(": ") + c.nogoChannel;
    if (c.result.thresholdDbm) {
        // under the search's floor: the floor's figures as bounds ("under -25.7 dBm (over 20 dB below, ...")
        const QString under = c.result.thresholdUnder ? model::kUnderBound : QString();
        const QString over = c.result.thresholdUnder ? model::kOverBound : QString();
        line += QStringLiteral("; threshold ") + under + dbmText(*c.result.thresholdDbm) + QStringLiteral(" (") + over +
                numberText(*c.result.thresholdBelowDb) + QStringLiteral(" dB below") +
                (c.result.thresholdQuantity
                     ? QStringLiteral(", ") + under + thresholdQuantityText(*c.result.thresholdQuantity)
                     : QString()) +
                QLatin1Char(')');
    }
    if (!c.result.comment.isEmpty()) line += QStringLiteral("; ") + c.result.comment;
    return line;
}

model::ResultPoint* EutWatch::rowOf(const HeldPoint& point) {
    model::ResultPoint* last = model::theResults().lastPoint();
    return last && sameFrequency(last->freq, frequencyAsSent(point.freqMhz)) ? last : nullptr;
}

bool EutWatch::attachToLastRow(const HeldPoint& point, const model::EutResult& result) {
    model::ResultPoint* row = rowOf(point);
    if (!row || row->eut) return false;
    row->eut = result;
    return true;
}

void EutWatch::keep(const HeldPoint& point, const model::EutResult& result) {
    // the row of the point, when the run added it before its check; else the row the run adds next
    if (attachToLastRow(point, result)) {
        model::runJournal().writeNewEntries();  // on the disk as it is judged
        return;
    }
    pending_ = std::make_pair(point.freqMhz, result);
    model::runJournal().writeAhead(rowAhead(point, result));
}

void EutWatch::keepAgain(const HeldPoint& point, const model::EutResult& result) {
    if (pending_ && sameFrequency(pending_->first, point.freqMhz)) {
        pending_->second = result;  // the row is still to come
        model::runJournal().writeAhead(rowAhead(point, result));
        return;
    }
    if (model::ResultPoint* row = rowOf(point); row && row->eut) {
        row->eut = result;
        model::runJournal().writeNewEntries();
        return;
    }
    keep(point, result);
}

model::ResultPoint EutWatch::rowAhead(const HeldPoint& point, const model::EutResult& result) {
    const model::RunResults& results = model::theResults();
    const model::ResultPoint* last = results.points().empty() ? nullptr : &results.points().back();
    model::ResultPoint row;
    row.at = results.timeAt(Clock::instance().nowMs());
    row.freq = frequencyAsSent(point.freqMhz);
    row.level = levelAsSent(point.levelDbm);
    row.row = last ? last->row : 0;
    row.sweep = last ? last->sweep : 0;
    row.eut = result;
    return row;
}

void EutWatch::keepAsRow(const HeldPoint& point, const model::EutResult& result) {
    const bool rowToCome = pending_ && sameFrequency(pending_->first, point.freqMhz);
    pending_.reset();
    model::RunResults& results = model::theResults();
    if (model::ResultPoint* row = rowOf(point); !rowToCome && row && row->eut) {
        row->eut = result;  // the point's row, added before its check
    } else if (!attachToLastRow(point, result)) {
        model::ResultPoint row = rowAhead(point, result);
        row.at = {};
        results.addPoint(std::move(row));
    }
    model::runJournal().writeNewEntries();
}

void EutWatch::journalNogoLine() const {
    model::runJournal().writeReportLine(int(nogoLines_.size()) - 1, nogoLines_.last());
}

std::optional<model::EutResult> EutWatch::takeResultFor(float freqMhz) {
    if (!pending_) return std::nullopt;
    const auto [freq, result] = *pending_;
    pending_.reset();
    if (!sameFrequency(freq, freqMhz)) return std::nullopt;
    return result;
}

QString EutWatch::takePauseBox() {
    QString box;
    box.swap(pauseBox_);
    // the pause took the field off: a run that pauses before reading its point has nothing more to do
    if (due_ && due_->what == Due::What::FieldOff) due_.reset();
    return box;
}

}  // namespace tarvo::runcore
