/*
 * Connects the chart controls of a test window to one WindowChart component. attach builds the
 * component as a child of the form, fills in the records the window did not supply, resets the
 * shared sweep file names, then subscribes to the control events and publishes the methods
 * callable by name. The rows table decides which of these handlers and methods a given application
 * gets, so differences between the windows belong there and not in branches here. The detail
 * helpers reach controls by name and accept a missing one, which lets one component serve forms
 * with different controls.
 */
#include "charts/windowchart.h"

#include "charts/windowchart_p.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "store/store.h"

#include <QRegularExpression>

#include <map>

namespace tarvo::charts {

// ==== helpers ======================================================================================

namespace detail {

// Text boxes and combo boxes give their text, other controls their caption. A missing control
// gives an empty string, so a caller cannot tell it from a blank one.
QString textOf(Form& w, const QString& name, int index) {
    forms::Control* c = w.find(name, index);
    if (auto* t = qobject_cast<forms::TextBox*>(c)) return t->text();
    if (auto* cb = qobject_cast<forms::ComboBox*>(c)) return cb->text();
    return c ? c->caption() : QString();
}

// Mirrors textOf in choosing between text and caption; a missing control is passed over silently.
void setTextOf(Form& w, const QString& name, const QString& text, int index) {
    forms::Control* c = w.find(name, index);
    if (auto* t = qobject_cast<forms::TextBox*>(c))
        t->setText(text);
    else if (auto* cb = qobject_cast<forms::ComboBox*>(c))
        cb->setText(text);
    else if (c)
        c->setCaption(text);
}

void setVisibleOf(Form& w, const QString& name, bool on, int index) {
    // Sets the state only when it differs, so repeated calls leave the control untouched.
    if (auto* c = w.find(name, index); c && c->visible() != on) c->setVisible(on);
}

bool optionSet(Form& w, const QString& name, int index) {
    const auto* o = w.option(name, index);
    // A missing option button counts as not chosen.
    return o && o->value();
}

QString numberText(float value) { return vb::CStrSingle(value); }

QString formatted(float value, const QString& pattern) { return model::fixedDecimal(vb::FormatSingle(value, pattern)); }

// Text without a leading number reads as 0, the same as a typed "0". Callers that must tell the
// two apart check beginsWithNumber first.
float readNumber(const QString& text) { return float(vb::Val(model::fixedDecimal(text))); }

bool beginsWithNumber(const QString& text) {
    // Allows blanks around an optional sign, then wants a digit or a point followed by a digit: "-
    // .5 V" passes, while "." and "V5" do not. Text after the number is ignored.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?\\s*(\\d|\\.\\d)"));
    return number.match(model::fixedDecimal(text)).hasMatch();
}

// The result is written to value only on success, so the caller's old number survives blank text,
// text that is not a number and an overflow. "40000" fails because it does not fit a qint16.
bool readWholeNumber(const QString& text, qint16& value) {
    if (text.isEmpty() || !beginsWithNumber(text)) return false;
    bool overflow = false;
    const qint16 v = vb::CInt(vb::Val(model::fixedDecimal(text)), &overflow);
    if (overflow) return false;
    value = v;
    return true;
}

}  // namespace detail

using namespace detail;

namespace {

constexpr int kEnter = 13;

void selectAllOf(Form& w, const QString& name) {
    if (auto* t = w.textBox(name)) {
        // The whole text is selected, so the first key typed replaces the old value.
        t->setSelStart(0);
        t->setSelLength(int(t->text().size()));
    }
}

// The store's records of the application, unless the window gave its own.
ChartLinks completed(model::App app, ChartLinks links) {
    GlobalStore& s = store();
    // Fills only null pointers, and display() and settings() rely on that because they dereference
    // without a check. Any application other than radiated and conducted gets the automotive
    // records. An empty showScanParameters stays empty and is resolved at each call.
    if (!links.display)
        links.display = app == model::App::Radiated    ? &s.RadDisplay
                        : app == model::App::Conducted ? &s.CondDisplay
                                                       : &s.AutoDisplay;
    if (!links.settings)
        links.settings = app == model::App::Radiated    ? &s.RadSettings
                         : app == model::App::Conducted ? &s.CondSettings
                                                        : &s.AutoSettings;
    return links;
}

}  // namespace

// ==== attaching ====================================================================================

WindowChart::WindowChart(Form& form, const ChartRows& rows, ChartLinks links)
    : QObject(&form), form_(&form), rows_(rows), links_(completed(rows.app, std::move(links))) {
    // The form is the parent and deletes the component. rows_ merely refers to the table passed
    // in, which has to outlive the component.
    setObjectName(QStringLiteral("WindowChart"));
}

// Meant to be called once per form: it does not look for an earlier component, and of() returns
// just one.
WindowChart* WindowChart::attach(Form& form, model::App app, ChartLinks links) {
    auto* chart = new WindowChart(form, chartRows(app), std::move(links));
    GlobalStore& s = store();
    // A factor of 0 would wipe out every current multiplied by it, so 1 takes its place; a factor
    // that is already set is kept.
    if (chart->rows_.currentFactorInStore && s.AutoUnitFactor == 0) s.AutoUnitFactor = 1.0f;
    // A window that loads forgets the sweep file another window loaded: its resize would replay it.
    s.SweepFilePath.clear();
    s.SweepFileTitle.clear();
    chart->attachHandlers();
    chart->registerMethods();
    return chart;
}

// Searches by type among the form's direct children, which is where the constructor's parenting
// puts the component; its object name plays no part.
WindowChart* WindowChart::of(Form& form) { return form.findChild<WindowChart*>(QString(), Qt::FindDirectChildrenOnly); }

bool WindowChart::logShown() const { return optionSet(*form_, QStringLiteral("optLog")); }

// Writable counterpart of currentRangeFactor; both must choose the same source. The stored factor
// is shared through the global store, the other belongs to this component alone.
float& WindowChart::factor() { return rows_.currentFactorInStore ? store().AutoUnitFactor : conductedFactor_; }

float WindowChart::currentRangeFactor() const {
    return rows_.currentFactorInStore ? store().AutoUnitFactor : conductedFactor_;
}

void WindowChart::showScanParameters() {
    // The window's own callback wins over the form's method; with neither, nothing happens.
    if (links_.showScanParameters)
        links_.showScanParameters();
    else if (form_->hasMethod(rows_.scanPanelMethod))
        form_->callMethod(rows_.scanPanelMethod);
}

void WindowChart::attachHandlers() {
    Form& f = *form_;
    const QPointer<WindowChart> self(this);
    // Every handler runs only while the component lives (the form keeps the handlers after it).
    auto on = [&](const QString& name, Event event, std::function<void(EventArgs&)> fn) {
        // The QPointer turns null when the component is destroyed. The handlers below capture a
        // plain this, which is valid only because of this test, so new handlers should be added
        // through on and not through f.on.
        f.on(name, event, [self, fn](EventArgs& a) {
            if (self) fn(a);
        });
    };
    // Commits when the focus leaves and on Enter, and on a click if asked. Pressing Enter and then
    // leaving the box commits the same value twice, so a commit method has to tolerate repetition.
    auto commitOn = [&](const QString& name, bool click, void (WindowChart::*commit)()) {
        if (click) on(name, Event::Click, [this, commit](EventArgs&) { (this->*commit)(); });
        on(name, Event::LostFocus, [this, commit](EventArgs&) { (this->*commit)(); });
        on(name, Event::KeyPress, [this, commit](EventArgs& a) {
            if (a.keyAscii == kEnter) (this->*commit)();
        });
    };

    // level axes
    commitOn(QStringLiteral("cbRange"), true, &WindowChart::commitLevelSpan);
    // No click commit here, since a click in a text box merely places the caret.
    commitOn(QStringLiteral("tbReference"), false, &WindowChart::commitReference);
    on(QStringLiteral("tbReference"), Event::GotFocus, [this](EventArgs&) { selectAllOf(*form_, "tbReference"); });
    on(QStringLiteral("cmdPos"), Event::Click, [this](EventArgs& a) { moveReference(a.index); });
    if (rows_.fieldListHandlers) {
        commitOn(QStringLiteral("cbVMRange"), true, &WindowChart::commitFieldSpan);
        // This box commits at every change of its text, so commitFieldReference also meets
        // half-typed values.
        on(QStringLiteral("tbVMReference"), Event::Change, [this](EventArgs&) { commitFieldReference(); });
        on(QStringLiteral("tbVMReference"), Event::LostFocus, [this](EventArgs&) { commitFieldReference(); });
    }
    if (rows_.unitOption) on(QStringLiteral("optdBm"), Event::Click, [this](EventArgs&) { unitOptionClick(); });
    if (rows_.voltageList)
        commitOn(QStringLiteral("cbVRange"), rows_.voltageListClick, &WindowChart::commitVoltageSpan);
    // Without current bands there is no range to choose, so the list gets no handlers.
    if (!rows_.currentBands.empty()) commitOn(QStringLiteral("cbARange"), true, &WindowChart::commitCurrentSpan);

    // frequency axis and views
    on(QStringLiteral("optLin"), Event::Click, [this](EventArgs&) { axisOptionClick(false); });
    on(QStringLiteral("optLog"), Event::Click, [this](EventArgs&) { axisOptionClick(true); });
    if (rows_.viewToggle) on(QStringLiteral("cmdMakeChart"), Event::Click, [this](EventArgs&) { toggleView(); });
    if (rows_.viewMenu) on(QStringLiteral("mnuView"), Event::Click, [this](EventArgs& a) { ShowView(a.index); });

    // cursor and markers
    for (const char* name : {"pctGraph", "pctGrLin", "pctGrLog"}) {
        // A widget without a focus policy never receives keys, and the cursor keys depend on
        // KeyDown. A policy that is already set is left alone.
        if (auto* c = f.find(QLatin1String(name)); c && c->widget() && c->widget()->focusPolicy() == Qt::NoFocus)
            c->widget()->setFocusPolicy(Qt::ClickFocus);
    }
    on(QStringLiteral("pctGraph"), Event::KeyDown, [this](EventArgs& a) { keyDown(a.keyCode); });
    // The chart pictures hand their keys to the chart area's handling; the key ends there.
    for (const char* name : {"pctGrLin", "pctGrLog"})
        on(QLatin1String(name), Event::KeyDown, [this](EventArgs& a) {
            keyDown(a.keyCode);
            a.keyCode = 0;
        });
    // A press on a chart picture, a marker or a read-out box is that control's own: it never reaches
    // the control around it (a click on a marker does not move the cursor, a right click on a chart
    // pops the menu up once).
    for (const char* name :
         {"pctGrLin", "pctGrLog", "pctLinMarker", "pctLogMarker", "lbMrkr", "lbLogMrkr", "pctGrphCursor", "tbMrkr"})
        for (forms::Control* c : f.array(QLatin1String(name)))
            if (c->widget()) c->widget()->setAttribute(Qt::WA_NoMousePropagation);
    on(QStringLiteral("pctGraph"), Event::MouseDown, [this](EventArgs& a) {
        if (a.button == vbRightButton) form_->popupMenu(QStringLiteral("mnuSaveImage"));
    });
    on(QStringLiteral("pctGrLin"), Event::MouseDown, [this](EventArgs& a) { chartMouseDown(false, a.button, a.x); });
    on(QStringLiteral("pctGrLog"), Event::MouseDown, [this](EventArgs& a) { chartMouseDown(true, a.button, a.x); });
    struct MarkerNames {
        const char* picture;
        const char* label;
        bool log;
    };
    for (const MarkerNames m : {MarkerNames{"pctLinMarker", "lbMrkr", false}, {"pctLogMarker", "lbLogMrkr", true}}) {
        const bool log = m.log;
        auto readout = [this, log](EventArgs& a) { markerReadout(log, a.index); };
        on(QLatin1String(m.picture), Event::Click, readout);
        on(QLatin1String(m.picture), Event::MouseMove, readout);
        on(QLatin1String(m.label), Event::Click, readout);
        if (rows_.markerLabelMouseMove) on(QLatin1String(m.label), Event::MouseMove, readout);
        // Qt reports mouse moves without a pressed button only to widgets that track the mouse;
        // without this, hovering over a marker would show no read-out.
        for (const char* name : {m.picture, m.label})
            for (forms::Control* c : f.array(QLatin1String(name)))
                if (c->widget()) c->widget()->setMouseTracking(true);
    }
    on(QStringLiteral("TimerMarker"), Event::Timer, [this](EventArgs&) { markerTimerTick(); });
    if (rows_.linLostFocusHidesBox)
        on(QStringLiteral("pctGrLin"), Event::LostFocus,
           [this](EventArgs&) { setVisibleOf(*form_, QStringLiteral("tbMrkr"), false, 0); });
    on(QStringLiteral("lbCurrFreq"), Event::Change, [this](EventArgs&) { freqReadoutChanged(); });
    // The break rule decides which read-outs are followed: frequency under every rule, level under
    // all but SweepEnds, and the monitor only under RunningPoint.
    if (rows_.traceBreaks != TraceBreakRule::SweepEnds)
        on(QStringLiteral("lbCurrLevel"), Event::Change, [this](EventArgs&) { levelReadoutChanged(); });
    if (rows_.traceBreaks == TraceBreakRule::RunningPoint)
        on(QStringLiteral("lbMonitorMeas"), Event::Change, [this](EventArgs&) { monitorReadoutChanged(); });

    // colours
    on(QStringLiteral("pctTraces"), Event::Click, [this](EventArgs& a) { pickTraceColor(a.index); });
    on(QStringLiteral("pctCursor"), Event::Click, [this](EventArgs&) { pickCursorColor(); });
    on(QStringLiteral("pctBreak"), Event::Click, [this](EventArgs&) { pickBreakColor(); });
    on(QStringLiteral("pctChart"), Event::Click, [this](EventArgs& a) { pickChartColor(a.index); });
    on(QStringLiteral("pctLimit"), Event::Click, [this](EventArgs&) { pickLimitColor(); });
    on(QStringLiteral("mnuDefault"), Event::Click, [this](EventArgs&) { DefaultColors(); });

    // files
    on(QStringLiteral("mnuSweepPopUp"), Event::Click, [this](EventArgs& a) {
        switch (a.index) {
            case 0: LoadSweepFile(); break;
            case 1: SaveSweepFile(); break;
            case 2: ExportSweepText(); break;
            default: break;  // the separator
        }
    });
    on(QStringLiteral("mnuSaveBmp"), Event::Click, [this](EventArgs&) { SaveChartBitmap(); });
    // The order matters: the first name loads and the second saves. A list of any other length
    // attaches neither.
    if (rows_.fileMenuItems.size() == 2) {
        on(rows_.fileMenuItems[0], Event::Click, [this](EventArgs&) { LoadSweepFile(); });
        on(rows_.fileMenuItems[1], Event::Click, [this](EventArgs&) { SaveSweepFile(); });
    }
}

void WindowChart::registerMethods() {
    using Method = std::function<QVariant(WindowChart&, const QVariantList&)>;
    // Adapts a method without parameters to the common signature; arguments are ignored and the
    // result is an empty QVariant.
    auto plain = [](void (WindowChart::*fn)()) -> Method {
        return [fn](WindowChart& c, const QVariantList&) {
            (c.*fn)();
            return QVariant();
        };
    };
    // The table is built once and shared by all components, so its entries take the component as a
    // parameter and must not capture this.
    static const std::map<QString, Method> methods = {
        {QStringLiteral("SetCursorOnPoint"),
         [](WindowChart& c, const QVariantList& args) {
             // A call without an argument passes -1, and an argument that cannot be converted to a
             // number becomes point 0.
             c.SetCursorOnPoint(args.isEmpty() ? -1 : args[0].toInt());
             return QVariant();
         }},
        {QStringLiteral("setoptdBm"), plain(&WindowChart::setoptdBm)},
        {QStringLiteral("SetLimitOnGraph"), plain(&WindowChart::SetLimitOnGraph)},
        {QStringLiteral("ChangeFrequency"), plain(&WindowChart::ChangeFrequency)},
        {QStringLiteral("MultiChangeFrequency"), plain(&WindowChart::MultiChangeFrequency)},
        {QStringLiteral("ApplyLimit"), plain(&WindowChart::ApplyLimit)},
        {QStringLiteral("SetLimit"), plain(&WindowChart::SetLimit)},
        {QStringLiteral("SetLimitsOnSweep"), plain(&WindowChart::SetLimitsOnSweep)},
        {QStringLiteral("ReDrawGraph"), plain(&WindowChart::ReDrawGraph)},
    };
    const QPointer<WindowChart> self(this);
    for (const QString& name : rows_.publicMethods) {
        const auto it = methods.find(name);
        // Names the table does not know are skipped silently. A new public method needs an entry
        // both here and in the rows' publicMethods.
        if (it == methods.end()) continue;
        const Method m = it->second;
        // The form can outlive the component, so a late call by name returns an empty QVariant and
        // does not touch the deleted object.
        form_->registerMethod(name, [self, m](const QVariantList& args) { return self ? m(*self, args) : QVariant(); });
    }
}

}  // namespace tarvo::charts
