// What the radiated window's chart and its report draw is what was measured, on the demo's bench (the
// real TarvoQ51 on the generator simulator, the bench's meter programs), the window opened from the
// launcher and worked with the operator's hands: a test from the table reads its forward power as the
// field it gives, far above the field axis: the legend and the PDF say it lies above the chart.
#include "tests/chart_e2e/chartread.h"
#include "tests/readme_e2e/radiatedsteps.h"

#include "charts/chartlegend.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"

namespace tarvo::radiated::e2e {
namespace {

using namespace tarvo::readme;
using namespace tarvo::chartread;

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
