#include "runcore/eutwatch.h"

#include "charts/eutmarks.h"
#include "driverlink/driverlink.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"
#include "runcore/outcome.h"
#include "runcore/runcontext.h"
#include "runcore/runend.h"
#include "runcore/runresults.h"
#include "store/store.h"

#include <algorithm>
#include <cmath>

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
QString numberText(double v) { return model::fixedDecimal(vb::Format(v, "0.0##")); }

// A channel and what it gave: `"Supply" 0.4 V`, `"Supply": no end within 5000 ms`.
QString channelSaid(const model::MonitorChannel& channel, const monitor::ChannelResult& r) {
    const QString name = QLatin1Char('"') + channel.name + QLatin1Char('"');
    if (r.verdict != monitor::Verdict::Failed && r.value) {
        const QString unit = channel.unit.isEmpty() ? QString() : QLatin1Char(' ') + channel.unit;
        return name + QLatin1Char(' ') + numberText(*r.value) + unit;
    }
    return r.said.isEmpty() ? name : name + QStringLiteral(": ") + r.said;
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

void EutWatch::setCheckerFactory(CheckerFactory factory) { checkerFactory() = std::move(factory); }

bool EutWatch::begin(RunContext& ctx) {
    end();
    window_ = &ctx.form();
    dwellFinding_.reset();
    charts::clearEutMarks(ctx.form());  // the last test's marks go with its chart
    nogoLines_.clear();
    pending_.reset();
    pauseBox_.clear();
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
        out.result.channels.push_back(
            {channel.name, channel.unit, r.value ? std::optional<float>(float(*r.value)) : std::nullopt});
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
    ctx.link().communicationError(ctx.messageTitle(), QStringLiteral("The EUT monitor ") + channel +
                                                          QStringLiteral(" failed.\r\nThe test is stopped."));
}

std::optional<EutWatch::Checked> EutWatch::checkedAt(RunContext& ctx, float freqMhz, float levelDbm) {
    const RunContext::StepMark step = ctx.mark();
    if (ended(ctx.link().setLevel(levelDbm)) || ctx.runEnded(step)) return std::nullopt;
    if (!ctx.link().rfIsOn() && (ended(ctx.link().rfOn()) || ctx.runEnded(step))) return std::nullopt;
    ctx.progress().searchStep();
    showProgress(ctx.form(), ctx.progress());
    driverlink::services().wait(monitoring_.recoveryMs);
    DoEventsOnce();  // the operator's Abort is heard between the steps
    if (ctx.runEnded(step)) return std::nullopt;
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
        const std::optional<Checked> c = checkedAt(ctx, point.freqMhz, next);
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
        if (answer == vbAbort) return Search::Aborted;
        if (answer != vbRetry) {
            // on to the next frequency with the field at the generator's least: the skipped frequency's
            // failing level is not put back on an EUT the operator has just reset
            if (ended(ctx.link().setLevel(ctx.settings().GenMinLevel)) || ctx.runEnded(step)) return Search::Ended;
            if (ended(ctx.link().rfOn()) || ctx.runEnded(step)) return Search::Ended;
            return Search::Skipped;
        }
        level = float(double(floor) + monitoring_.searchStepDb);  // the retry tries the floor again
    }
    // up in fine steps to the last level at which the EUT works, under the first that failed
    float lastGo = *go;
    for (float up = float(double(lastGo) + monitoring_.fineStepDb); up < lastNoGo - BelowLimitDb;
         up = float(double(up) + monitoring_.fineStepDb)) {
        const std::optional<Checked> c = checkedAt(ctx, point.freqMhz, up);
        if (!c) return Search::Ended;
        if (c->verdict != monitor::Verdict::Go) break;
        lastGo = up;
    }
    // the levels as the generator held them: a whole number of tenths apart
    const float goSent = levelAsSent(lastGo);
    result.thresholdDbm = goSent;
    result.thresholdBelowDb = levelAsSent(levelAsSent(top) - goSent);
    if (point.quantity)
        result.thresholdQuantity = model::ResultReading{
            QStringLiteral("Threshold"), point.quantityUnit,
            float(double(*point.quantity) * std::pow(10.0, (double(lastGo) - double(top)) / 20.0))};
    // the point's own level again: the run goes on as the search found it
    const RunContext::StepMark step = ctx.mark();
    if (ended(ctx.link().setLevel(top)) || ctx.runEnded(step)) return Search::Ended;
    return Search::Found;
}

bool EutWatch::pointChecked(RunContext& ctx, driverlink::RunHooks& run, const HeldPoint& point) {
    if (!on()) return true;
    const RunContext::StepMark step = ctx.mark();
    Checked c = checkAll(ctx, point.freqMhz, point.levelDbm, true);
    takeDwellFinding(point.freqMhz, c);
    operatorFault_ = false;
    operatorComment_.clear();
    if (ctx.runEnded(step)) return false;
    if (c.verdict == monitor::Verdict::Failed) {
        keep(point, c.result);
        failChannel(ctx, c.nogoChannel);
        return false;
    }
    if (c.verdict == monitor::Verdict::NoGo) {
        // the line is the report's at once: a search the run ends in keeps it
        nogoLines_ << nogoLine(point, c);
        charts::markNogo(ctx.form(), point.freqMhz, point.levelDbm);
        if (monitoring_.onNogo == model::OnNogo::Pause) {
            pauseBox_ = QStringLiteral("The EUT failed at ") + mhzText(point.freqMhz) + QStringLiteral(", ") +
                        dbmText(point.levelDbm) + QStringLiteral(": ") + c.nogoChannel +
                        QStringLiteral(".\r\nThe test is paused.");
            ctx.store().PauseRequest = kTrue;
        } else if (monitoring_.onNogo == model::OnNogo::ThresholdSearch && c.measuredNoGo) {
            // a channel that measures decides the search; an operator's NOGO alone is recorded
            const Search search = searchThreshold(ctx, run, point, c);
            if (search == Search::Ended || search == Search::Aborted) {
                if (search == Search::Ended) keep(point, c.result);
                if (search == Search::Aborted) {
                    keepAsRow(point, c.result);  // the point the test ends at, its readings never taken
                    // the operator's abort: the test ends as the Abort button ends it
                    noteOperatorAbort(ctx);
                    run.unlockControls();
                    run.endRun();
                }
                return false;
            }
            nogoLines_.last() = nogoLine(point, c);
            if (c.result.thresholdDbm) charts::addThreshold(ctx.form(), point.freqMhz, *c.result.thresholdDbm);
        }
    }
    keep(point, c.result);
    return true;
}

QString EutWatch::nogoLine(const HeldPoint& point, const Checked& c) {
    QString line = QStringLiteral("EUT NOGO at ") + mhzText(point.freqMhz) + QStringLiteral(", ") +
                   dbmText(point.levelDbm) + QStringLiteral(": ") + c.nogoChannel;
    if (c.result.thresholdDbm)
        line += QStringLiteral("; threshold ") + dbmText(*c.result.thresholdDbm) + QStringLiteral(" (") +
                numberText(*c.result.thresholdBelowDb) + QStringLiteral(" dB below") +
                (c.result.thresholdQuantity ? QStringLiteral(", ") + numberText(*c.result.thresholdQuantity->value) +
                                                  QLatin1Char(' ') + c.result.thresholdQuantity->unit
                                            : QString()) +
                QLatin1Char(')');
    if (!c.result.comment.isEmpty()) line += QStringLiteral("; ") + c.result.comment;
    return line;
}

bool EutWatch::attachToLastRow(const HeldPoint& point, const model::EutResult& result) {
    model::RunResults& results = model::theResults();
    if (!results.monitoring) results.monitoring = monitoring_;
    model::ResultPoint* last = results.lastPoint();
    if (!last || last->eut || !sameFrequency(last->freq, frequencyAsSent(point.freqMhz))) return false;
    last->eut = result;
    return true;
}

void EutWatch::keep(const HeldPoint& point, const model::EutResult& result) {
    // the row of the point, when the run added it before its check; else the row the run adds next
    if (!attachToLastRow(point, result)) pending_ = std::make_pair(point.freqMhz, result);
}

void EutWatch::keepAsRow(const HeldPoint& point, const model::EutResult& result) {
    pending_.reset();
    if (attachToLastRow(point, result)) return;
    model::RunResults& results = model::theResults();
    const model::ResultPoint* last = results.lastPoint();
    model::ResultPoint row;
    row.freq = frequencyAsSent(point.freqMhz);
    row.level = levelAsSent(point.levelDbm);
    row.row = last ? last->row : 0;
    row.eut = result;
    results.addPoint(std::move(row));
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
    return box;
}

}  // namespace tarvo::runcore
