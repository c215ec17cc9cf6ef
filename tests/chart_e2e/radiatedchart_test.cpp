// What the radiated window's chart and its report draw is what was measured, on the demo's bench (the
// real TarvoQ51 on the generator simulator, the bench's meter programs), the window opened from the
// launcher and worked with the operator's hands:
// - a closed-loop test from the demo's 801-3-84 settings file (File > Open setting) draws its field on the
//   scale its field axis reads, at the values its results hold, whatever the window did before: opened
//   afresh, a calibration just made, or a test from that calibration's table; the PDF's chart page states
//   the axis as its labels read and the field's values as the results hold them;
// - a test from the table reads its forward power as the field it gives, far above the field axis: the
//   legend and the PDF say it lies above the chart.
#include "tests/chart_e2e/chartread.h"
#include "tests/readme_e2e/radiatedsteps.h"

#include "charts/chartlegend.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"

namespace tarvo::radiated::e2e {
namespace {

using namespace tarvo::readme;
using namespace tarvo::chartread;

enum class Before { FreshWindow, Calibration, TestFromTheCalibration };

struct ClosedLoopCase {
    const char* name;
    Before before;
};

class RadiatedChart : public RadiatedSteps {
protected:
    // "4 Points - 100%", 80 to 100 MHz in 5 % steps, the table CAL made over the four positions.
    void calibrate() {
        ASSERT_TRUE(clickTab(*window, QStringLiteral("Setups")));
        ASSERT_TRUE(chooseOption(*window, QStringLiteral("4 Points - 100%")));
        ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
        typeBeside(*window, QStringLiteral("Start"), QStringLiteral("80"));
        typeBeside(*window, QStringLiteral("Stop"), QStringLiteral("100"));
        typeBeside(*window, QStringLiteral("Step"), QStringLiteral("5"));
        typeBeside(*window, QStringLiteral("Dwelltime"), QStringLiteral("100"));
        ASSERT_EQ(store().RadSettings.StopFreq, 100);
        ASSERT_TRUE(clickTab(*window, QStringLiteral("Setup table")));
        ASSERT_TRUE(chooseOption(*window, QStringLiteral("Make automatic table")));
        typeInto(window->textBox(QStringLiteral("tbMakeFile")), QStringLiteral("CAL"));
        boxes.answer(QStringLiteral("Be aware set limit will be multiplied by 1.8 during calibration."));
        boxes.answer(QStringLiteral("Move to position"));
        boxes.answer(QStringLiteral("Test Finished"));
        ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Cal")));
        ASSERT_TRUE(runUntilIdle()) << boxes.all().toStdString();
        ASSERT_EQ(moves.size(), 4) << boxes.all().toStdString();
        ASSERT_TRUE(QFileInfo::exists(path(QStringLiteral("Calibrations/CAL.FAC")))) << boxes.all().toStdString();
    }
    // The test from CAL.FAC, modulated, titled `title`.
    void testFromTheTable(const QString& title) {
        ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
        pick(window->combo(QStringLiteral("cbModName")), QStringLiteral("Int AM 1kHz"));
        typeBeside(*window, QStringLiteral("Depth"), QStringLiteral("80"));
        ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
        boxes.answer(QStringLiteral("No Calibration Table selected"));
        dialogs.queueFile(path(QStringLiteral("Calibrations/CAL.FAC")));
        ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
        informationDone(boxes, title);
        ASSERT_TRUE(runUntilIdle()) << boxes.all().toStdString();
    }
    // File > Open setting 801-3-84.TST, the probe at position 1, Stop 100, the test titled `title`.
    void closedLoopTest(const QString& title) {
        dialogs.queueFile(path(QStringLiteral("Var/801-3-84.TST")));
        ASSERT_TRUE(chooseMenu(*window, QStringLiteral("File"), QStringLiteral("Open setting")));
        ASSERT_EQ(store().RadSettings.StandardMode, 0) << "the closed loop, no table";
        ASSERT_TRUE(bench->set(QStringLiteral("radiated.probe-position"), QStringLiteral("1")));
        ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
        typeBeside(*window, QStringLiteral("Stop"), QStringLiteral("100"));
        ASSERT_EQ(store().RadSettings.StopFreq, 100);
        ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
        ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
        informationDone(boxes, title);
        ASSERT_TRUE(runUntilIdle()) << boxes.all().toStdString();
    }
    // The test ended; the operator is back in the window.
    void finished(const QString& title) {
        EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
        EXPECT_TRUE(rfLastOff());
        EXPECT_TRUE(shell::lastRun().reportPath.endsWith(title + QStringLiteral(".txt")));
        dialogs.clearRecords();
        backInTheWindow();
    }
    void backInTheWindow() {
        QApplication::setActiveWindow(window->window());
        QApplication::processEvents();
    }
    // The PDF report of the last run, as pdftotext reads it (empty without poppler).
    QString pdfText() {
        if (!pdfreadback::havePoppler()) return {};
        const QString pdf = shell::savePdfReportOf(shell::lastRun().reportPath);
        EXPECT_FALSE(pdf.isEmpty());
        return pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    }
    std::optional<charts::LegendEntry> legendEntry(const QString& name) const {
        for (const charts::LegendEntry& e : charts::legendEntries())
            if (e.name == name) return e;
        return std::nullopt;
    }
};

class ClosedLoopChart : public RadiatedChart, public ::testing::WithParamInterface<ClosedLoopCase> {};

TEST_P(ClosedLoopChart, DrawsTheFieldOnTheScaleItsAxisReadsAtTheValuesItsResultsHold) {
    open();
    backInTheWindow();
    if (GetParam().before != Before::FreshWindow) {
        calibrate();
        ASSERT_FALSE(HasFatalFailure());
        dialogs.clearRecords();
        backInTheWindow();
    }
    if (GetParam().before == Before::TestFromTheCalibration) {
        testFromTheTable(QStringLiteral("RAD1"));
        ASSERT_FALSE(HasFatalFailure());
        finished(QStringLiteral("RAD1"));
    }
    closedLoopTest(QStringLiteral("RAD2"));
    ASSERT_FALSE(HasFatalFailure());
    finished(QStringLiteral("RAD2"));
    screenshot(QStringLiteral("radiated_closed_loop_chart_") + QLatin1String(GetParam().name) + QStringLiteral(".png"));

    // the field axis as its labels read: a scale, not eleven zeros
    const Axis axis = axisOf(*window, QStringLiteral("lbGrVmY"));
    EXPECT_GT(axis.top, axis.bottom) << axis.labels.join(' ').toStdString();
    // the field drawn where the results say it was measured (10 to 11 V/m: the level and its tolerance)
    const std::vector<double> measured = resultValues(QStringLiteral("Field"), QStringLiteral("V/m"));
    ASSERT_GE(measured.size(), 5u);
    const std::vector<double> drawn = drawnValues(*window, store().RadDisplay.TraceStyles[3].Color, axis);
    ASSERT_GT(drawn.size(), 50u) << "the field trace is on the chart";
    EXPECT_NEAR(median(drawn), median(measured), 0.25) << axis.labels.join(' ').toStdString();
    const auto [least, most] = std::minmax_element(measured.begin(), measured.end());
    const auto [lowest, highest] = std::minmax_element(drawn.begin(), drawn.end());
    EXPECT_GT(*lowest, *least - 0.25) << axis.labels.join(' ').toStdString();
    EXPECT_LT(*highest, *most + 0.25) << axis.labels.join(' ').toStdString();
    const std::optional<charts::LegendEntry> field = legendEntry(QStringLiteral("Field (V/m)"));
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->offChart.isEmpty()) << field->offChart.toStdString();

    // the report's chart page: the axis as its labels read, the field as its results hold it
    const QString text = pdfText();
    if (text.isEmpty()) GTEST_SKIP() << "poppler-utils (pdftotext) is not installed";
    const std::optional<Range> statedAxisEnds = statedAxis(text, QStringLiteral("field"), QStringLiteral("V/m"));
    ASSERT_TRUE(statedAxisEnds) << text.left(2000).toStdString();
    EXPECT_EQ(statedAxisEnds->least, axis.bottom);
    EXPECT_EQ(statedAxisEnds->most, axis.top);
    const std::optional<Range> stated = statedRange(text, QStringLiteral("Field (V/m)"), QStringLiteral("V/m"));
    ASSERT_TRUE(stated) << text.left(2000).toStdString();
    EXPECT_NEAR(stated->least, *least, 0.011);
    EXPECT_NEAR(stated->most, *most, 0.011);
    EXPECT_TRUE(stated->rest.isEmpty()) << stated->rest.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Radiated, ClosedLoopChart,
                         ::testing::Values(ClosedLoopCase{"InAFreshWindow", Before::FreshWindow},
                                           ClosedLoopCase{"AfterACalibration", Before::Calibration},
                                           ClosedLoopCase{"AfterATestFromTheCalibration",
                                                          Before::TestFromTheCalibration}),
                         [](const auto& info) { return std::string(info.param.name); });

// The test from the table reads its forward power as the field it gives at the antenna's distance (the
// calibration left "Measures Power/field" on V/m), some 33 to 47 V/m over a field axis of the test level:
// drawn above the chart, where it cannot be seen, and said so in the legend and on the report's chart page.
TEST_F(RadiatedChart, TheForwardReadAsAFieldOverTheFieldAxisIsMarkedOffTheChart) {
    open();
    backInTheWindow();
    calibrate();
    ASSERT_FALSE(HasFatalFailure());
    dialogs.clearRecords();
    backInTheWindow();
    testFromTheTable(QStringLiteral("RAD1"));
    ASSERT_FALSE(HasFatalFailure());
    finished(QStringLiteral("RAD1"));

    const Axis axis = axisOf(*window, QStringLiteral("lbGrVmY"));
    const std::vector<double> forward = resultValues(QStringLiteral("Forward"), QStringLiteral("V/m"));
    ASSERT_GE(forward.size(), 5u);
    const auto [least, most] = std::minmax_element(forward.begin(), forward.end());
    ASSERT_GT(*least, axis.top) << "the bench's forward field lies above the axis: "
                                << axis.labels.join(' ').toStdString();
    const std::optional<charts::LegendEntry> entry = legendEntry(QStringLiteral("Forward (V/m)"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->offChart.toStdString(), "above the chart");
    // the axis the traces it holds are drawn on: the field, the generator level and the reverse on it
    for (const QString& held : {QStringLiteral("Generator level (dBm)"), QStringLiteral("Reverse (dBm)")}) {
        const std::optional<charts::LegendEntry> e = legendEntry(held);
        ASSERT_TRUE(e) << held.toStdString();
        EXPECT_TRUE(e->offChart.isEmpty()) << held.toStdString() << ": " << e->offChart.toStdString();
    }
    screenshot(QStringLiteral("radiated_forward_field_off_the_chart.png"));

    const QString text = pdfText();
    if (text.isEmpty()) GTEST_SKIP() << "poppler-utils (pdftotext) is not installed";
    const std::optional<Range> stated = statedRange(text, QStringLiteral("Forward (V/m)"), QStringLiteral("V/m"));
    ASSERT_TRUE(stated) << text.left(2000).toStdString();
    EXPECT_NEAR(stated->least, *least, 0.06);
    EXPECT_NEAR(stated->most, *most, 0.06);
    EXPECT_EQ(stated->rest.toStdString(), ", above the chart");
}

}  // namespace
}  // namespace tarvo::radiated::e2e
