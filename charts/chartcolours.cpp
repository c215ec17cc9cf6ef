// The colours of a test window's chart (swatches, "Default color") and its views.
#include "charts/graphlib.h"
#include "charts/readoutframes.h"
#include "charts/tracereplay.h"
#include "charts/windowchart.h"
#include "charts/windowchart_p.h"
#include "platform/forms/form.h"
#include "platform/forms/units.h"

namespace tarvo::charts {

using namespace detail;

namespace {

// Defaults shared by the windows. The trace colours are not among them: DefaultColors takes those
// from rows_.
constexpr qint32 kDefaultBackground = RGB(240, 255, 255);
constexpr qint32 kDefaultGrid = RGB(128, 128, 128);
constexpr qint32 kDefaultLimit = RGB(255, 0, 0);
constexpr qint32 kDefaultCursor = RGB(192, 64, 0);
constexpr qint32 kDefaultBreak = RGB(128, 128, 255);

// With keepGrey a dot that has the unused colour is left alone. DefaultColors asks for this,
// whereas a colour picked by the operator is painted in any case.
void fillDot(Form& w, const QString& name, int index, qint32 color, bool keepGrey) {
    auto* dot = w.shape(name, index);
    if (!dot) return;
    if (keepGrey && dot->fillColor() == kUnusedDotColor) return;  // a read-out not in use stays grey
    dot->setFillColor(color);
}

}  // namespace

// The colour dialog of the window's shared dialog object; false when the operator cancelled.
bool WindowChart::pickColor(qint32& color) {
    // On cancel `color` is not written, so callers return before they touch the swatch or the
    // record.
    CommonDialog& d = form_->commonDialog();
    d.CancelError = true;  // stays set: the window's later file dialogs end silently on cancel
    if (!d.ShowColor()) return false;
    color = d.Color;
    return true;
}

// A window that lacks the swatch is skipped. Controls addressed without an array index are passed
// as -1.
void WindowChart::setSwatch(const QString& name, int index, qint32 color) {
    if (auto* c = form_->find(name, index)) c->setBackColor(color);
}

void WindowChart::pickTraceColor(int index) {
    // The window's swatch count is the only upper bound on the index into TraceStyles, so it must
    // not exceed that array's size.
    if (index < 0 || index >= rows_.traceSwatches) return;
    qint32 color = 0;
    if (!pickColor(color)) return;
    setSwatch(QStringLiteral("pctTraces"), index, color);
    display().TraceStyles[std::size_t(index)].Color = color;
    // Only traces 0 to 3 have read-out dots; a higher index changes just its swatch and the
    // record. Of the four, only those listed in makeDots also colour a dot on the table panel.
    if (index < 4) {
        fillDot(*form_, QStringLiteral("shDotCol"), index, color, false);
        for (int dot : rows_.makeDots)
            if (dot == index) fillDot(*form_, QStringLiteral("shMakeDotCol"), index, color, false);
    }
    if (rows_.tracePickHandsRecord) SetChartSettings(display());
}

void WindowChart::pickCursorColor() {
    qint32 color = 0;
    if (!pickColor(color)) return;
    setSwatch(QStringLiteral("pctCursor"), -1, color);
    display().CursorColor = color;
    SetCursorColor(*form_, color);
    // The cursor line already has its colour; windows differ only in whether the chart is also
    // redrawn or handed the whole record.
    switch (rows_.cursorPick) {
        case CursorPickFollowUp::Redraw:
            SetGraphYScale();
            ChangeFrequency();
            break;
        case CursorPickFollowUp::HandRecord: SetChartSettings(display()); break;
        case CursorPickFollowUp::Nothing: break;
    }
}

void WindowChart::pickBreakColor() {
    qint32 color = 0;
    if (!pickColor(color)) return;
    setSwatch(QStringLiteral("pctBreak"), -1, color);
    display().BreakColor = color;
    SetBreakLineColor(*form_, color);
}

void WindowChart::pickChartColor(int index) {
    // Index 0 is the background and 1 the grid, the order in which DefaultColors fills
    // ChartColors.
    if (index < 0 || index > 1) return;
    qint32 color = 0;
    if (!pickColor(color)) return;
    setSwatch(QStringLiteral("pctChart"), index, color);
    display().ChartColors[std::size_t(index)] = color;
    SetGraphYScale();
    redrawChart();
    // Replayed last, so the stored trace is plotted on the chart as just redrawn.
    if (rows_.chartPickReplaysTrace) ShowTrace(*form_, display(), logShown());
}

void WindowChart::pickLimitColor() {
    qint32 color = 0;
    if (!pickColor(color)) return;
    setSwatch(QStringLiteral("pctLimit"), -1, color);
    display().LimitColor = color;
    // Every window hands the colour to the chart at once, so the next limit drawn takes it.
    SetChartSettings(display());
    // Has to follow SetChartSettings, which hands over the new colour; before it the flat line
    // would be drawn in the old one.
    if (rows_.limit == LimitRoutine::FlatLine) SetLimitOnGraph();
}

void WindowChart::DefaultColors() {
    Form& w = *form_;
    model::DisplaySetting& d = display();
    for (int i = 0; i < 4; ++i) {
        const qint32 color = rows_.defaultTraceColors[std::size_t(i)];
        d.TraceStyles[std::size_t(i)].Color = color;
        setSwatch(QStringLiteral("pctTraces"), i, color);
        // keepGrey is true here, so resetting the colours does not make an unused read-out look
        // active.
        fillDot(w, QStringLiteral("shDotCol"), i, color, true);
        if (i == 0 || i == 3) fillDot(w, QStringLiteral("shMakeDotCol"), i, color, true);
    }
    d.ChartColors = {kDefaultBackground, kDefaultGrid};
    setSwatch(QStringLiteral("pctChart"), 0, kDefaultBackground);
    setSwatch(QStringLiteral("pctChart"), 1, kDefaultGrid);
    SetGraphYScale();
    redrawChart();
    d.LimitColor = kDefaultLimit;
    // The lines take the default colours; the record and the swatches keep the chosen ones.
    SetCursorColor(w, kDefaultCursor);
    SetBreakLineColor(w, kDefaultBreak);
    // Comes last so that the record it hands over already holds all the defaults stored above, the
    // limit colour included.
    SetChartSettings(d);
}

void WindowChart::ReDrawGraph() {
    // The arrow keys start again from the first point, so the next Right goes to point 1.
    cursorPoint_ = 0;
    ShowTrace(*form_, display(), logShown());
}

}  // namespace tarvo::charts
