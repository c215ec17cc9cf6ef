// The points an automotive step records: a plain test step's (forward and reverse), a closed-loop
// step's with its test values, a stripline step's with its test values, a calibration's into the
// calibration vector and its grid, and the level a closed-loop step writes back into the table.
#include "automotive/run/parts.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "driverlink/replies.h"
#include "instrdialogs/formops.h"
#include "model/conversions.h"
#include "model/levelling.h"
#include "model/numtext.h"
#include "model/runsteps.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/units.h"
#include "runcore/outcome.h"
#include "runcore/unusablereading.h"

#include <QRegularExpression>

#include <utility>

namespace tarvo::automotive {

namespace {

constexpr int kMeasureGrid = 0;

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

// The number a power read-out shows, in dBm (its rounding); nullopt while it shows no reading.
std::optional<float> shownDbm(const driverlink::Readout& readout) {
    if (!readout.isShown()) return std::nullopt;
    return readout.shown;
}

// The current the monitor read-out shows, in mA with its rounding: its number in the prefixed unit of
// its text (" 98.9 mA" 98.9, " 1.02 A" 1020); 0 while it shows no current.
float shownMilliamperes(const driverlink::Readout& monitor) {
    if (!monitor.isShown()) return 0;
    static const std::pair<QLatin1String, double> toMilliamperes[] = {{QLatin1String("mA"), 1.0},
                                                                      {QLatin1String("uA"), 1e-3},
                                                                      {QLatin1String("nA"), 1e-6},
                                                                      {QLatin1String("pA"), 1e-9},
                                                                      {QLatin1String(" A"), 1e3}};
    for (const auto& [unit, factor] : toMilliamperes)
        if (monitor.text.contains(unit)) return float(double(monitor.shown) * factor);
    return 0;
}

}  // namespace

runcore::PointRecording forwardAndReverse() {
    runcore::PointRecording how;
    how.chart = runcore::PointChart::LevelFwdRev;
    how.units = {QStringLiteral("dBm"), QStringLiteral("dBm"), QString()};
    return how;
}

// ---- a plain test step ------------------------------------------------------------------------------------------

bool RunPoints::PlotCurrentPoint() {
    GlobalStore& g = ctx_.store();
    RunSteps& steps = run_.parts().steps;
    const driverlink::MeterReading reading = steps.readPowerMeter();
    if (ctx_.runEnded()) return true;
    untaken_ = reading;
    if (reading.result == driverlink::MeterReading::Result::Refused || !powerReplyTaken(reading.reply)) return false;
    runcore::RecordedPoint point{steps.freqInForce(), g.CurLevel, steps.forwardDbm(), steps.reverseDbm()};
    run_.parts().reports.markPoint(point);
    runcore::recordPoint(ctx_, point, forwardAndReverse());
    return true;
}

void RunPoints::pauseForUnreadableMeter() { runcore::pauseForUnusableReading(ctx_, run_, untaken_); }

// ---- a closed-loop step ----------------------------------------------------------------------------------------

void RunPoints::recordClosedLoopPoint() {
    GlobalStore& g = ctx_.store();
    RunSteps& steps = run_.parts().steps;
    const float fwd = steps.forwardDbm();
    const float rev = steps.reverseDbm();
    float shown = 0, multiplier = 0.001f, current = 0;
    if (const auto* chart = steps.chart()) {
        shown = chart->monitorValue();
        multiplier = chart->monitorUnitFactor();
        current = chart->monitorDisplayFactor() != 0 ? shown / chart->monitorDisplayFactor() : 0;
    }
    const float freq = steps.freqInForce();
    runcore::RecordedPoint point{freq, g.CurLevel, fwd, rev, current};
    point.monitorInLine = shown;  // as the read-out shows it, in the unit of its range
    run_.parts().reports.markPoint(point);
    runcore::PointRecording how;
    how.chart = runcore::PointChart::LevelCurrentFwdRev;
    how.units = {QStringLiteral("dBm"), QStringLiteral("dBm"), model::UnitPrefixOf(multiplier) + QStringLiteral("A")};
    runcore::recordPoint(ctx_, point, how);

    const int i = st_.RecordBase + g.TableIndex - 1;
    if (i < 0) return;
    if (g.BciTestValues.size() <= std::size_t(i)) g.BciTestValues.resize(std::size_t(i) + 1);
    BciTestValue& r = g.BciTestValues[std::size_t(i)];
    const driverlink::ShownReadouts& readouts = ctx_.link().readouts();
    r.RefFreq = freq;
    r.RefCurrent = shownMilliamperes(readouts.monitor);
    r.RefPower = shownDbm(readouts.forward).value_or(0);
    r.CwPowerLimit = float(model::RadWattToDbm(st_.FwdPowerLimitW));
    // the transfer impedance over the current in amperes; none without a current
    const float amperes = r.RefCurrent / 1000.0f;
    r.TransferImpedance = amperes > 0 ? model::AutoCurrentFromPower(model::DbmToWatt(r.RefPower), amperes) : 0;
    r.ReversePower = rev;
    r.CurrentLimit = model::LimitAt(g.LimitData, freq);
    r.GenLevel = g.CurLevel;
}

// ---- a stripline step ------------------------------------------------------------------------------------------

void RunPoints::recordStriplinePoint() {
    GlobalStore& g = ctx_.store();
    const driverlink::ShownReadouts& readouts = ctx_.link().readouts();
    const float fwd = shownDbm(readouts.forward).value_or(model::NoReading);
    const std::optional<float> rev = shownDbm(readouts.reverse);
    runcore::PointRecording how = forwardAndReverse();
    how.units[2] = QStringLiteral("dBm");
    runcore::RecordedPoint point{g.CurFreq, g.CurLevel, fwd, rev};
    run_.parts().reports.markPoint(point);
    runcore::recordPoint(ctx_, point, how);
    const int i = st_.RecordBase + g.TableIndex;
    if (i < 0) return;
    if (g.StripTestValues.size() <= std::size_t(i)) g.StripTestValues.resize(std::size_t(i) + 1);
    const float revDbm = rev.value_or(model::NoReading);
    g.StripTestValues[std::size_t(i)] = {g.CurFreq, g.CurLevel, fwd, revDbm,
                                         float(model::RadWattToDbm(model::DbmDiffWatt(fwd, revDbm)))};
}

// ---- a calibration point ------------------------------------------------------------------------------------

void RunPoints::AutoPlotMeasuredPoint(float freq, float level) {
    GlobalStore& g = ctx_.store();
    const int p = g.PointIndex - 1;
    if (p < 0 || p >= model::TablePoints) return;
    const float fwd = run_.parts().steps.forwardDbm();
    const float rev = run_.parts().steps.reverseDbm();
    model::AutoCalVector& v = st_.AutoCalVectorData;
    v.Readings[std::size_t(p)] = model::tenthsOf(level);
    v.ForwardDbm[std::size_t(p)] = fwd;
    v.ReverseDbm[std::size_t(p)] = rev;
    st_.LastPointIndex = qint16(p);
    runcore::RecordedPoint point{freq, level, fwd, rev};
    runcore::PointRecording how;
    if (g.testMethod() == model::TestMethod::MakeStriplineTable) {
        how.chart = runcore::PointChart::LevelFieldFwdRev;
    } else {
        g.MeasuredValue = g.MeasuredValue / 50.0f * 1000.0f;  // the probe reading as a current in mA
        const float unit = g.AutoUnitFactor != 0 ? g.AutoUnitFactor : 1.0f;
        how.chart = runcore::PointChart::LevelCurrentFwdRev;
        point.monitorOnChart = g.MeasuredValue / 1000.0f / unit;
    }
    point.monitor = g.MeasuredValue;
    how.units = {QStringLiteral("dBm"), QStringLiteral("dBm"),
                 model::UnitPrefixOf(g.MeasuredValue * g.AutoUnitFactor) + QStringLiteral("A")};
    how.toResults = false;  // its row names the current in mA or the field in V/m
    runcore::recordPoint(ctx_, point, how);
    if (std::size_t(p) < st_.CalMonitor.size()) st_.CalMonitor[std::size_t(p)] = g.MeasuredValue;
    run_.parts().reports.addCalibrationPoint(freq, level, fwd, rev, g.MeasuredValue);
    instrdialogs::SetGridCell(w_.grid(QStringLiteral("gridMakeTable"), kMeasureGrid), g.MeasuredValue, 1, p + 1);
    if (freq >= ctx_.settings().StopFreq) {
        charts::ClearTrace(2);
        charts::ClearTrace(1);
    }
}

// ---- a level written back into the table -------------------------------------------------------------------------

void RunPoints::AutoStoreMeasuredLevel(float level) {
    GlobalStore& g = ctx_.store();
    const int p = g.TableIndex - 2;
    if (p < 0 || p >= model::TablePoints) return;
    qint16& word = g.AutoTableData.Levels[std::size_t(p)];
    const qint16 stored = model::TableWordOver(word, level, ctx_.settings().GenMinLevel);
    qint16 flag = 0;
    model::AutoUnpackTableWord(stored, flag, ctx_.settings().GenMinLevel);
    word = stored;
    if (flag == kTrue) st_.TableCorrected = kTrue;  // the level differs from the table's
}

}  // namespace tarvo::automotive
