// The README's stripline walkthrough, word for word: after the automotive walkthrough's calibration on the
// demo bench, "ISO 11452 - 5" chosen (which puts the sweep back to the standard's own), the walkthrough's
// sweep typed again, the stripline probe chosen, the stripline calibration and the test from its table. The
// window does what the README says: the sweep calibrated is the one typed, not the standard's 846 points,
// and the comment offered for the stripline's table names no injection device.
#include "tests/readme_e2e/automotivesteps.h"

#include "model/leveltables.h"
#include "model/runsteps.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"

#include <QFile>

namespace tarvo::automotive::testing {
namespace {

using namespace tarvo::readme;

// The fixture keeps two cursors into README.md, one for each walkthrough. A cursor only moves
// forward: says() looks for its words after the previous match, so the calls in the test must
// stand in the README's own order.
class StriplineWalkthrough : public AutomotiveSteps {
protected:
    Walkthrough readme{QStringLiteral("stripline")};
    Walkthrough automotive{QStringLiteral("automotive")};

    void SetUp() override {
        AutomotiveSteps::SetUp();
        // A missing walkthrough gives an empty text, in which every says() would fail. The fatal
        // check here ends the test with one clear message instead.
        ASSERT_TRUE(readme.found()) << "README.md has no stripline walkthrough";
    }

    // The PDF report of `report` states the stripline's example budget (the one the program laid out at its
    // start) and none of bulk current injection's, the window's other method.
    static ::testing::AssertionResult statesTheStriplineBudget(const QString& report) {
        // Without the Poppler tools the PDF cannot be read back, so the check passes before any
        // PDF is made. A success proves the budget only where the tools are installed.
        if (!pdfreadback::havePoppler()) return ::testing::AssertionSuccess();
        const QString pdf = shell::savePdfReportOf(report);
        if (pdf.isEmpty()) return ::testing::AssertionFailure() << "no PDF of " << report.toStdString();
        // The "-" sends the text to standard output. simplified() turns line breaks and runs of
        // blanks into single blanks, so a phrase the page wraps is still found.
        const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
        // the example's title and expanded uncertainty (its hand computation: model/tests/labreport_test.cpp)
        const QString title = QStringLiteral("Stripline: the field strength set");
        // With k = 2 the 1.64 dB stands for a combined standard uncertainty of 0.82 dB.
        const QString expanded = QStringLiteral("Expanded uncertainty (k = 2, about 95 %): 1.64 dB");
        // Both stripline phrases must be there and the other method's title must not. Looking for
        // the stripline alone would also accept a report that prints both budgets.
        if (!text.contains(title) || !text.contains(expanded) ||
            text.contains(QStringLiteral("Bulk current injection: the current set")))
            return ::testing::AssertionFailure()
                   << report.toStdString() << " does not state \"" << title.toStdString() << "\", \""
                   << expanded.toStdString() << "\" alone:\n"
                   << text.mid(text.indexOf(QStringLiteral("Measurement uncertainty")), 600).toStdString();
        return ::testing::AssertionSuccess();
    }
};

// Calibration and test share one body because the test run uses the table the calibration writes.
// A says() that finds nothing is a non-fatal failure and leaves the cursor where it was, so the
// later steps are still tried.
TEST_F(StriplineWalkthrough, TheSweepTypedAgainAndATableNamingNoDevice) {
    readme.says(QStringLiteral("do the automotive walkthrough above up to its calibration"));
    calibrateOnTheLimit(automotive);
    // A fatal assertion inside a helper returns only from that helper, so the body has to ask for
    // it and stop here itself.
    ASSERT_FALSE(HasFatalFailure());
    // shown() and unnamed() go through every record kept. Boxes left from the automotive
    // calibration would spoil the counts of exactly one below.
    dialogs.clearRecords();
    // A reference, not a copy: the checks below read what the window has put into the settings
    // since.
    const model::TestSettings& s = store().AutoSettings;

    readme.says(QStringLiteral("on Setups choose \"ISO 11452 - 5\""));
    QApplication::setActiveWindow(window->window());  // back in the window after the limit editor
    QApplication::processEvents();
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setups")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("ISO 11452 - 5")));
    readme.says(QStringLiteral("0.09 to 400 MHz in 1 % steps, 846 points"));
    EXPECT_FLOAT_EQ(s.StartFreq, 0.09f);
    EXPECT_FLOAT_EQ(s.StopFreq, 400);
    EXPECT_FLOAT_EQ(s.StepPercent, 1);
    // The count fits the arithmetic: 844 steps of 1 % take 0.09 to about 399.5, which makes 845
    // points, and the stop frequency itself is the 846th.
    EXPECT_EQ((model::CalGrid{s.StartFreq, s.StopFreq, s.StepPercent, true}.points().size()), 846u);
    readme.says(QStringLiteral("on Settings type Start 1, Stop 180, Step 5 again"));
    // Choosing the standard has just replaced the sweep, so without this the calibration would
    // cover 0.09 to 400 MHz.
    typeTheSweep();
    ASSERT_FALSE(HasFatalFailure());
    readme.says(QStringLiteral("on Components double-click BENCH STRIPLINE PROBE on Field Meters"));
    // The 2 is the index of the GridComps grid searched for the name, and it has to belong to the
    // tab named beside it.
    doubleClickInstrument(*window, QStringLiteral("Field Meters"), 2, kStripProbe);
    ASSERT_TRUE(model::instruments().SelFieldMeter);
    EXPECT_EQ(model::instruments().SelFieldMeter->InstrName, kStripProbe);
    readme.says(QStringLiteral("and BENCH DUAL METER on Power Meters"));
    doubleClickInstrument(*window, QStringLiteral("Power Meters"), 1, kDualMeter);
    ASSERT_TRUE(model::instruments().SelPowerMeter);
    EXPECT_EQ(model::instruments().SelPowerMeter->InstrName, kDualMeter);

    readme.says(QStringLiteral("on the \"Setup table\" tab choose \"Make automatic table\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setup table")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("Make automatic table")));
    readme.says(QStringLiteral("(its name is tab_30"));
    EXPECT_EQ(window->textBox(QStringLiteral("tbMakeFile"))->text().trimmed(), "tab_30");
    readme.says(QStringLiteral("its comment \"Table Automatic\""));
    EXPECT_EQ(window->textBox(QStringLiteral("tbMakeComment"))->text(), "Table Automatic");
    readme.says(QStringLiteral("press \"Start Cal\""));
    readme.says(QStringLiteral("\"Would you like to save this sweep?\": No"));
    // Answers are set before the button is clicked, because the boxes come up during the run. Each
    // call also adds the text to the named ones, which unnamed() leaves out.
    boxes.answer(QStringLiteral("Would you like to save this sweep?"), vbNo);
    readme.says(QStringLiteral("\"Calibration Finished\""));
    boxes.answer(QStringLiteral("Calibration Finished"));
    // Taken before the start, so that generatorStates() below leaves out the commands of the
    // earlier automotive calibration.
    const int calibrationFrom = commandCount();
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Cal")));
    ASSERT_TRUE(runToEnd()) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Calibration Finished")), 1) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    // the sweep typed: 1 to 180 MHz in 5 % steps
    float lowest = 1e9f, highest = 0;
    // The starting values lie outside the sweep, so the first state replaces both. With no state
    // at all, lowest stays at 1e9 and the check below fails.
    for (const GenState& g : generatorStates(calibrationFrom)) {
        lowest = std::min(lowest, g.freq);
        highest = std::max(highest, g.freq);
    }
    EXPECT_FLOAT_EQ(lowest, 1);
    // Only an upper bound, with a little room for float rounding: 5 % steps from 1 MHz reach about
    // 176.2 after 106 steps, and the next would be about 185.
    EXPECT_LE(highest, 180.001f);
    readme.says(QStringLiteral("Calibrations/tab_30.A5T"));
    model::AutoTable t;
    ASSERT_TRUE(
        model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")), QStringLiteral("tab_30.A5T"), t));
    EXPECT_EQ(t.StartFreq, 1);
    EXPECT_EQ(t.StopFreq, 180);
    EXPECT_EQ(t.Comment.trimmed(), "Table Automatic");
    // The empty device is what the test run asks about further down.
    EXPECT_EQ(t.Device.trimmed(), QString());
    readme.says(QStringLiteral("Reports/tab_30 "));
    // The blank before the star keeps out reports of longer names, such as tab_301.
    EXPECT_EQ(reportCount(bench->folder(), QStringLiteral("tab_30 *.WHL")), 1);
    readme.says(
        QStringLiteral("Its PDF report (File > \"PDF report of the last run\") states the stripline's "
                       "uncertainty budget, \"Stripline: the field strength set\""));
    readme.says(QStringLiteral("not bulk current injection's"));
    // Checked before the test starts, while the last run is still the calibration.
    EXPECT_TRUE(statesTheStriplineBudget(shell::lastRun().reportPath));

    readme.says(QStringLiteral("choose it again on Settings before the test"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    pick(window->combo(QStringLiteral("cbModName")), QStringLiteral("Int AM 1KHz"));
    EXPECT_EQ(s.ModIndex, 1);
    readme.says(QStringLiteral("Test as in step 5 (the dual meter is chosen already), with the title STRIP1"));
    readme.says(QStringLiteral("\"Selected Calibration Table is \"tab_30\", would you like to change it?\": No"));
    // No keeps tab_30, the table just calibrated, for the test.
    boxes.answer(QStringLiteral("Selected Calibration Table is \"tab_30\", would you like to change it?"), vbNo);
    readme.says(QStringLiteral("\"No device registered in this table, continue anyway ?\""));
    readme.says(QStringLiteral("answer OK"));
    boxes.answer(QStringLiteral("No device registered in this table, continue anyway ?"), vbOK);
    readme.says(QStringLiteral("\"Would you like to save this sweep?\": No"));
    readme.says(QStringLiteral("\"Test Finished\""));
    boxes.answer(QStringLiteral("Test Finished"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
    // Start Test leaves the information dialog open. The title and Done have to come before
    // runToEnd() can see the run through.
    informationDone(boxes, QStringLiteral("STRIP1"));
    ASSERT_TRUE(runToEnd()) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("No device registered in this table, continue anyway ?")), 1)
        << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
    // The records were last cleared before the standard was chosen, so this covers the boxes of
    // the calibration and of the test.
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    readme.says(QStringLiteral("\"30.0 V\""));
    EXPECT_EQ(window->textBox(QStringLiteral("tbTableData"), 3)->text().trimmed(), "30.0 V");
    EXPECT_FALSE(rfOnAtSimulator());
    readme.says(QStringLiteral("The test's PDF report states the stripline's budget too"));
    // Kept in a variable because the same report is made into a PDF a second time after its budget
    // file is gone.
    const QString report = shell::lastRun().reportPath;
    EXPECT_TRUE(statesTheStriplineBudget(report));
    readme.says(
        QStringLiteral("with no `Uncertainty/Stripline.budget` it says \"Not stated: no uncertainty budget "
                       "is kept for ISO 11452-5 stripline\""));
    // This comes last because the checks above need the budget. The removal fails if the file does
    // not exist, so it also shows that the budget was kept under this name.
    ASSERT_TRUE(QFile::remove(bench->path(QStringLiteral("Uncertainty/Stripline.budget"))));
    const QString pdf = shell::savePdfReportOf(report);
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Not stated: no uncertainty budget is kept for ISO 11452-5 stripline")))
        << text.mid(text.indexOf(QStringLiteral("Measurement uncertainty")), 400).toStdString();
    // With its own budget gone, the report must not fall back on the other method's. The shorter
    // phrase catches any mention of it, not just the budget's title.
    EXPECT_FALSE(text.contains(QStringLiteral("Bulk current injection"))) << text.toStdString();
}

}  // namespace
}  // namespace tarvo::automotive::testing
