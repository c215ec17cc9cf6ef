// The table an automotive calibration makes (*.A4T for bulk current injection, *.A5T for the stripline)
// and its *.WHL report: the generator level, forward and reverse power of each point of the
// calibration vector, and for the stripline the net power.
#include "model/calreport.h"
#include "automotive/run/parts.h"
#include "model/calhistory.h"
#include "model/conversions.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "model/tablenames.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/dialogs.h"
#include "runcore/calibrationend.h"
#include "runcore/runend.h"
#include "runcore/slowsettling.h"
#include "shell/progresswindow.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace tarvo::automotive {

namespace {

QString number(double value, const char* pattern) {
    return model::fixedDecimal(vb::Format(value, QString::fromLatin1(pattern)));
}

QString plain(const files::FixedText& text) {
    QString s = text.value();
    s.replace(QChar(0), QLatin1Char(' '));
    return s;
}

// The time as the system writes it (it may carry an AM/PM mark; no time zone in a file name).
QString systemTimeText(const QTime& time) {
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale().toString(time, format.trimmed());
}

}  // namespace

bool Calibration::AutoMakeCalibrationReport(QString& name, bool interrupted, int lastPointIndex) {
    reportPath_.clear();
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const model::AutoCalVector& v = st_.AutoCalVectorData;
    const bool bci = g.testMethod() == model::TestMethod::MakeTable;
    const bool withNetPower = g.testMethod() == model::TestMethod::MakeStriplineTable;
    // the table holds what this calibration made, nothing of the table loaded before it (a stripline's
    // names no injection device and no current limit; a point not measured is empty)
    model::AutoTable& t = g.AutoTableData;
    t = model::AutoTable{};
    model::AutoClearTableArray(t);

    // the automotive grid always steps in percent
    const QDateTime now = runcore::runEndTime(ctx_);  // named by the time the calibration ended
    const QString reportPath = files::programPath(
        QStringLiteral("\\Reports\\") +
        model::calReportFileName(name, model::shortDateText(now.date()), systemTimeText(now.time())));
    const std::vector<float> rows =
        model::CalGrid{v.StartFreq, v.StopFreq, v.Step, true}.points(interrupted ? std::max(lastPointIndex, 0) : -1);
    const float stop = interrupted ? rows.back() : v.StopFreq;
    const model::CalibrationEnd end = interrupted ? model::CalibrationEnd::Aborted : model::CalibrationEnd::Completed;
    run_.parts().steps.SetStatus(QStringLiteral("Checking && Making     TABLE"));

    t.StartFreq = v.StartFreq;
    t.StopFreq = stop;
    t.Step = v.Step;
    // the level of the settings it was made at, as the window's blank table holds it; a BCI table its limit
    t.TestLevel = s.TestLevel;
    if (bci) t.LimitName.set(s.LimitFile.value());

    QStringList lines;
    lines << model::calReportTitleLine(ctx_.display().autoOption() == model::AutoMethodOption::Bci
                                           ? QStringLiteral("ISO11452_4 - B.C.I.   ")
                                           : QStringLiteral("ISO11452_5 - Stripline   "),
                                       now);
    lines << QString() << QString() << QStringLiteral("Calibration Parameters:");
    lines << model::frequencyParameterLine(QStringLiteral("Start Frequency: "), v.StartFreq);
    lines << model::frequencyParameterLine(QStringLiteral("Stop Frequency: "), v.StopFreq);  // the sweep as set
    lines << QStringLiteral("\tStep Frequency: ") + number(v.Step, "#0") + QStringLiteral(" %");
    if (bci) {
        lines << QStringLiteral("\tDevice: ") + plain(v.Device);
        lines << QStringLiteral("\tTest limit's file: ") + plain(s.LimitFile);
    } else {
        lines << QStringLiteral("\tTest limit: ") + model::CStrSystem(s.TestLevel) + QStringLiteral(" V/m");
    }
    lines << QString() << QString() << QStringLiteral("Report of full frequencies:");
    QList<model::ReportColumn> columns{{QStringLiteral(" Freq. MHz"), 20, QStringLiteral(" ####.000 ")},
                                       {QStringLiteral("Level(dBm)"), 15, QStringLiteral("###0.0 ")},
                                       {QStringLiteral("Forward(dBm)"), 15, QStringLiteral("###0.0 ")},
                                       {QStringLiteral("Reverse(dBm)"), 15, QStringLiteral("###0.0 ")}};
    if (withNetPower) columns.append({QStringLiteral("Net Power(Watt)"), 20, QStringLiteral("##0.0########## ")});
    if (bci) columns.append({QStringLiteral("Current(mA)"), 15, QStringLiteral("###0.00 ")});
    lines << model::columnHeaderLine(columns);

    shell::ProgressWindow* progress = shell::WaitingUi();
    progress->showForm(false);
    const int last = vb::CInt(stop);
    progress->SetLimit(vb::CInt(v.StartFreq), last);
    progress->SetLabel(QStringLiteral("Makeing & Printing table"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        t.Levels[i] = v.Readings[i];
        t.ForwardDbm[i] = v.ForwardDbm[i];
        t.ReverseDbm[i] = v.ReverseDbm[i];
        std::vector<double> values{rows[i], double(v.Readings[i]) / 10.0, v.ForwardDbm[i], v.ReverseDbm[i]};
        if (withNetPower) values.push_back(model::DbmDiffWatt(v.ForwardDbm[i], v.ReverseDbm[i]));
        if (bci)
            values.push_back(i < st_.CalMonitor.size()
                                 ? run_.parts().reports.monitorReading(st_.CalMonitor[i]).value.value_or(0)
                                 : 0.0);
        lines << model::reportRowLine(columns, values);
        const float next = i + 1 < rows.size() ? rows[i + 1] : stop;
        progress->SetValue(std::min(vb::CInt(next), qint16(last)));
    }
    shell::closeWaitingUi();

    if (auto* comment = w_.textBox(QStringLiteral("tbMakeComment"))) t.Comment.set(comment->text());
    if (bci) t.Device.set(v.Device.value());

    // The table is saved whatever becomes of the report, and both failures are told; a table not made is
    // said so in its report.
    const QString ext = withNetPower ? model::AutoStripTableExt : model::AutoBciTableExt;
    const QString tablePath = model::tableFileToWrite(model::tableFolderOf(s), name, ext);
    files::FileError err;
    QString previous;  // the table this calibration replaces, kept to compare against
    const bool tableWritten =
        model::saveCalibrationTable(tablePath, t, {now, QFileInfo(reportPath).fileName(), end}, &previous, &err);
    files::FileError reportErr;
    if (files::writeTextLines(reportPath, lines + runcore::calibrationReportEnd(ctx_, end), &reportErr))
        reportPath_ = reportPath;
    else
        model::showFileNotSaved(reportPath, reportErr);
    if (tableWritten)
        model::tellChangeAgainstPrevious(previous, tablePath, reportPath_);
    else
        model::tellTableNotMade(tablePath, tablePath, err, reportPath_);
    s.TableName.set(QStringLiteral("None"));
    run_.parts().steps.SetStatus(QStringLiteral("Calibration finished"));
    return tableWritten;
}

}  // namespace tarvo::automotive
