// The chart drawn on a real window (offscreen): geometry, labels, colours, traces, markers,
// limits, bad input, the replay mapping and the round trip through a sweep file.
#include "charthostwindow.h"

#include "charts/charthost.h"
#include "charts/chartlegend.h"
#include "model/tracefile.h"
#include "platform/forms/units.h"
#include "store/store.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <cmath>
#include <functional>

using namespace tarvo;
using namespace tarvo::charts;
using charts_Window = tarvo::charts::testing::ChartWindowTest;

namespace {

constexpr qint64 kBlue = RGB(0, 0, 255);  // slot 0 of the default trace styles
constexpr qint64 kRed = RGB(255, 0, 0);   // slot 2
constexpr qint64 kLimit = RGB(128, 0, 0);

int countInColumn(forms::Canvas* c, double x, qint64 color) {
    const QImage image = c->image();
    const int px = qRound(c->toPixel(x, 0).x());
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        if (qColorToVbColor(QColor(image.pixel(px, y))) == color) ++n;
    return n;
}

}  // namespace

TEST_F(charts_Window, TheWindowOffersEveryChartControl) {
    EXPECT_TRUE(missingChartControls(*window).isEmpty()) << missingChartControls(*window).join(' ').toStdString();
    EXPECT_TRUE(window->buildProblems().isEmpty()) << window->buildProblems().join('\n').toStdString();
    const QStringList tableProblems = chartControlTable(0, 0, 9000, 6000).check();
    EXPECT_TRUE(tableProblems.isEmpty()) << tableProblems.join('\n').toStdString();
    Form bare(QStringLiteral("Bare"));
    EXPECT_EQ(missingChartControls(bare), chartControlNames());
    EXPECT_TRUE(chartControlNames().contains("lbGrVmY(10)"));
}

TEST_F(charts_Window, GeometryOfTheWorkedChart) {
    draw(false, 80, 1000);
    const ChartState& s = chart();
    EXPECT_EQ(s.DivWidth, 30);
    EXPECT_EQ(s.GridWidth, 600);
    EXPECT_EQ(s.DivHeight, 20);
    EXPECT_EQ(s.GridHeight, 400);
    EXPECT_EQ(lin()->left(), 50);
    EXPECT_EQ(lin()->top(), 28);
    EXPECT_EQ(lin()->width(), 600);
    EXPECT_EQ(lin()->height(), 400);
    EXPECT_EQ(s.LogFreqOffset, 0.0f);
    // The coordinate system: 80..1000 MHz across, 100 dB (40 down to -60 dBm) down.
    EXPECT_DOUBLE_EQ(lin()->scaleLeft(), 80);
    EXPECT_DOUBLE_EQ(lin()->scaleWidth(), 920);
    EXPECT_DOUBLE_EQ(lin()->scaleHeight(), 100);
    // Grid lines every division; the frame in the grid colour.
    EXPECT_TRUE(colorNear(lin(), 80 + 46 * 2, 50, RGB(128, 128, 128)));
    EXPECT_EQ(colorAt(lin(), 80 + 46 * 2 + 20, 52), RGB(240, 255, 255));
}

TEST_F(charts_Window, NothingIsDrawnWhileNoTestWindowIsActive) {
    store().MainFormActive = kFalse;
    display.AppKind = 2;
    draw(false, 80, 1000);
    EXPECT_EQ(chart().LogFreqOffset, 0.005f);
    EXPECT_EQ(chart().GridWidth, 0);
    EXPECT_FALSE(control("lbGrX", 0)->visible());
}

TEST_F(charts_Window, LinearLabels) {
    draw(false, 80, 1000);
    const QStringList freqs = {"80.0",  "172.0", "264.0", "356.0", "448.0", "540.0",
                               "632.0", "724.0", "816.0", "908.0", "1000.0"};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(control("lbGrX", i)->caption(), freqs[i]);
        EXPECT_TRUE(control("lbGrX", i)->visible());
        EXPECT_EQ(control("lbGrX", i)->left(), 30 + 60 * i);
        EXPECT_TRUE(control("lbGrY", i)->visible());
        EXPECT_FALSE(control("lbGrVmY", i)->visible());  // no second axis for dBm only
    }
    EXPECT_FALSE(control("pctUnitChart", 2)->visible());
    EXPECT_TRUE(control("pctUnitChart", 0)->visible());

    // The reference level 0 dBm sits at division 6: label 4 of 40.00 .. -60.00, in dark red.
    EXPECT_EQ(control("lbGrY", 0)->caption(), "40.00");
    EXPECT_EQ(control("lbGrY", 4)->caption(), "0.00");
    EXPECT_EQ(control("lbGrY", 10)->caption(), "-60.00");
    for (int i = 0; i < 11; ++i) EXPECT_EQ(control("lbGrY", i)->foreColor(), i == 4 ? 0x000040 : 0x808080) << i;
    // The reference line lies at the reference level.
    const auto* ref = window->line("lnReference", 0);
    EXPECT_DOUBLE_EQ(ref->y1(), 40);
    EXPECT_DOUBLE_EQ(ref->y2(), 40);
    EXPECT_DOUBLE_EQ(ref->x1(), 80);
    EXPECT_GE(ref->x2(), 1000);

    // Field axis: 14.0 .. 4.0 V/m with the reference 10 V/m in dark red, and its icon.
    draw(false, 80, 1000, UnitField);
    EXPECT_EQ(control("lbGrVmY", 0)->caption(), "14.0");
    EXPECT_EQ(control("lbGrVmY", 4)->caption(), "10.0");
    EXPECT_EQ(control("lbGrVmY", 4)->foreColor(), 0x000040);
    EXPECT_EQ(control("lbGrVmY", 5)->foreColor(), 0x808080);
    EXPECT_TRUE(control("lbGrVmY", 10)->visible());
    EXPECT_TRUE(control("pctUnitChart", 2)->visible());
    EXPECT_FALSE(window->canvas("pctUnitChart", 2)->image().isNull());
}

TEST_F(charts_Window, LogarithmicLabels) {
    draw(true, 0.15f, 230);
    const QStringList captions = {"0.15", "1", "10", "100", "1000", "230"};
    for (int i = 0; i < captions.size(); ++i) EXPECT_EQ(control("lbGrX", i)->caption(), captions[i]) << i;
    for (int i = 0; i < 11; ++i) {
        const bool shown = i <= 3 || i == 5;
        EXPECT_EQ(control("lbGrX", i)->visible(), shown) << i;
    }
    EXPECT_EQ(control("lbGrX", 0)->left(), 30);
    EXPECT_EQ(control("lbGrX", 5)->left(), 630);
    EXPECT_NEAR(control("lbGrX", 1)->left(), 30 + 188 * 0.824, 0.01);
    // Main level labels with "##0.0#".
    EXPECT_EQ(control("lbGrY", 0)->caption(), "40.0");
    EXPECT_EQ(control("lbGrY", 4)->foreColor(), 0x000040);
    EXPECT_DOUBLE_EQ(log()->scaleLeft(), double(-0.824f));
    EXPECT_NEAR(log()->scaleLeft() + log()->scaleWidth(), 2.362, 1e-6);

    draw(true, 80, 1000);
    EXPECT_EQ(control("lbGrX", 1)->caption(), "100");
    EXPECT_EQ(control("lbGrX", 3)->caption(), "1000");
    EXPECT_FALSE(control("lbGrX", 2)->visible());
    EXPECT_TRUE(control("lbGrX", 3)->visible());
    EXPECT_FALSE(control("lbGrX", 4)->visible());  // hidden again from the earlier chart
}

TEST_F(charts_Window, CursorReferenceAndBreakLines) {
    Form& w = *window;
    SetCursorColor(w, RGB(1, 2, 3));
    SetBreakLineColor(w, RGB(4, 5, 6));
    EXPECT_EQ(window->line("lnLinCursor")->borderColor(), RGB(1, 2, 3));
    EXPECT_EQ(window->line("lnLogCursor")->borderColor(), RGB(1, 2, 3));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(window->line("lnLinBreak", i)->borderColor(), RGB(4, 5, 6));
        EXPECT_EQ(window->line("lnLogBreak", i)->borderColor(), RGB(4, 5, 6));
    }

    draw(false, 80, 1000);
    // The reference line at division 0 lies on the bottom edge, at 10 on the top edge.
    struct Ref {
        float division;
        double y;
    };
    for (const Ref& r : {Ref{0, 100}, Ref{10, 0}, Ref{2.5f, 75}}) {
        DrawLinReference(w, r.division);
        EXPECT_DOUBLE_EQ(window->line("lnReference", 0)->y1(), r.y) << r.division;
    }
    // A chart far from 0 MHz still has its reference line across the whole width.
    draw(false, 5000, 6000);
    EXPECT_GE(window->line("lnReference", 0)->x2(), 6000);

    draw(false, 80, 1000);
    MoveBreakLine(w, 2, 300);
    const auto* brk = window->line("lnLinBreak", 2);
    EXPECT_DOUBLE_EQ(brk->x1(), 300);
    EXPECT_DOUBLE_EQ(brk->y2(), chart().GridHeight);
    MoveBreakLine(w, 2, 0);  // 0 leaves the line where it was
    EXPECT_DOUBLE_EQ(brk->x1(), 300);

    // Only the break lines within the band are shown, on the chart in use.
    struct Band {
        bool log;
        float start, stop;
        std::array<bool, kBreakLines> shown;
    };
    const float breaks[kBreakLines] = {0, 150, 300, 900, 2000};
    for (const Band& b : {Band{false, 80, 1000, {false, true, true, true, false}},
                          Band{false, 200, 300, {false, false, true, false, false}},
                          Band{true, 100, 2000, {false, true, true, true, true}}}) {
        SCOPED_TRACE(::testing::Message() << (b.log ? "log " : "lin ") << b.start << ".." << b.stop);
        draw(b.log, b.start, b.stop);
        for (const char* set : {"lnLinBreak", "lnLogBreak"})
            for (int i = 0; i < kBreakLines; ++i) window->line(QLatin1String(set), i)->setVisible(false);
        ShowBreakLinesInBand(w, breaks, b.start, b.stop);
        const QString name = b.log ? "lnLogBreak" : "lnLinBreak";
        for (int i = 0; i < kBreakLines; ++i) {
            EXPECT_EQ(window->line(name, i)->visible(), b.shown[std::size_t(i)]) << i;
            if (!b.log && b.shown[std::size_t(i)]) {
                EXPECT_DOUBLE_EQ(window->line(name, i)->x1(), breaks[i]) << i;
            }
        }
        for (int i = 0; i < kBreakLines; ++i)
            EXPECT_FALSE(window->line(b.log ? "lnLinBreak" : "lnLogBreak", i)->visible()) << "the other chart's " << i;
    }

    // The automotive logarithmic chart draws the cursor and markers 0.005 MHz lower, break
    // lines and the grid at the frequency itself.
    display.AppKind = 2;
    draw(true, 10, 1000);
    EXPECT_EQ(chart().LogFreqOffset, 0.005f);
    MoveCursor(w, true, 1000.005f);
    EXPECT_DOUBLE_EQ(window->line("lnLogCursor")->x1(), 3);
    MoveBreakLine(w, 0, 100);
    EXPECT_DOUBLE_EQ(window->line("lnLogBreak", 0)->x1(), 2);
    ShowLogMarker(w, 0, 100.005f);
    auto* mark = control("pctLogMarker", 0);
    EXPECT_NEAR(mark->left() + mark->width() / 2, 2, 1e-9);
    // A level line from 100 to 1000 MHz runs from x = 2 to x = 3.
    DrawLogLevelLine(w, 100, 1000, -20, -20, kRed);
    EXPECT_TRUE(colorNear(log(), 2.5, chart().LogChartTop + 20, kRed));
    EXPECT_FALSE(colorNear(log(), 1.9, chart().LogChartTop + 20, kRed, 2));
    EXPECT_EQ(log()->foreColor(), 0);
}

TEST_F(charts_Window, TracePiecesAfterClearTraces) {
    draw(false, 80, 1000);
    ClearTraces();
    const QImage before = lin()->image();
    PlotPoint(*window, 100, -20);
    EXPECT_EQ(lin()->image(), before);  // the first point is only remembered
    EXPECT_DOUBLE_EQ(window->line("lnLinCursor")->x1(), 100);
    PlotPoint(*window, 200, -20);
    // A horizontal piece at -20 dBm (60 dB below the top) in the slot's colour, 2 pixels wide.
    EXPECT_TRUE(colorNear(lin(), 150, 60, kBlue));
    EXPECT_EQ(countInColumn(lin(), 150, kBlue), 2);
    EXPECT_EQ(lin()->foreColor(), 0);
    EXPECT_EQ(lin()->drawWidth(), 2);

    // Level 0 moves the cursor and draws nothing.
    const QImage drawn = lin()->image();
    PlotPoint(*window, 300, 0);
    EXPECT_EQ(lin()->image(), drawn);
    EXPECT_DOUBLE_EQ(window->line("lnLinCursor")->x1(), 300);
    EXPECT_TRUE(window->find("pctGrphCursor", 1)->visible());
}

TEST_F(charts_Window, PlotFamilyExtendsTheListedSlots) {
    draw(false, 80, 1000);
    struct Case {
        const char* name;
        std::function<void()> plot;
        std::array<bool, 4> drawn;
    };
    Form& w = *window;
    const std::vector<Case> cases = {
        {"PlotPoint", [&] { PlotPoint(w, 100, -10); }, {true, false, false, false}},
        {"PlotPointN 0 level", [&] { PlotPointN(w, 100, 0, 2, -5, -6); }, {false, false, false, false}},
        {"PlotPointN n=3", [&] { PlotPointN(w, 100, -10, 3, -5, -6); }, {true, true, false, false}},
        {"PlotPointN n=2", [&] { PlotPointN(w, 100, -10, 2, -5, -6); }, {true, true, true, false}},
        {"PlotPointVM", [&] { PlotPointVM(w, 100, -10, 12); }, {true, false, false, true}},
        {"PlotPointVM2", [&] { PlotPointVM2(w, 100, -10, 12, -6); }, {true, true, true, false}},
        {"PlotPoint3", [&] { PlotPoint3(w, 100, -10, -5, -6); }, {true, true, true, false}},
        {"PlotPointVN n=1", [&] { PlotPointVN(w, 100, -10, 11, 1, -5, -6); }, {true, true, false, true}},
        {"PlotPointA3", [&] { PlotPointA3(w, 100, -10, 6, -5, -6); }, {true, true, true, true}},
        {"PlotPointAN n=0", [&] { PlotPointAN(w, 100, -10, 6, 0, -5, -6); }, {true, false, false, true}},
    };
    for (const Case& c : cases) {
        ClearTraces();
        c.plot();
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(chart().Traces.LinPrevX[slot] == 100, c.drawn[slot]) << c.name << " slot " << slot;
    }
    // The field is mapped from its scale: 12 V/m on 10 +- 10 V/m is 20 dB above 0 dBm.
    ClearTraces();
    PlotPointVM(w, 100, -10, 12);
    EXPECT_FLOAT_EQ(chart().Traces.LinPrevY[3], 20);
}

TEST_F(charts_Window, ReplayMapping) {
    Form& w = *window;
    draw(false, 80, 1000);
    ClearTraces();
    const QImage empty = lin()->image();
    ReplayPointAuto(w, 100, -10, -5, -6, 12, UnitVoltage, false);
    ReplayPointAuto(w, 200, -10, -5, -6, 12, UnitFieldMonitor, false);
    EXPECT_EQ(lin()->image(), empty);
    EXPECT_EQ(chart().Traces.LinPrevX[0], 0);

    // Kind 1: the radiated replay maps the forward value, the automotive one the monitor value.
    ReplayPoint(w, 100, -10, 12, -6, 3, UnitField, false);
    EXPECT_FLOAT_EQ(chart().Traces.LinPrevY[1], 20);
    EXPECT_FLOAT_EQ(chart().Traces.LinPrevY[3], 3);
    ReplayPointAuto(w, 100, -10, 3, -6, 12, UnitField, false);
    EXPECT_FLOAT_EQ(chart().Traces.LinPrevY[1], 3);
    EXPECT_FLOAT_EQ(chart().Traces.LinPrevY[3], 20);

    // A stored -9999 leaves its slot alone; a break record restarts every trace.
    ReplayPoint(w, 150, -11, -9999, -7, 4, UnitDbm, false);
    EXPECT_EQ(chart().Traces.LinPrevX[1], 100);
    EXPECT_EQ(chart().Traces.LinPrevX[0], 150);
    ReplayPoint(w, kBreakValue, kBreakValue, kBreakValue, kBreakValue, kBreakValue, UnitDbm, false);
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(chart().Traces.LinPrevX[slot], 0);
    // An unknown kind draws nothing, not even the break.
    ReplayPoint(w, 300, -10, -5, -6, 3, 7, false);
    EXPECT_EQ(chart().Traces.LinPrevX[0], 0);
}

TEST_F(charts_Window, Markers) {
    Form& w = *window;
    draw(false, 80, 1000);
    ShowLinMarker(w, 0, 150);
    auto* mark = control("pctLinMarker", 0);
    EXPECT_TRUE(mark->visible());
    EXPECT_NEAR(mark->left() + mark->width() / 2, 150, 1e-9);
    EXPECT_NEAR(mark->top(), 0.6, 1e-9);
    EXPECT_NEAR(lin()->unitsToPixels(mark->geometryUnits()).width(), kMarkerPixels.width(), 1e-6);
    EXPECT_EQ(control("lbMrkr", 0)->caption(), "1");
    EXPECT_EQ(control("lbMrkr", 0)->toolTipText(), "1");
    EXPECT_EQ(countInColumn(lin(), 150, kMarkerLineColor), 400);  // across the whole chart

    draw(false, 80, 1000);  // a redraw keeps the marks but wipes their lines
    EXPECT_TRUE(mark->visible());
    EXPECT_EQ(countInColumn(lin(), 150, kMarkerLineColor), 0);

    showChart(true);
    draw(true, 80, 1000);
    ShowLogMarker(w, 9, 1000);
    auto* logMark = control("pctLogMarker", 9);
    EXPECT_NEAR(logMark->left() + logMark->width() / 2, 3, 1e-9);
    EXPECT_EQ(control("lbLogMrkr", 9)->caption(), "10");

    // Hiding on the linear chart leaves the logarithmic marks alone.
    showChart(false);
    control("tbMrkr", 0)->setVisible(true);
    HideMarkers(w);
    EXPECT_FALSE(mark->visible());
    EXPECT_FALSE(control("tbMrkr", 0)->visible());
    EXPECT_TRUE(logMark->visible());

    // Out-of-range indices are ignored.
    ShowLinMarker(w, 10, 150);
    ShowLinMarker(w, -1, 150);
}

TEST_F(charts_Window, EventsMarkTheChart) {
    draw(false, 80, 1000);
    struct Case {
        int event;
        int marker;
    };
    for (const Case& c : {Case{1, 0}, Case{10, 9}, Case{11, 0}, Case{12, 1}, Case{20, 9}})
        EXPECT_EQ(markerIndexOfEvent(c.event), c.marker) << c.event;

    const QString text = markerReadoutText(model::App::Radiated, "150.5", "-10.00", "3.00", "20.1", "2.0", "EUT reset");
    EXPECT_EQ(text, "Freq. = 150.5\r\nLevel = -10.00\r\nField = 3.00\r\nFwd = 20.1\r\nRev = 2.0\r\nEUT reset");
    EXPECT_TRUE(markerReadoutText(model::App::Conducted, "", "", "", "", "", "").contains("Monitor = "));

    MarkEvent(*window, 11, "150,5", text);
    EXPECT_EQ(store().TraceLabels[0], text);
    EXPECT_NEAR(control("pctLinMarker", 0)->left() + control("pctLinMarker", 0)->width() / 2, 150.5, 1e-4);
}

TEST_F(charts_Window, LimitSegmentsStepAtXStep) {
    Form& w = *window;
    showChart(true);
    draw(true, 1, 10);
    SetXStep(2.2f, 1, 4);  // 0.3 MHz
    ASSERT_FLOAT_EQ(chart().XStep, 0.3f);
    // Voltage scale 10 V +- 10 V: 5 V is -50 dBm on the level axis, 10 V is 0 dBm.
    ApplyCondScales(w, 0, 6, 100, 10, 10, 5, 10);
    DrawVLimitLog(w, 1, 5, 2, 10, false);
    auto yOf = [](float volts) { return chart().LogChartTop - 10.0 * (volts - 10.0); };
    // Between the steps at 1.3 and 1.6 MHz the limit runs straight; after 1.9 MHz nothing.
    EXPECT_TRUE(colorNear(log(), logX(1.45), yOf(7.25f), kLimit));
    EXPECT_FALSE(colorNear(log(), logX(1.95), yOf(9.75f), kLimit, 2));

    // On the linear chart the linear-in-frequency limit is one straight line; the log one is not
    // drawn while the logarithmic chart is hidden.
    showChart(false);
    draw(false, 1, 10);
    const QImage before = lin()->image();
    DrawVLimitLog(w, 1, 5, 2, 10, false);
    EXPECT_EQ(lin()->image(), before);
    DrawVLimitLin(w, 1, 5, 9, 5, false);
    EXPECT_TRUE(colorNear(lin(), 5, yOf(5), kLimit));
    // Current limits map through the current scale (5 mA +- 10 mA): 5 mA is the 0 dBm level.
    DrawALimitLin(w, 2, 5, 8, 5, false);
    EXPECT_TRUE(colorNear(lin(), 3, chart().LinChartTop, kLimit));
}

TEST_F(charts_Window, BadInputDrawsWhatItCan) {
    Form& w = *window;
    const float nan = std::nanf("");
    // Equal ends, a frequency of 0 on the logarithmic axis, not-a-number ends, a level span of 0.
    draw(false, 100, 100);
    EXPECT_EQ(chart().GridWidth, 600);
    EXPECT_TRUE(control("lbGrX", 10)->visible());
    draw(true, 100, 100);
    draw(true, 0, 230);
    draw(true, nan, nan);
    draw(false, nan, 1000);
    ApplyRadScales(w, 0, 6, 0, 10, 0);
    draw(false, 80, 1000, UnitField);
    draw(true, 80, 1000, UnitField);
    // Values that are not numbers or map through a span of 0 are skipped.
    ClearTraces();
    PlotPointVM(w, 100, nan, 3);
    PlotPointVM(w, 200, -10, 3);
    PlotPoint(w, nan, -10);
    // Stepped limits with a step of 0 and with equal ends end at once.
    ApplyCondScales(w, 0, 6, 100, 10, 10, 5, 10);
    SetXStep(1, 1, 0);
    DrawALimitLog(w, 1, 5, 2, 10, false);
    SetXStep(2, 1, 10);
    DrawALimitLog(w, 2, 5, 2, 10, false);
    // A tiny window: the grid keeps divisions of one pixel.
    draw(false, 80, 1000, 0, 50, 30);
    EXPECT_EQ(chart().DivWidth, 1);
    EXPECT_EQ(chart().DivHeight, 1);
}

TEST_F(charts_Window, RunTraceRoundTripRedrawsTheSameChart) {
    Form& w = *window;
    draw(false, 80, 1000, UnitFieldMonitor);
    ClearTraces();
    model::RunTrace& trace = model::theTrace();
    model::ResetTrace(trace);
    trace.Header.StartFreq = 80;
    trace.Header.StopFreq = 1000;
    trace.Header.UnitKind = UnitFieldMonitor;
    model::AddTraceLimit(trace, 80, 1000, 10, 10);
    auto run = [&](int row) {
        for (int i = 0; i <= 46; ++i) {
            const float f = 80 + 20 * i;
            const float level = -30 + 5 * std::sin(i / 4.0) + row;
            const float field = 10 + std::cos(i / 5.0);
            PlotPointVM3(w, f, level, field, level + 15, level - 5);
            model::AddTracePoint(trace, f, level, level + 15, level - 5, field);
        }
        model::AddTraceBreak(trace);
        ClearTraces();
    };
    run(0);
    run(3);
    model::AddTraceEvent(trace, "150.0", "-30.0", "-15.0", "-35.0", "10.0", "note", "00:01:02");
    const QImage live = lin()->image();

    const QString path = folder->path() + "/Sweeps/run.Swr";
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(model::SaveSweep(path, trace));
    model::RunTrace loaded;
    ASSERT_TRUE(model::LoadSweep(path, loaded));
    EXPECT_EQ(loaded, trace);
    EXPECT_EQ(loaded.PointCount(), 2 * 47 + 2);
    EXPECT_TRUE(loaded.Points[47].isBreak());

    draw(false, loaded.Header.StartFreq, loaded.Header.StopFreq, loaded.Header.UnitKind);
    ClearTraces();
    for (const model::TracePoint& p : loaded.Points)
        ReplayPoint(w, p.GenFreq, p.GenLevel, p.Forward, p.Reverse, p.Monitor, loaded.Header.UnitKind, false);
    EXPECT_EQ(lin()->image(), live);
}

TEST_F(charts_Window, ScreenshotArtefact) {
    Form& w = *window;
    draw(false, 80, 1000, UnitCurrent);
    ApplyCondScales(w, 0, 6, 100, 10, 10, 5, 10);
    draw(false, 80, 1000, UnitCurrent);
    ClearTraces();
    for (int i = 0; i <= 92; ++i) {
        const float f = 80 + 10 * i;
        PlotPointAN(w, f, -30 + 8 * std::sin(i / 9.0), 6 + 2 * std::cos(i / 7.0), 0, -40, -45);
    }
    SetXStep(1000, 80, 46);
    DrawALimitLin(w, 80, 8, 1000, 9, false);
    ShowLinMarker(w, 0, 200);
    ShowLinMarker(w, 1, 450);
    ShowLinMarker(w, 2, 800);
    const QImage shot = window->canvas("pctGraph")->grabImage();
    ASSERT_FALSE(shot.isNull());
    QString folderPath = qEnvironmentVariable("TARVO_TEST_ARTIFACTS");
    if (folderPath.isEmpty())
        folderPath = QStringLiteral(TARVO_BINARY_DIR "/test-artifacts");  // where the build keeps them
    QDir().mkpath(folderPath);
    const QString file = folderPath + "/chart.png";
    ASSERT_TRUE(shot.save(file, "PNG"));
    EXPECT_GT(QFileInfo(file).size(), 1000);
    EXPECT_TRUE(
        colorNear(lin(), 500, chart().LinChartTop - MapToPixel(8 + 1.0f * 420 / 920, 5, 10, 0, 100), kLimit, 2));

    // The same on the logarithmic axis of a field chart, for the eye.
    showChart(true);
    draw(true, 0.15f, 230, UnitField);
    ClearTraces();
    for (int i = 0; i <= 200; ++i) {
        const float f = 0.15f * std::pow(230 / 0.15f, i / 200.0f);
        PlotPointVM(w, f, -30 + 8 * std::sin(i / 20.0), 10 + 3 * std::cos(i / 15.0));
    }
    SetXStep(230, 0.15f, 200);
    DrawALimitLog(w, 0.15f, 8, 230, 8, true);
    ShowLogMarker(w, 0, 1.5f);
    ShowLogMarker(w, 1, 80);
    ASSERT_TRUE(window->canvas("pctGraph")->grabImage().save(folderPath + "/chart-log.png", "PNG"));
}

// The legend names what each slot holds as drawn, in its colour, with the limit once one is drawn; it
// shows above the grid in the chart's picture, and the next chart frame empties it.
TEST_F(charts_Window, TheLegendNamesTheTracesDrawn) {
    Form& w = *window;
    draw(false, 80, 1000);
    forms::Control* box = control("pctLegend");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(legendEntries().empty());
    EXPECT_FALSE(box->visible());

    struct Case {
        const char* name;
        std::function<void()> plot;
        std::vector<QString> names;
    };
    const std::vector<Case> cases = {
        {"PlotPoint", [&] { PlotPoint(w, 100, -10); }, {"Generator level (dBm)"}},
        {"PlotPoint3",
         [&] { PlotPoint3(w, 100, -10, -5, -6); },
         {"Generator level (dBm)", "Forward (dBm)", "Reverse (dBm)"}},
        {"PlotPointVM", [&] { PlotPointVM(w, 100, -10, 12); }, {"Generator level (dBm)", "Field (V/m)"}},
        {"PlotPointVM2 (the forward as a field in slot 1)",
         [&] { PlotPointVM2(w, 100, -10, 12, -6); },
         {"Generator level (dBm)", "Forward (V/m)", "Reverse (dBm)"}},
        {"PlotPointAN",
         [&] { PlotPointAN(w, 100, -10, 6, 1, -5, -6); },
         {"Generator level (dBm)", "Forward (dBm)", "Current"}},
        {"ReplayPointAuto current",
         [&] { ReplayPointAuto(w, 100, -10, -5, -6, 12, UnitCurrent, false); },
         {"Generator level (dBm)", "Forward (dBm)", "Reverse (dBm)", "Current"}},
        {"ReplayPoint field (the forward as a field in slot 1)",
         [&] { ReplayPoint(w, 100, -10, 12, -6, 3, UnitField, false); },
         {"Generator level (dBm)", "Forward (V/m)", "Reverse (dBm)", "Monitor"}},
    };
    for (const Case& c : cases) {
        draw(false, 80, 1000);
        c.plot();
        std::vector<QString> names;
        for (const LegendEntry& e : legendEntries()) names.push_back(e.name);
        EXPECT_EQ(names, c.names) << c.name;
    }
    // each entry in its slot's colour
    draw(false, 80, 1000);
    PlotPoint3(w, 100, -10, -5, -6);
    const std::vector<LegendEntry> three = legendEntries();
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].color, kBlue);
    EXPECT_EQ(three[2].color, kRed);

    // shown in the chart's picture, above the grid
    EXPECT_TRUE(box->visible());
    const QImage picture = chartPicture(w);
    ASSERT_FALSE(picture.isNull());
    const QRect area = box->widget()->geometry();
    EXPECT_LT(area.bottom(), lin()->widget()->geometry().top());
    int blue = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.pixelColor(x, y) == vbColorToQColor(kBlue)) ++blue;
    EXPECT_GE(blue, 18);  // the sample line of the generator level

    // a limit joins the legend; the next chart frame empties it
    ApplyCondScales(w, 0, 6, 100, 10, 10, 5, 10);
    DrawVLimitLin(w, 80, 5, 900, 5, false);
    ASSERT_EQ(legendEntries().size(), 4u);
    EXPECT_EQ(legendEntries().back(), (LegendEntry{"Limit", kLimit}));
    draw(false, 80, 1000);
    EXPECT_TRUE(legendEntries().empty());
    EXPECT_FALSE(box->visible());
}

// A trace the legend names lies where the chart shows it, or its entry says where it lies off the chart
// (above the grid's top, below its bottom, in part): the bulk-current-injection forward over a 40 dBm top,
// the forward read as a field over the field axis. The statement beside the chart in a report gives the
// axes as labelled and each trace's values in its own unit, with the same words.
TEST_F(charts_Window, ALegendEntrySaysWhereItsTraceLiesOffTheChart) {
    Form& w = *window;
    struct Entry {
        QString name;
        QString offChart;
    };
    struct Case {
        const char* name;
        qint16 unitKind;
        std::function<void()> plot;
        std::vector<Entry> entries;
    };
    // the level axis -60..40 dBm, the field axis -2..18 V/m
    const std::vector<Case> cases = {
        {"PowersOverTheTop",
         UnitDbm,
         [&] {
             PlotPoint3(w, 100, -20, 46.6f, 40.5f);
             PlotPoint3(w, 200, -18, 45, 38);
         },
         {{"Generator level (dBm)", ""},
          {"Forward (dBm)", "above the chart"},
          {"Reverse (dBm)", "partly above the chart"}}},
        {"UnderTheBottom",
         UnitDbm,
         [&] { PlotPoint3(w, 100, -70, -10, -80); },
         {{"Generator level (dBm)", "below the chart"}, {"Forward (dBm)", ""}, {"Reverse (dBm)", "below the chart"}}},
        {"BothWaysAndOnIt",
         UnitDbm,
         [&] {
             PlotPoint(w, 100, -70);
             PlotPoint(w, 200, 50);
             PlotPoint(w, 300, -10);
         },
         {{"Generator level (dBm)", "partly above and below the chart"}}},
        {"OnTheEdges",
         UnitDbm,
         [&] {
             PlotPoint(w, 100, 40);
             PlotPoint(w, 200, -60);
         },
         {{"Generator level (dBm)", ""}}},
        {"TheForwardAsAFieldOverTheFieldAxis",
         UnitField,
         [&] {
             PlotPointVM2(w, 100, -20, 32.9f, -30);
             PlotPointVM2(w, 200, -18, 46.8f, -28);
             PlotPointVM(w, 200, -18, 10.5f);
         },
         {{"Generator level (dBm)", ""},
          {"Forward (V/m)", "above the chart"},
          {"Reverse (dBm)", ""},
          {"Field (V/m)", ""}}},
    };
    for (const Case& c : cases) {
        ApplyRadScales(w, 0, 6, 100, 10, 20);
        draw(false, 80, 1000, c.unitKind);
        c.plot();
        std::vector<Entry> entries;
        for (const LegendEntry& e : legendEntries()) entries.push_back({e.name, e.offChart});
        ASSERT_EQ(entries.size(), c.entries.size()) << c.name;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].name.toStdString(), c.entries[i].name.toStdString()) << c.name;
            EXPECT_EQ(entries[i].offChart.toStdString(), c.entries[i].offChart.toStdString())
                << c.name << " " << c.entries[i].name.toStdString();
        }
    }
    // the statement of the last: the axes as labelled, each trace from its least to its greatest value
    EXPECT_EQ(
        chartStatement().join('\n').toStdString(),
        QStringList({"Frequency axis: 80 to 1000 MHz, linear",
                     "Level axis: -60.0 to 40.0 dBm; field axis: -2.0 to 18.0 V/m",
                     "Generator level (dBm): -20.0 to -18.0 dBm", "Forward (V/m): 32.9 to 46.8 V/m, above the chart",
                     "Reverse (dBm): -30.0 to -28.0 dBm", "Field (V/m): 10.5 to 10.5 V/m"})
            .join('\n')
            .toStdString());
    // the legend's picture writes it beside the name
    const std::vector<LegendEntry> marked = legendEntries();
    std::vector<LegendEntry> unmarked = marked;
    for (LegendEntry& e : unmarked) e.offChart.clear();
    EXPECT_GT(legendPicture(marked, 16, 0xFFFFFF).width(), legendPicture(unmarked, 16, 0xFFFFFF).width());
    // a new frame starts afresh
    draw(false, 80, 1000, UnitField);
    PlotPointVM2(w, 100, -20, 10, -30);
    ASSERT_EQ(legendEntries().size(), 3u);
    EXPECT_TRUE(legendEntries()[1].offChart.isEmpty());
}

// A one-letter unit beside the second level axis stands upright: "V" turned a quarter reads as ">",
// "A" as a sideways tent. Read from the icons the program folder holds: the top row of a standing "V"
// is its widest, the bottom row of a standing "A".
TEST(charts_UnitIcons, OneLetterUnitsStandUpright) {
    struct Case {
        const char* file;
        bool widerAtTop;
    };
    for (const Case& c : {Case{"V.bmp", true}, Case{"A.bmp", false}}) {
        const QImage image(QStringLiteral(TARVO_SOURCE_DIR "/icons/") + QLatin1String(c.file));
        ASSERT_FALSE(image.isNull()) << c.file;
        std::vector<int> widths;  // the ink of each row that has ink, from the top
        for (int y = 0; y < image.height(); ++y) {
            int left = -1, right = -1;
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).lightness() < 160) {
                    if (left < 0) left = x;
                    right = x;
                }
            if (left >= 0) widths.push_back(right - left + 1);
        }
        ASSERT_GE(widths.size(), 4u) << c.file;
        const int top = widths.front(), bottom = widths.back();
        if (c.widerAtTop)
            EXPECT_GE(top, bottom + 3) << c.file << " top " << top << " bottom " << bottom;
        else
            EXPECT_GE(bottom, top + 3) << c.file << " top " << top << " bottom " << bottom;
    }
}
