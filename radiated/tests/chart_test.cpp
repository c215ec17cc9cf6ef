// The chart handlers attached to the radiated window, driven through the window's own controls: the
// field unit and its range list, the level span, the frequency axis over multi-scan rows, the cursor,
// the markers, the sweep files of the File menu and the bitmap.
#include "charts/chartstate.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "model/tracefile.h"
#include "radiated/tests/radtest.h"

#include <QMouseEvent>

namespace tarvo::radiated::testing {
namespace {

class RadChartTest : public RadWindowTest {
protected:
    // The operator's press at x (MHz on the linear chart) halfway up the chart picture.
    static void pressOnChart(AerixMainUi& w, double x) {
        forms::Canvas* c = w.canvas("pctGrLin");
        const QPointF p = c->toPixel(x, c->scaleTop() + c->scaleHeight() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, p, c->widget()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(c->widget(), &press);
        QApplication::processEvents();
    }
    // A radiated field trace at these frequencies.
    static void makeTrace(const std::vector<float>& freqs) {
        model::RunTrace& t = model::theTrace();
        t = {};
        model::BeginTrace(t, store().RadSettings, store().RadDisplay, freqs.front(), freqs.back(), charts::UnitField);
        t.Header.AppKind = 0;
        t.Header.TraceHasLevel = t.Header.TraceHasForward = t.Header.TraceHasReverse = t.Header.TraceHasMonitor = -1;
        for (std::size_t i = 0; i < freqs.size(); ++i)
            model::AddTracePoint(t, freqs[i], -30.0f - float(i), -10, -40, 5.0f + float(i));
    }
    static void showChart(AerixMainUi& w) {
        clickMenu(w, "mnuView", 0);
        showSettings(w, 2);
        click(w, "optLin");
    }
};

TEST_F(RadChartTest, FieldUnitAsksAboutTheSeptumAndListsTheRanges) {
    AerixMainUi& w = open();
    showSettings(w);
    click(w, "optdBm", 1);
    EXPECT_EQ(messages(), QStringList({"Check septum distance in Components/Others"}));
    EXPECT_NE(store().RadDisplay.VmUnitSelected, 0);
    EXPECT_EQ(w.combo("cbVMRange")->items(), QStringList({"1", "3", "5", "10"}));
    EXPECT_EQ(w.combo("cbVMRange")->text(), "10");
    // the level span list takes whole numbers, halves to the even neighbour
    click(w, "optdBm", 0);
    showSettings(w, 2);
    typeInto(w, "cbRange", "35.5");
    pressEnter(w, "cbRange");
    EXPECT_EQ(store().RadDisplay.LevelSpan, 36.0f);
    EXPECT_EQ(w.combo("cbRange")->text(), "36");
}

TEST_F(RadChartTest, MultiScanAxisSpansTheRowsInUse) {
    AerixMainUi& w = open();
    model::TestSettings& s = store().RadSettings;
    const float rows[3][2] = {{80, 1000}, {0, 0}, {26, 80}};
    for (int r = 0; r < 3; ++r) {
        s.MsStartFreq[std::size_t(r)] = rows[r][0];
        s.MsStopFreq[std::size_t(r)] = rows[r][1];
    }
    s.MsRowCount = 3;
    s.MultiScan = -1;
    showChart(w);
    auto* chart = charts::WindowChart::of(w);
    EXPECT_EQ(chart->graphStartFreq(), 26.0f);
    EXPECT_EQ(chart->graphStopFreq(), 1000.0f);
    EXPECT_EQ(caption(w, "lbGrX", 0).trimmed(), "26.0");
}

TEST_F(RadChartTest, ClickMarkersAndTheSweepFilesOfTheFileMenu) {
    AerixMainUi& w = open();
    showChart(w);
    makeTrace({100, 200, 300});
    dialogs.queueFile(QStringLiteral("run1"));
    clickMenu(w, "mnuFileChilds", 5);
    const QString sweep = path("Sweeps/run1.Swr");
    ASSERT_TRUE(QFile::exists(sweep)) << dialogs.last().answerText.toStdString();
    dialogs.queueFile(sweep);
    clickMenu(w, "mnuFileChilds", 6);
    EXPECT_EQ(store().SweepFilePath, sweep);
    // the cursor picks the point whose half-way window holds the click
    pressOnChart(w, 290);
    EXPECT_EQ(caption(w, "lbCurrFreq"), "300.000 MHz");
    EXPECT_EQ(caption(w, "lbMonitorMeas"), "7.00 V/m");
    // a marker's read-out
    store().TraceLabels[2] = QStringLiteral("Freq. = 300");
    charts::ShowLinMarker(w, 2, 300);
    click(w, "pctLinMarker", 2);
    EXPECT_TRUE(visible(w, "tbMrkr", 0));
    EXPECT_TRUE(text(w, "tbMrkr", 0).startsWith(QStringLiteral("Marker n\u00B03")));
    screenshot(w, "radiated-chart-sweep.png");
    // a truncated sweep file is told and changes nothing
    const model::RunTrace before = model::theTrace();
    QByteArray bytes = read("Sweeps/run1.Swr");
    bytes.chop(7);
    writeFile("Sweeps/bad.Swr", bytes);
    dialogs.queueFile(path("Sweeps/bad.Swr"));
    clickMenu(w, "mnuFileChilds", 6);
    EXPECT_TRUE(messages().last().startsWith("Cannot load sweep file ")) << messages().last().toStdString();
    EXPECT_EQ(model::theTrace(), before);
    EXPECT_EQ(store().SweepFilePath, sweep);
}

TEST_F(RadChartTest, SaveToBmpWritesTheChartArea) {
    AerixMainUi& w = open();
    showChart(w);
    dialogs.queueFile(path("Reports/chart.bmp"));
    clickMenu(w, "mnuSaveBmp");
    QImage image;
    ASSERT_TRUE(image.load(path("Reports/chart.bmp"), "BMP"));
    EXPECT_EQ(image.width(), qRound(w.find("pctGraph")->width() / 15));
    EXPECT_EQ(image.height(), qRound(w.find("pctGraph")->height() / 15));
}

}  // namespace
}  // namespace tarvo::radiated::testing
