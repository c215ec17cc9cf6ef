/*
 * Builds the control rows of a frequency chart and checks that a window has the controls the chart
 * code looks up by name. chartControlTable adds the outer picture first, then the linear and
 * logarithmic pictures, then what lies on them, so a container's row precedes the rows that name
 * it. The check works from a separate list, kNeeded, which also holds the options and panels that
 * the window brings itself. The two are not tied together in code, so a control added or resized
 * as an array in one has to be changed in the other as well.
 */
#include "charts/charthost.h"

#include "platform/forms/units.h"

namespace tarvo::charts {

namespace {

using forms::ControlKind;

// One entry covers a single control or a whole array. The kind is compared only where kindMatters
// is set; elsewhere a window may use another sort of control under that name.
struct NeededControl {
    const char* name;
    int count;  // -1: a single control; n: an array 0..n-1
    ControlKind kind;
    bool kindMatters;  // false: any kind of control will do
};

// What the chart routines, the replay and the event log reach by name.
constexpr NeededControl kNeeded[] = {
    {"pctGraph", -1, ControlKind::PictureBox, true},
    {"pctGrLin", -1, ControlKind::PictureBox, true},
    {"pctGrLog", -1, ControlKind::PictureBox, true},
    {"pctSetupTable", -1, ControlKind::PictureBox, false},
    {"pctComponents", -1, ControlKind::PictureBox, false},
    {"optLin", -1, ControlKind::OptionButton, true},
    {"optLog", -1, ControlKind::OptionButton, true},
    {"lnLinCursor", -1, ControlKind::Line, true},
    {"lnLogCursor", -1, ControlKind::Line, true},
    {"lnReference", 2, ControlKind::Line, true},
    {"lnLinBreak", 5, ControlKind::Line, true},
    {"lnLogBreak", 5, ControlKind::Line, true},
    {"pctGrphCursor", 2, ControlKind::PictureBox, false},
    {"pctLogMarker", 10, ControlKind::PictureBox, false},
    {"pctLinMarker", 10, ControlKind::PictureBox, false},
    {"pctUnitChart", 3, ControlKind::PictureBox, false},
    {"lbGrX", 11, ControlKind::Label, true},
    {"lbGrY", 11, ControlKind::Label, true},
    {"lbGrVmY", 11, ControlKind::Label, true},
    {"lbLogMrkr", 10, ControlKind::Label, true},
    {"lbMrkr", 10, ControlKind::Label, true},
    {"tbMrkr", 2, ControlKind::TextBox, true},
    {"pctLegend", -1, ControlKind::PictureBox, true},
    {"lbProgress", -1, ControlKind::Label, true},
    {"TimerProgress", -1, ControlKind::Timer, true},
};

// A negative index gives the bare name, as in "pctLegend"; lnReference with index 1 gives
// "lnReference(1)".
QString displayName(const char* name, int index) {
    return index < 0 ? QLatin1String(name) : QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

constexpr int kPixels = 3;  // scale mode of the chart pictures as built
constexpr qint64 kChartBack = RGB(240, 255, 255);
constexpr qint64 kCursorColor = RGB(192, 64, 0);
constexpr qint64 kBreakColor = RGB(128, 128, 255);
constexpr qint64 kReferenceColor = RGB(0, 0, 128);


// Both chart pictures get the same rectangle, so switching the axis swaps one for the other in
// place. The 50 pixels at the left have room for an axis label 40 wide.
void addChartPicture(ControlTable& t, const QString& name, bool visible) {
    t.add(row::pictureBox(name)
              .in("pctGraph")
              .at(50, 28, 600, 400)
              .scaleMode(kPixels)
              .backColor(kChartBack)
              .visible(visible));
}

// The reference lines of both pictures share one array, told apart by referenceIndex, while cursor
// and break lines have a name for each picture. Break lines start hidden.
void addLines(ControlTable& t, const QString& chartPic, const QString& cursor, int referenceIndex,
              const QString& breakName) {
    t.add(row::line(cursor).in(chartPic).borderColor(kCursorColor).borderWidth(1));
    t.add(row::line("lnReference", referenceIndex).in(chartPic).borderColor(kReferenceColor).borderStyle(2));
    for (int i = 0; i < 5; ++i)
        t.add(row::line(breakName, i).in(chartPic).borderColor(kBreakColor).borderWidth(2).hidden());
}

// Adds one cursor mark and ten markers to a picture, all hidden at first. The cursor marks of both
// pictures share one array, so cursorIndex must differ between the two calls.
void addMarks(ControlTable& t, const QString& chartPic, int cursorIndex, const QString& markerName,
              const QString& numberName) {
    t.add(row::pictureBox("pctGrphCursor", cursorIndex)
              .in(chartPic)
              .size(kCursorMarkPixels.width(), kCursorMarkPixels.height())
              .scaleMode(kPixels)
              .backColor(kChartBack)
              .hidden());
    for (int i = 0; i < 10; ++i) {
        t.add(row::pictureBox(markerName, i)
                  .in(chartPic)
                  .size(kMarkerPixels.width(), kMarkerPixels.height())
                  .scaleMode(kPixels)
                  .backColor(kChartBack)
                  .hidden());
        // The number lies inside its marker's picture box, so it moves and hides with the marker.
        // Captions count from 1: marker 0 shows "1".
        t.add(row::label(numberName, i)
                  .in(QStringLiteral("%1(%2)").arg(markerName).arg(i))
                  .size(kMarkerPixels.width(), kMarkerPixels.height())
                  .alignment(2)
                  .fontSize(7)
                  .backStyle(0)
                  .foreColor(RGB(0, 128, 0))
                  .caption(QString::number(i + 1)));
    }
}

// Eleven labels serve ten divisions, one at each end and nine between. They start hidden and
// without a position.
void addAxisLabels(ControlTable& t, const QString& name, int alignment) {
    for (int i = 0; i < 11; ++i)
        t.add(row::label(name, i)
                  .in("pctGraph")
                  .size(kAxisLabelPixels.width(), kAxisLabelPixels.height())
                  .alignment(alignment)
                  .fontSize(7)
                  .backStyle(0)
                  .hidden());
}

}  // namespace

// The outer box is placed in the parent's coordinates, but its own scale is pixels, and the
// positions of everything inside rely on that.
ControlTable chartControlTable(double left, double top, double width, double height, const QString& parent) {
    ControlTable t{row::pictureBox("pctGraph").in(parent).at(left, top, width, height).scaleMode(kPixels)};
    addChartPicture(t, "pctGrLin", true);
    // Just one chart picture starts visible, the linear one.
    addChartPicture(t, "pctGrLog", false);
    addLines(t, "pctGrLin", "lnLinCursor", 0, "lnLinBreak");
    addLines(t, "pctGrLog", "lnLogCursor", 1, "lnLogBreak");
    addMarks(t, "pctGrLog", 0, "pctLogMarker", "lbLogMrkr");
    addMarks(t, "pctGrLin", 1, "pctLinMarker", "lbMrkr");
    // Alignment 2 centres the frequency labels, 1 sets the left level labels flush right and 0 the
    // right ones flush left, so the level texts on both sides end at the grid.
    addAxisLabels(t, "lbGrX", 2);
    addAxisLabels(t, "lbGrY", 1);
    addAxisLabels(t, "lbGrVmY", 0);
    // Unit icons: frequency below the grid, main level left of it, second level axis right.
    const QSize iconSizes[] = {{32, 14}, {12, 40}, {12, 40}};
    // The size list and this loop must agree on three icons. The first is wide for the horizontal
    // axis, the others tall for the vertical ones.
    for (int i = 0; i < 3; ++i)
        t.add(row::pictureBox("pctUnitChart", i)
                  .in("pctGraph")
                  .size(iconSizes[i].width(), iconSizes[i].height())
                  .scaleMode(kPixels)
                  .hidden());
    // The legend of the traces above the grid (chartlegend.h) and the run's progress read-out at the
    // top right (runcore/runprogress.h), both placed when they are shown.
    t.add(row::pictureBox("pctLegend").in("pctGraph").size(1, 16).scaleMode(kPixels).hidden());
    t.add(row::label("lbProgress")
              .in("pctGraph")
              .size(1, kAxisLabelPixels.height())
              .alignment(1)
              .fontSize(7)
              .backStyle(0)
              .hidden());
    // ... and the timer that shows it again while a run's time runs
    t.add(row::timer("TimerProgress").interval(1000).disabled());
    // The marker read-out boxes lie on their chart picture (0 linear, 1 logarithmic), in its coordinates.
    for (int i = 0; i < 2; ++i)
        t.add(row::textBox("tbMrkr", i)
                  .in(i == 0 ? QStringLiteral("pctGrLin") : QStringLiteral("pctGrLog"))
                  .at(0, 0, 160, 84)
                  .multiLine()
                  .locked()
                  .hidden()
                  .fontSize(7));
    return t;
}

// Arrays are written out element by element, in the order of kNeeded. For a single control the
// count is -1, so the inner loop does not run and the name appears once.
QStringList chartControlNames() {
    QStringList names;
    for (const NeededControl& n : kNeeded) {
        if (n.count < 0) names << displayName(n.name, -1);
        for (int i = 0; i < n.count; ++i) names << displayName(n.name, i);
    }
    return names;
}

// Looks up each name and index in the window and reports those that fail, in the order of kNeeded.
QStringList missingChartControls(const Form& window) {
    QStringList missing;
    auto check = [&](const NeededControl& n, int index) {
        // A control of the wrong kind counts as missing where the kind matters: a label named
        // pctLegend is reported, while pctSetupTable may be any control.
        const forms::Control* c = window.find(QLatin1String(n.name), index);
        if (!c || (n.kindMatters && c->kind() != n.kind)) missing << displayName(n.name, index);
    };
    for (const NeededControl& n : kNeeded) {
        if (n.count < 0) check(n, -1);
        for (int i = 0; i < n.count; ++i) check(n, i);
    }
    return missing;
}

}  // namespace tarvo::charts
