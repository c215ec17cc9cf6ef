#include "charts/charthost.h"

#include "charts/chartrows.h"
#include "platform/forms/units.h"

#include <array>

namespace tarvo::charts {

namespace {

using forms::ControlKind;

struct NeededControl {
    QString name;
    std::vector<int> indices;  // empty: a single control
    ControlKind kind;
    bool kindMatters;  // false: any kind of control will do
};

std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
}

// What the chart routines, the replay and the event log reach by name.
const std::vector<NeededControl>& drawingControls() {
    static const std::vector<NeededControl> needed = {
        {"pctGraph", {}, ControlKind::PictureBox, true},
        {"pctGrLin", {}, ControlKind::PictureBox, true},
        {"pctGrLog", {}, ControlKind::PictureBox, true},
        {"pctSetupTable", {}, ControlKind::PictureBox, false},
        {"pctComponents", {}, ControlKind::PictureBox, false},
        {"optLin", {}, ControlKind::OptionButton, true},
        {"optLog", {}, ControlKind::OptionButton, true},
        {"lnLinCursor", {}, ControlKind::Line, true},
        {"lnLogCursor", {}, ControlKind::Line, true},
        {"lnReference", range(0, 1), ControlKind::Line, true},
        {"lnLinBreak", range(0, 4), ControlKind::Line, true},
        {"lnLogBreak", range(0, 4), ControlKind::Line, true},
        {"pctGrphCursor", range(0, 1), ControlKind::PictureBox, false},
        {"pctLogMarker", range(0, 9), ControlKind::PictureBox, false},
        {"pctLinMarker", range(0, 9), ControlKind::PictureBox, false},
        {"pctUnitChart", range(0, 2), ControlKind::PictureBox, false},
        {"lbGrX", range(0, 10), ControlKind::Label, true},
        {"lbGrY", range(0, 10), ControlKind::Label, true},
        {"lbGrVmY", range(0, 10), ControlKind::Label, true},
        {"lbLogMrkr", range(0, 9), ControlKind::Label, true},
        {"lbMrkr", range(0, 9), ControlKind::Label, true},
        {"tbMrkr", range(0, 1), ControlKind::TextBox, true},
    };
    return needed;
}

// What the chart handlers of a window reach besides: the same in every window, then what the
// application's rows name.
std::vector<NeededControl> handlerControls(model::App app) {
    const ChartRows& rows = chartRows(app);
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
    auto add = [&](const QString& name, ControlKind kind, std::vector<int> indices = {}) {
        needed.push_back({name, std::move(indices), kind, true});
    };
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
        add("lbRng", ControlKind::Label, {11});
    }
    for (const UnitGroup& g : rows.unitGroups) {
        needed.push_back({"frSettingsDisplay", {g.frame}, ControlKind::Frame, false});
        add("lbRng", ControlKind::Label, range(g.firstLabel, g.lastLabel));
    }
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

ControlSpec row(ControlKind kind, const QString& name, int index, const QString& parent, double left, double top,
                double width, double height, QVariantMap props = {}, const QString& caption = {}) {
    ControlSpec s;
    s.kind = kind;
    s.name = name;
    s.index = index;
    s.parent = parent;
    s.left = left;
    s.top = top;
    s.width = width;
    s.height = height;
    s.caption = caption;
    s.props = std::move(props);
    return s;
}

constexpr int kPixels = 3;  // scale mode of the chart pictures as built
constexpr qint64 kChartBack = RGB(240, 255, 255);
constexpr qint64 kCursorColor = RGB(192, 64, 0);
constexpr qint64 kBreakColor = RGB(128, 128, 255);
constexpr qint64 kReferenceColor = RGB(0, 0, 128);

void addChartPicture(std::vector<ControlSpec>& t, const QString& name, bool visible) {
    t.push_back(row(ControlKind::PictureBox, name, -1, "pctGraph", 50, 28, 600, 400,
                    {{"ScaleMode", kPixels}, {"BackColor", kChartBack}, {"Visible", visible}}));
}

void addLines(std::vector<ControlSpec>& t, const QString& chartPic, const QString& cursor, int referenceIndex,
              const QString& breakName) {
    t.push_back(
        row(ControlKind::Line, cursor, -1, chartPic, 0, 0, 0, 0, {{"BorderColor", kCursorColor}, {"BorderWidth", 1}}));
    t.push_back(row(ControlKind::Line, "lnReference", referenceIndex, chartPic, 0, 0, 0, 0,
                    {{"BorderColor", kReferenceColor}, {"BorderStyle", 2}}));
    for (int i = 0; i < 5; ++i)
        t.push_back(row(ControlKind::Line, breakName, i, chartPic, 0, 0, 0, 0,
                        {{"BorderColor", kBreakColor}, {"BorderWidth", 2}, {"Visible", false}}));
}

void addMarks(std::vector<ControlSpec>& t, const QString& chartPic, int cursorIndex, const QString& markerName,
              const QString& numberName) {
    t.push_back(row(ControlKind::PictureBox, "pctGrphCursor", cursorIndex, chartPic, 0, 0, kCursorMarkPixels.width(),
                    kCursorMarkPixels.height(),
                    {{"ScaleMode", kPixels}, {"BackColor", kChartBack}, {"Visible", false}}));
    for (int i = 0; i < 10; ++i) {
        t.push_back(row(ControlKind::PictureBox, markerName, i, chartPic, 0, 0, kMarkerPixels.width(),
                        kMarkerPixels.height(),
                        {{"ScaleMode", kPixels}, {"BackColor", kChartBack}, {"Visible", false}}));
        t.push_back(row(ControlKind::Label, numberName, i, QStringLiteral("%1(%2)").arg(markerName).arg(i), 0, 0,
                        kMarkerPixels.width(), kMarkerPixels.height(),
                        {{"Alignment", 2}, {"FontSize", 7}, {"BackStyle", 0}, {"ForeColor", RGB(0, 128, 0)}},
                        QString::number(i + 1)));
    }
}

void addAxisLabels(std::vector<ControlSpec>& t, const QString& name, int alignment) {
    for (int i = 0; i < 11; ++i)
        t.push_back(row(ControlKind::Label, name, i, "pctGraph", 0, 0, kAxisLabelPixels.width(),
                        kAxisLabelPixels.height(),
                        {{"Alignment", alignment}, {"FontSize", 7}, {"BackStyle", 0}, {"Visible", false}}));
}

}  // namespace

std::vector<ControlSpec> chartControlTable(double left, double top, double width, double height,
                                           const QString& parent) {
    std::vector<ControlSpec> t;
    t.push_back(
        row(ControlKind::PictureBox, "pctGraph", -1, parent, left, top, width, height, {{"ScaleMode", kPixels}}));
    addChartPicture(t, "pctGrLin", true);
    addChartPicture(t, "pctGrLog", false);
    addLines(t, "pctGrLin", "lnLinCursor", 0, "lnLinBreak");
    addLines(t, "pctGrLog", "lnLogCursor", 1, "lnLogBreak");
    addMarks(t, "pctGrLog", 0, "pctLogMarker", "lbLogMrkr");
    addMarks(t, "pctGrLin", 1, "pctLinMarker", "lbMrkr");
    addAxisLabels(t, "lbGrX", 2);
    addAxisLabels(t, "lbGrY", 1);
    addAxisLabels(t, "lbGrVmY", 0);
    // Unit icons: frequency below the grid, main level left of it, second level axis right.
    const QSize iconSizes[] = {{32, 14}, {12, 40}, {12, 40}};
    for (int i = 0; i < 3; ++i)
        t.push_back(row(ControlKind::PictureBox, "pctUnitChart", i, "pctGraph", 0, 0, iconSizes[i].width(),
                        iconSizes[i].height(), {{"ScaleMode", kPixels}, {"Visible", false}}));
    // The marker read-out boxes lie on their chart picture, in its coordinates.
    const char* boxParents[] = {"pctGrLin", "pctGrLog"};
    for (int i = 0; i < 2; ++i)
        t.push_back(row(ControlKind::TextBox, "tbMrkr", i, QLatin1String(boxParents[i]), 0, 0, 160, 84,
                        {{"MultiLine", true}, {"Locked", true}, {"Visible", false}, {"FontSize", 7}}));
    return t;
}

namespace {

// ---- the chart panel of each application ------------------------------------------------------------

class PanelRows {
public:
    PanelRows(const QString& parent, int tab) : parent_(parent), tab_(tab) {}

    // A frame of the panel; the controls added after it go inside it.
    void frame(const QString& name, int index, const QString& caption, double left, double top, double width,
               double height) {
        add(ControlKind::Frame, name, index, parent_, tab_, left, top, width, height, caption);
        inside_ = QStringLiteral("%1(%2)").arg(name).arg(index);
    }
    void control(ControlKind kind, const QString& name, int index, double left, double top, double width, double height,
                 const QString& caption = {}, QVariantMap props = {}) {
        add(kind, name, index, inside_, -1, left, top, width, height, caption, std::move(props));
    }
    // A swatch with its label above it.
    void swatch(const QString& name, int index, double left, double top, const QString& labelName, int labelIndex,
                const QString& caption) {
        control(ControlKind::Label, labelName, labelIndex, left - 60, top - 255, 800, 240, caption, {{"Alignment", 2}});
        control(ControlKind::PictureBox, name, index, left, top, 615, 375, {},
                {{"ToolTipText", QStringLiteral("Click for change color")}});
    }
    // A level-axis frame: reference box, its unit, the range list and its unit.
    void axis(int frame, const QString& caption, double left, double top, const QString& box, bool boxEnabled,
              const QString& list, const std::array<int, 4>& labels, const std::array<QString, 4>& captions) {
        this->frame(QStringLiteral("frSettingsDisplay"), frame, caption, left, top, 3360, 675);
        const double x[4] = {100, 1150, 1650, 2900};
        for (int i = 0; i < 4; ++i)
            if (labels[std::size_t(i)] >= 0)
                control(ControlKind::Label, QStringLiteral("lbRng"), labels[std::size_t(i)], x[i], 300, 500, 240,
                        captions[std::size_t(i)]);
        control(ControlKind::TextBox, box, -1, 600, 250, 540, 315, QStringLiteral("10"), {{"Enabled", boxEnabled}});
        control(ControlKind::ComboBox, list, -1, 2150, 250, 740, 315, QStringLiteral("10"), {{"Style", 0}});
    }
    void top(ControlKind kind, const QString& name, int index, const QString& parent, const QString& caption,
             QVariantMap props = {}) {
        add(kind, name, index, parent, -1, 0, 0, 0, 0, caption, std::move(props));
    }
    std::vector<ControlSpec> take() { return std::move(rows_); }

private:
    void add(ControlKind kind, const QString& name, int index, const QString& parent, int tab, double left, double top,
             double width, double height, const QString& caption, QVariantMap props = {}) {
        ControlSpec s = row(kind, name, index, parent, left, top, width, height, std::move(props), caption);
        s.tab = tab;
        rows_.push_back(std::move(s));
    }
    QString parent_;
    int tab_;
    QString inside_;
    std::vector<ControlSpec> rows_;
};

void addColours(PanelRows& p, double left, const QString& limitName, bool traceLabels) {
    p.frame(QStringLiteral("frSettingsDisplay"), 4, QStringLiteral("Chart Colors"), left, 435, 4200, 1035);
    p.swatch(QStringLiteral("pctChart"), 0, 300, 500, QStringLiteral("Label8"), 2, QStringLiteral("Back"));
    p.swatch(QStringLiteral("pctChart"), 1, 1080, 500, QStringLiteral("Label8"), 3, QStringLiteral("Grid"));
    p.swatch(QStringLiteral("pctBreak"), -1, 1860, 500, QStringLiteral("Label8"), 0, QStringLiteral("Break  Points"));
    p.swatch(QStringLiteral("pctCursor"), -1, 2640, 500, QStringLiteral("Label8"), 1, QStringLiteral("Cursor"));
    p.swatch(limitName, -1, 3420, 500, QStringLiteral("Label8"), 4, QStringLiteral("Limit"));
    p.frame(QStringLiteral("frSettingsDisplay"), 0, QStringLiteral("Trace"), left, 1500, 4215, 960);
    const QString traceNames[] = {QStringLiteral("Generator"), QStringLiteral("Monitor"), QStringLiteral("Forward"),
                                  QStringLiteral("Reverse")};
    for (int i = 0; i < 4; ++i) {
        if (traceLabels)
            p.swatch(QStringLiteral("pctTraces"), i, 300 + 1000 * i, 500, QStringLiteral("lbTrace"), i, traceNames[i]);
        else
            p.control(ControlKind::PictureBox, QStringLiteral("pctTraces"), i, 300 + 1000 * i, 500, 615, 375, {},
                      {{"ToolTipText", QStringLiteral("Click for change color")}});
    }
}

void addGraphTypeAndPosition(PanelRows& p, double left, const QString& logCaption) {
    p.frame(QStringLiteral("frSettingsDisplay"), 1, QStringLiteral("Graph type"), left, 435, 1695, 1035);
    p.control(ControlKind::OptionButton, QStringLiteral("optLin"), -1, 150, 300, 1400, 300, QStringLiteral("Linear"),
              {{"Value", true}});
    p.control(ControlKind::OptionButton, QStringLiteral("optLog"), -1, 150, 650, 1400, 300, logCaption);
    p.frame(QStringLiteral("frSettingsDisplay"), 8, QStringLiteral("Reference position"), left, 1500, 1695, 960);
    p.control(ControlKind::CommandButton, QStringLiteral("cmdPos"), 0, 200, 350, 600, 450, QStringLiteral("+"));
    p.control(ControlKind::CommandButton, QStringLiteral("cmdPos"), 1, 900, 350, 600, 450, QStringLiteral("-"));
}

void addTimerAndPopup(PanelRows& p, int markerInterval) {
    p.top(ControlKind::Timer, QStringLiteral("TimerMarker"), -1, {}, {},
          {{"Interval", markerInterval}, {"Enabled", false}});
    p.top(ControlKind::Menu, QStringLiteral("mnuSaveImage"), -1, {}, QStringLiteral("SaveImage"), {{"Visible", false}});
    const QString items[] = {QStringLiteral("Load Sweep"), QStringLiteral("Save Sweep"),
                             QStringLiteral("Sweep to file"), QStringLiteral("-")};
    for (int i = 0; i < 4; ++i)
        p.top(ControlKind::Menu, QStringLiteral("mnuSweepPopUp"), i, QStringLiteral("mnuSaveImage"), items[i]);
    p.top(ControlKind::Menu, QStringLiteral("mnuSaveBmp"), -1, QStringLiteral("mnuSaveImage"),
          QStringLiteral("Save to bmp"));
}

}  // namespace

std::vector<ControlSpec> chartPanelControlTable(model::App app, const QString& parent, int tab) {
    PanelRows p(parent, tab);
    const ChartRows& rows = chartRows(app);
    switch (app) {
        case model::App::Radiated:
            addColours(p, 180, QStringLiteral("PctLimit"), false);
            addGraphTypeAndPosition(p, 4530, QStringLiteral("Logaritmic"));
            p.axis(6, QStringLiteral("Reference\\Range dBm"), 6375, 435, QStringLiteral("tbReference"), true,
                   QStringLiteral("cbRange"), {0, -1, 2, -1},
                   {QStringLiteral("Level"), {}, QStringLiteral("Range"), {}});
            p.axis(5, QStringLiteral("Reference\\Range V/m"), 6390, 1770, QStringLiteral("tbVMReference"), false,
                   QStringLiteral("cbVMRange"), {4, -1, 3, -1},
                   {QStringLiteral("level"), {}, QStringLiteral("Range"), {}});
            p.frame(QStringLiteral("frSettingsMeasure"), 4, QStringLiteral("Measures Power/field"), 6525, 2550, 3000,
                    735);
            p.control(ControlKind::OptionButton, QStringLiteral("optdBm"), 0, 150, 300, 900, 300, QStringLiteral("dBm"),
                      {{"Value", true}});
            p.control(ControlKind::OptionButton, QStringLiteral("optdBm"), 1, 1100, 300, 900, 300,
                      QStringLiteral("V/m"));
            p.control(ControlKind::Label, QStringLiteral("Label2"), -1, 2000, 330, 950, 240,
                      QStringLiteral("(TEM/GTEM only)"));
            break;
        case model::App::Conducted:
        case model::App::Automotive: {
            const bool automotive = app == model::App::Automotive;
            addColours(p, 150, QStringLiteral("pctLimit"), true);
            addGraphTypeAndPosition(p, 4500, QStringLiteral("Logarithmic"));
            p.axis(6, QStringLiteral("Reference\\Range dBm"), 6285, 420, QStringLiteral("tbReference"), true,
                   QStringLiteral("cbRange"), {1, 2, 3, 4},
                   {QStringLiteral("Value"), QStringLiteral("dBm"), QStringLiteral("Range"), QStringLiteral("dB")});
            p.axis(5, QStringLiteral("Reference\\Range V"), 6285, 1095, QStringLiteral("tbVReference"), false,
                   QStringLiteral("cbVRange"), {5, 6, 7, 8},
                   {QStringLiteral("Value"), QStringLiteral("V"), QStringLiteral("Range"), QStringLiteral("V")});
            p.axis(7, QStringLiteral("Imax \\Range A"), 6285, 1785, QStringLiteral("tbAReference"), false,
                   QStringLiteral("cbARange"), {9, 11, 10, -1},
                   {QStringLiteral("Value"), QStringLiteral("A"), QStringLiteral("Range"), {}});
            if (automotive)
                p.axis(9, QStringLiteral("Reference\\Range V/m"), 6285, 2475, QStringLiteral("tbVMReference"), false,
                       QStringLiteral("cbVMRange"), {12, 13, 14, -1},
                       {QStringLiteral("Value"), QStringLiteral("V/m"), QStringLiteral("Range"), {}});
            break;
        }
    }
    addTimerAndPopup(p, rows.markerTimerMs);
    return p.take();
}

namespace {

void appendNames(QStringList& names, const std::vector<NeededControl>& needed) {
    for (const NeededControl& n : needed) {
        if (n.indices.empty()) names << n.name;
        for (int i : n.indices) names << displayName(n.name, i);
    }
    names.removeDuplicates();
}

void appendMissing(QStringList& missing, const Form& window, const std::vector<NeededControl>& needed) {
    auto check = [&](const NeededControl& n, int index) {
        const forms::Control* c = window.find(n.name, index);
        if (!c || (n.kindMatters && c->kind() != n.kind)) missing << displayName(n.name, index);
    };
    for (const NeededControl& n : needed) {
        if (n.indices.empty()) check(n, -1);
        for (int i : n.indices) check(n, i);
    }
    missing.removeDuplicates();
}

}  // namespace

QStringList chartControlNames() {
    QStringList names;
    appendNames(names, drawingControls());
    return names;
}

QStringList chartControlNames(model::App app) {
    QStringList names = chartControlNames();
    appendNames(names, handlerControls(app));
    return names;
}

QStringList missingChartControls(const Form& window) {
    QStringList missing;
    appendMissing(missing, window, drawingControls());
    return missing;
}

QStringList missingChartControls(const Form& window, model::App app) {
    QStringList missing = missingChartControls(window);
    appendMissing(missing, window, handlerControls(app));
    return missing;
}

}  // namespace tarvo::charts
