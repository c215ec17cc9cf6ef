// A calibration the operator aborts at its second point, in each application's window on the simulated
// bench: its report and its PDF say how and where it ended, with the sweep as it was set and the part of it
// not calibrated, the PDF names that part among its deviations from the method, and nothing of it claims
// the calibration ran to its end: neither the progress read-out (which the chart's picture in the PDF
// shows) at the total nor a report stopping the sweep where the calibration stopped.
#include "model/calreport.h"
#include "model/testending.h"
#include "shell/infodialog.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "tests/runbenches/runbench.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace tarvo {
namespace {

using runbenches::RunBench;
using runbenches::RunKind;

struct Aborted {
    model::App app;
    // the report's parameter lines name the sweep's stop (the radiated report states the settings' own)
    bool stopLine;
    const char* name;
};

QString mhz(float f) { return QString::number(double(f), 'f', 3) + QStringLiteral(" MHz"); }

// The frequencies of the report's rows (the lines that begin with a frequency) above `mhz`.
QStringList rowsAbove(const QString& report, double mhz) {
    static const QRegularExpression row(QStringLiteral("^\\s*(\\d+\\.\\d{3})\\s"));
    QStringList above;
    for (const QString& line : report.split(QRegularExpression(QStringLiteral("\r?\n"))))
        if (const QRegularExpressionMatch m = row.match(line); m.hasMatch() && m.captured(1).toDouble() > mhz + 1e-6)
            above << line;
    return above;
}

class AnAbortedCalibration : public runbenches::WholeRunCases<Aborted> {
protected:
    void SetUp() override {
        if (!pdfreadback::havePoppler())
            GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
        WholeRunCases::SetUp();
    }
};

TEST_P(AnAbortedCalibration, SaysHowAndWhereItEndedTheSweepAsSetAndWhatItDidNotCalibrate) {
    const Aborted& c = GetParam();
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Calibration));
    ASSERT_TRUE(b.begin(RunKind::Calibration)) << b.messages().join(" | ").toStdString();
    ASSERT_TRUE(b.runToPoint(2)) << b.messages().join(" | ").toStdString();
    b.abortByOperator(RunKind::Calibration);
    ASSERT_TRUE(b.runToRest() && b.idle()) << b.messages().join(" | ").toStdString();

    const model::TestSettings& s = shell::settingsOf(c.app);
    const QString sweep = QStringLiteral("(the sweep set from %1 to %2)").arg(mhz(s.StartFreq), mhz(s.StopFreq));
    const QString report = shell::lastRun().reportPath;
    ASSERT_FALSE(report.isEmpty()) << b.messages().join(" | ").toStdString();
    const QString text = shell::reportFileText(report);

    // the report: who ended it and where, the sweep as set, the rest of it not calibrated
    EXPECT_TRUE(text.contains(QStringLiteral("Calibration aborted by the operator at "))) << text.toStdString();
    EXPECT_TRUE(text.contains(sweep)) << sweep.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Not calibrated: ")) && text.contains(mhz(s.StopFreq)))
        << text.toStdString();
    // its tables list the points measured, none it never reached (no reading of 0, no empty point's level)
    const QRegularExpression where(QStringLiteral("aborted by the operator at (\\d+\\.\\d+) MHz"));
    const QRegularExpressionMatch at = where.match(text);
    ASSERT_TRUE(at.hasMatch()) << text.toStdString();
    EXPECT_EQ(rowsAbove(text, at.captured(1).toDouble()), QStringList()) << text.toStdString();
    if (c.stopLine) {
        EXPECT_TRUE(text.contains(model::frequencyParameterLine(QStringLiteral("Stop Frequency: "), s.StopFreq)))
            << "the sweep's stop as set\n"
            << text.toStdString();
    }
    // the progress stays at the points measured (the PDF's chart is the window's picture with this read-out)
    const QString progress = b.form().find(QStringLiteral("lbProgress"))->caption();
    EXPECT_FALSE(progress.contains(QStringLiteral("100%"))) << progress.toStdString();

    // the PDF: how it ended with the sweep as set and the part not calibrated, that part a deviation
    const QString pdf = shell::savePdfReportOf(report);
    ASSERT_FALSE(pdf.isEmpty());
    const QString read = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    for (const QString& said :
         {QStringLiteral("Calibration report"), QStringLiteral("How the calibration ended"),
          QStringLiteral("Calibration aborted by the operator at"), sweep, QStringLiteral("Not calibrated: "),
          QStringLiteral("(the calibration did not run to its end)")})
        EXPECT_TRUE(read.contains(said)) << said.toStdString() << "\n" << read.left(2500).toStdString();
    EXPECT_FALSE(read.contains(QStringLiteral("Deviations from the method none"))) << read.left(2500).toStdString();
}

const Aborted kAborted[] = {
    {model::App::Radiated, false, "Radiated"},
    {model::App::Conducted, true, "Conducted"},
    {model::App::Automotive, true, "Automotive"},
};

INSTANTIATE_TEST_SUITE_P(Applications, AnAbortedCalibration, ::testing::ValuesIn(kAborted),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo
