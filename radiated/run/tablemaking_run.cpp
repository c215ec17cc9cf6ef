// The level table made at the end of a radiated calibration: the uniformity check, the saturation test,
// the calibration report and TABLE.LOG written whole, the question for a table with failed points, the
// table file and its display.
#include "driverlink/windowadapter.h"
#include "instrdialogs/formops.h"
#include "model/calhistory.h"
#include "model/calvector.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/modelmessages.h"
#include "model/textfiles.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/forms/form.h"
#include "radiated/panel/radpanel.h"
#include "radiated/run/calreports.h"
#include "radiated/run/parts.h"
#include "radiated/run/previouscalibration.h"
#include "radiated/run/tablemaking.h"
#include "runcore/calibrationend.h"
#include "runcore/labsettings.h"
#include "runcore/runend.h"
#include "runcore/runresults.h"
#include "runcore/slowsettling.h"
#include "store/store.h"

#include <QDateTime>
#include <QFileInfo>

namespace tarvo::radiated {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// A file that could not be written, and why.
struct WriteFailure {
    QString path;
    files::FileError err;
};

// Writes each file whole, in turn: the first that could not be written (none: each was).
std::optional<WriteFailure> writeEach(const std::vector<std::pair<QString, QStringList>>& texts) {
    for (const auto& [path, lines] : texts) {
        files::FileError err;
        if (!files::writeTextLines(path, lines, &err)) return WriteFailure{path, err};
    }
    return std::nullopt;
}

// The table of that name a calibration of these settings makes.
QString tablePathOf(const model::TestSettings& s, const QString& name) {
    return model::tableFileToWrite(model::tableFolderOf(s), name, model::RadTableExt);
}

}  // namespace

bool TableMaking::RadMakeTable(int positions, model::CalibrationEnd end) { return makeTable(true, positions, end); }

bool TableMaking::RadMakeTableConstPower(int positions, model::CalibrationEnd end) {
    return makeTable(false, positions, end);
}

bool TableMaking::makeTableFromVector(model::CalibrationEnd end) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    // an aborted calibration's table is kept under its own name (runcore/labsettings.h)
    tableName_ = end == model::CalibrationEnd::Aborted ? runcore::abortedTableName(ctx_) : s.TableName.value();
    const QString path = calibrationVectorPath(s);
    files::FileError err;
    QString failed;
    if (!model::RadSaveCalVector(path, g.RadCalVectorData, g.RadCalLevelsData, &err, &failed))
        return tableNotWritten(failed.isEmpty() ? path : failed, err);
    return s.CalMethod ? RadMakeTable(s.Positions, end) : RadMakeTableConstPower(s.Positions, end);
}

bool TableMaking::makeTable(bool constantField, int positions, model::CalibrationEnd end) {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const model::RadCalVector& v = g.RadCalVectorData;
    const QDateTime when = runcore::runEndTime(ctx_);  // named by the time the calibration ended
    const QString reportPath = files::programPath(QStringLiteral("\\Reports")) + QLatin1Char('/') +
                               calibrationReportName(tableName_, constantField, when);
    const QString logPath = files::programPath(QStringLiteral("\\Temp\\TABLE.LOG"));

    // A calibration stopped during its first position measured part of the grid only: no table without
    // a point, and the points not measured stay empty (a test drives them at the generator's lower limit).
    const int measured = state().FirstPositionPoints;
    if (measured <= 0) return false;
    const TableCheck check = constantField ? checkConstantField(v, positions) : checkConstantPower(v, positions);
    // Both files are opened new at once: a report that cannot be written stops the table here, and no
    // report is left with its header alone.
    if (const std::optional<WriteFailure> failed =
            writeEach({{reportPath, reportHeader(check, s, when, 2)}, {logPath, reportHeader(check, s, when, 3)}})) {
        model::DeleteFileIfAny(reportPath);
        return tableNotWritten(failed->path, failed->err);
    }
    run_.SetStatus(QStringLiteral("Checking && Making     TABLE"));
    logTableStart(constantField);
    for (int i = 0; i < int(check.points.size()); ++i) {
        driverlink::services().yield();
        logTablePoint(check, v, i);
    }
    // the levels at the calibration level, for the saturation test
    std::array<qint16, model::TablePoints> levels = g.RadTableData.Words;
    for (int i = 0; i < int(check.points.size()); ++i) levels[std::size_t(i)] = check.points[std::size_t(i)].level;
    SaturationTest::Outcome saturation;
    // an aborted calibration's table made anyway has no saturation test: its abort sends nothing but RF off
    if (end == model::CalibrationEnd::Completed && ctx_.display().SatTest && model::instruments().SelPowerMeter) {
        driverlink::LockFormControls(w_, false, g.KeepEnabledNames);
        ctx_.beginSweep();
        saturation = parts().saturation.RadSaturationTest(levels, int(check.points.size()));
        ctx_.endSweep();
        unlock();
    }
    std::vector<qint16> tableLevels;
    tableLevels.reserve(check.points.size());
    for (const TablePoint& p : check.points)
        tableLevels.push_back(int(tableLevels.size()) < measured ? qint16(p.level - CalToTestLevelTenths)
                                                                 : model::TableWordEmpty);
    const ReportTexts texts = calibrationReports(check, v, g.RadCalLevelsData, s, tableLevels, when);
    if (const std::optional<WriteFailure> failed = writeEach(
            {{reportPath, texts.report + runcore::calibrationReportEnd(ctx_, end)}, {logPath, texts.tableLog}})) {
        // the files opened above go
        model::DeleteFileIfAny(reportPath);
        model::DeleteFileIfAny(logPath);
        return tableNotWritten(failed->path, failed->err);
    }
    // the results of a table not made give no table (the last run's PDF, a test's uniformity)
    model::LevelTable table = levelTableOf(check, v, tableLevels, tableName_.trimmed());
    const bool wanted = tableWanted(check, saturation.passed, constantField);
    if (!wanted) model::reportTableNotMade(reportPath, tablePathOf(s, tableName_));
    // a finished constant-field calibration's table is no test's: the settings name none (one whose
    // saturation test was stopped is named); an aborted one's is the lab's only when the operator said so,
    // which its caller applies (runcore::abortedTableWritten)
    std::optional<QString> named;
    if (end == model::CalibrationEnd::Completed)
        named = constantField && !saturation.stopped ? QStringLiteral("None") : s.TableName.value();
    const bool made = wanted && saveTable(v, tableLevels, reportPath, when, end, named);
    runcore::finishResults(ctx_, reportPath, made ? std::optional(std::move(table)) : std::nullopt);
    if (!made) return false;
    run_.calls().SetPosGridsTable(2);
    instrdialogs::FillMakeTableGrid(w_, g.RadTableData, int(check.points.size()));
    const QString oldVector = files::programPath(QStringLiteral("\\Temp\\OLDVECT.OVT"));
    model::DeleteFileIfAny(oldVector);
    model::DeleteFileIfAny(model::calLevelsPath(oldVector));
    ctx_.link().exitDrivers();
    return true;
}

// A table with failed points is made only when the operator wants it (its report then says it was not);
// else the table log goes, as the report holds what it tells.
bool TableMaking::tableWanted(const TableCheck& check, bool saturationPassed, bool constantField) {
    const QString logPath = files::programPath(QStringLiteral("\\Temp\\TABLE.LOG"));
    if (!check.anyFailed()) {
        model::DeleteFileIfAny(logPath);
        return true;
    }
    const QString text =
        (saturationPassed ? QStringLiteral("Saturation's test passed,") + CrLf + QStringLiteral(" but at ")
                          : QStringLiteral("At ")) +
        QStringLiteral("one or more frequencies were found ") + QChar(13) + QStringLiteral("            more than ") +
        QString::number(check.discards) + QStringLiteral(" points out") + QChar(13) +
        QStringLiteral("      Look at the file ~") + QStringLiteral("\\Temp\\TABLE.LOG") + QStringLiteral("~") +
        QChar(13) + QStringLiteral("            Make table anyway ?");
    return MsgBox(text, vbYesNo | vbExclamation,
                  constantField ? QStringLiteral("Calibrate") : QStringLiteral("Calibration Table")) == vbYes;
}

// The table written whole, the table it replaces kept and, for a calibration that measured its every
// position, entered in the record of calibrations; true when it was. A table not written is told in one box,
// and its report says so.
bool TableMaking::saveTable(const model::RadCalVector& v, const std::vector<qint16>& tableLevels,
                            const QString& reportPath, const QDateTime& when, model::CalibrationEnd end,
                            const std::optional<QString>& named) {
    model::TestSettings& s = ctx_.settings();
    model::RadTable& t = ctx_.store().RadTableData;
    for (int i = 0; i < int(tableLevels.size()); ++i) t.Words[std::size_t(i)] = tableLevels[std::size_t(i)];
    t.StartFreq = v.StartFreq;
    t.StopFreq = v.StopFreq;
    t.Step = v.Step;
    t.Level = v.Level;
    t.StepInPercent = v.StepInPercent;
    t.Kind = v.Kind;
    t.Comment.set(w_.text(QStringLiteral("tbMakeComment")).left(80));
    files::FileError err;
    const QString tablePath = tablePathOf(s, tableName_);
    QString previous;  // the table this calibration replaces, kept to compare against
    if (!model::saveCalibrationTable(tablePath, t, {when, QFileInfo(reportPath).fileName(), end}, &previous, &err)) {
        tableNotWritten(tablePath, err, reportPath);
        return false;
    }
    if (named) runcore::labTableIs(ctx_, *named);  // the lab's from now on
    model::tellChangeAgainstPrevious(previous, tablePath, reportPath);
    return true;
}

// A table that could not be written (nor the files it is made with) is in use nowhere, in the window and
// at the next start of the program; the box names the file that failed and says the table was not made,
// and its report (when one is there) says so. False, as the table was not made.
bool TableMaking::tableNotWritten(const QString& failedPath, const files::FileError& err, const QString& reportPath) {
    model::tellTableNotMade(tablePathOf(ctx_.settings(), tableName_), failedPath, err, reportPath);
    runcore::forgetTableNotWritten(ctx_);
    RadShowTableName(w_);
    return false;
}

}  // namespace tarvo::radiated
