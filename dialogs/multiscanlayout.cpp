// The control table of the multi-scan dialogs: eight rows of entries under their column headings and
// units, the CW dwell time and the close button. One layout; the applications change captions and
// leave out the rows' step-unit captions where they have none.
#include "dialogs/multiscanlayout.h"

namespace tarvo::setup {

namespace {

constexpr double kFrameTop = 60;
constexpr double kHeadingTop = 240;
constexpr double kUnitTop = 540;
constexpr double kFirstRowTop = 840;
constexpr double kRowPitch = 450;
constexpr double kRowHeight = 315;

// A column of the row area: where it stands, the heading panel over it and its unit panel.
struct Column {
    const char* heading;  // heading panel name
    const char* caption;
    double left;
    double width;
    int unit;  // index of its PanUnit, -1 for none
};

// Columns in the order the rows hold their controls.
const Column kColumns[] = {
    {"PanStartFr", " Start", 420, 1000, 0},
    {"PanStop", "Stop", 1440, 1000, 1},
    {"PanStep", "Step", 2460, 1230, 2},
    {"PanDwellTime", "Dwell", 3720, 900, 3},
    {"PanMod", "Modulation", 4650, 1800, -1},
    {"PanDepth", "Depth", 6480, 700, 4},
    {"PanTabName", "Table Name", 7210, 2000, -1},
    {"PanLevel", "Level", 9240, 1100, 5},
    {"PanCW", "C W", 10370, 1230, 6},
};

QString unitCaption(int unit, const MultiScanProfile& p) {
    switch (unit) {
        case 0:
        case 1:
        case 6: return QStringLiteral("MHz");
        case 2: return p.stepUnit == StepUnitShown::PerRow ? QString() : QStringLiteral("MHz");
        case 3: return p.dwellUnit;
        case 4: return QStringLiteral("%");
        case 5: return p.levels.unit;
        default: return {};
    }
}

ControlSpec heading(const QString& name, int index, double left, double top, double width, const QString& text) {
    return row::label(name, index)
        .in("frMultiScan")
        .at(left, top, width, 255)
        .caption(text)
        .alignment(2)
        .borderStyle(1);
}

}  // namespace

ControlTable multiScanTable(const MultiScanProfile& p) {
    ControlTable t{
        row::frame("frMultiScan").at(60, kFrameTop, 11700, 4500).caption("MultiScan Options"),
    };
    for (const Column& c : kColumns) t.add(heading(c.heading, -1, c.left, kHeadingTop, c.width, c.caption));
    for (const Column& c : kColumns) {
        if (c.unit >= 0) t.add(heading("PanUnit", c.unit, c.left, kUnitTop, c.width, unitCaption(c.unit, p)));
    }
    const bool rowStepUnits = p.stepUnit != StepUnitShown::Column;
    for (int r = 0; r < MultiScanRows; ++r) {
        const double top = kFirstRowTop + r * kRowPitch;
        t.add(row::label("lbRow", r).in("frMultiScan").at(120, top + 30, 270, 255).caption(QString::number(r + 1)));
        t.add(row::textBox("TextStartFr", r).in("frMultiScan").at(420, top, 1000, kRowHeight));
        t.add(row::textBox("TextStopFr", r).in("frMultiScan").at(1440, top, 1000, kRowHeight));
        t.add(row::textBox("TextStepFr", r).in("frMultiScan").at(2460, top, 800, kRowHeight));
        if (rowStepUnits)
            t.add(row::label("PanStepUnit", r).in("frMultiScan").at(3270, top + 30, 420, 255).caption("MHz"));
        t.add(row::textBox("TextDwTime", r).in("frMultiScan").at(3720, top, 900, kRowHeight));
        t.add(row::comboBox("ComboMod", r).in("frMultiScan").at(4650, top, 1800, kRowHeight).style(2));
        t.add(row::textBox("TextDepth", r).in("frMultiScan").at(6480, top, 700, kRowHeight));
        t.add(row::comboBox("ComboTable", r).in("frMultiScan").at(7210, top, 2000, kRowHeight).style(2));
        t.add(row::comboBox("ComboLevel", r).in("frMultiScan").at(9240, top, 1100, kRowHeight).style(0));
        t.add(row::checkBox("CheckCW", r).in("frMultiScan").at(10400, top + 30, 255, 255).caption(""));
        t.add(row::textBox("TextCW", r).in("frMultiScan").at(10680, top, 920, kRowHeight).disabled());
    }
    t.add(row::label("PanCWTime").at(60, 4710, 2400, 285).caption("CW Dwell Time  (sec)").alignment(2).borderStyle(1));
    t.add(row::textBox("TextCWTime").at(2520, 4690, 700, kRowHeight));
    t.add(row::button(p.closeName).at(9960, 4650, 1800, 420).caption(p.closeCaption));
    return t;
}

}  // namespace tarvo::setup
