// The small steps the parts of the automotive run share: the table's levels and forward-power limits,
// the meter readings, a break point, the interlock before a step, the run's clock, title and status,
// its chart, the limit in use held against its file, and the start of a sweep on a table point.
#include "automotive/panel/autopanel.h"
#include "automotive/run/parts.h"
#include "charts/windowchart.h"
#include "model/conversions.h"
#include "model/levelling.h"
#include "model/limitrecord.h"
#include "model/tablesearch.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "runcore/breakpoint.h"
#include "runcore/interlock.h"
#include "runcore/rowchecks.h"

#include <cmath>
#include <memory>

namespace tarvo::automotive {

using driverlink::NoValue;

RunSteps::RunSteps(AutoRun& run, driverlink::FormLinkWindow& link) : RunPart(run), link_(link) {}

void RunSteps::SetStatus(const QString& text) { link_.setStatus(text); }

QString RunSteps::runTitle() const {
    const QString& title = ctx_.store().AutoStandardTitle;
    return title.isEmpty() ? standardTitle(ctx_.display().MethodOption) : title;
}

charts::WindowChart* RunSteps::chart() const { return charts::WindowChart::of(w_); }

void RunSteps::redrawChart() {
    if (auto* c = chart()) {
        c->SetGraphYScale();
        c->drawForRun();
    }
}

// ---- the table ---------------------------------------------------------------------------------------

float RunSteps::tableLevelAt(int index) const {
    const GlobalStore& g = ctx_.store();
    qint16 flag = 0;
    const int i = std::clamp(index, 0, model::TablePoints - 1);
    return float(
               model::AutoUnpackTableWord(g.AutoTableData.Levels[std::size_t(i)], flag, ctx_.settings().GenMinLevel)) /
           10.0f;
}

float RunSteps::nextLevelAt(int index) const {
    const model::TestSettings& s = ctx_.settings();
    return AutoNextLevel(tableLevelAt(index), s.PeakConservation != 0, s.ModIndex, s.Depth);
}

void RunSteps::setForwardPowerLimit(int index) {
    const int i = std::clamp(index, 0, model::TablePoints - 1);
    st_.FwdPowerLimitW = forwardPowerLimitWatts(ctx_.settings(), ctx_.store().AutoTableData.ForwardDbm[std::size_t(i)]);
    st_.FwdPowerLimitDbm = float(model::RadWattToDbm(st_.FwdPowerLimitW));
}

float RunSteps::freqInForce() const { return st_.CwPoint >= 0 ? st_.CwFreq : ctx_.store().CurFreq; }

bool RunSteps::percentStep() const { return ctx_.settings().StepInPercent != 0; }

// ---- readings ----------------------------------------------------------------------------------------------

namespace {

// A power read-out's number as read, in dBm: -199 while it shows no reading.
float readDbm(const driverlink::Readout& readout) { return readout.isShown() ? float(readout.value) : -199.0f; }

}  // namespace

float RunSteps::forwardDbm() const { return readDbm(ctx_.link().readouts().forward); }

float RunSteps::reverseDbm() const { return readDbm(ctx_.link().readouts().reverse); }

driverlink::MeterReading RunSteps::readPowerMeter() {
    driverlink::MeterReading reading = ctx_.link().powerMeterReading();
    GlobalStore& g = ctx_.store();
    g.AutoForwardReading = forwardDbm();
    g.AutoReverseReading = reverseDbm();
    return reading;
}

float RunSteps::readFieldMeter() {
    fieldReading_ = ctx_.link().fieldMeterReading();
    return fieldReading_.legacy();
}

// ---- break points and the interlock ---------------------------------------------------------------------------

bool RunSteps::breakPoint(bool sendStartLevel) {
    driverlink::DriverLink& link = ctx_.link();
    return runcore::stopAtBreakPoint(
        ctx_, sendStartLevel ? std::function<float()>([&link] { return link.startLevel(); }) : nullptr);
}

bool RunSteps::stopsForInterlock() { return runcore::stepStopsForInterlock(ctx_, run_); }

// ---- the limit in use ---------------------------------------------------------------------------------------

bool RunSteps::limitInUseNotSaved(const QString& remedy) {
    const QString name = ctx_.settings().LimitFile.trimmed();
    const model::LimitRecord& inUse = ctx_.store().LimitData;
    if (!model::limitNotSaved(name, inUse)) return false;
    MsgBox(model::limitNotSavedText(name, inUse) + QStringLiteral("\r\n") + remedy, vbExclamation, DefaultMsgTitle);
    return true;
}

// ---- the start of a sweep or a stripline test -------------------------------------------------------------

namespace {

// The frequency of point `index` of a table: start x (1 + step/100)^index.
float tablePointFreq(const model::AutoTable& t, int index) {
    return float(double(t.StartFreq) * std::pow(1.0 + double(t.Step) / 100.0, index));
}

}  // namespace

// A start holds no CW point and has measured no frequency yet.
void RunSteps::resetRunPosition() {
    ctx_.holdsCw = false;
    st_.CwPoint = -1;
    ctx_.store().NextFreq = 0;
}

// The level table that fits the set-up into AutoTableData (with the wait cursor meanwhile); false when
// none fits: the run has ended.
bool RunSteps::findMatchingTable() {
    GlobalStore& g = ctx_.store();
    bool found = false;
    {
        const runcore::RowChecks checks(ctx_);  // a multi-scan row's boxes name the row
        w_.setCursor(Qt::WaitCursor);
        found = findTable(ctx_.settings(), g.AutoTableData, g.LimitData);
        w_.unsetCursor();
        if (!found) runcore::noteRowRefused(ctx_);
    }
    if (!found)
        run_.endRun();
    else
        run_.state().TableLimit = model::limitOfTable(g.AutoTableData.LimitName.value(), g.LimitData);
    return found;
}

bool RunSteps::findTable(model::TestSettings& s, model::AutoTable& table, const model::LimitRecord& limit) const {
    const GlobalStore& g = ctx_.store();
    return model::AutoFindMatchingTable(s, table, g.TableExt, g.TestMethod, ctx_.display().MethodOption, &limit);
}

bool RunSteps::tableSearched(const model::TestSettings& s) const {
    const GlobalStore& g = ctx_.store();
    const model::TestMethod method = g.testMethod();
    if (method == model::TestMethod::Stripline) return !isSet(s.CWOn);  // a stripline CW run takes what it has
    return method == model::TestMethod::Bci || isSet(g.CurrentProbeRun);
}

bool RunSteps::rowFitsItsTable(model::TestSettings& row, const model::LimitRecord& limit) {
    if (!tableSearched(row)) return true;
    const auto table = std::make_unique<model::AutoTable>();
    if (!findTable(row, *table, limit)) return false;
    if (!isSet(row.CWOn) || hasLevelAt(*table, row.CWFreq)) return true;
    MsgBox(QStringLiteral("Cannot find related level"), vbCritical, DefaultMsgTitle);
    return false;
}

bool hasLevelAt(const model::AutoTable& table, float mhz) {
    const model::TableGrid grid = model::gridOf(table);
    return mhz >= grid.Start && mhz <= grid.Stop && grid.Start > 0;
}

// The run starts on the table point of its start frequency: TableIndex is that point and the start
// frequency becomes the point's own.
void RunSteps::startOnTablePoint() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    g.TableIndex = model::AutoTableIndexOf(g.AutoTableData, s.StartFreq);
    s.StartFreq = tablePointFreq(g.AutoTableData, g.TableIndex);
}

// The run is on: the phase stepping, START (and MAKE while a table is made) reading "Abort".
void RunSteps::showRunOn() {
    ctx_.setPhase(RunPhase::Stepping);
    w_.button(QStringLiteral("cmdExec"))->setCaption(QStringLiteral("Abort Test"));
    if (isSet(ctx_.store().MakingTable))
        w_.button(QStringLiteral("cmdMakeExec"))->setCaption(QStringLiteral("Abort Cal"));
}

// One pass of events, then both pause buttons take a pause.
void RunSteps::offerPause() {
    DoEventsOnce();
    w_.button(QStringLiteral("cmdPause"))->setEnabled(true);
    w_.button(QStringLiteral("cmdMakePause"))->setEnabled(true);
}

}  // namespace tarvo::automotive
