/*
 * Builds the table of controls for the chart's settings panel and checks that a window has the
 * controls its chart handlers look up by name. chartPanelControlTable chooses the frames by
 * application and fills them through PanelRows, which puts each added control into the frame
 * opened last. The name list and the check both walk handlerControls, which joins a fixed list
 * with what chartRows says of the application, so the two cannot drift apart. Names and indices
 * given to the panel rows must agree with that list, or a control that was built is still reported
 * as missing.
 */
#include "charts/chartpanel.h"

#include "charts/charthost.h"
#include "charts/chartrows.h"

#include <array>
#include <vector>

namespace tarvo::charts {

namespace {

using forms::ControlKind;

// ==== the panel rows ===============================================================================

const QString kSwatchTip = QStringLiteral("Click for change color");

// Collects rows in call order and remembers the current frame in inside_. Call frame before add,
// swatch or any other call that places a control in a frame, and take last.
class PanelRows {
public:
    PanelRows(const QString& parent, int tab) : parent_(parent), tab_(tab) {}

    // A frame of the panel; the controls added after it go inside it.
    void frame(const QString& name, int index, const QString& caption, double left, double top, double width,
               double height) {
        t_.add(row::frame(name, index).in(parent_, tab_).at(left, top, width, height).caption(caption));
        // The parent is named in the form frSettingsDisplay(4), so a frame needs an index of 0 or
        // more here; the -1 that marks a single control elsewhere is not handled.
        inside_ = QStringLiteral("%1(%2)").arg(name).arg(index);
    }
    void add(ControlSpec spec) { t_.add(spec.in(inside_)); }
    // A swatch with its label above it.
    void swatch(const QString& name, int index, double left, double top, const QString& labelName, int labelIndex,
                const QString& caption) {
        // The label is wider than its swatch and ends 15 units above it: for a swatch at 300, 500
        // it covers 240 to 1040 across and 245 to 485 down.
        add(row::label(labelName, labelIndex).at(left - 60, top - 255, 800, 240).caption(caption).alignment(2));
        add(row::pictureBox(name, index).at(left, top, 615, 375).toolTip(kSwatchTip));
    }
    // A level-axis frame: reference box, its unit, the range list and its unit.
    void axis(int frame, const QString& caption, double left, double top, const QString& box, bool boxEnabled,
              const QString& list, const std::array<int, 4>& labels, const std::array<QString, 4>& captions) {
        // Written with this-> because the parameter frame hides the method. The call also makes
        // this frame the current one, so rows added after axis land in it until another frame is
        // opened.
        this->frame(QStringLiteral("frSettingsDisplay"), frame, caption, left, top, 3360, 675);
        // The columns leave room for the inputs: the box ends at 1140 just before its unit at
        // 1150, and the list ends at 2890 just before its unit at 2900.
        const double x[4] = {100, 1150, 1650, 2900};
        // A label index below 0 leaves that column out and its caption is ignored: {0, -1, 2, -1}
        // gives the two descriptions without units.
        for (std::size_t i = 0; i < 4; ++i)
            if (labels[i] >= 0)
                add(row::label(QStringLiteral("lbRng"), labels[i]).at(x[i], 300, 500, 240).caption(captions[i]));
        // Just the reference box can start disabled; the range list beside it has no such switch
        // and is left enabled.
        add(row::textBox(box).at(600, 250, 540, 315).text(QStringLiteral("10")).enabled(boxEnabled));
        add(row::comboBox(list).at(2150, 250, 740, 315).style(0).text(QStringLiteral("10")));
    }
    // A row outside the panel's frames (timers and menus).
    void top(ControlSpec spec) { t_.add(spec); }
    // Moves the table out, so the object has no rows to give afterwards.
    ControlTable take() { return std::move(t_); }

private:
    QString parent_;
    int tab_;
    QString inside_;
    ControlTable t_;
};

// Opens two frames in the left column, general colours above and trace colours below. The limit
// swatch's name comes from the caller because the applications spell it differently.
void addColours(PanelRows& p, double left, const QString& limitName, bool traceLabels) {
    p.frame(QStringLiteral("frSettingsDisplay"), 4, QStringLiteral("Chart Colors"), left, 435, 4200, 1035);
    // The Label8 indices follow the names the windows use and not the order on screen, which runs
    // 2, 3, 0, 1, 4; renumbering them would change which label a name reaches.
    p.swatch(QStringLiteral("pctChart"), 0, 300, 500, QStringLiteral("Label8"), 2, QStringLiteral("Back"));
    p.swatch(QStringLiteral("pctChart"), 1, 1080, 500, QStringLiteral("Label8"), 3, QStringLiteral("Grid"));
    p.swatch(QStringLiteral("pctBreak"), -1, 1860, 500, QStringLiteral("Label8"), 0, QStringLiteral("Break  Points"));
    p.swatch(QStringLiteral("pctCursor"), -1, 2640, 500, QStringLiteral("Label8"), 1, QStringLiteral("Cursor"));
    p.swatch(limitName, -1, 3420, 500, QStringLiteral("Label8"), 4, QStringLiteral("Limit"));
    p.frame(QStringLiteral("frSettingsDisplay"), 0, QStringLiteral("Trace"), left, 1500, 4215, 960);
    const QString traceNames[] = {QStringLiteral("Generator"), QStringLiteral("Monitor"), QStringLiteral("Forward"),
                                  QStringLiteral("Reverse")};
    // The index ties a swatch to its trace: 0 Generator, 1 Monitor, 2 Forward, 3 Reverse. Without
    // trace labels the swatches keep the same places, 300 to 3300 in steps of 1000, and the index
    // alone tells them apart.
    for (int i = 0; i < 4; ++i) {
        if (traceLabels)
            p.swatch(QStringLiteral("pctTraces"), i, 300 + 1000 * i, 500, QStringLiteral("lbTrace"), i, traceNames[i]);
        else
            p.add(
                row::pictureBox(QStringLiteral("pctTraces"), i).at(300 + 1000 * i, 500, 615, 375).toolTip(kSwatchTip));
    }
}

void addGraphTypeAndPosition(PanelRows& p, double left, const QString& logCaption) {
    p.frame(QStringLiteral("frSettingsDisplay"), 1, QStringLiteral("Graph type"), left, 435, 1695, 1035);
    // Linear is the choice set at the start; the logarithmic option next to it is left unset.
    p.add(row::option(QStringLiteral("optLin")).at(150, 300, 1400, 300).caption(QStringLiteral("Linear")).value(1));
    p.add(row::option(QStringLiteral("optLog")).at(150, 650, 1400, 300).caption(logCaption));
    p.frame(QStringLiteral("frSettingsDisplay"), 8, QStringLiteral("Reference position"), left, 1500, 1695, 960);
    p.add(row::button(QStringLiteral("cmdPos"), 0).at(200, 350, 600, 450).caption(QStringLiteral("+")));
    p.add(row::button(QStringLiteral("cmdPos"), 1).at(900, 350, 600, 450).caption(QStringLiteral("-")));
}

// These rows go through top and not add, since timers and menus do not belong in whatever frame
// was opened last. The timer starts disabled with the interval the application's rows give.
void addTimerAndPopup(PanelRows& p, int markerInterval) {
    p.top(row::timer(QStringLiteral("TimerMarker")).interval(markerInterval).disabled());
    // The hidden parent menu is added before the entries that name it as their parent.
    p.top(row::menu(QStringLiteral("mnuSaveImage")).caption(QStringLiteral("SaveImage")).hidden());
    const QString items[] = {QStringLiteral("Load Sweep"), QStringLiteral("Save Sweep"),
                             QStringLiteral("Sweep to file"), QStringLiteral("-")};
    for (int i = 0; i < 4; ++i)
        p.top(row::menu(QStringLiteral("mnuSweepPopUp"), i).in(QStringLiteral("mnuSaveImage")).caption(items[i]));
    p.top(row::menu(QStringLiteral("mnuSaveBmp"))
              .in(QStringLiteral("mnuSaveImage"))
              .caption(QStringLiteral("Save to bmp")));
}

// ==== the controls the handlers reach ===================================================================

struct NeededControl {
    QString name;
    std::vector<int> indices;  // empty: a single control
    // Compared when kindMatters is true and ignored otherwise.
    ControlKind kind;
    bool kindMatters;  // false: any kind of control will do
};

// Both ends are included. A last below the first gives an empty list, which NeededControl takes to
// mean a single control and not none, so callers must pass a proper range.
std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
}

// The same in every window, then what the application's rows name.
std::vector<NeededControl> handlerControls(model::App app) {
    const ChartRows& rows = chartRows(app);
    // The swatches and the three readout frames are accepted as any kind of control; the rest must
    // be of the kind named. An empty makeDots list would ask for a single shMakeDotCol.
    std::vector<NeededControl> needed = {
        {"tbFreqStart", {}, ControlKind::TextBox, true},
        {"tbFreqStop", {}, ControlKind::TextBox, true},
        {"tbReference", {}, ControlKind::TextBox, true},
        {"cbRange", {}, ControlKind::ComboBox, true},
        {"cmdPos", range(0, 1), ControlKind::CommandButton, true},
        {"lbCurrFreq", {}, ControlKind::Label, true},
        {"lbCurrLevel", {}, ControlKind::Label, true},
        {"lbMonitorMeas", {}, ControlKind::Label, true},
        {"lbFwdMeas", {}, ControlKind::Label, true},
        {"lbRevMeas", {}, ControlKind::Label, true},
        {"frMonitor", {}, ControlKind::Frame, false},
        {"frFwd", {}, ControlKind::Frame, false},
        {"frRvs", {}, ControlKind::Frame, false},
        {"shDotCol", range(0, 3), ControlKind::Shape, true},
        {"shMakeDotCol", rows.makeDots, ControlKind::Shape, true},
        {"tbMakeFreq", {}, ControlKind::TextBox, true},
        {"tbMakeLevel", {}, ControlKind::TextBox, true},
        {"tbMakeMonitor", {}, ControlKind::TextBox, true},
        {"tbMakeFile", {}, ControlKind::TextBox, true},
        {"TimerMarker", {}, ControlKind::Timer, true},
        {"mnuSaveImage", {}, ControlKind::Menu, true},
        {"mnuSweepPopUp", range(0, 3), ControlKind::Menu, true},
        {"mnuSaveBmp", {}, ControlKind::Menu, true},
        {"mnuDefault", {}, ControlKind::Menu, true},
        {"pctTraces", range(0, 3), ControlKind::PictureBox, false},
        {"pctCursor", {}, ControlKind::PictureBox, false},
        {"pctBreak", {}, ControlKind::PictureBox, false},
        {"pctChart", range(0, 1), ControlKind::PictureBox, false},
        {"pctLimit", {}, ControlKind::PictureBox, false},
    };
    // Marks the kind as significant, so a control that may be of any kind has to be pushed
    // directly, as the unit group frames are.
    auto add = [&](const QString& name, ControlKind kind, std::vector<int> indices = {}) {
        needed.push_back({name, std::move(indices), kind, true});
    };
    // From here on a control is required just when the application's rows call for it, so a window
    // without a field axis, for instance, is not reported for lacking tbVMReference.
    if (rows.unitOption) add("optdBm", ControlKind::OptionButton, range(0, 1));
    if (rows.secondAxis == SecondAxis::Field) {
        add("cbVMRange", ControlKind::ComboBox);
        add("tbVMReference", ControlKind::TextBox);
    }
    if (rows.voltageList) {
        add("cbVRange", ControlKind::ComboBox);
        add("tbVReference", ControlKind::TextBox);
    }
    if (!rows.currentBands.empty()) {
        add("cbARange", ControlKind::ComboBox);
        add("tbAReference", ControlKind::TextBox);
        // Label 11 is the unit beside the current reference box, as the labels of axis frame 7
        // show.
        add("lbRng", ControlKind::Label, {11});
    }
    // Each group needs its frame and an unbroken run of lbRng labels, first and last included.
    for (const UnitGroup& g : rows.unitGroups) {
        needed.push_back({"frSettingsDisplay", {g.frame}, ControlKind::Frame, false});
        add("lbRng", ControlKind::Label, range(g.firstLabel, g.lastLabel));
    }
    // A negative index stands for a single control and becomes the empty list; passed on as it is,
    // it would be shown and looked up as an array member.
    for (const ReadoutCopy& c : rows.powerCopies)
        add(c.box, ControlKind::TextBox, c.index < 0 ? std::vector<int>{} : std::vector<int>{c.index});
    for (const QString& item : rows.fileMenuItems) add(item, ControlKind::Menu);
    if (rows.viewMenu) add("mnuView", ControlKind::Menu, range(0, 2));
    if (rows.viewToggle) add("cmdMakeChart", ControlKind::CommandButton);
    if (rows.limit == LimitRoutine::LimitTable) add("tbLimit", ControlKind::TextBox);
    return needed;
}

QString displayName(const QString& name, int index) {
    return index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index);
}

}  // namespace

ControlTable chartPanelControlTable(model::App app, const QString& parent, int tab) {
    PanelRows p(parent, tab);
    const QString value = QStringLiteral("Value");
    // Hides the function range inside this function, so index runs cannot be built with it here.
    const QString range = QStringLiteral("Range");
    switch (app) {
        case model::App::Radiated:
            addColours(p, 180, QStringLiteral("PctLimit"), false);
            addGraphTypeAndPosition(p, 4530, QStringLiteral("Logaritmic"));
            p.axis(6, QStringLiteral("Reference\\Range dBm"), 6375, 435, QStringLiteral("tbReference"), true,
                   QStringLiteral("cbRange"), {0, -1, 2, -1}, {QStringLiteral("Level"), {}, range, {}});
            p.axis(5, QStringLiteral("Reference\\Range V/m"), 6390, 1770, QStringLiteral("tbVMReference"), false,
                   QStringLiteral("cbVMRange"), {4, -1, 3, -1}, {QStringLiteral("level"), {}, range, {}});
            // This frame shares index 4 with the Chart Colors frame but has another name; the pair
            // of name and index is what keeps them apart.
            p.frame(QStringLiteral("frSettingsMeasure"), 4, QStringLiteral("Measures Power/field"), 6525, 2550, 3000,
                    735);
            p.add(row::option(QStringLiteral("optdBm"), 0)
                      .at(150, 300, 900, 300)
                      .caption(QStringLiteral("dBm"))
                      .value(1));
            p.add(row::option(QStringLiteral("optdBm"), 1).at(1100, 300, 900, 300).caption(QStringLiteral("V/m")));
            p.add(row::label(QStringLiteral("Label2"))
                      .at(2000, 330, 950, 240)
                      .caption(QStringLiteral("(TEM/GTEM only)")));
            break;
        case model::App::Conducted:
        // The lbRng indices run on through the axis frames without reuse, 1 to 4, 5 to 8, 9 to 11
        // and, for Automotive, 12 to 14. A new axis needs indices outside these, and the Radiated
        // panel numbers its labels differently.
        case model::App::Automotive:
            addColours(p, 150, QStringLiteral("pctLimit"), true);
            addGraphTypeAndPosition(p, 4500, QStringLiteral("Logarithmic"));
            p.axis(6, QStringLiteral("Reference\\Range dBm"), 6285, 420, QStringLiteral("tbReference"), true,
                   QStringLiteral("cbRange"), {1, 2, 3, 4},
                   {value, QStringLiteral("dBm"), range, QStringLiteral("dB")});
            p.axis(5, QStringLiteral("Reference\\Range V"), 6285, 1095, QStringLiteral("tbVReference"), false,
                   QStringLiteral("cbVRange"), {5, 6, 7, 8}, {value, QStringLiteral("V"), range, QStringLiteral("V")});
            // The unit has index 11 and the list's description 10, so the order here follows the
            // columns and not the numbers; the list has no unit label.
            p.axis(7, QStringLiteral("Imax \\Range A"), 6285, 1785, QStringLiteral("tbAReference"), false,
                   QStringLiteral("cbARange"), {9, 11, 10, -1}, {value, QStringLiteral("A"), range, {}});
            if (app == model::App::Automotive)
                p.axis(9, QStringLiteral("Reference\\Range V/m"), 6285, 2475, QStringLiteral("tbVMReference"), false,
                       QStringLiteral("cbVMRange"), {12, 13, 14, -1}, {value, QStringLiteral("V/m"), range, {}});
            break;
    }
    addTimerAndPopup(p, chartRows(app).markerTimerMs);
    return p.take();
}

// Starts from the names common to all applications and adds the application's own; names found in
// both are kept once, at their first place.
QStringList chartControlNames(model::App app) {
    QStringList names = chartControlNames();
    for (const NeededControl& n : handlerControls(app)) {
        if (n.indices.empty()) names << n.name;
        for (int i : n.indices) names << displayName(n.name, i);
    }
    names.removeDuplicates();
    return names;
}

// An empty result means that all the controls looked for were found. Single controls are looked up
// with index -1, and array members are checked one by one, so one absent member is named alone, as
// in cmdPos(1).
QStringList missingChartControls(const Form& window, model::App app) {
    QStringList missing = missingChartControls(window);
    auto check = [&](const NeededControl& n, int index) {
        const forms::Control* c = window.find(n.name, index);
        // A control of the wrong kind is reported just like an absent one, so a name in the result
        // does not prove that the window lacks it.
        if (!c || (n.kindMatters && c->kind() != n.kind)) missing << displayName(n.name, index);
    };
    for (const NeededControl& n : handlerControls(app)) {
        if (n.indices.empty()) check(n, -1);
        for (int i : n.indices) check(n, i);
    }
    // The common check may already have named the same control; the repeat is dropped when both
    // write it alike.
    missing.removeDuplicates();
    return missing;
}

}  // namespace tarvo::charts
