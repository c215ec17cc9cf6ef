// The table an automotive calibration makes (*.A4T for bulk current injection, *.A5T for the stripline)
// and its *.WHL report: the generator level, forward and reverse power of each point of the
// calibration vector, and for the stripline the net power.
#include "model/calreport.h"
#include "automotive/run/autorun.h"
#include "automotive/vurizormainui.h"
#include "model/conversions.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "platform/forms/dialogs.h"
#include "shell/progresswindow.h"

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

// A file of the calibration that could not be written is named to the operator with the reason.
void tellWriteFailure(const QString& path, const files::FileError& err) {
    MsgBox(QStringLiteral("The file \"") + path + QStringLiteral("\" could not be written:\r\n") + err.text(),
           vbOKOnly | vbExclamation, DefaultMsgTitle);
}

}  // namespace

void AutoRun::AutoMakeCalibrationReport(QString& name, bool interrupted, int lastPointIndex) {
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    const model::AutoCalVector& v = st_.AutoCalVectorData;
    const bool bci = g.TestMethod == 4;
    const bool withNetPower = g.TestMethod == 6;
    model::AutoTable& t = g.AutoTableData;

    const QDateTime now = QDateTime::currentDateTime();
    const QString reportPath = model::calibrationReportPath(name, now.date(), model::systemTimeText(now.time()));
    const std::vector<float> rows =
        model::calibrationRowFreqs(v.StartFreq, v.StopFreq, v.Step, true, interrupted ? lastPointIndex : -1);
    const float stop = interrupted ? rows.back() : v.StopFreq;
    SetStatus(QStringLiteral("Checking && Making     TABLE"));

    t.StartFreq = v.StartFreq;
    t.StopFreq = stop;
    t.Step = v.Step;
    if (bci)
        t.LimitName.set(s.LimitFile.value());
    else
        t.TestLevel = s.TestLevel;

    QStringList lines;
    const QString standard = g.AutoDisplay.MethodOption == 0 ? QStringLiteral("ISO11452_4 - B.C.I.")
                                                             : QStringLiteral("ISO11452_5 - Stripline");
    lines << QStringLiteral(" T a r v o  Fendra - ") + standard + QStringLiteral("   ") + model::reportDateTime(now);
    lines << QString() << QString() << QStringLiteral("Calibration Parameters:");
    lines << QStringLiteral("\tStart Frequency: ") + number(v.StartFreq, "###0.000 MHz");
    lines << QStringLiteral("\tStop Frequency: ") + number(stop, "###0.000 MHz");
    lines << QStringLiteral("\tStep Frequency: ") + number(v.Step, "#0") + QStringLiteral(" %");
    if (bci) {
        lines << QStringLiteral("\tDevice: ") + plain(v.Device);
        lines << QStringLiteral("\tTest limit's file: ") + plain(s.LimitFile);
    } else {
        lines << QStringLiteral("\tTest limit: ") + model::CStrSystem(s.TestLevel) + QStringLiteral(" V/m");
    }
    lines << QString() << QString() << QStringLiteral("Report of full frequencies:");
    QString header = model::rset(QStringLiteral(" Freq. MHz"), 20) + model::rset(QStringLiteral("Level(dBm)"), 15) +
                     model::rset(QStringLiteral("Forward(dBm)"), 15) + model::rset(QStringLiteral("Reverse(dBm)"), 15);
    if (withNetPower) header += model::rset(QStringLiteral("Net Power(Watt)"), 20);
    lines << header;

    shell::ProgressWindow* progress = shell::WaitingUi();
    progress->showForm(false);
    const int last = vb::CInt(stop);
    progress->SetLimit(vb::CInt(v.StartFreq), last);
    progress->SetLabel(QStringLiteral("Makeing & Printing table"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        t.Levels[i] = v.Readings[i];
        t.ForwardDbm[i] = v.ForwardDbm[i];
        t.ReverseDbm[i] = v.ReverseDbm[i];
        QString row = model::rset(number(rows[i], " ####.000 "), 20) +
                      model::rset(number(double(v.Readings[i]) / 10.0, "###0.0 "), 15) +
                      model::rset(number(v.ForwardDbm[i], "###0.0 "), 15) +
                      model::rset(number(v.ReverseDbm[i], "###0.0 "), 15);
        if (withNetPower)
            row += model::rset(number(model::DbmDiffWatt(v.ForwardDbm[i], v.ReverseDbm[i]), "##0.0########## "), 20);
        lines << row;
        const float next = i + 1 < rows.size() ? rows[i + 1] : stop;
        progress->SetValue(std::min(vb::CInt(next), qint16(last)));
    }
    shell::closeWaitingUi();

    if (auto* comment = w_->textBox(QStringLiteral("tbMakeComment"))) t.Comment.set(comment->text());
    if (bci) t.Device.set(v.Device.value());

    // The table is saved whatever becomes of the report, and both failures are told.
    const QString ext = withNetPower ? model::AutoStripTableExt : model::AutoBciTableExt;
    const QString tablePath = model::tableFolderOf(s) + name.trimmed() + QLatin1Char('.') + ext;
    files::FileError err;
    if (!model::AutoSaveTableFile(tablePath, t, &err)) tellWriteFailure(tablePath, err);
    if (!model::writeCalibrationReport(reportPath, lines, &err)) tellWriteFailure(reportPath, err);
    s.TableName.set(QStringLiteral("None"));
    SetStatus(QStringLiteral("Calibration finished"));
}

}  // namespace tarvo::automotive
