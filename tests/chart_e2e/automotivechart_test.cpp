// What the automotive window's chart and its report draw is what was measured, on the demo's bench: the
// bulk-current-injection test from the calibration on the demo limit reads forward and reverse powers
// above the chart's dBm axis; each lies where the chart shows it or the legend and the PDF's chart page say
// it lies off the chart, and the PDF states the values the results hold.
#include "tests/chart_e2e/chartread.h"
#include "tests/readme_e2e/automotivesteps.h"

#include "charts/chartlegend.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"

namespace tarvo::automotive::testing {
namespace {

using namespace tarvo::readme;
using namespace tarvo::chartread;

class AutomotiveChart : public AutomotiveSteps {
protected:
    Walkthrough automotive{QStringLiteral("automotive")};
};

TEST_F(AutomotiveChart, APowerOverTheDbmAxisIsMarkedOffTheChartAndItsValuesStated) {
    calibrateOnTheLimit(automotive);
    ASSERT_FALSE(HasFatalFailure());
    dialogs.clearRecords();
    doubleClickInstrument(*window, QStringLiteral("Power Meters"), 1, kDualMeter);
    QApplication::setActiveWindow(window->window());
    QApplication::processEvents();
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    pick(window->combo(QStringLiteral("cbModName")), QStringLiteral("Int AM 1KHz"));
    typeBeside(*window, QStringLiteral("Depth"), QStringLiteral("80"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
    boxes.answer(QStringLiteral("Selected Calibration Table is \"tab_BENCH100\", would you like to change it?"), vbNo);
    boxes.answer(QStringLiteral("Would you like to save this sweep?"), vbNo);
    boxes.answer(QStringLiteral("Test Finished"));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
    informationDone(boxes, QStringLiteral("BCI1"));
    ASSERT_TRUE(runToEnd()) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();

    // each power the legend names: on the dBm axis as its labels read, or marked off the chart
    const Axis dbm = axisOf(*window, QStringLiteral("lbGrY"));
    ASSERT_GT(dbm.top, dbm.bottom) << dbm.labels.join(' ').toStdString();
    int marked = 0;
    for (const QString& power : {QStringLiteral("Forward"), QStringLiteral("Reverse")}) {
        const QString name = power + QStringLiteral(" (dBm)");
        const std::vector<double> values = resultValues(power, QStringLiteral("dBm"));
        ASSERT_FALSE(values.empty()) << name.toStdString();
        const auto [least, most] = std::minmax_element(values.begin(), values.end());
        std::optional<charts::LegendEntry> entry;
        for (const charts::LegendEntry& e : charts::legendEntries())
            if (e.name == name) entry = e;
        ASSERT_TRUE(entry) << name.toStdString();
        const QString expected = *least > dbm.top  ? QStringLiteral("above the chart")
                                 : *most > dbm.top ? QStringLiteral("partly above the chart")
                                                   : QString();
        EXPECT_EQ(entry->offChart.toStdString(), expected.toStdString())
            << name.toStdString() << " " << *least << " to " << *most << " on " << dbm.labels.join(' ').toStdString();
        marked += entry->offChart.isEmpty() ? 0 : 1;
    }
    EXPECT_GE(marked, 1) << "the demo's forward power lies over the chart's top";
    QApplication::processEvents();
    EXPECT_TRUE(window->window()->grab().save(
        testsupport::artifactPath(QStringLiteral("automotive_powers_off_the_chart.png"))));

    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils (pdftotext) is not installed";
    const QString pdf = shell::savePdfReportOf(shell::lastRun().reportPath);
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    const std::optional<Range> axis = statedAxis(text, QStringLiteral("Level"), QStringLiteral("dBm"));
    ASSERT_TRUE(axis) << text.left(2000).toStdString();
    EXPECT_EQ(axis->least, dbm.bottom);
    EXPECT_EQ(axis->most, dbm.top);
    for (const QString& power : {QStringLiteral("Forward"), QStringLiteral("Reverse")}) {
        const QString name = power + QStringLiteral(" (dBm)");
        const std::vector<double> values = resultValues(power, QStringLiteral("dBm"));
        const auto [least, most] = std::minmax_element(values.begin(), values.end());
        const std::optional<Range> stated = statedRange(text, name, QStringLiteral("dBm"));
        ASSERT_TRUE(stated) << name.toStdString() << "\n" << text.left(2000).toStdString();
        EXPECT_NEAR(stated->least, *least, 0.06) << name.toStdString();
        EXPECT_NEAR(stated->most, *most, 0.06) << name.toStdString();
        EXPECT_EQ(stated->rest.isEmpty(), *most <= dbm.top) << name.toStdString() << stated->rest.toStdString();
    }
}

}  // namespace
}  // namespace tarvo::automotive::testing
