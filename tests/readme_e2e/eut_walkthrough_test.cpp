// The README's walkthrough "Watching the EUT", word for word: after the automotive walkthrough's
// calibration on the demo bench, the EUT monitoring dialog filled in from the automotive window's File
// menu (the demo EUT's check program as a command channel, threshold search), the test from the table
// watching it, then its report, results file and PDF read back: NOGO at the three weak frequencies and
// nowhere else, each threshold within a fine step of the EUT's curve.
#include "tests/readme_e2e/automotivesteps.h"

#include "charts/chartlegend.h"
#include "dialogs/eutmonitoring.h"
#include "model/results.h"
#include "shell/launcher.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"

#include <cmath>

namespace tarvo::automotive::testing {
namespace {

using namespace tarvo::readme;

class EutWalkthrough : public AutomotiveSteps {
protected:
    // Two sections of the README are followed: this one by the test itself, the automotive one by
    // calibrateOnTheLimit(), which makes the table the test then runs from.
    Walkthrough readme{QStringLiteral("eut")};
    Walkthrough automotive{QStringLiteral("automotive")};

    QString benchText() const override {
        // the run's clock is not real time: the EUT recovers at once once the disturbance falls
        QString text = testbench::demoBenchText();
        // Whatever whole number the demo's text gives is replaced, so "recovery-ms = 250" would
        // become "recovery-ms = 0"; the rest of the bench stays the demo's. The dialog's own
        // Recovery time of 1000 ms is not touched by this.
        text.replace(QRegularExpression(QStringLiteral("recovery-ms\\s*=\\s*\\d+")), QStringLiteral("recovery-ms = 0"));
        return text;
    }
    void SetUp() override {
        AutomotiveSteps::SetUp();
        // launcherDialogs() is shared state outside the fixture: the menu entry reaches the dialog
        // through this hook, so it has to be set before the test chooses the entry.
        shell::launcherDialogs().eutMonitoring = [](const QString& path) { setup::showEutMonitoringDialog(path); };
        ASSERT_TRUE(readme.found()) << "README.md has no EUT walkthrough";
    }
    void TearDown() override {
        // The hook is taken back before the base is torn down, so that it does not stay set for a
        // later test in the same process.
        shell::launcherDialogs().eutMonitoring = nullptr;
        AutomotiveSteps::TearDown();
    }
};

// The EUT's weak frequencies of the demo bench (its bands each hold one point of the sweep).
const double kWeakMhz[] = {19.61, 103.03, 152.23};
constexpr double kCurveMa = 50;  // the EUT's curve in its bands

// The sweep's frequencies are computed by steps and not exactly the rounded figures of the table:
// 19.613 MHz differs from 19.61 by 0.003, within the 0.01 allowed, and counts as weak.
bool weak(double mhz) {
    for (double f : kWeakMhz)
        if (std::abs(mhz - f) < 0.01) return true;
    return false;
}

TEST_F(EutWalkthrough, AThresholdSearchFindsTheDemoEutsThreeWeakFrequencies) {
    readme.says(QStringLiteral("do the automotive walkthrough above up to its calibration"));
    calibrateOnTheLimit(automotive);
    // A failed ASSERT in the calibration helper ends only the helper; without this check the test
    // would go on without its table.
    ASSERT_FALSE(HasFatalFailure());
    dialogs.clearRecords();
    readme.says(QStringLiteral("double-click BENCH DUAL METER on Power Meters"));
    doubleClickInstrument(*window, QStringLiteral("Power Meters"), 1, kDualMeter);
    readme.says(QStringLiteral("on Settings choose Modulation \"Int AM 1KHz\", Depth 80"));
    QApplication::setActiveWindow(window->window());  // back in the window after the limit editor
    QApplication::processEvents();
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    pick(window->combo(QStringLiteral("cbModName")), QStringLiteral("Int AM 1KHz"));
    typeBeside(*window, QStringLiteral("Depth"), QStringLiteral("80"));

    readme.says(QStringLiteral("in the automotive window File > \"EUT monitoring...\""));
    ASSERT_NE(window->menu(QStringLiteral("mnuEutMonitoring")), nullptr);
    EXPECT_EQ(window->menu(QStringLiteral("mnuEutMonitoring"))->caption(), "EUT monitoring...");
    window->menu(QStringLiteral("mnuEutMonitoring"))->click();
    QApplication::processEvents();
    // The dialog is not owned here: the pointer is asked for after the menu's events have run, and
    // is not to be used once OK has closed the dialog, when the same call gives null.
    setup::SetEutMonitoring* d = setup::eutMonitoringDialog();
    ASSERT_NE(d, nullptr);
    readme.says(QStringLiteral("For Channel 1 choose the Kind \"Command\""));
    // The 0 is the channel's row, counted from 0, so it is the README's Channel 1; the boxes below
    // take the same index.
    d->combo(QStringLiteral("cboKind"), 0)->operatorSelect(setup::SetEutMonitoring::Command);
    readme.says(QStringLiteral("type the Name EUT and the Program Checks/tarvo-eutcheck"));
    d->textBox(QStringLiteral("tbName"), 0)->operatorType(QStringLiteral("EUT"));
    d->textBox(QStringLiteral("tbProgram"), 0)->operatorType(QStringLiteral("Checks/tarvo-eutcheck"));
    readme.says(QStringLiteral("choose the Criterion \"Within a window\" and type Low 11, High 13, Unit V"));
    d->combo(QStringLiteral("cboCriterion"), 0)->operatorSelect(int(model::Criterion::Window));
    // The window decides the verdict: a reading between 11 and 13 V is within it, while the 0.4 V
    // in the report's line at 19.613 MHz lies below Low and makes the point NOGO.
    d->textBox(QStringLiteral("tbLow"), 0)->operatorType(QStringLiteral("11"));
    d->textBox(QStringLiteral("tbHigh"), 0)->operatorType(QStringLiteral("13"));
    d->textBox(QStringLiteral("tbUnit"), 0)->operatorType(QStringLiteral("V"));
    readme.says(QStringLiteral("Leave \"At the end of each point's dwell\""));
    EXPECT_TRUE(d->option(QStringLiteral("optWhen"), 0)->value());
    readme.says(QStringLiteral("choose On NOGO \"Threshold search\""));
    ASSERT_TRUE(chooseOption(*d, QStringLiteral("Threshold search")));
    readme.says(QStringLiteral("(Step 2 dB, Fine step 0.5 dB, Recovery time 1000 ms, Floor 20 dB"));
    // These four are left as the dialog offers them, so they are checked and not typed. The search
    // runs with them, and the fine step of 0.5 dB sets the bound on the thresholds further down.
    EXPECT_EQ(d->textBox(QStringLiteral("tbSearchStep"))->text(), "2");
    EXPECT_EQ(d->textBox(QStringLiteral("tbFineStep"))->text(), "0.5");
    EXPECT_EQ(d->textBox(QStringLiteral("tbRecovery"))->text(), "1000");
    EXPECT_EQ(d->textBox(QStringLiteral("tbFloor"))->text(), "20");
    readme.says(QStringLiteral("press OK"));
    ASSERT_TRUE(clickButton(*d, QStringLiteral("OK")));
    QApplication::processEvents();
    EXPECT_EQ(setup::eutMonitoringDialog(), nullptr) << dialogs.last().text.toStdString();

    readme.says(QStringLiteral("on the Measure tab press \"Start Test\""));
    QApplication::setActiveWindow(window->window());
    QApplication::processEvents();
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
    readme.says(QStringLiteral("\"Selected Calibration Table is \"tab_BENCH100\", would you like to change it?\": No"));
    // The answers are all in place before Start Test is pressed, since the first question comes up
    // before the title is typed and the other two as the run ends.
    boxes.answer(QStringLiteral("Selected Calibration Table is \"tab_BENCH100\", would you like to change it?"), vbNo);
    readme.says(QStringLiteral("type the title BCI2"));
    readme.says(QStringLiteral("\"Would you like to save this sweep?\": No, then \"Test Finished\""));
    boxes.answer(QStringLiteral("Would you like to save this sweep?"), vbNo);
    boxes.answer(QStringLiteral("Test Finished"));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
    informationDone(boxes, QStringLiteral("BCI2"));
    ASSERT_TRUE(runToEnd()) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    // Asked of the generator simulator and not of the window, so this holds for the output itself
    // once the run has ended.
    EXPECT_FALSE(rfOnAtSimulator());

    // every row its verdict; NOGO exactly at the weak frequencies, each threshold within a fine step of
    // the curve (in mA, as the row gives it)
    int nogo = 0;
    for (const model::ResultPoint& row : model::theResults().points()) {
        // A row without a verdict ends the test here, before the optional is followed.
        ASSERT_TRUE(row.eut) << row.freq << " MHz";
        const bool isNogo = row.eut->verdict == QLatin1String("NOGO");
        // Comparing the two truth values catches both a weak frequency that passed and a sound one
        // marked NOGO.
        EXPECT_EQ(isNogo, weak(row.freq)) << row.freq << " MHz: " << row.eut->verdict.toStdString();
        if (!isNogo) continue;
        ++nogo;
        ASSERT_TRUE(row.eut->thresholdQuantity && row.eut->thresholdQuantity->value) << row.freq << " MHz";
        const double thresholdMa = *row.eut->thresholdQuantity->value;
        EXPECT_EQ(row.eut->thresholdQuantity->unit, "mA");
        EXPECT_LT(thresholdMa, kCurveMa) << row.freq << " MHz";
        // Together with the line above this puts the threshold between 0.6 dB below the curve and
        // the curve: 50 mA x 10^(-0.6/20) is about 46.7 mA. The 47.315 mA of the report's line is
        // 0.48 dB below and fits. The 0.1 dB is a margin on top of the fine step.
        EXPECT_GT(20 * std::log10(thresholdMa / kCurveMa), -0.5 - 0.1) << row.freq << " MHz";
    }
    // The loop judges only the rows that are there; the count also catches a weak frequency for
    // which the sweep has no row.
    EXPECT_EQ(nogo, 3);

    readme.says(QStringLiteral(
        "the chart marks the NOGO points (\"EUT NOGO\" in its legend, dark cyan) and draws the thresholds"));
    QStringList legend;
    for (const charts::LegendEntry& e : charts::legendEntries()) legend << e.name;
    EXPECT_TRUE(legend.contains(QStringLiteral("EUT NOGO")) && legend.contains(QStringLiteral("EUT threshold")))
        << legend.join(QStringLiteral(", ")).toStdString();

    readme.says(QStringLiteral("The report `Reports/BCI2.txt` ends with one line per NOGO point"));
    const QStringList report = files::readTextLines(bench->path(QStringLiteral("Reports/BCI2.txt")));
    // Needed before the last three lines are indexed from the end: a shorter report would give a
    // negative index.
    ASSERT_GE(report.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(report[report.size() - 3 + i].startsWith("EUT NOGO at "))
            << report[report.size() - 3 + i].toStdString();
    readme.says(
        QStringLiteral("(\"EUT NOGO at 19.613 MHz, -5.7 dBm: \"EUT\" 0.4 V; threshold -12.2 dBm (6.5 dB "
                       "below, 47.315 mA scaled from the table)\""));
    // The first of the three lines is the lowest weak frequency. Its figures agree with each
    // other: -5.7 dBm less 6.5 dB is -12.2 dBm.
    EXPECT_EQ(report[report.size() - 3],
              "EUT NOGO at 19.613 MHz, -5.7 dBm: \"EUT\" 0.4 V; threshold -12.2 dBm (6.5 dB below, 47.315 mA scaled "
              "from the table)")
        << report[report.size() - 3].toStdString();
    readme.says(QStringLiteral("the results file `Reports/BCI2.csv` gives every row its verdict"));
    const QStringList csv = files::readTextLines(bench->path(QStringLiteral("Reports/BCI2.csv")));
    // first() must not be called on an empty list; the line it gives is the header, where the
    // column names are looked for.
    ASSERT_FALSE(csv.isEmpty());
    EXPECT_TRUE(csv.first().contains(QStringLiteral("EUT"))) << csv.first().toStdString();
    readme.says(QStringLiteral("(\"Threshold scaled from the table (mA)\")"));
    EXPECT_TRUE(csv.first().contains(QStringLiteral("Threshold scaled from the table (mA)")))
        << csv.first().toStdString();

    readme.says(QStringLiteral("the launcher's File > \"PDF report of the last run\" writes `Reports/BCI2.pdf`"));
    // GTEST_SKIP leaves the test at once, so it stands after the checks that need no PDF; a
    // failure noted by one of them still counts as a failure.
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils (pdftotext) is not installed";
    const QString pdf = shell::savePdfReportOf(bench->path(QStringLiteral("Reports/BCI2.txt")));
    ASSERT_FALSE(pdf.isEmpty());
    // The text is folded to single spaces, so that a phrase broken over two lines of the PDF is
    // still found.
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    readme.says(QStringLiteral("\"EUT behaviour\""));
    EXPECT_TRUE(text.contains(QStringLiteral("EUT behaviour"))) << text.right(800).toStdString();
    readme.says(QStringLiteral("\"3 NOGO points\""));
    EXPECT_TRUE(text.contains(QStringLiteral("3 NOGO points"))) << text.right(800).toStdString();
}

}  // namespace
}  // namespace tarvo::automotive::testing
