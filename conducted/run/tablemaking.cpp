// The level table and the *.WHL report of a conducted calibration, with the saturation test it
// offers, and the report of a table a closed-loop sweep corrected. The table is always saved, also
// when the report cannot be written; a file that cannot be written is named to the operator.
#include "conducted/panel/condpanel.h"
#include "conducted/run/conductedrun.h"
#include "driverlink/windowadapter.h"
#include "model/calhistory.h"
#include "model/calreport.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/modelmessages.h"
#include "model/runsteps.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "runcore/calibrationend.h"
#include "runcore/labsettings.h"
#include "runcore/runend.h"
#include "runcore/slowsettling.h"
#include "shell/progresswindow.h"
#include "store/store.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace tarvo::conducted {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString reportPathFor(const QString& tableName, const QDateTime& when) {
    return files::programPath(QStringLiteral("\\Reports")) + QLatin1Char('/') +
           model::calReportFileName(tableName, model::shortDateText(when.date()), model::clockTimeText(when.time()));
}

QString tablePathFor(const model::TestSettings& settings, const QString& tableName) {
    return model::tableFileToWrite(model::tableFolderOf(settings), tableName, model::CondTableExt);
}

// The progress window over the rows of a table, as the table making shows it.
void showRowsProgress(const std::vector<float>& rows, float start, float stop) {
    shell::ProgressWindow* waiting = shell::WaitingUi();
    waiting->SetLimit(vb::CInt(start), vb::CInt(stop));
    waiting->SetLabel(QStringLiteral("Makeing & Printing table"));
    waiting->showForm();
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) waiting->SetValue(vb::CInt(std::min(rows[i + 1], stop)));
    shell::closeWaitingUi();
}

void tellFailure(const QString& what, const QString& path, const files::FileError& err) {
    MsgBox(what + QStringLiteral(" \"") + QDir::toNativeSeparators(path) + QStringLiteral("\" cannot be written:") +
               kCrLf + err.text(),
           vbOKOnly | vbExclamation, DefaultMsgTitle);
}

struct Saved {
    bool table = false;
    bool report = false;
};

// Saves the table, then the report: the table first, so a report that fails loses no table; a table
// that could not be made is told, and its report says so.
Saved saveTableAndReport(const QString& tablePath, const model::CondTable& table, const QStringList& reportLines,
                         const QString& reportPath, const QDateTime& when,
                         model::CalibrationEnd end = model::CalibrationEnd::Completed) {
    Saved saved;
    files::FileError err;
    QString previous;  // the table this calibration replaces, kept to compare against
    saved.table =
        model::saveCalibrationTable(tablePath, table, {when, QFileInfo(reportPath).fileName(), end}, &previous, &err);
    files::FileError reportErr;
    saved.report = files::writeTextLines(reportPath, reportLines, &reportErr);
    if (!saved.report) tellFailure(QStringLiteral("The calibration report"), reportPath, reportErr);
    if (saved.table)
        model::tellChangeAgainstPrevious(previous, tablePath, saved.report ? reportPath : QString());
    else
        model::tellTableNotMade(tablePath, tablePath, err, saved.report ? reportPath : QString());
    return saved;
}

}  // namespace

// The saturation test of a finished calibration, on the forward port of the coupler: a power meter
// that reads one channel is moved there first (the operator may skip the test).
QString TableMaking::offerSaturationTest() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    driverlink::LockFormControls(w_, false, g.KeepEnabledNames);
    ctx_.beginSweep();
    bool run = true;
    const QString driver = s.CondPmDriver.value().toUpper();
    if (model::instruments().SelPowerMeter && !driver.contains(QLatin1String("DUAL")) &&
        !driver.contains(QLatin1String("TER"))) {
        const int answer =
            MsgBox(QStringLiteral("Please disconnect the Power Meter from Monitor position (taking "
                                  "care to connect a 50 ohm load in its place)") +
                       kCrLf +
                       QStringLiteral("and connect it to the forward port of the coupler after "
                                      "which press OK.") +
                       kCrLf + QStringLiteral("If you press 'Cancel' the Saturation Test will be skipped."),
                   vbOKCancel | vbInformation, DefaultMsgTitle);
        run = answer == vbOK;
        if (run) {
            if (auto* f = w_.find(QStringLiteral("frMakeData"), 1)) f->setEnabled(false);
            if (auto* f = w_.find(QStringLiteral("frMakeData"), 2)) f->setEnabled(true);
        }
    }
    QString stopped;
    if (run) stopped = run_.parts().saturation.CondSaturationTest().stopped;
    ctx_.endSweep();
    driverlink::LockFormControls(w_, true, g.KeepEnabledNames);
    return stopped;
}

bool TableMaking::CondMakeCalibrationReport(const QString& name, bool interrupted, int lastIndex) {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    reportPath_.clear();
    if (!model::acceptFileStem(QStringLiteral("Table"), name.trimmed())) return false;
    const QDateTime when = runcore::runEndTime(ctx_);  // named by the time the calibration ended
    run_.SetStatus(QStringLiteral("Checking && Making     TABLE"));
    model::CondTable table = g.CondTableData;
    const model::CondReportImage image = model::condCalibrationReport(g.CondCalVectorData, table, s.TestLevel,
                                                                      g.CalMeterKind, interrupted, lastIndex, when);
    showRowsProgress(image.rowFreqs, g.CondCalVectorData.StartFreq, g.CondCalVectorData.StopFreq);
    g.CondTableData = table;
    // the saturation test of a finished calibration
    QString saturationStopped;
    if (!interrupted && ctx_.display().SatTest != 0) saturationStopped = offerSaturationTest();
    if (auto* comment = w_.textBox(QStringLiteral("tbMakeComment"))) g.CondTableData.Comment.set(comment->text());
    reportPath_ = reportPathFor(name, when);
    const model::CalibrationEnd end = interrupted ? model::CalibrationEnd::Aborted : model::CalibrationEnd::Completed;
    const Saved saved =
        saveTableAndReport(tablePathFor(s, name), g.CondTableData,
                           image.lines + runcore::calibrationReportEnd(ctx_, end), reportPath_, when, end);
    if (!saved.report) reportPath_.clear();  // told already: no results file beside it
    state().CalTableNotWritten = !saved.table;
    // an aborted calibration's table is the lab's only when the operator says so (Calibration::makeAbortedTable)
    if (saved.table && !interrupted)
        runcore::labTableIs(ctx_, name);
    else if (!saved.table)
        runcore::forgetTableNotWritten(ctx_);
    // a saturation test stopped short keeps saying where
    run_.SetStatus(saturationStopped.isEmpty() ? QStringLiteral("Calibration finished") : saturationStopped);
    return saved.table && saved.report;
}

bool TableMaking::CondWriteTableReport(const QString& newName, const QString& sourceName) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    if (!model::isSafeFileStem(newName.trimmed())) return false;
    const QDateTime when = runcore::runEndTime(ctx_);  // the sweep that corrected it ended then
    run_.SetStatus(QStringLiteral("Checking && Making     TABLE"));
    const model::CondTable& table = g.CondTableData;
    const model::CondReportImage image =
        model::condCorrectedTableReport(table, sourceName, s.TestLevel, s.GenMinLevel, when);
    showRowsProgress(image.rowFreqs, table.StartFreq, table.StopFreq);
    // the corrected table is what matters: a report that cannot be written has been named already
    return saveTableAndReport(tablePathFor(s, newName), table, image.lines, reportPathFor(newName, when), when).table;
}

// The table a calibration made, with the powers it measured at each row, for its results: the rows up
// to `lastIndex` (-1: the whole grid).
model::LevelTable TableMaking::levelTable(const QString& name, int lastIndex) const {
    const GlobalStore& g = ctx_.store();
    const model::CondCalVector& v = g.CondCalVectorData;
    const model::CalGrid grid{v.StartFreq, v.StopFreq, v.Step, v.StepType != 0};
    const std::vector<float> rows = grid.points(lastIndex);
    model::LevelTable table;
    table.name = name.trimmed();
    for (std::size_t i = 0; i < rows.size() && i < std::size_t(model::TablePoints); ++i) {
        qint16 flag = 0;
        model::LevelTablePoint p;
        p.freq = rows[i];
        p.level =
            float(model::CondUnpackTableWord(g.CondTableData.Levels[i], flag, ctx_.settings().GenMinLevel)) / 10.0f;
        if (g.CalMeterKind == 1 || g.CalMeterKind == 2)
            p.readings.push_back({QStringLiteral("Forward"), QStringLiteral("dBm"), v.Readings[14][i] / 10.0f});
        if (g.CalMeterKind == 2)
            p.readings.push_back({QStringLiteral("Reverse"), QStringLiteral("dBm"), v.Readings[15][i] / 10.0f});
        table.points.push_back(p);
    }
    return table;
}

// ---- a closed-loop level back into the table ---------------------------------------------------------------------------

void TableMaking::CondStoreMeasuredLevel(float level) {
    GlobalStore& g = ctx_.store();
    const int i = g.TableIndex - 2;
    if (i < 0 || i >= model::TablePoints) return;
    qint16& word = g.CondTableData.Levels[std::size_t(i)];
    const qint16 stored = model::TableWordOver(word, level, ctx_.settings().GenMinLevel);
    if (stored != model::encodeTableWord(level)) g.TableCorrected = kTrue;
    word = stored;
}

}  // namespace tarvo::conducted
