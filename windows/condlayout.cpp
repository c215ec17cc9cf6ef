/*
 * Builds the control table of the conducted test window: rows that give a control's kind, name,
 * parent, place, first text and first state. conductedWindowTable joins the partial tables,
 * starting with the menus and the regions, because later tables name the regions' tab strips and
 * picture boxes as parents. A parent is named by text, with its index in brackets for an array
 * member and the page as a second argument for a tab strip, so renaming a control means changing
 * its children's rows too. Positions count from the parent's corner. Nothing here reacts to events
 * or reads settings.
 */
#include "windows/condlayout.h"

#include "charts/charthost.h"
#include "charts/chartpanel.h"

namespace tarvo::windows {

namespace {

// Colours of the set-up drawing (0x00BBGGRR).
constexpr qint64 kWhite = 0xFFFFFF;
// The three bytes are equal, so this grey reads the same in either byte order. The blues below do
// not: 0xFF8080 is blue 255, green 128 and red 128, and would turn light red if read as RRGGBB.
constexpr qint64 kCable = 0x404040;
constexpr qint64 kPlugBorder = 0xFF8080;
constexpr qint64 kPlug = 0xFFC0C0;
constexpr qint64 kGreyBorder = 0xC0C0C0;
constexpr qint64 kGreyFill = 0xE0E0E0;
// Pure blue, since the high byte is the blue one.
constexpr qint64 kClampBorder = 0xFF0000;
// The same number as kPlugBorder under a name of its own, so the clamp can be recoloured without
// changing the cable plugs.
constexpr qint64 kClampFill = 0xFF8080;
// Equal to kGreyFill but kept apart: this is the first colour of the round dots beside the
// read-outs, while kGreyFill fills parts of the drawing.
constexpr qint64 kDotGrey = 0xE0E0E0;
constexpr qint64 kBoxBorder = 0x808080;

// These numbers follow Visual Basic's Shape property, where 0 is a rectangle, 3 a circle and 4 a
// rounded rectangle. They are handed on as they are, so they cannot be renumbered here.
constexpr int kShapeRectangle = 0;
constexpr int kShapeCircle = 3;
constexpr int kShapeRounded = 4;
// Visual Basic's FillStyle 0. A fill colour is given together with this style in these tables,
// because in Visual Basic a shape is transparent by default and its fill colour would not show.
constexpr int kSolid = 0;

// Shared by the three meters of the measuring set-up, pctPM(3), pctPM(1) and pctPM(0). The meter
// inside the adapter, pctPM(2), has a tip of its own.
const QString kPmTip = QStringLiteral("Click here to change the Power Meters type.");

// A filled connection piece of the drawing.
ControlSpec piece(const QString& name, int index, const QString& parent, double l, double t, double w, double h,
                  qint64 fill, qint64 border = -1) {
    // A border of -1 means none was given, which works because colours are never negative. The
    // border then takes the fill colour, so pieces laid end to end look like one cable without
    // lines across it; plugs pass kPlugBorder to stand out.
    return row::shape(name, index)
        .in(parent)
        .at(l, t, w, h)
        .shape(kShapeRectangle)
        .fillStyle(kSolid)
        .fillColor(fill)
        .borderColor(border < 0 ? fill : border);
}

// The outline of a component picture.
ControlSpec outline(const QString& name, int index, const QString& parent, double l, double t, double w, double h,
                    qint64 border = kBoxBorder, qint64 fill = -1) {
    // The border default is the medium grey of the component boxes. An index of -1, here and in
    // the other helpers, is passed for a control that stands alone under its name, such as
    // lbGenName.
    ControlSpec s = row::shape(name, index).in(parent).at(l, t, w, h).shape(kShapeRounded).borderColor(border);
    // Without a fill colour neither call is made, so the shape keeps its default fill. Of the
    // callers, only addAttenuator passes one.
    if (fill >= 0) s.fillStyle(kSolid).fillColor(fill);
    return s;
}

// Alignment 2 centres the text between the left and right edges, so the caller gives the full
// width of the component and not the place of the text. Back style 0 is transparent in Visual
// Basic, which lets a filled box behind the label show through.
ControlSpec centred(const QString& name, int index, const QString& parent, double l, double t, double w, double h,
                    const QString& caption) {
    return row::label(name, index).in(parent).at(l, t, w, h).caption(caption).alignment(2).backStyle(0);
}

// The size is fixed at 255 by 255, so only the corner is passed. The two dot arrays, shMakeDotCol
// and shDotCol, use the same indexes: 0 for the generator, 1 for forward power, 2 for reverse
// power and 3 for the monitor. Keep them alike, although the frames around the dots are numbered
// differently.
ControlSpec dot(const QString& name, int index, const QString& parent, double l, double t) {
    return row::shape(name, index)
        .in(parent)
        .at(l, t, 255, 255)
        .shape(kShapeCircle)
        .fillStyle(kSolid)
        .fillColor(kDotGrey)
        .borderColor(kBoxBorder);
}

// A read-out of the run panel: large black digits on white.
ControlSpec readout(const QString& name, const QString& parent, double top) {
    // The label ends at 120 + 3060 = 3180, which leaves room for the spin buttons at 3270 and the
    // dots at 3360. Only the top varies: 270 in the frames 840 high and 210 in those 720 high,
    // where 270 + 450 would reach the frame's lower edge.
    return row::label(name)
        .in(parent)
        .at(120, top, 3060, 450)
        .caption("-----")
        .font("Arial Black", 15.75)
        .alignment(2)
        .backColor(kWhite);
}

// The attenuator symbol: a grey box with four leads and its "6 dB" label.
void addAttenuator(ControlTable& t, const QString& picture, int boxShape, int markShape, int leadBase, int shape24,
                   int labelIndex, double w, double h) {
    // w and h must repeat the size of the picture box named by `picture`, since the parts are
    // placed from them alone. The box keeps 120 free on the left and right for the leads, so a
    // picture must be wider than 240 and higher than 180.
    t.add(outline("shAtt", boxShape, picture, 120, 60, w - 240, h - 180, kGreyBorder, kGreyFill));
    t.add(row::shape("shAtt", markShape).in(picture).at(w / 2 - 60, 75, 120, 60).borderColor(kGreyBorder));
    // Four lines are taken from leadBase upwards, so the bases of two attenuators must be at least
    // 4 apart; the calls use 0, 4 and 8. With h = 600 the leads lie at 200 and 400, and the two on
    // the right mirror those on the left.
    t.add(row::line("lnAtt", leadBase).in(picture).ends(0, h / 3, 120, h / 3));
    t.add(row::line("lnAtt", leadBase + 1).in(picture).ends(0, 2 * h / 3, 120, 2 * h / 3));
    t.add(row::line("lnAtt", leadBase + 2).in(picture).ends(w - 120, h / 3, w, h / 3));
    t.add(row::line("lnAtt", leadBase + 3).in(picture).ends(w - 120, 2 * h / 3, w, 2 * h / 3));
    // A thin bar right under the box: with h = 600 the box runs from 60 to 480, and the bar starts
    // at h - 120 = 480.
    t.add(piece("Shape24", shape24, picture, 120, h - 120, w - 240, 45, kGreyBorder));
    // The label is centred on the box, not on the picture: with h = 600 it runs from 150 to 390,
    // and its middle, 270, is also the middle of the box from 60 to 480. The text is only the
    // first value, the same 6 that tbAtt starts with.
    t.add(centred("lbAtt", labelIndex, picture, 120, h / 2 - 150, w - 240, 240, "6 dB"));
}

}  // namespace

// ---- menus --------------------------------------------------------------------------------------

ControlTable conductedMenus() {
    // A row without in() stands at the top level and the others name their parent, so a submenu is
    // just a row that is a parent itself, as mnuDisplay is under mnuFile. The caption "-" makes a
    // separator, which still needs a name of its own. mnuView is one array told apart by index: 0
    // Chart, 1 Setup, 2 Table. Ctrl+C, Ctrl+X and Ctrl+A are taken by Chart, Exit and Save setting
    // as, so they are not free for new rows.
    return {
        row::menu("mnuFile").caption("&File"),
        row::menu("mnuOpen").in("mnuFile").caption("Open setting").shortcut("Ctrl+O"),
        row::menu("mnuSpace4").in("mnuFile").caption("-"),
        row::menu("mnuSaveSetting").in("mnuFile").caption("&Save setting").shortcut("Ctrl+S"),
        row::menu("mnuSaveSettingAs").in("mnuFile").caption("Save setting &as...").shortcut("Ctrl+A"),
        row::menu("mnuSpace3").in("mnuFile").caption("-"),
        row::menu("mnuSaveSweep").in("mnuFile").caption("Save sweep").shortcut("Ctrl+W"),
        row::menu("mnuLoadSweep").in("mnuFile").caption("Load sweep").shortcut("Ctrl+L"),
        row::menu("mnuSpace6").in("mnuFile").caption("-"),
        row::menu("mnuDisplay").in("mnuFile").caption("Display"),
        row::menu("mnuDefault").in("mnuDisplay").caption("Default color"),
        row::menu("mnuEutMonitoring").in("mnuFile").caption("EUT monitoring..."),
        row::menu("mnuSpace5").in("mnuFile").caption("-"),
        row::menu("mnuExit").in("mnuFile").caption("E&xit").shortcut("Ctrl+X"),
        row::menu("mnuViewRoot").caption("Vie&w"),
        row::menu("mnuView", 0).in("mnuViewRoot").caption("Chart").shortcut("Ctrl+C"),
        row::menu("mnuView", 1).in("mnuViewRoot").caption("Setup").shortcut("Ctrl+I"),
        row::menu("mnuView", 2).in("mnuViewRoot").caption("Table").shortcut("Ctrl+T"),
        // the pop-up menus of the instrument and device grids, not on the menu bar
        row::menu("mnuChkInstr").caption("Check instruments").hidden(),
        row::menu("mnuAdd").in("mnuChkInstr").caption("Add new"),
        row::menu("mnuModify").in("mnuChkInstr").caption("Modify"),
        row::menu("mnuSpace0").in("mnuChkInstr").caption("-"),
        row::menu("mnuRemove").in("mnuChkInstr").caption("Remove"),
        row::menu("mnuSpace1").in("mnuChkInstr").caption("-"),
        row::menu("mnuChkDriver").in("mnuChkInstr").caption("Check Driver").hidden(),
        row::menu("mnuChkDevice").in("mnuChkInstr").caption("Check Device"),
        row::menu("mnuChkDev").caption("Check DeviceCP").hidden(),
        row::menu("mnuAddDev").in("mnuChkDev").caption("Add new"),
        row::menu("mnuModifyDev").in("mnuChkDev").caption("Modify"),
        row::menu("mnuSpace2").in("mnuChkDev").caption("-"),
        row::menu("mnuRemoveDev").in("mnuChkDev").caption("Remove"),
    };
}

// ---- the three regions --------------------------------------------------------------------------

ControlTable conductedRegions() {
    // The set-up drawing and the set-up table lie over the same area at the upper left, so only
    // one of them should be visible at a time. The window starts with the drawing, and the table
    // is hidden.
    ControlTable t{
        row::pictureBox("pctComponents").at(0, -30, 9765, 6195),
        row::pictureBox("pctSetupTable").at(15, 15, 9735, 6135).hidden(),
    };
    t.add(charts::chartControlTable(8775, 15, 960, 6165));
    // Changes a row that is already in the table, so it must come after the chart's rows are
    // added. With the chart picture hidden too, the drawing is the one view shown at the start.
    t.row("pctGraph").hidden();
    // The strips fill the rest of the window: SSTConfig lies below the views and ends at 6225 +
    // 2880 = 9105, the height of SSTMain on the right. The window opens on the Measure page, not
    // on the first one. Picture1 is left visible and is kept out of sight only by its top of
    // 20000.
    t.add({
        row::tabStrip("SSTConfig").at(0, 6225, 9795, 2880).tabs({"Setups", "Components", "Settings"}).currentTab(0),
        row::tabStrip("SSTMain").at(9810, 0, 4260, 9105).tabs({"Setup table", "Measure"}).currentTab(1),
        // the work picture of the chart's "Save to bmp", parked below the window
        row::pictureBox("Picture1").at(4095, 20000, 4125, 1065),
    });
    return t;
}

// ---- SSTMain tab 0: level-table editor and table making ------------------------------------------

ControlTable conductedSetupTableTab() {
    // Frames 0, 1 and 2 of frSetupTable lie on top of each other and only 2, the empty one, starts
    // visible; code that shows one must hide the others. cmdEditLoadBrowse and cmdEditLoad share a
    // place in the same way. In the information block a label's index does not always match its
    // box: Table Name is label 4 with box 5, Device is 5 with 6, Inpedance is 6 with 7, and box 4
    // is the comment. Start, Stop, Step and Level use 0 to 3 in both arrays.
    return {
        row::frame("frSetupTable", 3).in("SSTMain", 0).at(105, 435, 4065, 480),
        row::option("optTable", 0).in("frSetupTable(3)").at(120, 135, 1500, 270).caption("Edit table"),
        row::option("optTable", 1).in("frSetupTable(3)").at(1740, 135, 2220, 270).caption("Make automatic table"),
        // the editor
        row::frame("frSetupTable", 0).in("SSTMain", 0).at(100, 965, 4065, 7425).hidden(),
        row::frame("frEdit", 0).in("frSetupTable(0)").at(120, 180, 3825, 1200).caption("Modify"),
        row::textBox("tbEditLevel").in("frEdit(0)").at(120, 300, 1800, 315),
        row::button("cmdEditRemove").in("frEdit(0)").at(2040, 270, 1665, 375).caption("Remove"),
        row::button("cmdEditFillTable").in("frEdit(0)").at(120, 720, 1665, 375).caption("Fill Table"),
        row::button("cmdEditClearTable").in("frEdit(0)").at(2040, 720, 1665, 375).caption("Clear Table"),
        row::frame("frEdit", 1).in("frSetupTable(0)").at(120, 1440, 3825, 780).caption("Disk"),
        row::button("cmdEditLoadBrowse").in("frEdit(1)").at(120, 300, 1185, 375).caption("Load && Browse"),
        row::button("cmdEditLoad").in("frEdit(1)").at(120, 300, 1185, 375).caption("Load").hidden(),
        row::button("cmdEditSave").in("frEdit(1)").at(1320, 300, 1185, 375).caption("Save"),
        row::button("cmdEditErase").in("frEdit(1)").at(2520, 300, 1185, 375).caption("Erase"),
        row::frame("frSetupTable", 4).in("frSetupTable(0)").at(120, 2280, 3825, 5025).caption("Table information"),
        row::textBox("tbTableData", 5).in("frSetupTable(4)").at(1200, 270, 2505, 315).locked(),
        row::textBox("tbTableData", 0).in("frSetupTable(4)").at(1200, 630, 2505, 315).locked(),
        row::textBox("tbTableData", 1).in("frSetupTable(4)").at(1200, 990, 2505, 315).locked(),
        row::textBox("tbTableData", 2).in("frSetupTable(4)").at(1200, 1350, 2505, 315).locked(),
        row::textBox("tbTableData", 3).in("frSetupTable(4)").at(1200, 1710, 2505, 315).locked(),
        row::textBox("tbTableData", 6).in("frSetupTable(4)").at(1200, 2070, 2505, 315).locked(),
        row::textBox("tbTableData", 7).in("frSetupTable(4)").at(1200, 2430, 2505, 315).locked(),
        row::label("lbInfo", 4).in("frSetupTable(4)").at(60, 300, 1140, 240).caption("Table Name"),
        row::label("lbInfo", 0).in("frSetupTable(4)").at(60, 660, 1020, 240).caption("Start"),
        row::label("lbInfo", 1).in("frSetupTable(4)").at(60, 1020, 1020, 240).caption("Stop"),
        row::label("lbInfo", 2).in("frSetupTable(4)").at(60, 1380, 1020, 240).caption("Step"),
        row::label("lbInfo", 3).in("frSetupTable(4)").at(60, 1740, 1020, 240).caption("Level"),
        row::label("lbInfo", 5).in("frSetupTable(4)").at(60, 2100, 1020, 240).caption("Device"),
        row::label("lbInfo", 6).in("frSetupTable(4)").at(60, 2460, 1020, 240).caption("Inpedance"),
        row::textBox("tbTableData", 4)
            .in("frSetupTable(4)")
            .at(120, 2880, 3585, 1560)
            .multiLine()
            .locked()
            .caption("Comment:"),
        row::image("Image1", 0).in("frSetupTable(4)").at(120, 4560, 180, 240).hidden(),
        row::image("Image1", 1).in("frSetupTable(4)").at(420, 4560, 180, 240).hidden(),
        // the table making
        row::frame("frSetupTable", 1).in("SSTMain", 0).at(105, 960, 4065, 7425).hidden(),
        row::textBox("tbMakeFile").in("frSetupTable(1)").at(120, 240, 3195, 315),
        row::button("cmdMakeFile").in("frSetupTable(1)").at(3375, 240, 525, 315).caption("..."),
        row::textBox("tbMakeComment").in("frSetupTable(1)").at(120, 660, 3780, 900).multiLine().caption("Comment"),
        row::checkBox("chkSatTest").in("frSetupTable(1)").at(120, 1650, 2505, 300).caption("Saturation test"),
        row::button("cmdMakeChart").in("frSetupTable(1)").at(120, 2040, 1185, 405).caption("View Data").hidden(),
        row::button("cmdMakeExec").in("frSetupTable(1)").at(1320, 2040, 1185, 405).caption("Start Cal"),
        row::button("cmdMakePause").in("frSetupTable(1)").at(2520, 2040, 1185, 405).caption("Pause"),
        row::frame("frMakeData", 0).in("frSetupTable(1)").at(120, 2580, 3825, 1095).caption("Generator"),
        row::textBox("tbMakeFreq").in("frMakeData(0)").at(120, 270, 3000, 315).locked().caption("------ MHz"),
        row::textBox("tbMakeLevel").in("frMakeData(0)").at(120, 660, 3000, 315).locked().caption("------ dBm"),
        dot("shMakeDotCol", 0, "frMakeData(0)", 3330, 300),
        row::frame("frMakeData", 1)
            .in("frSetupTable(1)")
            .at(120, 3750, 3825, 735)
            .caption("Monitor Power Meter")
            .disabled(),
        row::textBox("tbMakeMonitor").in("frMakeData(1)").at(120, 300, 3000, 315).locked().caption("----- V"),
        dot("shMakeDotCol", 3, "frMakeData(1)", 3330, 330),
        row::frame("frMakeData", 2)
            .in("frSetupTable(1)")
            .at(120, 4560, 3825, 735)
            .caption("Forward Power Meter")
            .disabled(),
        row::textBox("tbMakePM", 0).in("frMakeData(2)").at(120, 300, 3000, 315).locked(),
        dot("shMakeDotCol", 1, "frMakeData(2)", 3330, 330),
        row::frame("frMakeData", 3)
            .in("frSetupTable(1)")
            .at(120, 5370, 3825, 735)
            .caption("Reverse Power Meter")
            .disabled(),
        row::textBox("tbMakePM", 1).in("frMakeData(3)").at(120, 300, 3000, 315).locked(),
        dot("shMakeDotCol", 2, "frMakeData(3)", 3330, 330),
        row::frame("frStatus", 1).in("frSetupTable(1)").at(120, 6240, 3825, 495),
        row::label("lbStatus", 1).in("frStatus(1)").at(60, 150, 3705, 255).caption("Status"),
        // shown while neither table option is chosen
        row::frame("frSetupTable", 2).in("SSTMain", 0).at(100, 965, 4065, 7425),
        row::button("cmdExit", 0).in("SSTMain", 0).at(135, 8595, 3990, 390).caption("Exit"),
    };
}

// ---- SSTMain tab 1: the run panel ------------------------------------------------------------------

ControlTable conductedMeasureTab() {
    // The numbers of frSelMeasure give neither place nor depth: 0 holds 1, which holds 2, 3 and 4;
    // 5 holds 8 and 6; 7 and 9 stand alone. cmdRF and cmdMod are check boxes in spite of their
    // prefix, so they keep an on or off state. The spin buttons start hidden, and the pair for the
    // level covers the place of dot 0. cmdExit(1) has the same position as cmdExit(0) on the other
    // page, so the button does not jump when the page changes.
    return {
        row::frame("frSelMeasure", 0).in("SSTMain", 1).at(90, 435, 4095, 2655).caption("Generator"),
        row::frame("frSelMeasure", 1).in("frSelMeasure(0)").at(60, 240, 3975, 2355).backColor(kWhite),
        row::frame("frSelMeasure", 2)
            .in("frSelMeasure(1)")
            .at(60, 60, 3855, 840)
            .caption("Frequency")
            .backColor(kWhite),
        readout("lbCurrFreq", "frSelMeasure(2)", 270),
        row::button("cmdFreqSpinUp").in("frSelMeasure(2)").at(3270, 210, 480, 270).caption("+").hidden(),
        row::button("cmdFreqSpinDw").in("frSelMeasure(2)").at(3270, 495, 480, 270).caption("-").hidden(),
        row::frame("frSelMeasure", 3).in("frSelMeasure(1)").at(60, 930, 3855, 840).caption("Level").backColor(kWhite),
        readout("lbCurrLevel", "frSelMeasure(3)", 270),
        row::button("cmdLevelSpinUp").in("frSelMeasure(3)").at(3270, 210, 480, 270).caption("+").hidden(),
        row::button("cmdLevelSpinDw").in("frSelMeasure(3)").at(3270, 495, 480, 270).caption("-").hidden(),
        dot("shDotCol", 0, "frSelMeasure(3)", 3360, 360),
        row::frame("frSelMeasure", 4).in("frSelMeasure(1)").at(60, 1800, 3855, 495).backColor(kWhite),
        row::checkBox("cmdRF").in("frSelMeasure(4)").at(120, 90, 1740, 345).caption("RF").disabled(),
        row::checkBox("cmdMod").in("frSelMeasure(4)").at(1995, 90, 1740, 345).caption("MOD").disabled(),
        row::frame("frSelMeasure", 5).in("SSTMain", 1).at(90, 3135, 4095, 3090).caption("Measures"),
        row::frame("frSelMeasure", 8).in("frSelMeasure(5)").at(60, 240, 3975, 2295).backColor(kWhite),
        row::frame("frMonitor").in("frSelMeasure(8)").at(60, 45, 3855, 720).caption("Monitor").backColor(kWhite),
        readout("lbMonitorMeas", "frMonitor", 210),
        dot("shDotCol", 3, "frMonitor", 3360, 300),
        row::frame("frFwd").in("frSelMeasure(8)").at(60, 795, 3855, 720).caption("Forward").backColor(kWhite),
        readout("lbFwdMeas", "frFwd", 210),
        dot("shDotCol", 1, "frFwd", 3360, 300),
        row::frame("frRvs").in("frSelMeasure(8)").at(60, 1545, 3855, 720).caption("Reverse").backColor(kWhite),
        readout("lbRevMeas", "frRvs", 210),
        dot("shDotCol", 2, "frRvs", 3360, 300),
        row::frame("frSelMeasure", 6).in("frSelMeasure(5)").at(60, 2580, 3975, 450),
        row::button("cmdMeasures").in("frSelMeasure(6)").at(1080, 75, 1800, 330).caption("Measure"),
        row::frame("frSelMeasure", 9).in("SSTMain", 1).at(90, 6270, 2055, 675).caption("Start delay"),
        row::checkBox("chkStartDelay").in("frSelMeasure(9)").at(120, 300, 255, 255),
        row::textBox("tbStartDelay").in("frSelMeasure(9)").at(480, 270, 1110, 315).caption("10").disabled(),
        row::label("lbDelaylU").in("frSelMeasure(9)").at(1680, 300, 255, 240).caption("s").disabled(),
        row::button("cmdExec").in("SSTMain", 1).at(285, 7080, 1800, 585).caption("Start Test").font("Arial", 12, true),
        row::button("cmdPause")
            .in("SSTMain", 1)
            .at(2175, 7080, 1800, 585)
            .caption("Pause")
            .font("Arial", 12, true)
            .disabled(),
        // shown while a test watches the EUT with the operator's channel
        row::button("cmdEutFault").in("SSTMain", 1).at(2175, 6330, 1800, 585).caption("EUT fault").hidden().disabled(),
        row::frame("frSelMeasure", 7).in("SSTMain", 1).at(90, 7800, 4095, 675).caption("Status"),
        row::frame("frStatus", 0).in("frSelMeasure(7)").at(60, 210, 3975, 405),
        row::label("lbStatus", 0).in("frStatus(0)").at(60, 105, 3855, 255).caption("Status"),
        row::button("cmdExit", 1).in("SSTMain", 1).at(135, 8595, 3990, 390).caption("Exit"),
        // on the strip but on no tab: never shown
        row::comboBox("cbPnts").in("SSTMain").at(2400, 6480, 900, 315).caption("16").disabled().hidden(),
    };
}

// ---- SSTConfig tab 0: the standard and the coupling method --------------------------------------

ControlTable conductedSetupsTab() {
    // Option buttons exclude each other only inside one container, and optCond is spread over
    // three frames. So three of its members start switched on: 0 in frame 6, 5 in frame 8 and 3 in
    // frame 7. Code that wants the chosen method must look at the group in use and not take the
    // first member that is on. Only frame 0 and what it holds is visible at the start; frames 4
    // and 2 are hidden, and their contents with them.
    return {
        row::frame("frSetups", 0).in("SSTConfig", 0).at(95, 555, 2385, 1860),
        row::frame("frSetups", 1).in("frSetups(0)").at(90, 120, 2205, 555),
        row::option("optCond06")
            .in("frSetups(1)")
            .at(120, 165, 1965, 300)
            .caption("IEC 61000-4-6")
            .font("Arial", 11.25, true),
        row::frame("frSetups", 6).in("frSetups(0)").at(90, 780, 2205, 975),
        row::option("optCond", 0).in("frSetups(6)").at(120, 180, 1965, 300).caption("CDN/Clamp").value(1),
        row::option("optCond", 1).in("frSetups(6)").at(120, 540, 1965, 300).caption("Clamp + Current probe"),
        row::frame("frSetups", 4).in("SSTConfig", 0).at(2610, 555, 2355, 1890).hidden().disabled(),
        row::frame("frSetups", 5).in("frSetups(4)").at(90, 120, 2175, 555),
        row::option("optNoComplMainCond").in("frSetups(5)").at(120, 165, 1935, 300).caption("No Compliance"),
        row::frame("frSetups", 8).in("frSetups(4)").at(90, 780, 2175, 975),
        row::option("optCond", 5).in("frSetups(8)").at(120, 180, 1935, 300).caption("..........").disabled().value(1),
        row::option("optCond", 4).in("frSetups(8)").at(120, 540, 1935, 300).caption("..............").disabled(),
        // on no tab: never shown
        row::frame("frSetups", 2).in("SSTConfig").at(5100, 555, 2355, 1890).hidden(),
        row::frame("frSetups", 3).in("frSetups(2)").at(90, 120, 2175, 555),
        row::option("optCondAuto").in("frSetups(3)").at(120, 165, 1935, 300).caption("ISO 11452-4"),
        row::frame("frSetups", 7).in("frSetups(2)").at(90, 780, 2175, 975),
        row::option("optCond", 2).in("frSetups(7)").at(120, 180, 1935, 300).caption("B C I"),
        row::option("optCond", 3).in("frSetups(7)").at(120, 540, 1935, 300).caption("B C I + Current Probe").value(1),
    };
}

// ---- SSTConfig tab 1: instruments, devices, current probes, others --------------------------------

ControlTable conductedComponentsTab() {
    // A strip inside page 1 of SSTConfig. Its top of 300 leaves room for the outer strip's tabs,
    // and 300 + 2580 = 2880 is the full height of that strip. It opens on Power Meters, page 1.
    ControlTable t{
        row::tabStrip("SSTComp")
            .in("SSTConfig", 1)
            .at(0, 300, 9795, 2580)
            .tabs({"Generators", "Power Meters", "Devices", "Current Probes", "Others"})
            .currentTab(1),
    };
    // The grid's index is not its page number: page 0 has GridComps(0), page 1 has GridComps(1),
    // page 2 has GridComps(3) and page 3 has GridComps(4). No grid 2 is made here, so a loop over
    // the indexes 0 to 4 must allow for the gap.
    const int gridKinds[] = {0, 1, 3, 4};
    // Stops before page 4, Others, which gets the frames below and no grid. The grids share one
    // position because each has a page to itself.
    for (int page = 0; page < 4; ++page)
        t.add(row::grid("GridComps", gridKinds[page])
                  .in("SSTComp", page)
                  .at(90, 420, 9600, 2055)
                  .cells(2, 2, 1, 0)
                  .toolTip("Double click to select"));
    // tbAmpliGain holds the amplifier's name, not a gain: storeAmplifierName copies it into the
    // label lbAmpliGain of the drawing. The lbCoupler pairs are crossed: 0 and 2 are the text and
    // unit of the forward coupling, 3 and 1 those of the reverse one. The forward pair starts
    // disabled and the reverse pair enabled, so a change of state must address the right two. The
    // couplings are entered without a sign, while the drawing's labels start as "-40 dB".
    t.add({
        row::frame("frOther", 1).in("SSTComp", 4).at(165, 495, 3495, 915).caption("Environment impedance"),
        row::option("optEnvImp", 0).in("frOther(1)").at(240, 390, 1400, 300).caption("150 ohm").value(1),
        row::option("optEnvImp", 1).in("frOther(1)").at(1860, 390, 1400, 300).caption("50 ohm"),
        row::frame("frOther", 0).in("SSTComp", 4).at(165, 1515, 3495, 885).caption("Amplifer"),
        row::textBox("tbAmpliGain").in("frOther(0)").at(840, 360, 2505, 315).caption("Tarvo Q70"),
        row::label("Brand", 5).in("frOther(0)").at(120, 390, 660, 240).caption("Name"),
        row::frame("frCoupler").in("SSTComp", 4).at(3750, 480, 2985, 1140).caption("RF Directional Coupler"),
        row::textBox("tbFwdCoupling").in("frCoupler").at(1740, 315, 690, 315).caption("40"),
        row::textBox("tbRevCoupling").in("frCoupler").at(1740, 705, 690, 315).caption("40"),
        row::label("lbCoupler", 0).in("frCoupler").at(120, 345, 1560, 240).caption("Forward Coupling ").disabled(),
        row::label("lbCoupler", 2).in("frCoupler").at(2490, 345, 360, 240).caption("dB").disabled(),
        row::label("lbCoupler", 3).in("frCoupler").at(120, 735, 1560, 240).caption("Reverse Coupling "),
        row::label("lbCoupler", 1).in("frCoupler").at(2490, 735, 360, 240).caption("dB"),
        row::frame("frOther", 2).in("SSTComp", 4).at(3750, 1665, 1380, 735).caption("Attenuator"),
        row::textBox("tbAtt").in("frOther(2)").at(120, 300, 720, 315).caption("6"),
        row::label("Label3", 8).in("frOther(2)").at(900, 330, 360, 240).caption("dB"),
        row::frame("frOther", 3).in("SSTComp", 4).at(5190, 1680, 1545, 735).caption("P.M. Attenuator"),
        row::checkBox("chkPMAtt").in("frOther(3)").at(120, 330, 255, 255),
        row::textBox("tbPMAtt").in("frOther(3)").at(435, 300, 690, 315).caption("6"),
        row::label("Label3", 0).in("frOther(3)").at(1185, 330, 300, 240).caption("dB"),
    });
    return t;
}

// ---- SSTConfig tab 2: test settings, break points, chart settings --------------------------------

namespace {

ControlTable measureSettings() {
    // The names of the four frames that hold the larger groups, written as in() expects an array
    // member. They must match the name and index of the frame rows below, since a parent is found
    // by this text.
    const QString f0 = "frSettingsMeasure(0)";
    const QString f1 = "frSettingsMeasure(1)";
    const QString f2 = "frSettingsMeasure(2)";
    const QString f3 = "frSettingsMeasure(3)";
    // cbLimit has style 0, which in Visual Basic lets the operator type a value as well as pick
    // one; cbModName has style 2, a list to pick from only. optMultiscan is a check box in spite
    // of its prefix. The second dwell time's box, label and unit start disabled and belong
    // together. Frame 4 and the heading lbNewMultiscan start hidden; the heading lies across the
    // other frames, so showing it without hiding them would cover part of their boxes.
    return {
        row::frame("frSettingsMeasure", 0).in("SSTSettings", 0).at(165, 330, 3000, 2055).caption("Frequency"),
        row::textBox("tbFreqStart").in(f0).at(780, 270, 1320, 315).caption("80.000"),
        row::textBox("tbFreqStop").in(f0).at(780, 660, 1320, 315).caption("1000.000"),
        row::textBox("tbFreqStep").in(f0).at(780, 1050, 1320, 315).caption("2"),
        row::textBox("tbCW").in(f0).at(780, 1440, 1320, 315).caption("900"),
        row::button("cmdCW").in(f0).at(120, 1425, 600, 345).caption("CW"),
        row::checkBox("chkStep").in(f0).at(780, 1785, 2040, 240).caption("Step percent"),
        row::label("lbFreq", 0).in(f0).at(120, 300, 600, 240).caption("Start"),
        row::label("lbFreq", 1).in(f0).at(120, 690, 600, 240).caption("Stop"),
        row::label("lbFreq", 2).in(f0).at(120, 1080, 600, 240).caption("Step"),
        row::label("lbFreqU", 0).in(f0).at(2160, 300, 600, 240).caption("MHz"),
        row::label("lbFreqU", 1).in(f0).at(2160, 690, 600, 240).caption("MHz"),
        row::label("lbFreqU", 2).in(f0).at(2160, 1080, 600, 240).caption("MHz"),
        row::label("lbFreqU", 3).in(f0).at(2160, 1470, 600, 240).caption("MHz"),
        row::frame("frSettingsMeasure", 1).in("SSTSettings", 0).at(3360, 330, 3000, 990).caption("Level"),
        row::comboBox("cbLimit").in(f1).at(900, 270, 900, 315).style(0),
        row::button("cmdLimitsSetup").in(f1).at(2100, 240, 780, 375).caption("CP Setup"),
        row::textBox("tbToller").in(f1).at(900, 630, 900, 315).caption("1"),
        row::label("Label44").in(f1).at(120, 300, 720, 240).caption("Limit"),
        row::label("lbToller").in(f1).at(120, 660, 780, 240).caption("Tolerance"),
        row::label("Label42").in(f1).at(1860, 300, 240, 240).caption("V"),
        row::label("lbTollerU").in(f1).at(1860, 660, 240, 240).caption("V"),
        row::frame("frSettingsMeasure", 2).in("SSTSettings", 0).at(3375, 1395, 3000, 990).caption("Modulation"),
        row::comboBox("cbModName").in(f2).at(780, 270, 2100, 315).style(2),
        row::textBox("tbDepth").in(f2).at(780, 630, 720, 315).caption("80"),
        row::label("lbModName").in(f2).at(120, 300, 600, 240).caption("Type"),
        row::label("lbDepth").in(f2).at(120, 660, 600, 240).caption("Depth"),
        row::label("lbDepthPerc").in(f2).at(1560, 660, 240, 240).caption("%"),
        row::frame("frSettingsMeasure", 3).in("SSTSettings", 0).at(6555, 420, 3000, 1230),
        row::textBox("tbDwell").in(f3).at(1740, 150, 840, 315).caption("500"),
        row::label("Label4", 0).in(f3).at(120, 180, 1560, 240).caption("Dwell Time"),
        row::label("Label4", 1).in(f3).at(2640, 180, 300, 240).caption("ms"),
        row::line("Line4").in(f3).ends(60, 585, 2940, 585),
        row::textBox("tbDwell2Step").in(f3).at(1740, 765, 840, 315).caption("500").disabled(),
        row::label("lbDwell2Step").in(f3).at(120, 795, 1620, 240).caption("2° Sweep Dwell Time").disabled(),
        row::label("lbDwell2StepUnit").in(f3).at(2640, 795, 300, 240).caption("ms").disabled(),
        row::frame("frSettingsMeasure", 5).in("SSTSettings", 0).at(6555, 1725, 3000, 660).caption("Multiscan"),
        row::checkBox("optMultiscan").in("frSettingsMeasure(5)").at(120, 300, 1440, 255).caption("Enabled"),
        row::button("cmdSetupMultiscan").in("frSettingsMeasure(5)").at(1800, 225, 1020, 345).caption("Setup"),
        row::frame("frSettingsMeasure", 4)
            .in("SSTSettings", 0)
            .at(6540, 2415, 3000, 645)
            .caption("Measures Power/Voltage")
            .hidden(),
        row::option("optdBm", 0).in("frSettingsMeasure(4)").at(120, 300, 840, 255).caption("dBm"),
        row::option("optdBm", 1).in("frSettingsMeasure(4)").at(1020, 300, 840, 255).caption("V"),
        row::option("optdBm", 2).in("frSettingsMeasure(4)").at(1920, 300, 840, 255).caption("A").value(1),
        row::label("lbNewMultiscan")
            .in("SSTSettings", 0)
            .at(2385, 1185, 4890, 375)
            .caption("Multiscan Parameters")
            .font("Arial", 14.25, true)
            .hidden(),
    };
}

ControlTable breakPointRows() {
    // The headings stand at the left edges of the columns they name, 1260 for the frequency and
    // 3060 for the comment. Moving a column means changing its heading here and its boxes in the
    // loop.
    ControlTable t{
        row::frame("frBreak").in("SSTSettings", 1).at(90, 405, 9585, 2070),
        row::label("lbBreakTitle", 1).in("frBreak").at(1260, 150, 1500, 240).caption("Freq. MHz"),
        row::label("lbBreakTitle", 0).in("frBreak").at(3060, 150, 2000, 240).caption("Comment"),
    };
    // The count must equal kBreakRows in windows/breakpointrows.h, whose functions look these
    // controls up by name and index. A row missing here would be passed over when the rows are
    // shown, and its break point could not be seen or edited.
    for (int k = 0; k < 5; ++k) {
        // The tops are 420, 735, 1050, 1365 and 1680. With boxes 300 high this leaves 15 between
        // rows, and the last one ends at 1980, inside the frame's height of 2070. A sixth row
        // would not fit without a higher frame.
        const double top = 420 + 315 * k;
        // The captions are only first texts: ShowBreakPoints replaces them with the row number,
        // the frequency and the comment, or with "---" for an empty row.
        t.add({
            row::label("lbBrkStop", k).in("frBreak").at(120, top + 30, 1020, 240).caption("Stop No"),
            row::textBox("TxtStop", k).in("frBreak").at(1260, top, 1500, 300).caption("0"),
            row::textBox("TxtCommentStop", k).in("frBreak").at(3060, top, 3000, 300).caption("Stop"),
        });
    }
    return t;
}

}  // namespace

ControlTable conductedSettingsTab() {
    // Another strip inside a page, this time page 2 of SSTConfig, with the same place and size as
    // SSTComp on page 1. It is the first row because the tables added below put their frames on
    // its pages.
    ControlTable t{
        row::tabStrip("SSTSettings")
            .in("SSTConfig", 2)
            .at(0, 300, 9795, 2580)
            .tabs({"Measure", "Break points", "Charts"})
            .currentTab(0),
    };
    // The page numbers are written inside the added tables: measureSettings uses page 0 and
    // breakPointRows page 1. Reordering the tab titles above therefore does not move the contents
    // along with them.
    t.add(measureSettings());
    t.add(breakPointRows());
    // The chart settings come from the charts module, which is told the window kind, the strip and
    // page 2, the one titled Charts.
    t.add(charts::chartPanelControlTable(model::App::Conducted, "SSTSettings", 2));
    return t;
}

// ---- the set-up drawing in pctComponents ------------------------------------------------------------

ControlTable conductedDiagram() {
    // The parent of the drawing's top-level parts. Parts of a component have its picture box as
    // parent instead and count from that box's corner: shNConCoupler(0) at 540 in pctCoupler,
    // which stands at 2655, appears at 3195 in the frame.
    const QString fr = "frComponents";
    // Two of the Label14 rows carry the same word 30 apart in both directions, light grey and dark
    // grey, which gives it a shadow. The index of a meter picture is not that of its label:
    // forward is pctPM(3) with lbPM(4), reverse is pctPM(1) with lbPM(1), and the monitor is
    // pctPM(0) with lbPM(2). Moving a picture box takes its parts along, but not the cables and
    // names that lie directly in the frame.
    ControlTable t{
        row::frame("frComponents").in("pctComponents").at(30, 45, 9630, 5925).borderStyle(0),
        // the banner
        row::label("Label14", 0)
            .in(fr)
            .at(255, 150, 2400, 600)
            .caption("Tarvo")
            .font("Arial", 24, true)
            .foreColor(0x808000),
        row::label("Label14", 1)
            .in(fr)
            .at(285, 780, 2400, 500)
            .caption("FENDRA")
            .font("Arial", 18, true)
            .foreColor(0xC0C0C0),
        row::label("Label14", 2)
            .in(fr)
            .at(255, 750, 2400, 500)
            .caption("FENDRA")
            .font("Arial", 18, true)
            .foreColor(0x404040),
        // generator and amplifier
        row::pictureBox("pctGenerator").in(fr).at(510, 2175, 1800, 855),
        outline("shGeneral", 0, "pctGenerator", 45, 45, 1710, 765),
        centred("lbGeneral", 1, "pctGenerator", 90, 135, 1620, 255, "Generator").fontBold(),
        centred("lbGenName", -1, "pctGenerator", 90, 465, 1620, 255, "Dummy Gen"),
        row::pictureBox("pctAmplifer").in(fr).at(510, 2970, 1800, 900),
        outline("shGeneral", 1, "pctAmplifer", 45, 45, 1710, 810),
        centred("lbGeneral", 0, "pctAmplifer", 90, 150, 1620, 255, "Amplifer").fontBold(),
        centred("lbAmpliGain", -1, "pctAmplifer", 90, 480, 1620, 255, "Tarvo Q70"),
        // directional coupler with its two branches
        row::pictureBox("pctCoupler")
            .in(fr)
            .at(2655, 3125, 1965, 765)
            .toolTip("Click here to change the Coupler parameter."),
        centred("Label7", -1, "pctCoupler", 60, 420, 1845, 240, "RF Dir. Coupler"),
        row::label("lbFwdCoupling").in("pctCoupler").at(240, 45, 720, 225).caption("-40 dB").backStyle(0),
        row::label("lbRevCoupling").in("pctCoupler").at(1170, 45, 720, 225).caption("-40 dB").backStyle(0),
        piece("shConCoupler", 2, "pctCoupler", 0, 270, 1965, 90, kPlug),
        piece("shConCoupler", 3, "pctCoupler", 0, 360, 1965, 30, kPlugBorder),
        piece("shNConCoupler", 0, "pctCoupler", 540, 0, 60, 270, kCable),
        piece("shNConCoupler", 1, "pctCoupler", 1410, 0, 60, 270, kCable),
        outline("shNConCoupler", 2, "pctCoupler", 15, 225, 1935, 525),
        piece("shNConCoupler", 3, "pctCoupler", 0, 255, 60, 120, kPlugBorder),
        piece("shNConCoupler", 4, "pctCoupler", 1905, 255, 60, 120, kPlugBorder),
        piece("shNConCoupler", 5, "pctCoupler", 480, 225, 180, 45, kCable),
        piece("shNConCoupler", 6, "pctCoupler", 1350, 225, 180, 45, kCable),
        // forward and reverse power meters
        row::pictureBox("pctPM", 3).in(fr).at(3015, 2235, 450, 900).toolTip(kPmTip),
        outline("shPMFwd", 0, "pctPM(3)", 15, 15, 420, 870),
        piece("shPMFwd", 1, "pctPM(3)", 75, 90, 300, 180, kGreyFill, kBoxBorder),
        piece("shPMFwd", 2, "pctPM(3)", 195, 780, 60, 120, kCable),
        row::shape("Shape21").in("pctPM(3)").at(150, 360, 150, 150).shape(kShapeCircle).borderColor(kBoxBorder),
        centred("lbPM", 4, "pctPM(3)", 0, 570, 450, 225, "Fwd"),
        row::pictureBox("pctPM", 1).in(fr).at(3870, 2235, 420, 900).toolTip(kPmTip),
        outline("shPMRev", 0, "pctPM(1)", 15, 15, 390, 870),
        piece("shPMRev", 1, "pctPM(1)", 60, 90, 300, 180, kGreyFill, kBoxBorder),
        piece("shPMRev", 2, "pctPM(1)", 180, 780, 60, 120, kCable),
        row::shape("shPMRev", 3).in("pctPM(1)").at(135, 360, 150, 150).shape(kShapeCircle).borderColor(kBoxBorder),
        centred("lbPM", 1, "pctPM(1)", 0, 570, 420, 225, "Rev"),
        // monitor power meter with its attenuator
        row::pictureBox("pctPM", 0).in(fr).at(5880, 2955, 1140, 1485).toolTip(kPmTip),
        outline("shPMMon", 0, "pctPM(0)", 945, 15, 180, 840),
        piece("shPMMon", 1, "pctPM(0)", 150, 90, 30, 780, kCable),
        piece("shPMMon", 2, "pctPM(0)", 180, 420, 765, 30, kCable),
        centred("lbPM", 2, "pctPM(0)", 15, 120, 930, 225, "Mon P.M."),
        row::pictureBox("pctAtt", 1).in("pctPM(0)").at(30, 870, 915, 600).toolTip("Attenuator"),
        row::shape("shPMMon", 3)
            .in("pctPM(0)")
            .at(990, 120, 90, 90)
            .shape(kShapeCircle)
            .fillStyle(kSolid)
            .fillColor(0x00C000),
    };
    // The picture box must already be in the table, so the list is closed and reopened around the
    // call. Box 2, mark 4 and leads 4 to 7 are this attenuator's share of the common arrays; bar 1
    // and label 1 follow the index of pctAtt(1).
    addAttenuator(t, "pctAtt(1)", 2, 4, 4, 1, 1, 915, 600);
    // The meter and the attenuator used for making a table sit inside pctAdapter(1), so hiding
    // that one picture box hides them as well. pctPM(2) belongs to this group and not to the
    // meters of the test, so a loop over the pctPM array reaches it too.
    t.add({
        // the adapter on the equipment port, holding the monitor power meter of the table making
        row::pictureBox("pctAdapter", 1).in(fr).at(6165, 105, 2505, 1095),
        row::pictureBox("pctPM", 2).in("pctAdapter(1)").at(880, -90, 1125, 735).toolTip("Adapter 150-50 ohm"),
        centred("lbPM", 3, "pctPM(2)", 45, 195, 1035, 225, "Monitor P.M."),
        outline("shFwdCal", 0, "pctPM(2)", 60, 105, 1005, 570),
        piece("shFwdCal", 1, "pctPM(2)", 120, 480, 885, 30, kCable),
        piece("shFwdCal", 2, "pctPM(2)", 120, 540, 90, 90, kPlug, kPlugBorder),
        piece("shFwdCal", 3, "pctPM(2)", 915, 540, 90, 90, kPlug, kPlugBorder),
        piece("shFwdCal", 4, "pctPM(2)", 510, 675, 90, 60, kCable),
        piece("shFwdCal", 5, "pctPM(2)", 0, 390, 60, 120, kPlugBorder),
        row::pictureBox("pctAtt", 2).in("pctAdapter(1)").at(315, 165, 585, 600).toolTip("Attenuator"),
    });
    // Takes box 3, mark 5 and leads 8 to 11. The picture is narrower here, 585 instead of 915, so
    // the box shrinks to 585 - 240 = 345 while the leads keep their length of 120.
    addAttenuator(t, "pctAtt(2)", 3, 5, 8, 2, 2, 585, 600);
    // The lnLoad lines draw an earth symbol under the load: a stem from 600 to 750, then bars 180,
    // 120 and 60 wide at 750, 810 and 870, all centred on 1140. The shAdaSx array has no member 3,
    // so code that walks it must skip that index.
    t.add({
        outline("shAdaDx", 0, "pctAdapter(1)", 30, 780, 2445, 285),
        piece("shAdaDx", 1, "pctAdapter(1)", 0, 885, 30, 90, kCable),
        piece("shAdaDx", 2, "pctAdapter(1)", 1230, 720, 60, 60, kCable),
        piece("shAdaDx", 3, "pctAdapter(1)", 2475, 885, 30, 90, kCable),
        // the adapter with the 50 ohm load on the auxiliary-equipment port
        row::pictureBox("pctAdapter", 2).in(fr).at(7440, 990, 1305, 945).toolTip("Adapter 150-50 ohm & Load 50 ohm"),
        outline("shAdaSx", 0, "pctAdapter(2)", 30, 30, 735, 885),
        piece("shAdaSx", 1, "pctAdapter(2)", 765, 420, 240, 60, kCable),
        piece("shAdaSx", 2, "pctAdapter(2)", 1005, 300, 270, 300, kGreyFill, kBoxBorder),
        piece("shAdaSx", 4, "pctAdapter(2)", 0, 420, 30, 90, kCable),
        row::shape("Shape9").in("pctAdapter(2)").at(1080, 360, 120, 180).shape(kShapeRectangle).borderColor(kCable),
        row::shape("Shape11").in("pctAdapter(2)").at(180, 180, 420, 540).shape(kShapeRounded).borderColor(kBoxBorder),
        row::line("lnLoad", 2).in("pctAdapter(2)").ends(1140, 600, 1140, 750),
        row::line("lnLoad", 3).in("pctAdapter(2)").ends(1050, 750, 1230, 750),
        row::line("lnLoad", 4).in("pctAdapter(2)").ends(1080, 810, 1200, 810),
        row::line("lnLoad", 5).in("pctAdapter(2)").ends(1110, 870, 1170, 870),
        // attenuator between amplifier and coupling device
        row::pictureBox("pctAtt", 0).in(fr).at(4830, 3840, 915, 600).toolTip("Attenuator"),
    });
    // Takes box 0, mark 1 and leads 0 to 3, which completes the arrays: shAtt runs from 0 to 5 and
    // lnAtt from 0 to 11 with no index used twice. A further attenuator would need numbers above
    // these.
    addAttenuator(t, "pctAtt(0)", 0, 1, 0, 0, 0, 915, 600);
    // The cables are placed by hand to meet the components. The amplifier's output line ends at
    // 3435 + 90 = 3525; shGeneral(5) starts there and reaches 3525 + 315 = 3840, the top of
    // pctAtt(0). The forward meter's wire likewise ends at 1755 + 480 = 2235, the top of pctPM(3).
    // Moving a component therefore means moving its cable pieces too. pctCurrProbe is a label in
    // spite of its prefix. Picture3 has the same size as pctCover, so the stretched image fills
    // the cover.
    t.add({
        // the coupling device (CDN or clamp)
        row::pictureBox("pctDevice", 0).in(fr).at(4800, 4425, 1245, 840),
        row::shape("shDevice0")
            .in("pctDevice(0)")
            .at(30, 30, 1185, 780)
            .shape(kShapeRectangle)
            .fillStyle(kSolid)
            .fillColor(kGreyFill)
            .borderColor(kGreyBorder),
        row::line("lnDevice").in("pctDevice(0)").ends(30, 360, 1215, 360).borderColor(kWhite).borderWidth(2),
        piece("Shape15", 0, "pctDevice(0)", 570, 0, 105, 60, kPlugBorder),
        centred("lbDevice", 4, "pctDevice(0)", 45, 105, 1155, 240, "Coupling"),
        centred("lbDevice", 5, "pctDevice(0)", 45, 480, 1155, 240, " Device"),
        // the injection clamp with its current probe
        row::pictureBox("pctDevice", 1).in(fr).at(7455, 1950, 1455, 795).toolTip("Injection Clamp"),
        row::shape("shDevice1")
            .in("pctDevice(1)")
            .at(30, 30, 945, 735)
            .shape(kShapeRounded)
            .fillStyle(kSolid)
            .fillColor(kClampFill)
            .borderColor(kClampBorder),
        piece("Shape15", 3, "pctDevice(1)", 0, 345, 30, 120, kCable),
        piece("Shape15", 4, "pctDevice(1)", 975, 345, 60, 120, kCable),
        row::shape("Shape4").in("pctDevice(1)").at(1035, 195, 375, 420).shape(kShapeCircle).borderColor(kClampBorder),
        row::shape("Shape18").in("pctDevice(1)").at(1140, 300, 165, 210).shape(kShapeRectangle).borderColor(kCable),
        row::line("Line2").in("pctDevice(1)").ends(1035, 405, 1140, 405),
        row::line("Line3").in("pctDevice(1)").ends(1305, 405, 1455, 405),
        centred("lbDevice", 7, "pctDevice(1)", 45, 150, 915, 225, "Clamp"),
        centred("lbDevice", 6, "pctDevice(1)", 45, 450, 915, 225, "Device"),
        centred("pctCurrProbe", -1, "pctDevice(1)", 1035, 570, 375, 210, "CP"),
        // auxiliary equipment and equipment under test
        row::pictureBox("pctAE_EUT", 0).in(fr).at(765, 3960, 1320, 1470),
        centred("Label2", -1, "pctAE_EUT(0)", 60, 555, 1200, 360, "AE").font("Arial", 14, true),
        row::pictureBox("pctAE_EUT", 1).in(fr).at(7710, 3945, 1320, 1485),
        centred("Label1", -1, "pctAE_EUT(1)", 60, 555, 1200, 360, "EUT").font("Arial", 14, true),
        // labels on the drawing
        row::label("lbPM", 7).in(fr).at(3075, 1725, 1170, 225).caption("Power Meter").backStyle(0),
        row::label("lbPM", 8).in(fr).at(5460, 2370, 1230, 225).caption("Power Meter").backStyle(0),
        row::label("lbPM", 5).in(fr).at(2610, 1980, 1050, 225).caption("DUALTarvoM42").backStyle(0),
        row::label("lbPM", 6).in(fr).at(3675, 1980, 1050, 225).caption("DUALTarvoM42").backStyle(0),
        row::label("lbPM", 0).in(fr).at(5460, 2625, 1230, 225).caption("DUALTarvoM42").backStyle(0),
        centred("lbDevName", -1, fr, 4860, 5265, 1125, 225, "----"),
        centred("lbCPName", -1, fr, 6000, 5265, 1125, 225, "----"),
        // connections
        piece("shGenCon", 0, fr, 2310, 2595, 135, 210, kPlug, kPlugBorder),
        piece("shGenCon", 1, fr, 2445, 2655, 330, 90, kPlug),
        piece("shGenCon", 2, fr, 2685, 2655, 90, 540, kPlug),
        piece("shGenCon", 3, fr, 2355, 3150, 420, 90, kPlug),
        piece("shGenCon", 4, fr, 2310, 3090, 135, 210, kPlug, kPlugBorder),
        piece("shAmpliCon", 0, fr, 2310, 3375, 135, 210, kPlug),
        piece("shAmpliCon", 1, fr, 2385, 3435, 2670, 90, kPlug),
        piece("shCablePM", 0, fr, 2205, 1455, 3915, 45, kCable),
        piece("shCablePM", 1, fr, 2160, 1425, 90, 120, kCable),
        piece("shCablePM", 2, fr, 6075, 1470, 45, 2190, kCable),
        piece("shGeneral", 2, fr, 510, 3870, 1800, 45, kCable),
        piece("shGeneral", 3, fr, 600, 3915, 150, 60, kCable),
        piece("shGeneral", 4, fr, 2070, 3915, 150, 60, kCable),
        piece("shGeneral", 5, fr, 5040, 3525, 45, 315, kPlug),
        piece("shGeneral", 6, fr, 5265, 4440, 90, 105, kPlugBorder),
        piece("shGeneral", 7, fr, 5235, 4365, 150, 75, kPlug),
        piece("shWirePMFwd", 0, fr, 2235, 1755, 1020, 45, kCable),
        piece("shWirePMFwd", 1, fr, 3210, 1755, 45, 480, kCable),
        piece("shWirePMFwd", 2, fr, 3195, 3135, 90, 60, kCable),
        piece("shWirePMRev", 0, fr, 4050, 1620, 45, 615, kCable),
        piece("shWirePMRev", 1, fr, 2235, 1620, 1875, 45, kCable),
        piece("shWirePMRev", 2, fr, 4035, 3135, 90, 60, kCable),
        piece("shEUTCon", -1, fr, 2055, 4785, 6075, 120, kCable),
        piece("shClampCon", 2, fr, 4965, 3495, 90, 225, kPlug),
        piece("shClampCon", 3, fr, 4905, 3720, 210, 135, kPlug, kPlugBorder),
        // the cover shown over the drawing while the window is inactive
        row::pictureBox("pctCover").in(fr).at(75, 30, 3720, 5850).hidden(),
        row::image("Picture3").in("pctCover").at(0, 0, 3720, 5850).stretch(),
    });
    return t;
}

// ---- the set-up table panel ------------------------------------------------------------------------

ControlTable conductedSetupTablePanel() {
    // A grid has the same index as its frame: 0 for the measures on the left, 1 for the result
    // table on the right. The frames lie at the two ends of the panel, and the second ends at 6420
    // + 3225 = 9645, just inside the panel's width of 9735. The right frame and its grid are lower
    // than the left ones, so the two sizes are not interchangeable.
    return {
        row::frame("frTable", 0).in("pctSetupTable").at(60, 15, 3225, 6015).caption("Measures"),
        row::grid("gridMakeTable", 0).in("frTable(0)").at(195, 270, 2805, 5535).cells(2, 2, 1, 1),
        row::frame("frTable", 1).in("pctSetupTable").at(6420, 15, 3225, 5565).caption("Result Table"),
        row::grid("gridMakeTable", 1).in("frTable(1)").at(225, 255, 2805, 5145).cells(2, 2, 1, 1),
    };
}

// ---- timers of the run ----------------------------------------------------------------------------

ControlTable conductedTimers() {
    // The timers start disabled, so building the window starts no part of a run; the code that
    // needs a timer has to enable it. The intervals are in milliseconds: TimerContinue can fire
    // about a hundred times a second and TimerEut once, so work done in the first must be short to
    // keep the window responsive.
    return {
        row::timer("TimerContinue").interval(10).disabled(),
        row::timer("TimerFieldMeter").interval(750).disabled(),
        row::timer("TimerProbe").interval(200).disabled(),
        row::timer("TimerDwell").interval(300).disabled(),
        row::timer("TimerCWDwell").interval(300).disabled(),
        row::timer("TimerStart").interval(200).disabled(),
        row::timer("TimerLoggin").interval(500).disabled(),
        row::timer("TimerCostPw").interval(100).disabled(),
        // the EUT's checks during a dwell, when the lab chose them
        row::timer("TimerEut").interval(1000).disabled(),
    };
}

ControlTable conductedWindowTable() {
    // In the tables joined here a parent's row comes before the rows of its children, within a
    // table as well as between tables. Keep that order when adding a control or a table.
    ControlTable t = conductedMenus();
    // Adds the parents that the following tables rely on: pctComponents for the drawing,
    // pctSetupTable for the table panel, and the strips SSTMain and SSTConfig for the pages.
    t.add(conductedRegions());
    t.add(conductedDiagram());
    t.add(conductedSetupTablePanel());
    // From here on the pages are filled: first the two of SSTMain, then the three of SSTConfig.
    // Each table carries its own page number, so the order of these calls does not decide where
    // its controls appear.
    t.add(conductedSetupTableTab());
    t.add(conductedMeasureTab());
    t.add(conductedSetupsTab());
    t.add(conductedComponentsTab());
    t.add(conductedSettingsTab());
    // The timers have no parent and no place, so they depend on none of the tables before them.
    t.add(conductedTimers());
    return t;
}

}  // namespace tarvo::windows
