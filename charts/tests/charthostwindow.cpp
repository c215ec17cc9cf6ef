/*
 * Gives each chart test its own window, program folder and freshly reset shared state, then lets
 * it draw and read pixels back. The application object must exist before the window, and the icons
 * must be in the folder before they are loaded. Tests draw through the fixture, which first
 * switches to the wanted chart, and then compare colours taken from the canvas image.
 */
#include "charthostwindow.h"

#include "charts/charthost.h"
#include "platform/files/programfolder.h"
#include "platform/forms/units.h"
#include "store/store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>

namespace tarvo::charts::testing {

namespace {

// Qt allows one application object per process, so later tests reuse the first. The arguments are
// static because QApplication keeps referring to them for as long as it lives.
void ensureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "charts_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    QLocale::setDefault(QLocale::c());
}

void copyIcons(const QString& programFolder) {
    const QString target = programFolder + QStringLiteral("/icon");
    QDir().mkpath(target);
    const QDir source(QStringLiteral(TARVO_SOURCE_DIR "/icons"));
    for (const QString& file : source.entryList({QStringLiteral("*.bmp")}, QDir::Files))
        QFile::copy(source.filePath(file), target + QLatin1Char('/') + file);
}

}  // namespace

model::DisplaySetting defaultDisplay(qint16 appKind) {
    model::DisplaySetting d;
    d.AppKind = appKind;
    const qint32 traceColors[] = {RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0), RGB(255, 0, 255)};
    for (int i = 0; i < 4; ++i) d.TraceStyles[std::size_t(i)].Color = traceColors[i];
    d.CursorColor = RGB(192, 64, 0);
    d.BreakColor = RGB(128, 128, 255);
    d.ChartColors = {RGB(240, 255, 255), RGB(128, 128, 128)};
    d.LimitColor = RGB(128, 0, 0);
    // With reference 0 at division 6 and a span of 100, the main scale runs from 40 down to -60.
    d.LevelSpan = 100;
    d.RefLevel = 0;
    d.RefDivision = 6;
    d.VMSpan = 10;
    d.VMRef = 10;
    d.VSpan = 10;
    d.VRef = 10;
    d.ASpan = 10;
    d.ARef = 5;
    return d;
}

void ChartWindowTest::SetUp() {
    ensureApplication();
    folder = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(folder->isValid());
    files::setProgramFolder(folder->path());
    copyIcons(folder->path());
    resetStore();
    resetChart();
    // Set after the store reset, so that the reset cannot undo it.
    store().MainFormActive = kTrue;

    window = std::make_unique<Form>(QStringLiteral("TestChartWindow"));
    // At 15 twips per pixel, 10500 x 7050 is 700 x 470 pixels, the default size of draw().
    ControlTable table = chartControlTable(120, 120, 10500, 7050);
    table.add(row::option("optLin").at(120, 7300, 1200, 300).caption("optLin").value(1));
    table.add(row::option("optLog").at(1500, 7300, 1200, 300).caption("optLog").value(0));
    table.add(row::pictureBox("pctSetupTable").at(3000, 7300, 1200, 300).caption("pctSetupTable").hidden());
    table.add(row::pictureBox("pctComponents").at(4500, 7300, 1200, 300).caption("pctComponents").hidden());
    ASSERT_TRUE(window->build(table));
    window->setClientSizeTwips(10800, 7800);

    display = defaultDisplay(0);
    SetChartSettings(display);
    LoadChartIcons(*window);
    ApplyRadScales(*window, display.RefLevel, display.RefDivision, display.LevelSpan, display.VMRef, display.VMSpan);
}

void ChartWindowTest::TearDown() {
    // The window goes before the state it was drawn from is reset; the folder lasts until the
    // fixture itself is destroyed.
    window.reset();
    resetChart();
    resetStore();
}

// Options and pictures change together, so both name the same chart.
void ChartWindowTest::showChart(bool isLog) {
    window->option("optLog")->setValue(isLog);
    window->option("optLin")->setValue(!isLog);
    log()->setVisible(isLog);
    lin()->setVisible(!isLog);
}

void ChartWindowTest::draw(bool isLog, float start, float stop, qint16 unitKind, int widthPx, int heightPx) {
    showChart(isLog);
    DrawChart(*window, isLog ? -1 : 0, widthPx * 15, heightPx * 15, start, stop, unitKind, display);
}

qint64 ChartWindowTest::colorAt(forms::Canvas* c, double x, double y) {
    const QPointF p = c->toPixel(x, y);
    const QImage image = c->image();
    const QPoint px(qRound(p.x()), qRound(p.y()));
    // No RGB colour is negative, so -1 cannot be mistaken for a pixel.
    if (!image.rect().contains(px)) return -1;
    return qColorToVbColor(QColor(image.pixel(px)));
}

// Searches a square around the rounded point, 9 pixels at radius 1, so a line shifted by rounding
// is still found. The colour itself must match exactly.
bool ChartWindowTest::colorNear(forms::Canvas* c, double x, double y, qint64 color, int radius) {
    const QPointF p = c->toPixel(x, y);
    const QImage image = c->image();
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint px(qRound(p.x()) + dx, qRound(p.y()) + dy);
            if (image.rect().contains(px) && qColorToVbColor(QColor(image.pixel(px))) == color) return true;
        }
    }
    return false;
}

}  // namespace tarvo::charts::testing
