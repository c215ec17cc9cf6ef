// The EUT's marks belong to the test that made them, through the tests of the three applications on the
// simulated bench (the real windows, the real TarvoQ51 on the generator simulator): a watched test marks
// its NOGO points and draws its thresholds on the chart; a calibration started next in the same window
// draws its own chart without them, and the picture and the PDF of its report, which the lab files with
// the table, show and state none of them.
#include "charts/chartlegend.h"
#include "charts/eutmarks.h"
#include "fakeeut.h"
#include "platform/forms/units.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "store/store.h"
#include "tests/levellings_e2e/levellingbench.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvo::eut {
namespace {

using levellings::Kind;
using model::App;
using runcore::RunPhase;

struct MarksCase {
    const char* name;
    App app;
    Kind kind;
};

const MarksCase kMarks[] = {
    {"Radiated", App::Radiated, Kind::TableTest},
    {"Conducted", App::Conducted, Kind::TableTest},
    {"AutomotiveBci", App::Automotive, Kind::TableTest},
};

class MarksOfATest : public WithFakeEut<MarksCase> {
protected:
    QStringList legendNames() const {
        QStringList names;
        for (const charts::LegendEntry& e : charts::legendEntries()) names << e.name;
        return names;
    }
    // The pixels of a picture in the colour of the NOGO marks.
    static int nogoPixels(const QImage& picture) {
        const QColor nogo = vbColorToQColor(charts::kEutNogoColor);
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) n += picture.pixelColor(x, y) == nogo ? 1 : 0;
        return n;
    }
    bool runToRest() {
        return bench->runUntil([&] { return bench->phase() == RunPhase::Idle; });
    }
};

TEST_P(MarksOfATest, AreGoneFromTheNextCalibrationsChartItsPictureAndItsPdf) {
    eut->weak = {1, 3};
    bench->monitoring = supplyWatched(model::OnNogo::ThresholdSearch);
    ASSERT_TRUE(bench->start(GetParam().kind, {})) << boxes();
    ASSERT_TRUE(runToRest()) << boxes();
    ASSERT_EQ(eut->thresholds().size(), 2u) << boxes();
    // the test's chart: its marks and thresholds, in its legend and its picture
    EXPECT_TRUE(legendNames().contains(QStringLiteral("EUT NOGO")) &&
                legendNames().contains(QStringLiteral("EUT threshold")))
        << legendNames().join(QStringLiteral(", ")).toStdString();
    EXPECT_GT(nogoPixels(charts::chartPicture(bench->form())), 0);

    ASSERT_TRUE(bench->calibrateInTheOpenWindow()) << boxes();
    EXPECT_FALSE(legendNames().contains(QStringLiteral("EUT NOGO"))) << "at the calibration's start";
    ASSERT_TRUE(runToRest()) << boxes();
    EXPECT_TRUE(bench->messages().filter(QStringLiteral("comunication error")).isEmpty()) << boxes();
    const shell::LastRun& calibration = shell::lastRun();
    ASSERT_TRUE(calibration.ended() && calibration.levelTable) << "the calibration wrote its report and table";
    // its chart, the picture its report takes and its statement: nothing of the test's EUT
    const QStringList legend = legendNames();
    EXPECT_FALSE(legend.contains(QStringLiteral("EUT NOGO")) || legend.contains(QStringLiteral("EUT threshold")))
        << legend.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(legend.contains(QStringLiteral("Generator level (dBm)"))) << legend.join(", ").toStdString();
    EXPECT_EQ(nogoPixels(charts::chartPicture(bench->form())), 0);
    EXPECT_EQ(nogoPixels(calibration.chart), 0);
    EXPECT_FALSE(calibration.chartLines.join('\n').contains(QStringLiteral("EUT")))
        << calibration.chartLines.join('\n').toStdString();

    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils (pdftotext) is not installed";
    const QString pdf = shell::savePdfReportOf(calibration.reportPath);
    ASSERT_FALSE(pdf.isEmpty()) << calibration.reportPath.toStdString();
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Generator level (dBm):"))) << text.left(1500).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("EUT NOGO")) || text.contains(QStringLiteral("EUT threshold")))
        << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Apps, MarksOfATest, ::testing::ValuesIn(kMarks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::eut
