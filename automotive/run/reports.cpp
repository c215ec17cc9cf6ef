// The results of an automotive run and how far it has come: begun at the start of a test or a
// calibration, a row per point, the results file beside the report at the end (a calibration's level
// table kept for the PDF report).
#include "automotive/run/parts.h"
#include "model/numtext.h"
#include "model/runsteps.h"
#include "shell/eventlog.h"

namespace tarvo::automotive {

namespace {

// The points and dwell of one sweep or CW hold of these settings (a timed CW row: its hold time).
runcore::ProgressPass passOf(const model::TestSettings& s, bool timedCw) {
    if (isSet(s.CWOn)) return {1, timedCw ? qint64(model::cwRowSeconds(s)) * 1000 : qint64(s.Dwell)};
    const bool percent = s.StepInPercent != 0;
    const model::CalGrid grid{s.StartFreq, s.StopFreq, percent ? s.StepPercent : s.StepFreq, percent};
    return {int(grid.points().size()), qint64(s.Dwell)};
}

}  // namespace

std::vector<runcore::ProgressPass> RunReports::passes() const {
    const model::TestSettings& s = ctx_.settings();
    if (!isSet(s.MultiScan) || isSet(ctx_.store().MakingTable)) return {passOf(s, false)};
    std::vector<runcore::ProgressPass> rows;
    for (int row = 0; row < model::scanRowsInUse(s); ++row) {
        model::TestSettings rowSettings = s;
        model::loadScanRow(rowSettings, row);
        rows.push_back(passOf(rowSettings, true));
    }
    return rows;
}

void RunReports::beginRun() {
    const bool calibration = isSet(ctx_.store().MakingTable);
    const bool rows = !calibration && isSet(ctx_.settings().MultiScan);
    runcore::beginResults(ctx_,
                          calibration ? runcore::PassKind::Position
                          : rows      ? runcore::PassKind::Row
                                      : runcore::PassKind::Sweep,
                          passes());
}

void RunReports::nextRow() { runcore::nextResultPass(ctx_, std::max(ctx_.store().MultiScanRow - 1, 0)); }

void RunReports::markPoint(runcore::RecordedPoint& point) const {
    const GlobalStore& g = ctx_.store();
    point.row = isSet(g.MultiScanRunning) ? g.MultiScanRow : 0;
    point.position = isSet(g.MakingTable) ? 1 : 0;
    point.levelling = st_.Levelling;
}

model::ResultReading RunReports::monitorReading(float monitor) const {
    if (ctx_.store().testMethod() == model::TestMethod::MakeStriplineTable)
        return {QStringLiteral("Field"), QStringLiteral("V/m"), monitor};
    // the current as its read-out gave it
    return {QStringLiteral("Current"), QStringLiteral("mA"), float(model::prefixedAsShown(monitor / 1000.0) * 1000.0)};
}

void RunReports::addCalibrationPoint(float freq, float level, float fwdDbm, float revDbm, float monitor) {
    runcore::addResultPoint(ctx_, {.at = {},
                                   .freq = freq,
                                   .level = level,
                                   .readings = {{QStringLiteral("Forward"), QStringLiteral("dBm"), fwdDbm},
                                                {QStringLiteral("Reverse"), QStringLiteral("dBm"), revDbm},
                                                monitorReading(monitor)},
                                   .levelling = st_.Levelling,
                                   .row = 0,
                                   .position = 1});
}

void RunReports::closeTest(const runcore::TestEnd& how) {
    if (runcore::testReportOpen(ctx_)) shell::LogUi()->printVurizorTestData();
    runcore::closeTestReport(ctx_, how);
}

void RunReports::finishCalibration(const QString& reportPath, const QString& tableName, int lastPointIndex,
                                   bool tableMade) {
    // the results of a table not made give no table (the last run's PDF, a test's uniformity)
    if (!tableMade) {
        runcore::finishResults(ctx_, reportPath, std::nullopt);
        return;
    }
    const model::AutoCalVector& v = st_.AutoCalVectorData;
    model::LevelTable table;
    table.name = tableName;
    const std::vector<float> freqs = model::CalGrid{v.StartFreq, v.StopFreq, v.Step, true}.points(lastPointIndex);
    for (std::size_t i = 0; i < freqs.size() && i < st_.CalMonitor.size(); ++i) {
        table.points.push_back({.freq = freqs[i],
                                .level = float(v.Readings[i]) / 10.0f,
                                .readings = {{QStringLiteral("Forward"), QStringLiteral("dBm"), v.ForwardDbm[i]},
                                             {QStringLiteral("Reverse"), QStringLiteral("dBm"), v.ReverseDbm[i]},
                                             monitorReading(st_.CalMonitor[i])},
                                .spreadDb = std::nullopt});
    }
    runcore::finishResults(ctx_, reportPath, table);
}

}  // namespace tarvo::automotive
