// The colours, the sweep-file commands and the chart bitmap of the three test windows on real host
// windows, with real files in a temporary program folder and scripted dialogs.
#include "chartwindowhost.h"

#include "charts/graphlib.h"
#include "charts/readoutframes.h"
#include "platform/forms/units.h"
#include "store/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cmath>
#include <cstring>
#include <limits>

using namespace tarvo;
using namespace tarvo::charts;
using namespace tarvo::charts::testing;
using model::App;

namespace {

class charts_Colours : public ChartHostTest {};
class charts_SweepFiles : public ChartHostTest {};
class charts_Bitmap : public ChartHostTest {};
// Unlike the three fixtures above, this one is parameterised: each TEST_P body below runs once for
// every application in the instantiation list, with that application as its parameter.
class charts_SweepDialogs : public ChartHostPerApp {};

// Differs from every default colour expected below, so finding it shows that a pick took effect,
// and losing it shows that a default replaced it.
constexpr qint32 kPink = RGB(255, 128, 192);

// A run trace of 47 points on 80-1000 MHz with a limit line, a break record at the end and two
// events, as the application's run would leave it.
void recordRun(qint16 appKind, qint16 unitKind) {
    model::RunTrace& t = model::theTrace();
    // The trace is global and the Add functions append to it, so it is emptied first; a second
    // call in one test then starts again from no points, limits or events.
    t = {};
    const model::DisplaySetting d = model::defaultDisplaySetting(model::App(appKind));
    model::BeginTrace(t, model::TestSettings{}, d, 80, 1000, unitKind);
    t.Header.AUnitFactor = 0.001f;
    t.Header.ASpan = 0.1f;
    // The read-outs take a flag of 0 to mean that the trace lacks the value, so all four are set
    // before any point is added.
    t.Header.TraceHasLevel = t.Header.TraceHasForward = t.Header.TraceHasReverse = t.Header.TraceHasMonitor = -1;
    model::SetTraceInfo(t, -1, QString(), 0);
    model::AddTraceLimit(t, 80, 1000, 10, 10);
    // The loop includes both ends: i = 0 gives 80 MHz and i = 46 gives 80 + 20 * 46 = 1000 MHz,
    // hence 47 points. Point n therefore lies at 80 + 20 * n MHz, which the cursor tests rely on.
    for (int i = 0; i <= 46; ++i) {
        const float f = 80 + 20 * i;
        // The sine is 0 at i = 0, so the first level is exactly -30 dBm; the automotive redraw
        // test looks for the line at that height.
        model::AddTracePoint(t, f, -30 + 8 * std::sin(i / 5.0f), -12 + 2 * std::cos(i / 4.0f), -38,
                             6 + std::sin(i / 6.0f));
    }
    // The break is stored among the points and counts as one, so PointCount() is 48 after this
    // call, not 47.
    model::AddTraceBreak(t);
    // The two events become markers 0 and 1 once the sweep is shown. Tests that look at marker 1
    // are checking that the second event survived too.
    model::AddTraceEvent(t, "300.0", "-28.0", "-12.0", "-38.0", "6.5", "paused", "00:02:10");
    model::AddTraceEvent(t, "740.0", "-31.0", "-11.0", "-38.0", "5.5", "EUT reset", "00:05:40");
}

// Only builds the path. The Sweeps folder has to exist already, because QFile does not create
// missing folders when it opens a file for writing.
QString sweepPath(const QString& folder, const QString& name) { return folder + "/Sweeps/" + name; }

}  // namespace

// ---- colours ----------------------------------------------------------------------------------------

TEST_F(charts_Colours, ACancelledPickChangesNothing) {
    open(App::Conducted);
    const qint32 before = display().CursorColor;
    const qint64 swatch = control("pctCursor")->backColor();
    // The answer has to be queued before the click, because the dialog opens and closes inside the
    // click handler.
    dialogs.queueColorCancel();
    click("pctCursor");
    EXPECT_EQ(display().CursorColor, before);
    EXPECT_EQ(control("pctCursor")->backColor(), swatch);
    EXPECT_EQ(w().line("lnLinCursor")->borderColor(), before);
    // Proves that the dialog was really shown; without it, a click that did nothing would pass all
    // the checks above.
    EXPECT_EQ(dialogs.count("Color"), 1);
}

TEST_F(charts_Colours, APickedGridColourRedrawsTheChartAndTheConductedTrace) {
    open(App::Conducted);
    store().ChartUnitKind = UnitVoltage;
    // With points at 100, 500 and 900 MHz, the later probe at 300 MHz falls halfway between two
    // points, so the trace colour found there belongs to the connecting line. Its level, -30.5, is
    // the one expected halfway along.
    makeTrace({100, 500, 900}, 1, UnitVoltage);
    dialogs.queueColor(kPink);
    // Picks the colour at index 1, the one the grid is drawn in. The grid probe below sits on the
    // third line after the left edge: 920 / 20 = 46 MHz per line, so 80 + 3 * 46 = 218 MHz.
    click("pctChart", 1);
    EXPECT_EQ(display().ChartColors[1], kPink);
    EXPECT_EQ(control("pctChart", 1)->backColor(), kPink);
    // A vertical grid line (every twentieth of the width) in the new colour.
    EXPECT_TRUE(colorNear(lin(), 80 + 920.0 / 20 * 3, 30, kPink, 1));
    // The conducted window replays its trace on the new chart.
    EXPECT_TRUE(colorNear(lin(), 300, levelY(false, -30.5f), display().TraceStyles[0].Color, 2));
}

TEST_F(charts_Colours, TracePicksPaintTheDotsAndReachTheChartAsEachWindowHandsItsRecord) {
    for (App a : {App::Radiated, App::Automotive}) {
        open(a);
        dialogs.queueColor(kPink);
        click("pctTraces", 1);
        EXPECT_EQ(display().TraceStyles[1].Color, kPink);
        EXPECT_EQ(w().shape("shDotCol", 1)->fillColor(), kPink);
        // The radiated window has make-panel dots 0 and 3 only; the automotive one all four.
        EXPECT_EQ(w().shape("shMakeDotCol", 1) != nullptr, a == App::Automotive);
        // The lookup returns null in the radiated window, so the fill colour may only be read in
        // the automotive one.
        if (a == App::Automotive) {
            EXPECT_EQ(w().shape("shMakeDotCol", 1)->fillColor(), kPink);
        }
        // ChartDisplay is the drawing code's own copy of the display record. After a single trace
        // pick the automotive window has passed the new colour on to it, while in the radiated
        // window the copy still holds the old one.
        EXPECT_EQ(charts::chart().ChartDisplay.TraceStyles[1].Color == kPink, a == App::Automotive);
    }
}

TEST_F(charts_Colours, DefaultColoursKeepGreyDotsAndTheChosenCursorAndBreakColours) {
    struct Expect {
        App app;
        qint32 trace2;
    };
    // The two windows share the defaults checked here except for trace 2, whose red is darker in
    // the radiated window, so that value travels with the application.
    for (const Expect e : {Expect{App::Radiated, RGB(192, 0, 0)}, Expect{App::Conducted, RGB(255, 0, 0)}}) {
        open(e.app);
        dialogs.queueColor(kPink);
        click("pctCursor");
        dialogs.queueColor(kPink);
        click("pctBreak");
        // A grey dot marks a trace that is not in use. Dot 1 is greyed by hand and dot 2 is left
        // alone, so the test sees both outcomes: grey stays grey, while a used dot takes the
        // default colour.
        w().shape("shDotCol", 1)->setFillColor(kUnusedDotColor);
        // The trace and limit colours are spoiled first; otherwise the checks for the defaults
        // would pass even if the menu command did nothing.
        display().TraceStyles[0].Color = kPink;
        display().LimitColor = kPink;
        click("mnuDefault");
        EXPECT_EQ(display().TraceStyles[0].Color, RGB(0, 0, 255));
        EXPECT_EQ(display().TraceStyles[2].Color, e.trace2);
        EXPECT_EQ(control("pctTraces", 2)->backColor(), e.trace2);
        EXPECT_EQ(w().shape("shDotCol", 1)->fillColor(), kUnusedDotColor);
        EXPECT_EQ(w().shape("shDotCol", 2)->fillColor(), e.trace2);
        EXPECT_EQ(display().ChartColors[0], RGB(240, 255, 255));
        EXPECT_EQ(display().LimitColor, RGB(255, 0, 0));
        // The lines take the defaults; the record and the swatches keep the chosen colours.
        EXPECT_EQ(w().line("lnLinCursor")->borderColor(), RGB(192, 64, 0));
        EXPECT_EQ(w().line("lnLogBreak", 3)->borderColor(), RGB(128, 128, 255));
        EXPECT_EQ(display().CursorColor, kPink);
        EXPECT_EQ(display().BreakColor, kPink);
        EXPECT_EQ(control("pctCursor")->backColor(), kPink);
        // The defaults reach the drawing copy in both windows, the radiated one included, although
        // a single trace pick there does not.
        EXPECT_EQ(charts::chart().ChartDisplay.TraceStyles[2].Color, e.trace2);
    }
}

TEST_F(charts_Colours, ANewLimitColourReachesTheConductedLimitAtOnce) {
    open(App::Conducted);
    store().TestMethod = 1;
    store().ChartUnitKind = UnitCurrent;
    // Builds scale A before the pick. The expected height of the limit line is worked out from
    // this scale's reference and span further down, so they must be set by then.
    chart().SetARangeList(10);
    dialogs.queueColor(kPink);
    click("pctLimit");
    EXPECT_EQ(charts::chart().ChartDisplay.LimitColor, kPink);
    const LevelScale& a = charts::chart().A;
    // The limit of 10 becomes 10 / 150 / 0.001, about 66.7, on scale A. MapToPixel then carries it
    // from A's reference and span to those of the level scale, because levelY expects a position
    // on the level scale.
    const float y =
        MapToPixel(10.0f / 150 / 0.001f, a.ref, a.span, charts::chart().Level.ref, charts::chart().Level.span);
    EXPECT_TRUE(colorNear(lin(), 500, levelY(false, y), kPink, 1));
}

// ---- sweep files --------------------------------------------------------------------------------------

struct DialogCase {
    App app;
    const char* extension;
};

TEST_P(charts_SweepDialogs, TheDialogsOfferTheApplicationsSweepFiles) {
    open(GetParam());
    const QString ext = chartRows(app).sweepExtension;
    // The save dialog proposes this text with the application's extension added, so CAL01 becomes
    // "CAL01.Swc" in the conducted window.
    w().textBox("tbMakeFile")->setText("CAL01");
    recordRun(qint16(app), UnitDbm);
    const QString path = sweepPath(programFolder(), "CAL01." + ext);
    dialogs.queueFile(path);
    click("mnuSweepPopUp", 1);
    // Keeps this dialog's record for the checks that follow; last() moves on as soon as another
    // dialog opens.
    ScriptedDialogs::Record r = dialogs.last();
    EXPECT_EQ(r.kind, "Save");
    EXPECT_EQ(r.title, "Save FILE SWEEP as");
    EXPECT_EQ(r.filter, QStringLiteral("Sweep Files (*.%1)|*.%1").arg(ext));
    EXPECT_EQ(r.defaultText, "CAL01." + ext);
    const CommonDialog& d = w().commonDialog();
    EXPECT_EQ(d.InitDir, programFolder() + "/Sweeps");
    EXPECT_EQ(d.Flags, 8194);
    EXPECT_EQ(d.DefaultExt, ext);
    ASSERT_TRUE(QFileInfo::exists(path));
    // The file must hold exactly the serialised trace, with nothing added and nothing cut off.
    EXPECT_EQ(QFileInfo(path).size(), model::sweepBytes(model::theTrace()).size());

    // Loading it back: the trace replaces the one in memory and shows on the chart.
    model::theTrace() = {};
    dialogs.queueFile(path);
    click("mnuSweepPopUp", 0);
    EXPECT_EQ(dialogs.last().title, "Load FILE SWEEP");
    EXPECT_EQ(dialogs.last().kind, "Open");
    // 47 measured points plus the closing break. Memory was emptied before the load, so they can
    // only have come from the file.
    EXPECT_EQ(model::theTrace().PointCount(), 48);
    EXPECT_EQ(store().SweepFilePath, path);
    EXPECT_EQ(store().SweepFileTitle, "CAL01." + ext);
    EXPECT_EQ(chart().cursorPoint(), 0);
    EXPECT_TRUE(control("pctLinMarker", 1)->visible());
    EXPECT_FALSE(store().TraceLabels[1].isEmpty());
    // The load put the cursor on point 0 at 80 MHz, so one step to the right gives 80 + 20 = 100
    // MHz.
    pressKey("pctGraph", Qt::Key_Right);  // the first key moves to point 1
    EXPECT_EQ(caption("lbCurrFreq"), "100.000 MHz");

    // The report proposes the loaded file's path with ".txt".
    dialogs.queueFile(path + ".txt");
    click("mnuSweepPopUp", 2);
    EXPECT_EQ(dialogs.last().title, "Save sweep To file as");
    EXPECT_EQ(dialogs.last().filter, "Txt Files (*.txt)|*.txt");
    // The suffix is appended and does not replace the extension: a loaded CAL01.Swc proposes
    // CAL01.Swc.txt.
    EXPECT_EQ(dialogs.last().defaultText, path + ".txt");
    EXPECT_TRUE(QFileInfo::exists(path + ".txt"));
    EXPECT_EQ(dialogs.count("MsgBox"), 0);
}

// The chart of each application with a sweep file loaded (test-artifacts/chart-sweep-<app>.png).
TEST_P(charts_SweepDialogs, ScreenshotOfALoadedSweep) {
    open(GetParam());
    const qint16 unit = app == App::Radiated ? UnitField : UnitCurrent;
    recordRun(qint16(app), unit);
    model::RunTrace& t = model::theTrace();
    if (app == App::Automotive) {  // the bands of a current-limit table, in mA
        // recordRun has already added a flat limit over 80-1000 MHz; it must go first, or it would
        // be drawn along with the two bands.
        model::ClearTraceLimits(t);
        model::AddTraceLimit(t, 80, 400, 6, 6);
        // The second band starts where the first ends, at 400 MHz and 6 mA, and slopes down to 4
        // mA, so the picture shows a flat and a falling limit.
        model::AddTraceLimit(t, 400, 1000, 6, 4);
    }
    if (app == App::Radiated) t.Header.VMRef = t.Header.VMSpan = 10;
    if (app == App::Automotive) selectChart(true);
    const QString path = sweepPath(programFolder(), "shot." + chartRows(app).sweepExtension);
    // The file is written directly, without the menu, so the only dialog this test needs is the
    // one for loading.
    ASSERT_TRUE(model::SaveSweep(path, t));
    dialogs.queueFile(path);
    click("mnuSweepPopUp", 0);
    ASSERT_EQ(dialogs.count("MsgBox"), 0);
    // Point 20 lies at 80 + 20 * 20 = 480 MHz, well inside the chart, so the cursor line shows in
    // the picture.
    chart().SetCursorOnPoint(20);
    // appName expects the parameter info that the test framework passes to it, so one is built
    // here with index 0. The picture then carries the same application name as the test case.
    saveArtifact(QStringLiteral("chart-sweep-") + QString::fromStdString(appName({GetParam(), 0})).toLower());
}

INSTANTIATE_TEST_SUITE_P(Apps, charts_SweepDialogs, ::testing::Values(App::Radiated, App::Conducted, App::Automotive),
                         appName);

TEST_F(charts_SweepFiles, ATruncatedFileKeepsTheTraceTheChartAndTheFileInUse) {
    open(App::Conducted);
    recordRun(1, UnitDbm);
    const QString good = sweepPath(programFolder(), "good.Swc");
    // Saving and then loading the same file makes it the sweep in use, which gives the failed load
    // below a known path, trace and chart to preserve.
    dialogs.queueFile(good);
    click("mnuSaveSweep");
    dialogs.queueFile(good);
    click("mnuLoadSweep");
    ASSERT_EQ(store().SweepFilePath, good);
    const model::RunTrace before = model::theTrace();
    const QImage chartBefore = lin()->image();

    QByteArray bytes = model::sweepBytes(before);
    // Cuts the last 7 bytes, so the file starts like a valid sweep but ends too early.
    bytes.chop(7);
    const QString bad = sweepPath(programFolder(), "bad.Swc");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // Closing flushes the bytes to disk; the load reads the file through a handle of its own.
    dialogs.queueFile(bad);
    click("mnuLoadSweep");
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith("Cannot load sweep file " + bad));
    EXPECT_EQ(dialogs.last().icon, vbExclamation);
    // A failed load is all or nothing: the trace, the path in use, the drawn chart and the markers
    // must all be as they were.
    EXPECT_EQ(model::theTrace(), before);
    EXPECT_EQ(store().SweepFilePath, good);
    EXPECT_EQ(lin()->image(), chartBefore);
    EXPECT_TRUE(control("pctLinMarker", 0)->visible());
}

// Outside bytes on the logarithmic chart: a chart range that is no finite positive number of MHz is
// refused with its reason in a file with points (a NaN start used to size the decade lists by a
// negative count), and a level span of 1e-30 draws with every line pinned off the picture instead of an
// overflowing position.
TEST_F(charts_SweepFiles, OutsideChartRangesAndSpansLeaveTheChartWhole) {
    open(App::Conducted);
    selectChart(true);
    recordRun(1, UnitDbm);
    const model::RunTrace before = model::theTrace();
    const QImage chartBefore = log()->image();
    auto writeSweep = [&](const QString& name, const QByteArray& bytes) {
        const QString path = sweepPath(programFolder(), name);
        QFile f(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return the path. The file is closed when f goes out of scope, before the caller loads
        // it.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    // 130 bytes, all zero but the start, the stop and the level span: a trace without points
    auto headerOnly = [&](const QString& name, float start, float stop, float levelSpan) {
        QByteArray bytes(130, '\0');
        // The start, stop and level span sit at byte offsets 6, 10 and 42. None is a multiple of
        // 4, so the floats are copied in bytewise and not written through a float pointer.
        for (const auto& [offset, value] : {std::pair{6, start}, std::pair{10, stop}, std::pair{42, levelSpan}})
            std::memcpy(bytes.data() + offset, &value, 4);  // little-endian, as on disk
        return writeSweep(name, bytes);
    };
    auto withOnePoint = [&](const QString& name, float start, float stop) {
        model::RunTrace t;
        t.Header.StartFreq = start;
        t.Header.StopFreq = stop;
        // A single point is enough to make the file's range matter: a file without points loads
        // whatever its range, as the last part of this test shows.
        model::AddTracePoint(t, 100, -20, -12, -38, 6);
        return writeSweep(name, model::sweepBytes(t));
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float stop : {1.0f, 50.0f}) {
        // Starts the count afresh, so the single message expected below belongs to this round.
        dialogs.clearRecords();
        dialogs.queueFile(withOnePoint("nan.Swc", nan, stop));
        click("mnuLoadSweep");
        ASSERT_EQ(dialogs.count("MsgBox"), 1) << stop;
        EXPECT_TRUE(dialogs.last().text.endsWith("the chart's frequency range of the file is not valid")) << stop;
        EXPECT_EQ(model::theTrace(), before);
        // No sweep has been loaded so far, since recordRun fills memory only; a refused file must
        // not become the one in use.
        EXPECT_TRUE(store().SweepFilePath.isEmpty());
        EXPECT_EQ(log()->image(), chartBefore);
    }
    dialogs.clearRecords();
    dialogs.queueFile(headerOnly("span.Swc", 80, 400, 1e-30f));
    click("mnuLoadSweep");
    EXPECT_EQ(dialogs.count("MsgBox"), 0);
    // The comparison can be exact because the four bytes pass through the file unchanged.
    EXPECT_EQ(model::theTrace().Header.LevelSpan, 1e-30f);
    for (int i = 0; i < 2; ++i) {
        const QRect r = w().line("lnReference", i)->widget()->geometry();
        // The line may be pinned above or below the picture, so the distance is checked without
        // its sign; the 10 pixels leave some room around the limit.
        EXPECT_LE(std::abs(r.top()), PixelLimit + 10) << i;
        EXPECT_LE(std::abs(r.bottom()), PixelLimit + 10) << i;
    }
    // Without points the file's range draws nothing: it loads as an empty trace, whatever its range, on
    // the window's own chart; a resize replays it, and a colour pick after it draws no chart from it.
    for (const auto& [start, stop] : {std::pair{nan, 50.0f}, std::pair{0.0f, 0.0f}, std::pair{80.0f, -1.0f}}) {
        // Refills memory in each round, so a point count of 0 shows that the empty file really
        // replaced a trace.
        recordRun(1, UnitDbm);
        dialogs.clearRecords();
        const QString path = headerOnly("empty.Swc", start, stop, 0);
        dialogs.queueFile(path);
        click("mnuLoadSweep");
        EXPECT_EQ(dialogs.count("MsgBox"), 0) << start << " " << stop;
        EXPECT_EQ(model::theTrace().PointCount(), 0);
        EXPECT_EQ(store().SweepFilePath, path);
        // The load made this file the one in use, so the replay reads it again and must accept it
        // just as quietly.
        chart().replayLoadedSweep();
        EXPECT_EQ(dialogs.count("MsgBox"), 0);
    }
}

// The sweep saved before any run (an empty trace, range 0 - 0) loads again through the menus.
TEST_F(charts_SweepFiles, ASweepSavedBeforeAnyRunLoadsAgain) {
    open(App::Conducted);
    model::theTrace() = {};
    const QString path = sweepPath(programFolder(), "never run.Swc");
    dialogs.queueFile(path);
    click("mnuSaveSweep");
    ASSERT_TRUE(QFileInfo::exists(path));
    // Puts a different trace in memory, so that equality with an empty one below can only come
    // from the load.
    recordRun(1, UnitDbm);
    dialogs.queueFile(path);
    click("mnuLoadSweep");
    EXPECT_EQ(dialogs.count("MsgBox"), 0);
    EXPECT_EQ(model::theTrace(), model::RunTrace{});
    EXPECT_EQ(store().SweepFilePath, path);
}

TEST_F(charts_SweepFiles, NoNameMessagesAndTheSilentCancelAfterAColourPick) {
    open(App::Automotive);
    recordRun(2, UnitDbm);
    struct Step {
        const char* popupItem;
        int index;
        bool cancel;
        const char* file;
        const char* message;
        int icon;
    };
    // There are two ways to give no name: cancelling, or a file name with nothing but an
    // extension, with or without a blank before it. Both end in the same kind of message.
    // mnuSaveBmp gets index -1 because it is a single item, not one of a numbered group.
    const Step steps[] = {
        {"mnuSweepPopUp", 1, false, ".Swa", "No File sweep name selected.", vbInformation},
        {"mnuSweepPopUp", 0, true, "", "No File sweep name selected.", vbInformation},
        {"mnuSweepPopUp", 2, false, " .txt", "No File name selected.", vbInformation},
        {"mnuSaveBmp", -1, true, "", "No File selected.", vbExclamation},
    };
    for (const Step& s : steps) {
        dialogs.clearRecords();
        if (s.cancel)
            dialogs.queueFileCancel();
        else
            dialogs.queueFile(sweepPath(programFolder(), s.file));
        click(s.popupItem, s.index);
        ASSERT_EQ(dialogs.count("MsgBox"), 1) << s.message;
        // The message box opens after the file dialog, so it is the last record.
        EXPECT_EQ(dialogs.last().text, s.message);
        EXPECT_EQ(dialogs.last().title, "Tarvo Fendra");
        EXPECT_EQ(dialogs.last().icon, s.icon);
    }
    EXPECT_TRUE(store().SweepFilePath.isEmpty());
    EXPECT_TRUE(QDir(programFolder() + "/Sweeps").entryList(QDir::Files).isEmpty());

    // Once a colour was picked the dialog raises on cancel: every command then ends silently.
    dialogs.queueColor(kPink);
    // The colour and file commands share one common dialog, so what a colour pick sets on it stays
    // in force for the file dialogs that follow.
    click("pctBreak");
    dialogs.clearRecords();
    // Items 0, 1 and 2 are load, save and report.
    for (int i = 0; i < 3; ++i) {
        dialogs.queueFileCancel();
        click("mnuSweepPopUp", i);
    }
    dialogs.queueFileCancel();
    click("mnuSaveBmp");
    EXPECT_EQ(dialogs.count("MsgBox"), 0);
    // Three sweep dialogs and one for the bitmap: the commands did open their dialogs and were
    // silent only about the cancel.
    EXPECT_EQ(dialogs.count(), 4);
}

TEST_F(charts_SweepFiles, WriteFailuresAreShownAndTheReportNamesTheMakeFile) {
    open(App::Radiated);
    recordRun(0, UnitField);
    w().textBox("tbMakeFile")->setText("RUN7");
    // The folder does not exist, so opening the file for writing fails.
    const QString nowhere = programFolder() + "/no such folder/run.Swr";
    dialogs.queueFile(nowhere);
    click("mnuSweepPopUp", 1);
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith("Cannot save sweep file " + nowhere));
    EXPECT_EQ(dialogs.last().icon, vbExclamation);
    EXPECT_FALSE(QFileInfo::exists(nowhere));

    dialogs.queueFile(programFolder() + "/no such folder/run.txt");
    click("mnuSweepPopUp", 2);
    // No sweep was loaded here, so the report's name comes from the make-file box; after a load it
    // would come from the sweep's path. The record is picked by kind because the last one is the
    // error message.
    EXPECT_EQ(dialogs.recordsOf("Save").last().defaultText, "RUN7.txt");
    EXPECT_TRUE(dialogs.last().text.startsWith("Cannot write sweep report "));
}

TEST_F(charts_SweepFiles, AWindowThatLoadsForgetsTheSweepFileOfAnother) {
    open(App::Radiated);
    // Set only after the first window is open, since opening a window clears both values; the
    // automotive window opened next has to do the clearing.
    store().SweepFilePath = programFolder() + "/Sweeps/other.Swa";
    store().SweepFileTitle = "other.Swa";
    open(App::Automotive);
    EXPECT_TRUE(store().SweepFilePath.isEmpty());
    EXPECT_TRUE(store().SweepFileTitle.isEmpty());
}

TEST_F(charts_SweepFiles, AutomotiveRedrawShowsTheStoredTraceFromItsFirstPoint) {
    open(App::Automotive);
    recordRun(2, UnitCurrent);
    // Moves the cursor away from 0, so the check below shows that the redraw put it back.
    chart().setCursorPoint(12);
    QString error;
    w().callMethod(QStringLiteral("ReDrawGraph"), {}, &error);
    // callMethod reports a failure through this string, so it is checked before the results are.
    ASSERT_TRUE(error.isEmpty());
    EXPECT_EQ(chart().cursorPoint(), 0);
    EXPECT_TRUE(control("pctLinMarker", 1)->visible());
    EXPECT_TRUE(colorNear(lin(), 80, levelY(false, -30), display().TraceStyles[0].Color, 2));
}

TEST_F(charts_SweepFiles, TheResizeReplaysTheLoadedFileWhileItReads) {
    open(App::Conducted);
    recordRun(1, UnitDbm);
    const QString path = sweepPath(programFolder(), "run1.Swc");
    ASSERT_TRUE(model::SaveSweep(path, model::theTrace()));
    // Setting the path by hand stands in for an earlier load: the replay looks only at this path,
    // not at how it got there.
    store().SweepFilePath = path;
    model::theTrace() = {};
    chart().setCursorPoint(9);
    chart().replayLoadedSweep();
    EXPECT_EQ(model::theTrace().PointCount(), 48);
    EXPECT_EQ(chart().cursorPoint(), 0);
    EXPECT_TRUE(control("pctLinMarker", 0)->visible());
    // A file gone: nothing happens.
    QFile::rename(path, path + ".old");
    // The path is kept when the file is missing, which is why the next part can put an unreadable
    // file in its place and have it tried again.
    chart().replayLoadedSweep();
    EXPECT_EQ(dialogs.count("MsgBox"), 0);
    // A file that no longer reads: said once, and not replayed again.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("short");
    f.close();
    chart().replayLoadedSweep();
    // The first failure clears the path, so this second call finds nothing to replay and the count
    // stays at one message.
    chart().replayLoadedSweep();
    EXPECT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_TRUE(store().SweepFilePath.isEmpty());
    // The trace from the successful replay survives both the missing file and the unreadable one.
    EXPECT_EQ(model::theTrace().PointCount(), 48);
}

// ---- bitmap ----------------------------------------------------------------------------------------------

TEST_F(charts_Bitmap, TheBitmapHasTheSizeOfTheChartArea) {
    for (bool isLog : {false, true}) {
        open(App::Conducted);
        if (isLog) selectChart(true);
        const QString path = programFolder() + (isLog ? "/Reports/log.bmp" : "/Reports/lin.bmp");
        dialogs.queueFile(path);
        click("mnuSaveBmp");
        const ScriptedDialogs::Record r = dialogs.last();
        EXPECT_EQ(r.title, "Save Bitmap file as");
        EXPECT_EQ(r.filter, "bitmap (*.bmp)|*.bmp");
        EXPECT_EQ(r.defaultText, "*.bmp");
        EXPECT_EQ(w().commonDialog().InitDir, programFolder() + "/Reports");
        QImage image;
        // Naming the format makes Qt decode the content as a bitmap, so another image type saved
        // under the .bmp extension would fail here.
        ASSERT_TRUE(image.load(path, "BMP"));
        EXPECT_EQ(image.width(), kGraphWidthPx);
        EXPECT_EQ(image.height(), kGraphHeightPx);
        // Dividing by 15 turns the control's width into pixels, which ties the picture to the live
        // chart area and not just to the constant.
        EXPECT_EQ(image.width(), qRound(control("pctGraph")->width() / 15));
    }
    // A bitmap that cannot be written is said so.
    dialogs.queueFile(programFolder() + "/no such folder/x.bmp");
    click("mnuSaveBmp");
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith("Cannot save bitmap "));
}
