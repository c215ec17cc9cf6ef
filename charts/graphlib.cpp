/*
 * Draws the measurement charts of a window on two pictures, one with a linear and one with a
 * logarithmic frequency axis, and keeps the numbers behind them in the state that chart() returns.
 * DrawChart lays out grid, labels, scales and legend. The plotting calls then move the cursor,
 * convert values of other units to the main level scale and join each point to the one remembered
 * for its slot. Limits, break lines, markers and replayed points use the same state, so the scales
 * have to be set before the frame is drawn, and the frame before the points.
 */
#include "charts/graphlib.h"

#include "charts/charthost.h"
#include "charts/chartlegend.h"
#include "charts/eutmarks.h"
#include "model/numtext.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/canvas.h"
#include "platform/forms/form.h"
#include "store/store.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPolygonF>

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace tarvo::charts {

using forms::Canvas;
using forms::Control;

namespace {

// NaN fails ordered comparisons silently and infinity passes some of them, so coordinates are
// tested here before they reach a picture.
bool finite(double v) { return std::isfinite(v); }

// ---- controls of the window ----------------------------------------------------------------

// The two chart pictures of the window drawn on last, found by name once: a redraw draws thousands
// of trace pieces, and finding a control by its name costs more than drawing a piece. A picture is
// held by a guarded pointer, so a window that went away (and one built later at its address) is
// looked up afresh.
struct ChartPictures {
    // Compared as an address only and never dereferenced, so it may outlast the window it points
    // at.
    const Form* form = nullptr;
    QPointer<Canvas> lin;
    QPointer<Canvas> log;
};

// The member pointer picks which of the two pictures is wanted, so one cache serves both. A call
// for another window empties both entries, and a picture that was not found stays null and is
// looked up again at the next call.
Canvas* chartPicture(Form& w, QPointer<Canvas> ChartPictures::*slot, const QString& name) {
    static ChartPictures cache;
    if (cache.form != &w) cache = ChartPictures{&w, nullptr, nullptr};
    QPointer<Canvas>& picture = cache.*slot;
    if (!picture) picture = w.canvas(name);
    return picture;
}

Canvas* linChart(Form& w) { return chartPicture(w, &ChartPictures::lin, QStringLiteral("pctGrLin")); }
Canvas* logChart(Form& w) { return chartPicture(w, &ChartPictures::log, QStringLiteral("pctGrLog")); }

// A window without the option button counts as not set, so callers that test only logShown take
// the linear path there.
bool optionSet(Form& w, const QString& name) {
    const auto* o = w.option(name);
    return o && o->value();
}
bool logShown(Form& w) { return optionSet(w, QStringLiteral("optLog")); }
bool linShown(Form& w) { return optionSet(w, QStringLiteral("optLin")); }

// Null is accepted, which lets callers pass the result of find straight in. A control already in
// the wanted state is not touched.
void setVisible(Control* c, bool on) {
    if (c && c->visible() != on) c->setVisible(on);
}

void setForeColorIfChanged(Control* c, qint64 color) {
    if (c && c->foreColor() != color) c->setForeColor(color);
}

void setBackColorIfChanged(Control* c, qint64 color) {
    if (c && c->backColor() != color) c->setBackColor(color);
}

void setCaption(Control* c, const QString& text) {
    if (c && c->caption() != text) c->setCaption(text);
}

// A range that a picture's scale can hold: equal ends are widened by half a unit each way and
// ends that are not numbers give 0..1, so a bad range never divides by zero.
std::pair<double, double> drawableRange(double a, double b) {
    // An infinite end is treated like NaN: one bad end replaces the whole range, not just that
    // end.
    if (!finite(a) || !finite(b)) return {0.0, 1.0};
    // Equal ends of 100 and 100 become 99.5 and 100.5. Ends in falling order pass through
    // unchanged.
    if (a == b) return {a - 0.5, a + 0.5};
    return {a, b};
}

// ---- lines -------------------------------------------------------------------------------------

void drawLine(Canvas* c, double x1, double y1, double x2, double y2, qint64 color, int width) {
    // One coordinate that is not finite drops the whole piece. The trace functions still remember
    // such a point, so the piece after it is dropped too and the trace shows a gap on both sides
    // of the bad value.
    if (!c || !finite(x1) || !finite(y1) || !finite(x2) || !finite(y2)) return;
    if (c->drawWidth() != width) c->setDrawWidth(width);
    c->Line(x1, y1, x2, y2, color);
    setForeColorIfChanged(c, 0);  // the foreground colour is left black
}

// logX of the frequencies met before: a redraw draws the pieces of four traces between the same
// frequencies, and the next redraw meets them all again. A small table indexed by the
// frequency's bits keeps the logarithms (a frequency whose place another took is computed again).
float cachedLogX(float frequency) {
    struct Known {
        quint32 bits = 0;  // 0: empty (0 MHz is never drawn on the logarithmic chart)
        float log = 0;
    };
    // 4096 entries, kept for the whole run of the program and shared by all windows, since a
    // logarithm does not depend on the window.
    constexpr int TableBits = 12;
    static std::array<Known, 1 << TableBits> known;
    quint32 bits;
    // Copying the bytes reads the float's bit pattern without breaking the aliasing rules. Two
    // frequencies count as the same only when they are equal bit for bit.
    std::memcpy(&bits, &frequency, sizeof bits);
    // The product wraps at 32 bits and its top 12 bits are the index, so it lies between 0 and
    // 4095 and cannot leave the table.
    Known& k = known[(bits * 2654435761u) >> (32 - TableBits)];
    // Zero bits would match an unused entry, whose logarithm was never computed, so a frequency of
    // 0 is worked out anew each time.
    if (k.bits != bits || bits == 0) k = {bits, logX(frequency)};
    return k.log;
}

void drawLogLine(Form& w, float x1, float x2, double y1, double y2, qint64 color, int width) {
    // This test is also how a trace begins. A cleared trace slot remembers the frequency 0, so the
    // first point after clearing gets no line leading to it. Written as a negated comparison, it
    // turns NaN away as well.
    if (!(x1 > 0) || !(x2 > 0)) return;
    drawLine(logChart(w), cachedLogX(x1), y1, cachedLogX(x2), y2, color, width);
}

void drawLinLine(Form& w, float x1, float x2, double y1, double y2, qint64 color, int width) {
    // A linear axis could show 0, but the test is needed here too, because a start at 0 stands for
    // a trace without a previous point.
    if (!(x1 > 0) || !(x2 > 0)) return;
    drawLine(linChart(w), x1, y1, x2, y2, color, width);
}

// ---- marks placed on a chart picture -----------------------------------------------------------

// A chart picture that has its pixels: only then do its units convert to pixels. Before (a window
// still opening), a mark sized in its units would come out as large as the pixel limit.
bool hasPixels(const Canvas* chartPic) {
    return chartPic && chartPic->widget() && !chartPic->widget()->size().isEmpty();
}

// Places a mark (cursor mark or marker) of a fixed pixel size on a chart picture: centred on x,
// its top at `top` (or its bottom on the picture's bottom edge when top is not a number). Nothing
// moves while the picture has no pixels yet.
void placeMark(Canvas* chartPic, Control* mark, double x, double top, QSize pixels) {
    if (!hasPixels(chartPic) || !mark || !finite(x)) return;
    // The mark is sized in pixels while move takes the picture's units, so the size is converted
    // with the scale in force now. After a change of scale it has to be worked out again.
    const double w = chartPic->scaleX(pixels.width(), Canvas::ScaleMode::Pixels, Canvas::ScaleMode::User);
    const double h = chartPic->scaleY(pixels.height(), Canvas::ScaleMode::Pixels, Canvas::ScaleMode::User);
    const double y = finite(top) ? top : chartPic->scaleTop() + chartPic->scaleHeight() - h;
    setBackColorIfChanged(mark, chartPic->backColor());
    // Moved before it is shown, so that a hidden mark does not flash up at its old place.
    mark->move(x - w / 2, y, w, h);
    setVisible(mark, true);
}

// The marks on a chart picture keep their place in the picture's units while its scale changes
// around a redraw; their size is kept in pixels. While the scales change they are made empty,
// so that a mark never stands, even for a moment, as a picture of thousands of pixels; they stay
// empty until the picture has its pixels.
class KeptMarks {
public:
    // Has to run before the picture's scale changes, because the positions are read in the old
    // units. The cursor mark with index 0 sits on the logarithmic chart and the one with index 1
    // on the linear chart, as in MoveLogCursor and MoveLinCursor.
    KeptMarks(Form& w, bool isLog) {
        add(w.find(QStringLiteral("pctGrphCursor"), isLog ? 0 : 1), kCursorMarkPixels, true);
        const QString markers = isLog ? QStringLiteral("pctLogMarker") : QStringLiteral("pctLinMarker");
        for (int i = 0; i < kMarkers; ++i) add(w.find(markers, i), kMarkerPixels, false);
    }

    // Needs the final scale of the picture, since the pixel sizes are converted with it.
    // Visibility is left alone, so a mark that was hidden stays hidden.
    void restore(Canvas* chartPic) {
        if (!hasPixels(chartPic)) return;
        for (const Mark& m : marks_) {
            const double w = chartPic->scaleX(m.pixels.width(), Canvas::ScaleMode::Pixels, Canvas::ScaleMode::User);
            const double h = chartPic->scaleY(m.pixels.height(), Canvas::ScaleMode::Pixels, Canvas::ScaleMode::User);
            const double top = m.onBottomEdge ? chartPic->scaleTop() + chartPic->scaleHeight() - h : m.top;
            m.control->move(m.centre - w / 2, top, w, h);
        }
    }

private:
    struct Mark {
        Control* control;
        // The centre is kept, not the left edge, because the width in units changes with the scale
        // and the mark must stay centred on its frequency.
        double centre;
        double top;
        QSize pixels;
        // True for the cursor mark, whose top is worked out anew from the new scale. The markers
        // go back to the top they had.
        bool onBottomEdge;
    };

    // Marks the window does not have are skipped, so restore never meets a null control.
    void add(Control* c, QSize pixels, bool onBottomEdge) {
        if (!c) return;
        // Read before the move below sets the width to 0, after which the centre could no longer
        // be told from the left edge and width.
        const double centre = c->left() + c->width() / 2;
        marks_.push_back({c, centre, c->top(), pixels, onBottomEdge});
        c->move(centre, c->top(), 0, 0);
    }

    std::vector<Mark> marks_;
};

// ---- unit icons ----------------------------------------------------------------------------------

// Icons come with the program and never change while it runs: each is read once.
const QImage* unitIconImage(const QString& fileName) {
    // The returned pointer refers to an entry of this table, and a later insert may move the
    // entries, so it should be used before another icon is asked for.
    static QHash<QString, QImage> cache;
    const QString path = files::resolveNoCase(files::programFolder() + QStringLiteral("/icon/") + fileName);
    auto it = cache.find(path);
    if (it == cache.end()) {
        QImage image(path);
        if (image.isNull()) return nullptr;  // a missing icon leaves the picture as it is
        // Only images that loaded are kept. A file that could not be read is tried again at the
        // next call.
        it = cache.insert(path, image);
    }
    return &it.value();
}


// ---- chart frame -----------------------------------------------------------------------------------

Canvas* prepareChartPicture(Canvas* c, const GridGeometry& g, qint64 background, qint64 gridColor) {
    if (!c) return nullptr;
    // The grid geometry is in pixels, so the frame is drawn in pixel units. The data scale is set
    // later, once the grid stands.
    c->setScaleMode(Canvas::ScaleMode::Pixels);
    c->move(g.x0, g.y0, g.GridWidth, g.GridHeight);
    c->setBackColor(background);
    c->Cls();
    c->setAutoRedraw(true);
    c->setDrawWidth(2);
    c->Line(1, 1, g.GridWidth - 1, g.GridHeight - 1, gridColor, Canvas::LineShape::Box);
    // Back to thin lines after the thick border, because the grid drawn next relies on the width
    // left here.
    c->setDrawWidth(1);
    return c;
}

void drawLinGrid(Form& w, const GridGeometry& g, qint64 background, qint64 gridColor) {
    Canvas* c = prepareChartPicture(linChart(w), g, background, gridColor);
    if (!c) return;
    // Nineteen inner lines each way, spaced by the division sizes in pixels. They must be drawn
    // before drawLinearChart gives the picture its data scale, or the pixel positions would be
    // read as frequencies and levels.
    for (int i = 1; i <= 19; ++i) c->Line(0, i * g.DivHeight, g.GridWidth, i * g.DivHeight, gridColor);
    for (int i = 1; i <= 19; ++i) c->Line(i * g.DivWidth, 0, i * g.DivWidth, g.GridHeight, gridColor);
}

void drawLogGrid(Form& w, const GridGeometry& g, float start, float stop, qint64 background, qint64 gridColor) {
    Canvas* c = prepareChartPicture(logChart(w), g, background, gridColor);
    if (!c) return;
    // Cut to whole pixels: a height of 457 gives a step of 45 and a ninth line at 405, which
    // leaves the last row a little taller than the others.
    const int h10 = g.GridHeight / 10;
    for (int i = 1; i <= 9; ++i) c->Line(1, i * h10, g.GridWidth, i * h10, gridColor);

    const float logStart = logX(start);
    const float logStop = logX(stop);
    const auto [left, right] = drawableRange(logStart, logStop);
    // A passing scale for the decade lines: x is the logarithm of the frequency, and y from 0 to
    // 120 merely spans the full height. The level lines above were drawn in pixels first, and
    // drawLogarithmicChart sets the real level scale afterwards.
    c->Scale(left, 0, right, 120);
    for (const DecadeLine& line : logDecadeLines(logStart, logStop)) {
        c->setDrawWidth(line.width);
        c->Line(line.x, 0, line.x, 120, gridColor);
    }
    // The decade lines have widths of their own, so the thin width is put back for what is drawn
    // next.
    c->setDrawWidth(1);
}

QSizeF labelSize(Form& w) {
    // The first frequency label gives the size used to place all the axis labels. Without it the
    // places are computed for labels of no size.
    const Control* l = w.find(QStringLiteral("lbGrX"), 0);
    return l ? QSizeF(l->width(), l->height()) : QSizeF(0, 0);
}

void placeAt(Control* c, const LabelPlace& p) {
    if (!c) return;
    // A label already in place is not moved again. Showing it is still needed, because DrawChart
    // hides all labels before a frame is laid out.
    if (c->left() != p.left || c->top() != p.top) c->move(p.left, p.top);
    setVisible(c, true);
}

// The unit icons and both level-label columns, as both charts share them.
void placeLevelLabels(Form& w, const GridGeometry& g, qint16 unitKind) {
    const Control* graph = w.find(QStringLiteral("pctGraph"));
    const double outerW = graph ? graph->width() / 15.0 : 0;
    const double outerH = graph ? graph->height() / 15.0 : 0;
    for (int icon = 0; icon < 3; ++icon) {
        // The third icon goes with the right-hand label column. For unit kind 0 neither is placed,
        // so both stay hidden as HideChartLabels left them.
        if (icon == 2 && unitKind == 0) continue;
        Control* c = w.find(QStringLiteral("pctUnitChart"), icon);
        if (c) placeAt(c, unitIconPlace(icon, outerW, outerH, c->width(), c->height()));
    }
    const QSizeF size = labelSize(w);
    const LevelLabelPlaces places = levelLabelPlaces(g, size.width(), size.height());
    for (int j = 0; j < 11; ++j) {
        placeAt(w.find(QStringLiteral("lbGrY"), j), places.left[j]);
        if (unitKind != 0) placeAt(w.find(QStringLiteral("lbGrVmY"), j), places.right[j]);
    }
}

void writeLabels(Form& w, const QString& name, const AxisLabels& labels) {
    // Eleven labels per axis, the two ends included. A label the window lacks is passed over by
    // the setters, which accept null.
    for (int i = 0; i < 11; ++i) {
        Control* c = w.find(name, i);
        setCaption(c, labels[i].caption);
        setForeColorIfChanged(c, labels[i].color);
    }
}

// The second level axis a unit kind labels: its scale, the unit of its numbers and what it measures;
// none for levels in dBm only.
struct SecondAxis {
    LevelScale scale;
    QString unit;
    QString quantity;
};
std::optional<SecondAxis> secondAxisOf(qint16 unitKind) {
    // The scale is copied into the result, so a rescale after the call does not reach an axis
    // already taken from here.
    const ChartState& s = chart();
    switch (unitKind) {
        case UnitField:
        case UnitFieldMonitor: return SecondAxis{s.VM, QStringLiteral("V/m"), QStringLiteral("field")};
        case UnitVoltage: return SecondAxis{s.V, QStringLiteral("V"), QStringLiteral("voltage")};
        case UnitCurrent: return SecondAxis{s.A, s.CurrentUnit, QStringLiteral("current")};
        default: return std::nullopt;
    }
}

// Both level axes; `mainPattern` is "##0.00" on the linear chart and "##0.0#" on the other.
void labelLevelAxes(Form& w, qint16 unitKind, const QString& mainPattern) {
    const ChartState& s = chart();
    if (const std::optional<SecondAxis> second = secondAxisOf(unitKind)) {
        // The second axis keeps its own number pattern on both charts; only the main axis follows
        // mainPattern.
        const LevelScale& scale = second->scale;
        writeLabels(w, QStringLiteral("lbGrVmY"),
                    levelAxisLabels(scale.top, scale.bottom, scale.ref, QStringLiteral("##0.0#")));
    }
    // Only the field kinds set an icon here. For voltage and current this function leaves the icon
    // picture as it is.
    if (unitKind == UnitField || unitKind == UnitFieldMonitor) ShowUnitIcon(w, QStringLiteral("Vm.bmp"));
    writeLabels(w, QStringLiteral("lbGrY"), levelAxisLabels(s.Level.top, s.Level.bottom, s.Level.ref, mainPattern));
}

// The frame just drawn, as its labels read.
void recordFrame(bool isLog, float startFreq, float stopFreq, qint16 unitKind) {
    ChartState& s = chart();
    const std::optional<SecondAxis> second = secondAxisOf(unitKind);
    // The record is replaced as a whole, so members not named here, such as tracesDrawn, return to
    // their defaults. The first point plotted afterwards sets tracesDrawn again.
    s.Frame = ChartFrame{.drawn = true,
                         .isLog = isLog,
                         .startFreq = startFreq,
                         .stopFreq = stopFreq,
                         .unitKind = unitKind,
                         .level = s.Level,
                         .second = second ? second->scale : LevelScale{},
                         .secondUnit = second ? second->unit : QString(),
                         .secondQuantity = second ? second->quantity : QString()};
}

// The order of steps matters. The marks are taken in before any scale changes, the grid is drawn
// in pixels, the labels follow, then the data scale is set, and only after that can marks, cursor
// and reference line be placed in the new units.
void drawLinearChart(Form& w, const GridGeometry& g, float start, float stop, qint16 unitKind,
                     const model::DisplaySetting& display) {
    ChartState& s = chart();
    KeptMarks marks(w, false);
    drawLinGrid(w, g, display.ChartColors[0], display.ChartColors[1]);

    placeLevelLabels(w, g, unitKind);
    const QSizeF size = labelSize(w);
    const auto places = linearFrequencyPlaces(g, size.width(), size.height());
    for (int j = 0; j < 11; ++j) placeAt(w.find(QStringLiteral("lbGrX"), j), places[j]);

    const auto captions = linearFrequencyCaptions(start, stop);
    for (int i = 0; i < 11; ++i) setCaption(w.find(QStringLiteral("lbGrX"), i), captions[i]);
    // The level at the upper edge of this frame. DrawLinLevelLine measures from it, so points keep
    // to the frame on screen even when the main scale is changed before the next DrawChart.
    s.LinChartTop = s.Level.top;
    labelLevelAxes(w, unitKind, QStringLiteral("##0.00"));

    if (Canvas* c = linChart(w)) {
        const auto [left, right] = drawableRange(start, stop);
        // Picture units count downwards from the top level. With a top of 10 and a bottom of -90
        // the axis runs from 0 to 100, and a level of -20 is drawn at 10 - (-20) = 30.
        const auto [top, bottom] = drawableRange(0, double(s.Level.top) - double(s.Level.bottom));
        c->Scale(left, top, right, bottom);
    }
    marks.restore(linChart(w));
    // A new frame puts the cursor back at its first frequency until a point is plotted.
    MoveLinCursor(w, start);
    DrawLinReference(w, s.RefDivision);
}

void drawLogarithmicChart(Form& w, const GridGeometry& g, float start, float stop, qint16 unitKind,
                          const model::DisplaySetting& display) {
    ChartState& s = chart();
    KeptMarks marks(w, true);
    drawLogGrid(w, g, start, stop, display.ChartColors[0], display.ChartColors[1]);

    placeLevelLabels(w, g, unitKind);
    const QSizeF size = labelSize(w);
    const auto places = logFrequencyPlaces(g, start, stop, size.width(), size.height());
    // With six places n is 3, so label 4 is skipped while 0 to 3 and 5 are placed. With only two
    // places n + 1 would be 0, and the extra test keeps the first label from being skipped.
    const int n = int(places.size()) - 3;
    for (int i = 0; i < int(places.size()); ++i) {
        if (i == n + 1 && i != 0) continue;  // the label after the last decade stays hidden
        placeAt(w.find(QStringLiteral("lbGrX"), i), places[std::size_t(i)]);
    }

    const LogFrequencyCaptions captions = logFrequencyCaptions(start, stop);
    for (int i = 0; i < int(captions.captions.size()); ++i)
        setCaption(w.find(QStringLiteral("lbGrX"), i), captions.captions[std::size_t(i)]);
    // The logarithmic chart has a top of its own, because the two charts can have been drawn at
    // different times with different scales.
    s.LogChartTop = s.Level.top;
    labelLevelAxes(w, unitKind, QStringLiteral("##0.0#"));

    if (Canvas* c = logChart(w)) {
        // Replaces the 0 to 120 scale the grid was drawn in. The horizontal ends are the same as
        // in drawLogGrid, so traces and decade lines agree.
        const auto [left, right] = drawableRange(logX(start), logX(stop));
        const auto [top, bottom] = drawableRange(0, double(s.Level.top) - double(s.Level.bottom));
        c->Scale(left, top, right, bottom);
    }
    marks.restore(logChart(w));
    MoveLogCursor(w, start);
    DrawLogReference(w, s.RefDivision);
}

// ---- traces -------------------------------------------------------------------------------------------

float onMainScale(float value, const LevelScale& from) {
    const ChartState& s = chart();
    // Only the reference and span of the two scales enter here, not their tops and bottoms. A
    // change to either scale affects points plotted later, while lines already drawn stay where
    // they are.
    return MapToPixel(value, from.ref, from.span, s.Level.ref, s.Level.span);
}
float fieldOnMain(float v) { return onMainScale(v, chart().VM); }
float voltageOnMain(float v) { return onMainScale(v, chart().V); }
float currentOnMain(float v) { return onMainScale(v, chart().A); }

// Extends a slot with a value of the main scale (`own`: the same value in the trace's own unit), names
// what it holds in the legend and notes where the point fell on the frame.
void extend(Form& w, bool isLog, int slot, float f, float value, LegendTrace trace, float own) {
    // Set even for a first point, which draws no line yet because a line needs a point before it.
    chart().Frame.tracesDrawn = true;
    noteLegendTrace(w, slot, trace);
    noteLegendPoint(w, slot, value, own);
    // Trace colours come from the record last given to SetChartSettings, not from the one
    // DrawChart was given for the background and grid.
    const auto& styles = chart().ChartDisplay.TraceStyles;
    if (isLog)
        ExtendLogTrace(w, slot, styles, f, value);
    else
        ExtendLinTrace(w, slot, styles, f, value);
}

// A trace of the main scale (dBm): its own unit is the axis'.
void extend(Form& w, bool isLog, int slot, float f, float value, LegendTrace trace) {
    extend(w, isLog, slot, f, value, trace, value);
}

// Cursor to f on the chart the window shows; returns whether that is the logarithmic one.
bool cursorTo(Form& w, float f) {
    const bool isLog = logShown(w);
    MoveCursor(w, isLog, f);
    return isLog;
}

// Forward (slot 1) when n >= 1 and reverse (slot 2) when n = 2.
void extendPowers(Form& w, bool isLog, float f, qint16 n, float fwd, float rev) {
    if (n >= 1) extend(w, isLog, 1, f, fwd, LegendTrace::Forward);
    // The test asks for exactly 2: with n = 1 or n = 3 the forward value is drawn and the reverse
    // one is not, and with n = 0 neither is.
    if (n == 2) extend(w, isLog, 2, f, rev, LegendTrace::Reverse);
}

}  // namespace

// ==== chart frame ========================================================================================

void HideChartLabels(Form& window) {
    // A clean start for a new frame: placeAt shows again just those labels the frame uses, so none
    // is left over from a frame with more of them.
    for (const char* name : {"lbGrX", "lbGrY", "lbGrVmY"})
        for (int i = 0; i < 11; ++i) setVisible(window.find(QLatin1String(name), i), false);
    for (int i = 0; i < 3; ++i) setVisible(window.find(QStringLiteral("pctUnitChart"), i), false);
}

void ShowUnitIcon(Form& window, const QString& fileName, int index) {
    auto* icon = window.find(QStringLiteral("pctUnitChart"), index);
    const QImage* image = unitIconImage(fileName);
    // Without the control or the image the icon stays as it was.
    if (!icon || !image) return;
    // Both a Canvas and an Image control can serve as the icon. A control of another kind is left
    // alone.
    if (auto* c = qobject_cast<Canvas*>(icon))
        c->setPicture(*image);
    else if (auto* i = qobject_cast<forms::Image*>(icon))
        i->setPicture(*image);
}

void LoadChartIcons(Form& window) {
    ShowUnitIcon(window, QStringLiteral("MHz.bmp"), 0);
    ShowUnitIcon(window, QStringLiteral("dBm.bmp"), 1);
    // The cursor mark: a small dark triangle pointing up at the cursor line, over whatever
    // background the chart has.
    QImage mark(kCursorMarkPixels, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be filled before the triangle is painted, or
    // the area around it would show stray colours.
    mark.fill(Qt::transparent);
    {
        // The painter ends with this block, so painting is finished before the image is handed to
        // the controls.
        QPainter p(&mark);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(64, 64, 64));
        const double w = kCursorMarkPixels.width();
        const double h = kCursorMarkPixels.height();
        // The tip is at the middle of the upper edge, which placeMark centres on the cursor's
        // frequency.
        p.drawPolygon(QPolygonF({QPointF(w / 2, 0), QPointF(w, h), QPointF(0, h)}));
    }
    for (int i = 0; i < 2; ++i)
        if (auto* c = window.canvas(QStringLiteral("pctGrphCursor"), i)) c->setPicture(mark);
}

// Draws an empty frame in place of the one before: axis type 0 gives the linear chart, any other
// value the logarithmic one. The picture is wiped, but this function itself does not clear the
// trace memory. ClearTraces does that; as long as a slot still remembers a point, the next one is
// joined to it.
void DrawChart(Form& window, qint16 axisType, qint32 chartWidth, qint32 chartHeight, float startFreq, float stopFreq,
               qint16 unitKind, const model::DisplaySetting& display) {
    ChartState& s = chart();
    // Set before the early returns, so it holds even when nothing is drawn. On the logarithmic
    // chart cursor, markers and traces take it off their frequencies: with an offset of 0.005 a
    // point at 0.15 is drawn at 0.145.
    s.LogFreqOffset = (display.AppKind == 0 || display.AppKind == 1) ? 0.0f : 0.005f;
    // Returning here leaves the grid sizes and the recorded frame as they were.
    if (!isSet(store().MainFormActive)) return;
    Canvas* graph = window.canvas(QStringLiteral("pctGraph"));
    if (!graph) return;
    graph->setWidth(chartWidth);
    graph->setHeight(chartHeight);
    // The geometry below is computed from the picture's scale width and height, so these must be
    // in pixels first.
    graph->setScaleMode(Canvas::ScaleMode::Pixels);

    const GridGeometry g = computeGridGeometry(graph->scaleWidth(), graph->scaleHeight());
    // Kept for calls that come after the frame: cursor, break and marker lines take the grid
    // height as their length.
    s.GridWidth = g.GridWidth;
    s.GridHeight = g.GridHeight;
    s.DivWidth = g.DivWidth;
    s.DivHeight = g.DivHeight;

    HideChartLabels(window);
    resetLegend(window, g);
    if (axisType == 0)
        drawLinearChart(window, g, startFreq, stopFreq, unitKind, display);
    else
        drawLogarithmicChart(window, g, startFreq, stopFreq, unitKind, display);
    // The frame is recorded before the kept marks are drawn, since they are placed in the scale of
    // the frame drawn last.
    recordFrame(axisType != 0, startFreq, stopFreq, unitKind);
    redrawEutMarks(window);  // kept with the window until a run clears them
}

// ==== level scales =======================================================================================

void RescaleLevel(Form& window) {
    // Only the reference line follows at once. The axis labels and the stored chart tops still
    // belong to the frame on screen, so a full change of scale needs a DrawChart afterwards.
    ChartState& s = chart();
    rescale(s.Level, s.RefDivision);
    if (logShown(window))
        DrawLogReference(window, s.RefDivision);
    else
        DrawLinReference(window, s.RefDivision);
}
// The field, voltage and current scales share the reference division of the main scale. They have
// no line of their own on the chart, so nothing is redrawn here.
void RescaleVM() { rescale(chart().VM, chart().RefDivision); }
void RescaleV() { rescale(chart().V, chart().RefDivision); }
void RescaleA() { rescale(chart().A, chart().RefDivision); }

// Brings only the main scale up to date. The other three use the new division once RescaleVM,
// RescaleV or RescaleA is called.
void SetRefDivision(Form& window, float division) {
    chart().RefDivision = division;
    RescaleLevel(window);
}
void SetRefLevel(Form& window, float level) {
    chart().Level.ref = level;
    RescaleLevel(window);
}
void SetLevelSpan(Form& window, float span) {
    chart().Level.span = span;
    RescaleLevel(window);
}
void SetVMRefLevel(Form& window, float field) {
    chart().VM.ref = field;
    RescaleLevel(window);
}
void SetVMSpan(Form& window, float span) {
    chart().VM.span = span;
    RescaleLevel(window);
}
void SetVSpan(Form&, float span) {
    chart().V.span = span;
    RescaleV();
}
void SetASpan(Form&, float span) {
    chart().A.span = span;
    RescaleA();
}

namespace {
// All three values are stored before the single rescale, so the reference line is never drawn from
// a mix of old and new ones.
void setMainScale(Form& window, float refLevel, float refDivision, float levelSpan) {
    ChartState& s = chart();
    s.Level.ref = refLevel;
    s.RefDivision = refDivision;
    s.Level.span = levelSpan;
    RescaleLevel(window);
}
}  // namespace

// The main scale has to come first, because RescaleVM works with the reference division that
// setMainScale stores.
void ApplyRadScales(Form& window, float refLevel, float refDivision, float levelSpan, float vmRef, float vmSpan) {
    setMainScale(window, refLevel, refDivision, levelSpan);
    chart().VM.ref = vmRef;
    chart().VM.span = vmSpan;
    RescaleVM();
}

void ApplyCondScales(Form& window, float refLevel, float refDivision, float levelSpan, float vRef, float vSpan,
                     float aRef, float aSpan) {
    // Stores the reference division that RescaleV and RescaleA read below, so it cannot be moved
    // after them.
    setMainScale(window, refLevel, refDivision, levelSpan);
    chart().V.ref = vRef;
    chart().V.span = vSpan;
    RescaleV();
    chart().A.ref = aRef;
    chart().A.span = aSpan;
    RescaleA();
}

void ApplyAutoScales(Form& window, float refLevel, float refDivision, float levelSpan, float vmRef, float vmSpan,
                     float vRef, float vSpan, float aRef, float aSpan) {
    // Sets the main and field scales and the reference division, which the voltage and current
    // scales below then share.
    ApplyRadScales(window, refLevel, refDivision, levelSpan, vmRef, vmSpan);
    chart().V.ref = vRef;
    chart().V.span = vSpan;
    RescaleV();
    chart().A.ref = aRef;
    chart().A.span = aSpan;
    RescaleA();
}

// The step is handed to limitPieces when a limit is drawn, so it should be set for the sweep
// before any limit segment.
void SetXStep(float a, float b, qint16 n) { chart().XStep = xStepOf(a, b, n); }

// Trace and limit colours are read from this record at the time of drawing. Lines already on the
// chart keep their colour until they are drawn again.
void SetChartSettings(const model::DisplaySetting& record) { chart().ChartDisplay = record; }

// ==== line primitives ====================================================================================

void DrawLogLevelLine(Form& window, float x1, float x2, float y1, float y2, qint64 color) {
    // A level above the frame's top gives a negative y: with a top of 10, a level of 15 lands at
    // -5, outside the picture's scale.
    const double top = chart().LogChartTop;
    drawLogLine(window, x1, x2, top - y1, top - y2, color, 2);
}

// Here y is already in picture units counted from the upper edge, and no level is taken off. The
// marker lines use this to run down from the top.
void DrawLogPlainLine(Form& window, float x1, float x2, float y1, float y2, qint64 color) {
    drawLogLine(window, x1, x2, y1, y2, color, 1);
}

void DrawLinLevelLine(Form& window, float x1, float x2, float y1, float y2, qint64 color) {
    const double top = chart().LinChartTop;
    drawLinLine(window, x1, x2, top - y1, top - y2, color, 2);
}

// The linear counterpart, with y again in picture units and not as a level.
void DrawLinPlainLine(Form& window, float x1, float x2, float y1, float y2, qint64 color) {
    drawLinLine(window, x1, x2, y1, y2, color, 1);
}

// ==== cursor and reference line ===========================================================================

void SetCursorColor(Form& window, qint64 color) {
    // The cursor lines of both charts are coloured, so a switch between them needs no further
    // call.
    for (const char* name : {"lnLinCursor", "lnLogCursor"})
        if (auto* l = window.line(QLatin1String(name))) l->setBorderColor(color);
}

void MoveCursor(Form& window, bool isLog, float frequency) {
    if (isLog)
        MoveLogCursor(window, frequency);
    else
        MoveLinCursor(window, frequency);
}

namespace {
void moveCursorOn(Form& w, Canvas* chartPic, const QString& lineName, int markIndex, double x) {
    // An x that is not finite leaves both the line and its triangle where they were, so the two
    // stay together.
    if (!finite(x)) return;
    // The grid height is a pixel count, while the y axis counts level units. The line spans the
    // chart as long as the grid has at least as many pixels as the axis has units, for instance
    // 400 against 100.
    if (auto* l = w.line(lineName)) l->setLine(x, 0, x, chart().GridHeight);
    // A top that is not a number asks placeMark to stand the triangle on the lower edge.
    placeMark(chartPic, w.find(QStringLiteral("pctGrphCursor"), markIndex), x, std::nan(""), kCursorMarkPixels);
}
}  // namespace

void MoveLinCursor(Form& window, float frequency) {
    moveCursorOn(window, linChart(window), QStringLiteral("lnLinCursor"), 1, frequency);
}

void MoveLogCursor(Form& window, float frequency) {
    // ExtendLogTrace takes the same offset off its points, so the cursor stands on the point being
    // plotted.
    moveCursorOn(window, logChart(window), QStringLiteral("lnLogCursor"), 0,
                 logX(double(frequency) - double(chart().LogFreqOffset)));
}

namespace {
void drawReference(Canvas* c, forms::Line* line, float division) {
    if (!c || !line) return;
    // A size that is not finite counts as 0. Width and height are held as 16-bit whole numbers, so
    // the line is placed by a whole number of level units even when the span has a fraction.
    const qint16 w = vb::CInt(finite(c->scaleWidth()) ? c->scaleWidth() : 0);
    const qint16 h = vb::CInt(finite(c->scaleHeight()) ? c->scaleHeight() : 0);
    const double step = h / 10.0;
    // The division is counted in tenths of the height from the lower edge. With a height of 100
    // and division 8, y is 100 - 10 * 8 = 20, a fifth of the way down.
    const double y = h - step * division;
    if (!finite(y)) return;
    const double x1 = c->scaleLeft();
    // The line runs past the right edge; on a chart whose frequencies start far from 0 the
    // width alone would not reach it.
    const double x2 = std::max(double(w) + 100, c->scaleLeft() + c->scaleWidth());
    line->setLine(x1, y, x2, y);
}
}  // namespace

void DrawLinReference(Form& window, float division) {
    drawReference(linChart(window), window.line(QStringLiteral("lnReference"), 0), division);
}

void DrawLogReference(Form& window, float division) {
    const auto* opt = window.option(QStringLiteral("optLog"));
    // Depends on the button being enabled, not on it being chosen, so a window that offers no
    // logarithmic chart is left alone.
    if (!opt || !opt->enabled()) return;
    drawReference(logChart(window), window.line(QStringLiteral("lnReference"), 1), division);
}

// ==== break lines and limit segments ======================================================================

void SetBreakLineColor(Form& window, qint64 color) {
    for (const char* name : {"lnLinBreak", "lnLogBreak"})
        for (int i = 0; i < kBreakLines; ++i)
            if (auto* l = window.line(QLatin1String(name), i)) l->setBorderColor(color);
}

void MoveBreakLine(Form& window, int index, float frequency) {
    if (logShown(window))
        MoveLogBreakLine(window, index, frequency);
    else
        MoveLinBreakLine(window, index, frequency);
}

// The array must hold at least kBreakLines values. Only the lines of the chart now shown are
// moved, shown or hidden.
void ShowBreakLinesInBand(Form& window, const float* breakFreqs, float start, float stop) {
    const QString name = logShown(window) ? QStringLiteral("lnLogBreak") : QStringLiteral("lnLinBreak");
    for (int i = 0; i < kBreakLines; ++i) {
        const float f = breakFreqs[i];
        // Both ends belong to the band. A NaN frequency fails the comparisons, so its line is
        // hidden.
        const bool inBand = start <= f && f <= stop;
        // Moved before it is shown, so that the line does not appear at its former frequency.
        if (inBand) MoveBreakLine(window, i, f);
        setVisible(window.line(name, i), inBand);
    }
}

void MoveLinBreakLine(Form& window, int index, float frequency) {
    auto* l = window.line(QStringLiteral("lnLinBreak"), index);
    // A frequency of 0, or one that is not finite, leaves the line where it was.
    if (l && frequency != 0 && finite(frequency)) l->setLine(frequency, 0, frequency, chart().GridHeight);
}

void MoveLogBreakLine(Form& window, int index, float frequency) {
    auto* l = window.line(QStringLiteral("lnLogBreak"), index);
    const float x = logX(frequency);  // the grid's own frequencies: no offset here
    if (l && frequency != 0 && finite(x)) l->setLine(x, 0, x, chart().GridHeight);
}

namespace {
// Limit levels come in the unit of the given scale and are drawn on the main one, in the same
// thick lines as the traces. The legend is told of the limit before the pieces are known.
void drawLimit(Form& w, bool logChartShown, const LevelScale& scale, float startFreq, float startLevel, float stopFreq,
               float stopLevel, bool logScale) {
    const ChartState& s = chart();
    const qint64 color = s.ChartDisplay.LimitColor;
    noteLegendLimit(w);
    // The same conversion as in onMainScale, so a limit and a trace of the same unit can be
    // compared by eye on the chart.
    auto map = [&](float level) { return MapToPixel(level, scale.ref, scale.span, s.Level.ref, s.Level.span); };
    // Each piece is converted at both of its ends and drawn straight between them.
    for (const LimitPiece& p :
         limitPieces(logChartShown, startFreq, startLevel, stopFreq, stopLevel, logScale, s.XStep)) {
        if (logChartShown)
            DrawLogLevelLine(w, p.f1, p.f2, map(p.l1), map(p.l2), color);
        else
            DrawLinLevelLine(w, p.f1, p.f2, map(p.l1), map(p.l2), color);
    }
}
}  // namespace

// Like the other three limit calls, this does nothing unless its own chart is chosen. A caller can
// therefore issue the logarithmic and the linear call for one segment.
void DrawALimitLog(Form& window, float startFreq, float startLevel, float stopFreq, float stopLevel, bool logScale) {
    if (logShown(window)) drawLimit(window, true, chart().A, startFreq, startLevel, stopFreq, stopLevel, logScale);
}

void DrawVLimitLog(Form& window, float startFreq, float startLevel, float stopFreq, float stopLevel, bool logScale) {
    if (logShown(window)) drawLimit(window, true, chart().V, startFreq, startLevel, stopFreq, stopLevel, logScale);
}

void DrawALimitLin(Form& window, float startFreq, float startLevel, float stopFreq, float stopLevel, bool logScale) {
    if (linShown(window)) drawLimit(window, false, chart().A, startFreq, startLevel, stopFreq, stopLevel, logScale);
}

void DrawVLimitLin(Form& window, float startFreq, float startLevel, float stopFreq, float stopLevel, bool logScale) {
    if (linShown(window)) drawLimit(window, false, chart().V, startFreq, startLevel, stopFreq, stopLevel, logScale);
}

// ==== markers =============================================================================================

void HideMarkers(Form& window) {
    // Only the markers of the chart now shown are hidden. Those of the other chart keep their
    // state.
    if (logShown(window))
        HideLogMarkers(window);
    else
        HideLinMarkers(window);
}

// Hides the controls only. The vertical lines of the markers are drawn into the picture and stay
// until it is cleared.
void HideLogMarkers(Form& window) {
    for (int i = 0; i < kMarkers; ++i) setVisible(window.find(QStringLiteral("pctLogMarker"), i), false);
    setVisible(window.find(QStringLiteral("tbMrkr"), 1), false);
}

void HideLinMarkers(Form& window) {
    for (int i = 0; i < kMarkers; ++i) setVisible(window.find(QStringLiteral("pctLinMarker"), i), false);
    setVisible(window.find(QStringLiteral("tbMrkr"), 0), false);
}

namespace {
void numberMarker(Control* label, int index) {
    if (!label) return;
    // The index counts from 0 and the label from 1, so marker 0 reads "1".
    const QString number = QString::number(index + 1);
    setCaption(label, number);
    label->setToolTipText(number);
}
}  // namespace

void ShowLogMarker(Form& window, int index, float frequency) {
    if (index < 0 || index >= kMarkers) return;
    // The offset is taken off once for both uses below, because DrawLogPlainLine draws at the
    // frequency it is given.
    const float f = float(double(frequency) - double(chart().LogFreqOffset));
    // The mark's top lies 0.6 level units below the upper edge, so its distance in pixels depends
    // on the level span.
    placeMark(logChart(window), window.find(QStringLiteral("pctLogMarker"), index), logX(f), 0.6, kMarkerPixels);
    numberMarker(window.find(QStringLiteral("lbLogMrkr"), index), index);
    DrawLogPlainLine(window, f, f, 0, float(chart().GridHeight), kMarkerLineColor);
}

// No frequency offset here: it applies to the logarithmic chart alone.
void ShowLinMarker(Form& window, int index, float frequency) {
    if (index < 0 || index >= kMarkers) return;
    placeMark(linChart(window), window.find(QStringLiteral("pctLinMarker"), index), frequency, 0.6, kMarkerPixels);
    numberMarker(window.find(QStringLiteral("lbMrkr"), index), index);
    DrawLinPlainLine(window, frequency, frequency, 0, float(chart().GridHeight), kMarkerLineColor);
}

// ==== traces and point plotting ============================================================================

void ClearTraces() { chart().Traces = TraceMemory{}; }

// Cuts a single trace on both charts. With a remembered frequency of 0 the slot's next point
// starts a new line, while the part already drawn stays.
void ClearTrace(int slot) {
    if (slot < 0 || slot >= kTraceSlots) return;
    TraceMemory& t = chart().Traces;
    t.LinPrevX[slot] = t.LinPrevY[slot] = t.LogPrevX[slot] = t.LogPrevY[slot] = 0;
}

void ExtendLogTrace(Form& window, int slot, const std::array<model::TraceStyle, 5>& styles, float frequency,
                    float value) {
    // The slot also indexes the five styles below, so kTraceSlots must not grow beyond 5 without
    // more styles.
    if (slot < 0 || slot >= kTraceSlots) return;
    TraceMemory& t = chart().Traces;
    const float x = float(double(frequency) - double(chart().LogFreqOffset));
    // Joins the remembered point to the new one, then remembers the new one. After a clearing, a
    // point at 100 is only stored, and a following point at 110 draws the line from 100 to 110.
    DrawLogLevelLine(window, t.LogPrevX[slot], x, t.LogPrevY[slot], value, styles[std::size_t(slot)].Color);
    // Stored with the offset already taken off, so it must not be taken off again when it serves
    // as the start of the next piece.
    t.LogPrevX[slot] = x;
    t.LogPrevY[slot] = value;
}

// The linear chart has its own remembered points. Extending a trace here leaves the last point of
// the logarithmic chart as it was.
void ExtendLinTrace(Form& window, int slot, const std::array<model::TraceStyle, 5>& styles, float frequency,
                    float value) {
    if (slot < 0 || slot >= kTraceSlots) return;
    TraceMemory& t = chart().Traces;
    DrawLinLevelLine(window, t.LinPrevX[slot], frequency, t.LinPrevY[slot], value, styles[std::size_t(slot)].Color);
    t.LinPrevX[slot] = frequency;
    t.LinPrevY[slot] = value;
}

void PlotPoint(Form& window, float f, float level) {
    const bool isLog = cursorTo(window, f);
    // A level of exactly 0 moves the cursor but adds no point, so the trace is later joined
    // straight across the gap.
    if (level != 0) extend(window, isLog, 0, f, level, LegendTrace::Level);
}

void PlotPointN(Form& window, float f, float level, qint16 n, float fwd, float rev) {
    const bool isLog = cursorTo(window, f);
    // A level of 0 holds back the forward and reverse values as well, so all three traces skip the
    // same frequency.
    if (level == 0) return;
    extend(window, isLog, 0, f, level, LegendTrace::Level);
    extendPowers(window, isLog, f, n, fwd, rev);
}

// Unlike PlotPoint, this plots a level of 0 as a point. The field value is passed twice: converted
// to place the point, and in its own unit for the legend.
void PlotPointVM(Form& window, float f, float level, float field) {
    const bool isLog = cursorTo(window, f);
    extend(window, isLog, 0, f, level, LegendTrace::Level);
    extend(window, isLog, 3, f, fieldOnMain(field), LegendTrace::Field, field);
}

// Slot 3 holds the quantity of the second axis, while slots 0 to 2 hold level, forward and
// reverse. Later slots are drawn over earlier ones, so here the two powers lie over the field.
void PlotPointVM3(Form& window, float f, float level, float field, float fwd, float rev) {
    const bool isLog = cursorTo(window, f);
    extend(window, isLog, 0, f, level, LegendTrace::Level);
    extend(window, isLog, 3, f, fieldOnMain(field), LegendTrace::Field, field);
    extend(window, isLog, 1, f, fwd, LegendTrace::Forward);
    extend(window, isLog, 2, f, rev, LegendTrace::Reverse);
}

// The forward value is a field strength here, so slot 1 is converted to the main scale, while the
// reverse value stays in the main unit.
void PlotPointVM2(Form& window, float f, float level, float forwardField, float rev) {
    const bool isLog = cursorTo(window, f);
    extend(window, isLog, 0, f, level, LegendTrace::Level);
    extend(window, isLog, 1, f, fieldOnMain(forwardField), LegendTrace::ForwardField, forwardField);
    extend(window, isLog, 2, f, rev, LegendTrace::Reverse);
}

void PlotPoint3(Form& window, float f, float level, float fwd, float rev) {
    const bool isLog = cursorTo(window, f);
    extend(window, isLog, 0, f, level, LegendTrace::Level);
    extend(window, isLog, 1, f, fwd, LegendTrace::Forward);
    extend(window, isLog, 2, f, rev, LegendTrace::Reverse);
}

// The voltage takes slot 3 and is placed by the V scale in force at this call, so that scale must
// be set before plotting starts.
void PlotPointVN(Form& window, float f, float level, float voltage, qint16 n, float fwd, float rev) {
    const bool isLog = cursorTo(window, f);
    extend(window, isLog, 0, f, level, LegendTrace::Level);
    extend(window, isLog, 3, f, voltageOnMain(voltage), LegendTrace::Voltage, voltage);
    extendPowers(window, isLog, f, n, fwd, rev);
}

// Forward and reverse are both drawn without a count; PlotPointAN is the variant that lets n
// decide.
void PlotPointA3(Form& window, float f, float level, float current, float fwd, float rev) {
    const bool isLog = cursorTo(window, f);
    extend(window, isLog, 0, f, level, LegendTrace::Level);
    extend(window, isLog, 3, f, currentOnMain(current), LegendTrace::Current, current);
    extend(window, isLog, 1, f, fwd, LegendTrace::Forward);
    extend(window, isLog, 2, f, rev, LegendTrace::Reverse);
}

void PlotPointAN(Form& window, float f, float level, float current, qint16 n, float fwd, float rev) {
    const bool isLog = cursorTo(window, f);
    extend(window, isLog, 0, f, level, LegendTrace::Level);
    extend(window, isLog, 3, f, currentOnMain(current), LegendTrace::Current, current);
    extendPowers(window, isLog, f, n, fwd, rev);
}

namespace {

// What a stored point's forward (slot 1) and monitor (slot 3) values become on the main scale.
struct ReplaySlots {
    // False makes replay pass over the point altogether, whatever values it holds.
    bool draws = false;
    float slot1 = 0;
    float slot3 = 0;
    LegendTrace trace1 = LegendTrace::Forward;
    LegendTrace trace3 = LegendTrace::Monitor;
};

// The same unit kind can mean different slots: for UnitField an automotive point carries the field
// in its monitor value, any other point in its forward value. The trace names change along with
// it, so the legend matches what is drawn.
ReplaySlots replaySlots(bool automotive, qint16 unitKind, float fwd, float mon) {
    using T = LegendTrace;
    switch (unitKind) {
        // The trace names left out keep their defaults, Forward and Monitor.
        case UnitDbm: return {true, fwd, mon};
        case UnitField:
            return automotive ? ReplaySlots{true, fwd, fieldOnMain(mon), T::Forward, T::Field}
                              : ReplaySlots{true, fieldOnMain(fwd), mon, T::ForwardField, T::Monitor};
        case UnitVoltage:
            // An automotive point of this kind yields the default result, which draws nothing.
            return automotive ? ReplaySlots{} : ReplaySlots{true, fwd, voltageOnMain(mon), T::Forward, T::Voltage};
        case UnitCurrent: return {true, fwd, currentOnMain(mon), T::Forward, T::Current};
        case UnitFieldMonitor:
            return automotive ? ReplaySlots{} : ReplaySlots{true, fwd, fieldOnMain(mon), T::Forward, T::Field};
        default: return {};
    }
}

void replay(Form& w, bool automotive, float f, float level, float fwd, float rev, float mon, qint16 unitKind,
            bool isLog) {
    const ReplaySlots mapped = replaySlots(automotive, unitKind, fwd, mon);
    // Comes before the break test, so a break met under a unit kind that draws nothing leaves the
    // trace memory as it is.
    if (!mapped.draws) return;
    // Such an entry is a break between stored points and not a point. Clearing the memory of all
    // slots makes the next points begin new lines.
    if (f == kBreakValue) {
        ClearTraces();
        return;
    }
    // A value at or below kBreakValue counts as absent, and its slot then keeps its last point.
    // The tests look at the stored values, not the converted ones, because the conversion would
    // shift the break value too.
    if (level > kBreakValue) extend(w, isLog, 0, f, level, LegendTrace::Level);
    if (fwd > kBreakValue) extend(w, isLog, 1, f, mapped.slot1, mapped.trace1, fwd);
    if (rev > kBreakValue) extend(w, isLog, 2, f, rev, LegendTrace::Reverse);
    if (mon > kBreakValue) extend(w, isLog, 3, f, mapped.slot3, mapped.trace3, mon);
}

}  // namespace

// The chart is chosen by the caller's isLog and not by the window's option, and the cursor does
// not move while stored points are replayed.
void ReplayPoint(Form& window, float f, float level, float fwd, float rev, float mon, qint16 unitKind, bool isLog) {
    replay(window, false, f, level, fwd, rev, mon, unitKind, isLog);
}

void ReplayPointAuto(Form& window, float f, float level, float fwd, float rev, float mon, qint16 unitKind, bool isLog) {
    replay(window, true, f, level, fwd, rev, mon, unitKind, isLog);
}

// ==== events of the event log ==============================================================================

int markerIndexOfEvent(int eventNumber) {
    // Events count from 1 and reuse the markers in turn. If there were 10 markers, events 1 and 11
    // would both get index 0.
    const int m = (eventNumber - 1) % kMarkers;
    // In C++ the remainder keeps the sign of the dividend, so with 10 markers event 0 gives -1,
    // which becomes 9. The result is a valid index for any event number.
    return m < 0 ? m + kMarkers : m;
}

QString markerReadoutText(model::App app, const QString& freq, const QString& level, const QString& fieldOrMonitor,
                          const QString& fwd, const QString& rev, const QString& comment) {
    const QString crlf = QStringLiteral("\r\n");
    const QString third = app == model::App::Radiated ? QStringLiteral("Field = ") : QStringLiteral("Monitor = ");
    return QStringLiteral("Freq. = ") + freq + crlf + QStringLiteral("Level = ") + level + crlf + third +
           fieldOrMonitor + crlf + QStringLiteral("Fwd = ") + fwd + crlf + QStringLiteral("Rev = ") + rev + crlf +
           comment;
}

void MarkEvent(Form& window, int eventNumber, const QString& freqText, const QString& readout) {
    const int index = markerIndexOfEvent(eventNumber);
    // The slot is shared by events whose numbers differ by a multiple of kMarkers, so a later
    // event replaces the readout of an earlier one.
    store().TraceLabels[std::size_t(index)] = readout;
    // Val accepts only a point as the decimal sign, so the text goes through fixedDecimal first.
    // Text without a leading number gives 0, and at 0 no marker line is drawn.
    const float f = float(vb::Val(model::fixedDecimal(freqText)));
    if (logShown(window))
        ShowLogMarker(window, index, f);
    else
        ShowLinMarker(window, index, f);
}

}  // namespace tarvo::charts
