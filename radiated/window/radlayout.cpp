/*
 * Builds the table of controls from which the radiated window is made. Most functions take the
 * matching table of the conducted window and edit it by control name: rows are moved, renamed,
 * replaced, removed or added. The standards tab and the set-up drawing are written from nothing. A
 * child names its parent as text, with the array index in brackets, so a rename has to be matched
 * in each row and handler that uses the name. aerixWindowTable joins the parts into one table, in
 * which indexed names from different tabs must not collide.
 */
#include "radiated/window/radlayout.h"

#include "charts/chartpanel.h"
#include "platform/forms/units.h"
#include "windows/condlayout.h"

namespace tarvo::radiated {

namespace {

// Colours of the set-up drawing (0x00BBGGRR).
constexpr qint64 kCable = 0x404040;
// Blue is the high byte in this order, so 0xFF8080 is a light blue and kPlug below is a paler one.
constexpr qint64 kPlugBorder = 0xFF8080;
constexpr qint64 kPlug = 0xFFC0C0;
// With red in the low byte, 0x000080 is a dark red, not a navy blue.
constexpr qint64 kFibre = 0x000080;
constexpr qint64 kGreyBorder = 0xC0C0C0;
constexpr qint64 kGreyFill = 0xE0E0E0;
constexpr qint64 kBoxBorder = 0x808080;
constexpr qint64 kDotGrey = 0xE0E0E0;
constexpr qint64 kTextGrey = 0xC0C0C0;

// These three go to shape(), while kSolid goes to fillStyle(). They are separate code sets, so the
// 0 that kRectangle and kSolid share has two meanings.
constexpr int kRectangle = 0;
constexpr int kCircle = 3;
constexpr int kRounded = 4;
constexpr int kSolid = 0;

// These strings are built when the program starts, so the table functions must not be called from
// the initialiser of a global in another source file, where they might still be empty.
const QString kPmTip = QStringLiteral("Click here to change the Power Meters type.");
const QString kCouplerTip = QStringLiteral("Click here to change the Coupler parameter.");
const QString kFieldTip = QStringLiteral("Click here to change the Field Meter type.");
const QString kWarning = QStringLiteral("Please be sure to set the power limit in the Generator Setting");

// A filled rectangle, used for cables, plugs and small panels. A negative border stands for "same
// as the fill", so a kCable piece gets a 0x404040 edge too and pieces that touch read as one line.
// The marker is -1 because 0 is a real colour, black.
ControlSpec piece(const QString& name, int index, const QString& parent, double l, double t, double w, double h,
                  qint64 fill, qint64 border = -1) {
    return row::shape(name, index)
        .in(parent)
        .at(l, t, w, h)
        .shape(kRectangle)
        .fillStyle(kSolid)
        .fillColor(fill)
        .borderColor(border < 0 ? fill : border);
}

// A rounded box. With fill left at -1 neither the fill style nor the fill colour is set, and the
// shape keeps what row::shape gives it. Shape2 is drawn that way, while Shape9 passes kGreyFill
// and becomes solid.
ControlSpec outline(const QString& name, int index, const QString& parent, double l, double t, double w, double h,
                    qint64 border = kBoxBorder, qint64 fill = -1) {
    ControlSpec s = row::shape(name, index).in(parent).at(l, t, w, h).shape(kRounded).borderColor(border);
    // The setters must change s itself, as the result of the chain is dropped and s is returned.
    if (fill >= 0) s.fillStyle(kSolid).fillColor(fill);
    return s;
}

// One size serves as both width and height, so the circle fills its bounding box.
ControlSpec circle(const QString& name, int index, const QString& parent, double l, double t, double size,
                   qint64 border = kBoxBorder) {
    return row::shape(name, index).in(parent).at(l, t, size, size).shape(kCircle).borderColor(border);
}

// The label is centred within the width w, not around the point l. Back style 0 leaves it
// transparent, so the box or panel beneath shows through the text.
ControlSpec centred(const QString& name, int index, const QString& parent, double l, double t, double w, double h,
                    const QString& caption) {
    return row::label(name, index).in(parent).at(l, t, w, h).caption(caption).alignment(2).backStyle(0);
}

// Both uses pass a different index: 1 for tab 0 of SSTMain and 0 for tab 1. The same index twice
// would give the joined table two frames and two labels of one name.
ControlTable warningFrame(int index, const QString& parent, int tab, double left, double top) {
    // The label finds its frame by this text, so it has to match the name and index given to
    // row::frame below.
    const QString frame = QStringLiteral("frWarning(%1)").arg(index);
    return {
        row::frame("frWarning", index).in(parent, tab).at(left, top, 4095, 570).caption("WARNING").fontBold(),
        row::label("lbWarning", index)
            .in(frame)
            .at(90, 210, 3915, 315)
            .caption(kWarning)
            .font("Arial", 6.75, true)
            .alignment(2)
            .wordWrap(),
    };
}

}  // namespace

// ---- menus: the conducted ones, the File menu as one array -------------------------------------------

ControlTable radiatedMenus() {
    // The conducted entries are separate menus. Here each File entry becomes an element of
    // mnuFileChilds, so that one handler can tell them apart by index.
    ControlTable t = windows::conductedMenus();
    // The index given here is what identifies the entry afterwards. LifeCycle::fileMenu takes such
    // an index, so a change of numbers here has to be made there as well.
    auto item = [](int index, const QString& caption) {
        return row::menu("mnuFileChilds", index).in("mnuFile").caption(caption);
    };
    // The first argument is the conducted name and the number is the new place. The old separator
    // numbers do not follow the menu: mnuSpace4 becomes 1, mnuSpace3 becomes 4, mnuSpace6 becomes
    // 7 and mnuSpace5 becomes 9. Go by the index.
    t.replace("mnuOpen", item(0, "Open setting").shortcut("Ctrl+O"));
    t.replace("mnuSpace4", item(1, "-"));
    t.replace("mnuSaveSetting", item(2, "&Save setting").shortcut("Ctrl+S"));
    t.replace("mnuSaveSettingAs", item(3, "Save setting &as...").shortcut("Ctrl+A"));
    t.replace("mnuSpace3", item(4, "-"));
    t.replace("mnuSaveSweep", item(5, "Save sweep").shortcut("Ctrl+W"));
    t.replace("mnuLoadSweep", item(6, "Load sweep").shortcut("Ctrl+L"));
    t.replace("mnuSpace6", item(7, "-"));
    t.replace("mnuDisplay", item(8, "Display"));
    // mnuDefault belongs under the Display entry, which has just lost the name mnuDisplay. Its
    // parent must therefore be given as element 8.
    t.row("mnuDefault").in("mnuFileChilds(8)");
    t.replace("mnuSpace5", item(9, "-"));
    // Entry 9 has to exist under its new name before the next step, which uses it as the anchor
    // for entries 10 and 11. Separator 11 is hidden along with entry 10, as otherwise separators 9
    // and 11 would stand next to each other above Exit.
    t.insertAfter("mnuFileChilds(9)",
                  {
                      item(10, "O&ption").hidden(),
                      row::menu("mnuEnLogUi").in("mnuFileChilds(10)").caption("Enable Pause Log Ui"),
                      item(11, "-").hidden(),
                  });
    // Exit is 12 because the hidden entries 10 and 11 keep their numbers. An entry added before it
    // would shift this index.
    t.replace("mnuExit", item(12, "&Exit").shortcut("Ctrl+X"));
    // no driver check and no device menu in this window
    t.remove("mnuChkDriver");
    t.remove("mnuChkDev");
    return t;
}

// ---- the three regions ------------------------------------------------------------------------------

ControlTable radiatedRegions() {
    // These are the places the regions start with. The first two overlap as written: pctComponents
    // reaches 3960 and pctSetupTable begins at 3585, so these numbers alone do not set the panels
    // side by side.
    ControlTable t = windows::conductedRegions();
    t.row("pctComponents").at(0, 0, 3960, 6195);
    t.row("pctSetupTable").at(3585, -15, 3450, 6135);
    t.row("pctGraph").at(6585, 30, 3120, 6165);
    // The left edge of 15 plus the width of 9795 gives 9810, which is where SSTMain begins. Change
    // the two together.
    t.row("SSTConfig").at(15, 6225, 9795, 2880);
    t.row("SSTMain").at(9810, 0, 4260, 10200);
    // The top of 19315 puts this box far below the other regions, the lowest of which, SSTMain,
    // ends at 10200.
    t.row("Picture1").at(1875, 19315, 2070, 510);
    return t;
}

// ---- SSTMain tab 0: the table editor and the calibration panel --------------------------------------

namespace {

// The grid of calibration positions: 16 cells, the largest count a preset in presets.cpp writes.
// The presets with 4 and 9 positions pass their smaller count to InitGridEUT and share these
// cells.
ControlTable positionDots() {
    ControlTable t{row::frame("frGrid").in("frSetupTable(1)").at(795, 4965, 2565, 2430)};
    // Cells run left to right, then down: k % 4 is the column and k / 4 the row. Cell 6 is column
    // 2 of row 1, at 70 + 1282 = 1352 and 54 + 608 = 662. Cell 15 ends at 2493 by 2378, just
    // inside the frame of 2565 by 2430, so a larger step or cell needs a larger frame.
    for (int k = 0; k < 16; ++k) {
        // The circle and the number are children of the cell, so their places count from its
        // corner and moving a cell takes them along.
        const QString cell = QStringLiteral("pctDot(%1)").arg(k);
        t.add({
            row::pictureBox("pctDot", k).in("frGrid").at(70 + 641 * (k % 4), 54 + 608 * (k / 4), 500, 500),
            row::shape("shDot", k)
                .in(cell)
                .at(30, 30, 400, 400)
                .shape(kCircle)
                .fillStyle(kSolid)
                .fillColor(kDotGrey)
                .borderColor(kBoxBorder),
            row::label("lbDot", k).in(cell).at(100, 100, 300, 300).caption("0").font("Arial", 9, true).backStyle(0),
        });
    }
    return t;
}

}  // namespace

ControlTable radiatedSetupTableTab() {
    // The tab holds two frames, the editor as frSetupTable(0) and the calibration panel as
    // frSetupTable(1). Both are placed at 100, 965 with the same width, so whichever is shown
    // covers the other.
    ControlTable t = windows::conductedSetupTableTab();
    // the editor: its information panel has no device and no impedance
    t.row("frSetupTable(0)").at(100, 965, 4065, 8040);
    // These rows go before the rest of the panel is laid out. Code shared with the conducted
    // window will not find these boxes and labels here.
    for (const char* gone : {"tbTableData(6)", "tbTableData(7)", "lbInfo(5)", "lbInfo(6)"}) t.remove(gone);
    t.row("tbTableData(4)").at(120, 2160, 3585, 1560);
    t.row("Image1(0)").at(120, 3840, 180, 240);
    t.row("Image1(1)").at(420, 3840, 180, 240);
    // the calibration panel
    t.row("frSetupTable(1)").at(100, 965, 4065, 8025);
    t.row("tbMakeComment").at(120, 660, 3780, 600);
    // The order of the two options matters: Presets::calibrationMethodClick looks at index 0 alone
    // and stores -1 in CalMethod when it is chosen, otherwise 0. Constant field is the one chosen
    // at the start.
    t.insertAfter("tbMakeComment", {
                                       row::option("optMakeMethod", 0)
                                           .in("frSetupTable(1)")
                                           .at(120, 1320, 3700, 270)
                                           .caption("Const. Field method")
                                           .value(1),
                                       row::option("optMakeMethod", 1)
                                           .in("frSetupTable(1)")
                                           .at(120, 1620, 3700, 270)
                                           .caption("Const. Power method"),
                                   });
    // The second copy of the start delay, for calibration; the run panel has index 0.
    // Presets::startDelayClick mirrors the check box to both copies and enables both text boxes
    // and the unit labels lbDwellU 1 and 2, so these indices are fixed. The text box and unit
    // start disabled, the state that handler gives them for a cleared check box.
    t.insertAfter(
        "chkSatTest",
        {
            row::frame("frSelMeasure", 10).in("frSetupTable(1)").at(120, 2265, 2055, 675).caption("Start delay"),
            row::checkBox("chkStartDelay", 1).in("frSelMeasure(10)").at(120, 300, 255, 255),
            row::textBox("tbStartDelay", 1).in("frSelMeasure(10)").at(480, 270, 1110, 315).caption("10").disabled(),
            row::label("lbDwellU", 2).in("frSelMeasure(10)").at(1680, 300, 255, 240).caption("s").disabled(),
        });
    // From here the panel is a tight column: the check box ends at 2220, the start delay runs from
    // 2265 to 2940, the buttons from 3030 to 3435, the two data frames from 3480 to 4950, the dots
    // from 4965 to 7395 and the status from 7440 to 7935, in a frame 8025 high. Making one part
    // taller means moving those below it.
    t.row("chkSatTest").at(120, 1920, 2505, 300);
    t.row("cmdMakeChart").at(120, 3030, 1185, 405).caption("View Chart").disabled();
    t.row("cmdMakeExec").at(1320, 3030, 1185, 405);
    t.row("cmdMakePause").at(2520, 3030, 1185, 405);
    t.row("frMakeData(0)").at(120, 3480, 3825, 900);
    t.row("tbMakeFreq").at(120, 240, 3000, 315).caption("----- MHz");
    t.row("tbMakeLevel").at(120, 555, 3000, 315).caption("----- dBm");
    t.row("shMakeDotCol(0)").at(3330, 270, 255, 255);
    // Data frame 1 serves the field meter in this window, hence the caption and the V/m unit
    // below. Frames 2 and 3 are dropped.
    t.row("frMakeData(1)").at(120, 4395, 3825, 555).caption("Field Meter").enabled();
    t.row("tbMakeMonitor").at(120, 180, 3000, 315).caption("----- V/m");
    t.row("shMakeDotCol(3)").at(3330, 210, 255, 255);
    t.remove("frMakeData(2)");
    t.remove("frMakeData(3)");
    t.insertBefore("frStatus(1)", positionDots());
    t.row("frStatus(1)").at(120, 7440, 3825, 495);
    // the warning and the exit button of this tab
    t.insertBefore("cmdExit(0)", warningFrame(1, "SSTMain", 0, 75, 9465));
    // The rename has to follow the insertion above, which still looks for cmdExit(0). The two tabs
    // exchange their exit indices: this one becomes 1 and the run panel's becomes 0. Changing one
    // side alone would leave two buttons of the same name in the joined table.
    t.row("cmdExit(0)").rename("cmdExit", 1).at(165, 9050, 3990, 390);
    return t;
}

// ---- SSTMain tab 1: the run panel ---------------------------------------------------------------------

ControlTable radiatedMeasureTab() {
    ControlTable t = windows::conductedMeasureTab();
    // The frames of this tab follow one another downwards: this one ends at 3060, frSelMeasure(5)
    // fills 3090 to 6180 and the start delay begins at 6240.
    t.row("frSelMeasure(0)").at(75, 420, 4095, 2640);
    t.row("frSelMeasure(5)").at(75, 3090, 4095, 3090);
    // forward on top, reverse, the field at the bottom
    t.row("frFwd").at(60, 45, 3855, 720);
    // The read-out frames are 720 high with 30 between them, so each starts 750 below the one
    // before: 45, 795, 1545.
    t.row("frRvs").at(60, 795, 3855, 720);
    t.row("frMonitor").at(60, 1545, 3855, 720).caption("Field");
    t.row("frSelMeasure(9)").at(75, 6240, 2055, 675);
    // An unindexed control becomes element 0 of an array whose element 1 is on the calibration
    // panel. Presets::startDelayClick walks over indices 0 and 1, so without the index the two
    // check boxes could not be kept equal.
    t.row("chkStartDelay").rename("chkStartDelay", 0);
    t.row("tbStartDelay").rename("tbStartDelay", 0);
    // The delay's unit label joins the lbDwellU array as element 1. Element 0 is the unit of the
    // dwell time on the settings tab, which the start-delay check box leaves alone.
    t.row("lbDelaylU").rename("lbDwellU", 1);
    t.row("cmdExec").at(300, 7050, 1800, 585);
    t.row("cmdPause").at(2280, 7050, 1800, 585);
    t.row("cmdEutFault").at(2280, 6300, 1800, 585);
    t.row("frSelMeasure(7)").at(75, 7700, 4095, 675);
    // The insertion comes first because its anchor is the old name, cmdExit(1), which the next
    // line changes.
    t.insertBefore("cmdExit(1)", warningFrame(0, "SSTMain", 1, 105, 8880));
    t.row("cmdExit(1)").rename("cmdExit", 0).at(135, 8450, 3990, 390);
    return t;
}

// ---- SSTConfig tab 0: the standards and their calibration positions ---------------------------------

ControlTable radiatedSetupsTab() {
    // The optRad options form one array spread over three frames, one for each standard: 0 and 1,
    // then 3, then 4. Index 2 is not used. The numbers are the keys of kPresets and standardOf in
    // presets.cpp, so a new option needs an entry in both. Options 0, 3 and 4 all start chosen,
    // one in each frame, and Presets::SelectStandard enables just those of the standard picked and
    // runs the chosen one.
    return {
        row::frame("frSetups", 0).in("SSTConfig", 0).at(180, 645, 2385, 1860),
        row::frame("frSetups", 1).in("frSetups(0)").at(90, 120, 2205, 555),
        row::option("optRadMain")
            .in("frSetups(1)")
            .at(120, 165, 1965, 300)
            .caption("IEC 61000-4-3")
            .font("Arial", 11.25, true)
            .value(1),
        row::frame("frRad").in("frSetups(0)").at(90, 780, 2205, 975),
        row::option("optRad", 0).in("frRad").at(120, 180, 1965, 300).caption("16 points - 75%").value(1),
        row::option("optRad", 1).in("frRad").at(120, 540, 1965, 300).caption("4 Points - 100%"),
        row::frame("frSetups", 4).in("SSTConfig", 0).at(2730, 645, 2355, 1890),
        row::frame("frSetups", 5).in("frSetups(4)").at(90, 120, 2175, 555),
        row::option("optNoComplMain").in("frSetups(5)").at(120, 165, 1935, 300).caption("No Compliant"),
        row::frame("XPFrame26").in("frSetups(4)").at(90, 780, 2175, 975),
        row::option("optRad", 3).in("XPFrame26").at(120, 180, 1935, 300).caption("9 points - 78%").value(1),
        // never shown: reached through the stored options and SetNorma
        row::frame("frSetups", 6).in("SSTConfig", 0).at(5220, 645, 2355, 1890).hidden(),
        row::frame("frSetups", 7).in("frSetups(6)").at(90, 120, 2175, 555),
        row::option("opt801Main").in("frSetups(7)").at(120, 165, 1935, 300).caption("801-3-84"),
        row::frame("XPFrame2").in("frSetups(6)").at(90, 780, 2175, 975),
        row::option("optRad", 4).in("XPFrame2").at(120, 180, 1935, 300).caption("1 point ").value(1),
    };
}

// ---- SSTConfig tab 1: the instrument grids and the other components --------------------------------

ControlTable radiatedComponentsTab() {
    ControlTable t = windows::conductedComponentsTab();
    // The first three pages hold the instrument grids and page 3, "Others", holds the frames added
    // below, which name it as tab 3 of SSTComp.
    t.row("SSTComp").tabs({"Generators", "Power Meters", "Field Meters", "Others"}).currentTab(0);
    // The grid moves from 3 to 2 so that grid indices follow the page order.
    t.row("GridComps(3)").rename("GridComps", 2);
    t.remove("GridComps(4)");
    // The old frames must be gone before the new ones are added, as the new rows use the names
    // frOther(0), frOther(1) and frOther(2) again.
    for (const char* gone : {"frOther(1)", "frOther(0)", "frCoupler", "frOther(2)", "frOther(3)"}) t.remove(gone);
    t.add({
        row::frame("frOther", 0).in("SSTComp", 3).at(150, 495, 2985, 1185).caption("RF Directional Coupler"),
        row::textBox("tbFwdCoupling").in("frOther(0)").at(1740, 315, 690, 315).caption("40"),
        row::textBox("tbRevCoupling").in("frOther(0)").at(1740, 705, 690, 315).caption("40"),
        row::label("Label3", 0).in("frOther(0)").at(120, 345, 1560, 240).caption("Forward Coupling "),
        row::label("Label3", 2).in("frOther(0)").at(2490, 345, 360, 240).caption("dB"),
        row::label("lbRevCoup", 0).in("frOther(0)").at(120, 735, 1560, 240).caption("Reverse Coupling "),
        row::label("lbRevCoup", 1).in("frOther(0)").at(2490, 735, 360, 240).caption("dB"),
        row::frame("frOther", 1).in("SSTComp", 3).at(3270, 495, 2730, 840).caption("Test Enviroment TEM/GTEM"),
        row::textBox("tbDistance").in("frOther(1)").at(1560, 330, 780, 315).caption("0.075"),
        row::label("Label3", 9).in("frOther(1)").at(120, 360, 1380, 240).caption("Septum distance"),
        row::label("Label3", 8).in("frOther(1)").at(2400, 360, 240, 240).caption("m"),
        row::frame("frOther", 2).in("SSTComp", 3).at(6135, 495, 3495, 840).caption("Amplifer"),
        row::textBox("tbAmpliGain").in("frOther(2)").at(840, 330, 2505, 315).caption("Tarvo Q70"),
        row::label("Brand", 5).in("frOther(2)").at(120, 360, 660, 240).caption("Name"),
    });
    return t;
}

// ---- SSTConfig tab 2: test settings, break points and the radiated chart panel ---------------------

ControlTable radiatedSettingsTab() {
    // Among the rows removed next is frSettingsMeasure(4), though it is placed again further down:
    // that later one comes with the chart panel.
    ControlTable t = windows::conductedSettingsTab();
    // the conducted chart panel gives way to the radiated one
    for (const char* gone : {"frSettingsDisplay(4)", "frSettingsDisplay(0)", "frSettingsDisplay(1)",
                             "frSettingsDisplay(8)", "frSettingsDisplay(6)", "frSettingsDisplay(5)",
                             "frSettingsDisplay(7)", "TimerMarker", "mnuSaveImage", "frSettingsMeasure(4)"})
        t.remove(gone);
    // "Measure"
    t.row("frSettingsMeasure(0)").at(180, 330, 3000, 2055);
    // The starting text has the three decimals that Presets::stepUnitClick writes for a step in
    // MHz. A step in percent is shown with one.
    t.row("tbFreqStep").caption("1.000");
    t.row("cmdCW").caption("CW ON");
    t.row("frSettingsMeasure(1)").at(3360, 345, 3000, 990);
    t.remove("cmdLimitsSetup");
    t.row("Label42").caption("V/m").size(360, 240);
    t.row("lbTollerU").caption("V/m").size(360, 240);
    t.row("frSettingsMeasure(3)").at(6540, 420, 3000, 480);
    for (const char* gone : {"Line4", "tbDwell2Step", "lbDwell2Step", "lbDwell2StepUnit"}) t.remove(gone);
    t.row("tbDwell").at(1740, 105, 840, 315);
    // Label4 stops being an array, since its other element takes a new name on the next line.
    t.row("Label4(0)").rename("Label4").at(120, 135, 1560, 240).caption("Dwelltime");
    // This becomes element 0 of lbDwellU. Elements 1 and 2 are the units of the two start delays,
    // which are switched on and off together, while this one is not.
    t.row("Label4(1)").rename("lbDwellU", 0).at(2640, 135, 300, 240);
    t.row("frSettingsMeasure(5)").at(6540, 1725, 3000, 660);
    // Visible from the start. Presets::multiscanClick shows or hides it with the check box when
    // the settings hold more than one multiscan row.
    t.row("lbNewMultiscan").at(3195, 1215, 4050, 375).caption("Multiscan Parameters ").visible();
    // "Break points"
    const char* stops[] = {"30", "70", "120", "200", "1"};
    // The count of 5 is the length of stops and has to change with it, as a higher one would read
    // past the end of the array.
    for (int k = 0; k < 5; ++k) t.row(QStringLiteral("TxtStop(%1)").arg(k)).caption(QLatin1String(stops[k]));
    // "Charts", with the unit options, which sit on the "Measure" page
    t.add(charts::chartPanelControlTable(model::App::Radiated, "SSTSettings", 2));
    // This line needs the chart panel to have been added already, for the conducted frame of this
    // name was removed above and the one meant here comes from that panel. It is moved from there
    // to page 0 of SSTSettings.
    t.row("frSettingsMeasure(4)").in("SSTSettings", 0).at(6525, 930, 3000, 735);
    t.row("optdBm(0)").at(120, 300, 750, 300);
    t.row("optdBm(1)").at(900, 300, 750, 300);
    t.row("Label2").at(1680, 330, 1290, 240);
    return t;
}

// ---- the set-up drawing in pctComponents -------------------------------------------------------------

ControlTable radiatedDiagram() {
    // Places on the drawing are fitted to one another by number. Along the signal path
    // shSinCoupler ends at 2370 + 1095 = 3465, where the first connector starts; that ends at
    // 3600, the coupler's left edge; the coupler ends at 5325, where the second connector starts;
    // and the last line ends at 6445, the edge of the test environment. Moving one box means
    // moving its neighbours. The darker "FENDRA" label repeats the grey one 30 up and to the left,
    // which makes the grey one its shadow.
    const QString fr = "frComponents";
    ControlTable t{
        row::frame("frComponents").in("pctComponents").at(60, 225, 9630, 5610).borderStyle(0),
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
            .foreColor(kTextGrey),
        row::label("Label14", 2)
            .in(fr)
            .at(255, 750, 2400, 500)
            .caption("FENDRA")
            .font("Arial", 18, true)
            .foreColor(kCable),
        // the bus column the meters' cables leave from
        piece("Shape38", -1, fr, 2160, 1395, 45, 1155, kCable),
        piece("Shape39", -1, fr, 2205, 2505, 45, 60, kCable),
        // generator and amplifier
        row::pictureBox("pctGenerator").in(fr).at(450, 2550, 1800, 765),
        outline("Shape2", -1, "pctGenerator", 45, 45, 1710, 675),
        centred("Label10", -1, "pctGenerator", 90, 105, 1620, 255, "Generator").fontBold(),
        centred("lbGenName", -1, "pctGenerator", 90, 420, 1620, 255, "DUMMYGEN"),
        piece("Shape3", -1, fr, 1305, 3315, 90, 375, kPlug),
        row::pictureBox("pctAmplifer").in(fr).at(450, 3690, 1800, 765),
        outline("Shape12", -1, "pctAmplifer", 45, 45, 1710, 675),
        centred("Label5", -1, "pctAmplifer", 90, 105, 1620, 255, "Amplifer").fontBold(),
        centred("lbAmpliGain", -1, "pctAmplifer", 90, 420, 1620, 255, "Tarvo Q70"),
        piece("Shape4", -1, fr, 2250, 4020, 120, 195, kPlug, kPlugBorder),
        piece("shSinCoupler", -1, fr, 2370, 4065, 1095, 105, kPlug),
        // the forward and reverse power meters
        row::pictureBox("pctPMForward").in(fr).at(3810, 2835, 450, 945).toolTip(kPmTip),
        outline("Shape53", -1, "pctPMForward", 15, 15, 420, 810),
        piece("Shape61", -1, "pctPMForward", 75, 90, 300, 180, kGreyFill, kBoxBorder),
        circle("Shape66", -1, "pctPMForward", 150, 330, 150),
        piece("shWirePMFwd", 2, "pctPMForward", 195, 825, 60, 120, kCable),
        centred("lbPMFwd", -1, "pctPMForward", 0, 540, 450, 225, "Fwd"),
        row::pictureBox("pctPMReverse").in(fr).at(4710, 2835, 420, 945).toolTip(kPmTip),
        outline("Shape64", -1, "pctPMReverse", 15, 15, 390, 810),
        piece("Shape65", -1, "pctPMReverse", 60, 90, 300, 180, kGreyFill, kBoxBorder),
        circle("Shape67", -1, "pctPMReverse", 135, 330, 150),
        piece("shWirePMRev", 3, "pctPMReverse", 180, 825, 60, 120, kCable),
        centred("lbPMRev", -1, "pctPMReverse", 0, 540, 420, 225, "Rev"),
        // the single directional coupler, and the dual one in the same place
        row::pictureBox("pctCoupler").in(fr).at(3600, 3780, 1725, 765).toolTip(kCouplerTip).hidden(),
        outline("Shape6", -1, "pctCoupler", 15, 195, 1695, 555),
        piece("Shape7", -1, "pctCoupler", 0, 255, 60, 120, kPlugBorder),
        piece("Shape8", -1, "pctCoupler", 1665, 255, 60, 120, kPlugBorder),
        piece("Shape10", -1, "pctCoupler", 375, 0, 60, 195, kCable),
        row::label("lbFwdCoupling", 1).in("pctCoupler").at(480, 15, 840, 225).caption("-40 dB").backStyle(0),
        centred("Label11", -1, "pctCoupler", 60, 420, 1605, 240, "RF Dir. Coupler"),
        row::pictureBox("pctCouplerDual").in(fr).at(3600, 3780, 1725, 765).toolTip(kCouplerTip),
        outline("Shape68", -1, "pctCouplerDual", 15, 195, 1695, 555),
        piece("Shape69", -1, "pctCouplerDual", 0, 255, 60, 120, kPlugBorder),
        piece("Shape70", -1, "pctCouplerDual", 1665, 255, 60, 120, kPlugBorder),
        piece("Shape71", -1, "pctCouplerDual", 375, 0, 60, 195, kCable),
        piece("Shape72", -1, "pctCouplerDual", 1275, 0, 60, 195, kCable),
        row::label("lbFwdCoupling", 0).in("pctCouplerDual").at(15, 15, 840, 225).caption("-40 dB").backStyle(0),
        row::label("lbRevCoupling").in("pctCouplerDual").at(870, 15, 840, 225).caption("-40 dB").backStyle(0),
        centred("Label7", -1, "pctCouplerDual", 60, 420, 1605, 240, "RF Dir. Coupler"),
        piece("shConCoupler", 0, fr, 3465, 3990, 135, 255, kPlugBorder),
        piece("shConCoupler", 1, fr, 5325, 3990, 135, 255, kPlugBorder),
        piece("shConCoupler", 2, fr, 5445, 4065, 1000, 105, kPlug),
        // the meters' cables
        piece("shWirePMFwd", 0, fr, 2250, 1800, 1755, 45, kCable),
        piece("shWirePMFwd", 1, fr, 4005, 1800, 45, 1035, kCable),
        piece("shWirePMFwd", 3, fr, 2160, 1755, 90, 120, kCable),
        piece("shWirePMRev", 0, fr, 2160, 1575, 90, 120, kCable),
        piece("shWirePMRev", 1, fr, 2250, 1605, 2670, 45, kCable),
        piece("shWirePMRev", 2, fr, 4905, 1605, 45, 1245, kCable),
        row::label("lbHPM").in(fr).at(3930, 2220, 1110, 225).caption("Power Meter").backStyle(0),
        row::label("lbPM", 0).in(fr).at(3420, 2505, 1065, 225).caption("0000000000").backStyle(0),
        row::label("lbPM", 1).in(fr).at(4515, 2505, 1065, 225).caption("0000000000").backStyle(0),
        // the test environment (TEM or GTEM cell) with the equipment under test
        outline("Shape9", -1, fr, 6445, 3300, 2955, 2160, kBoxBorder, kGreyFill),
        piece("Shape14", 0, fr, 6565, 3600, 2715, 30, kBoxBorder),
        piece("Shape14", 1, fr, 6565, 4380, 2715, 30, kCable),
        piece("Shape14", 2, fr, 6565, 5160, 2715, 30, kBoxBorder),
        outline("Shape22", -1, fr, 8265, 4470, 900, 600, kCable, 0xFFFFFF),
        piece("Shape34", -1, fr, 8565, 5070, 300, 90, kCable),
        piece("Shape35", -1, fr, 6445, 4035, 120, 345, kPlugBorder),
        piece("Shape36", -1, fr, 6565, 4215, 1500, 30, kPlug),
        row::label("lbTE", 0)
            .in(fr)
            .at(6610, 3660, 1700, 420)
            .caption("Test")
            .font("Arial", 18, true)
            .foreColor(kTextGrey)
            .backStyle(0),
        row::label("lbTE", 1)
            .in(fr)
            .at(6610, 4455, 2000, 420)
            .caption("Environment")
            .font("Arial", 14, true)
            .foreColor(kTextGrey)
            .backStyle(0),
        row::label("lbSeptum").in(fr).at(6565, 5190, 2715, 240).caption("Septum distance").alignment(2).backStyle(0),
        // the field meter in one of its three forms, and its cable or optical fibre
        piece("shCableK77", 0, fr, 2250, 1440, 5190, 45, kCable),
        piece("shCableK77", 1, fr, 2160, 1395, 90, 120, kCable),
        piece("shOptik", -1, fr, 2250, 1440, 5295, 45, kFibre, kCable).hidden(),
        row::pictureBox("pctFieldMeter").in(fr).at(7395, 525, 1155, 2490).toolTip(kFieldTip),
        outline("shFieldMeter", 5, "pctFieldMeter", 15, 15, 1125, 1185),
        piece("shFieldMeter", 6, "pctFieldMeter", 105, 420, 945, 330, kGreyFill, kBoxBorder),
        circle("shFieldMeter", 7, "pctFieldMeter", 150, 855, 180),
        circle("shFieldMeter", 8, "pctFieldMeter", 480, 855, 180),
        circle("shFieldMeter", 9, "pctFieldMeter", 390, 1860, 375, kCable),
        piece("Shape60", -1, "pctFieldMeter", 555, 1200, 45, 660, kCable),
        row::line("Line2", 0).in("pctFieldMeter").ends(0, 915, 105, 915),
        centred("lbFM", -1, "pctFieldMeter", 30, 90, 1095, 225, "Field meter").fontBold(),
        centred("lbFieldMeterName", -1, "pctFieldMeter", 30, 2265, 1095, 225, "Tarvo K77"),
        row::pictureBox("pctHx750").in(fr).at(7515, 1365, 1410, 1830).toolTip(kFieldTip).hidden(),
        circle("shHx750", 6, "pctHx750", 255, 60, 900, kCable),
        piece("shHx750", 7, "pctHx750", 675, 960, 60, 480, kCable),
        piece("shHx750", 8, "pctHx750", 435, 1440, 540, 180, kGreyFill, kBoxBorder),
        piece("shHx750", 9, "pctHx750", 330, 480, 750, 45, kCable),
        piece("shHx750", 10, "pctHx750", 690, 135, 45, 750, kCable),
        circle("shHx750", 11, "pctHx750", 630, 450, 150, kCable),
        piece("shLzc", 4, "pctHx750", 0, 1500, 435, 45, kFibre),
        row::line("Line3", 1).in("pctHx750").ends(0, 1522, 435, 1522),
        centred("lbHx750", -1, "pctHx750", 30, 1620, 1350, 210, "Tarvo Hx750"),
        row::pictureBox("pctLzc").in(fr).at(7515, 1020, 975, 1935).toolTip(kFieldTip).hidden(),
        outline("shLzc", 6, "pctLzc", 30, 30, 915, 1080),
        piece("shLzc", 7, "pctLzc", 120, 180, 735, 285, kGreyFill, kBoxBorder),
        circle("shLzc", 8, "pctLzc", 180, 600, 150),
        circle("shLzc", 9, "pctLzc", 630, 600, 150),
        piece("shLzc", 10, "pctLzc", 465, 1110, 45, 480, kFibre),
        piece("shLzc", 11, "pctLzc", 285, 1590, 405, 120, kGreyFill, kBoxBorder),
        row::line("Line1", 0).in("pctLzc").ends(0, 420, 30, 420),
        centred("lbLzc", -1, "pctLzc", 0, 1710, 975, 210, "Tarvo Lzc"),
        // the cover over the drawing until the first activation
        row::pictureBox("pctCover").in(fr).at(60, 60, 9495, 5490),
        row::image("Picture3").in("pctCover").at(0, 0, 9495, 5490).stretch(),
    };
    // Several rows are alternatives for one place. pctCoupler and pctCouplerDual share the same
    // rectangle, with the dual one shown first, and shOptik lies over the line of shCableK77(0).
    // Of the three field-meter boxes, pctHx750 and pctLzc start hidden. Code that shows one form
    // has to hide the others. The cover is kept as the last box, after the pieces it lies over.
    return t;
}

// ---- the set-up table panel -------------------------------------------------------------------------------

ControlTable radiatedSetupTablePanel() {
    ControlTable t = windows::conductedSetupTablePanel();
    t.row("frTable(0)").at(45, 30, 6330, 6015).caption("Measures ");
    t.row("gridMakeTable(0)").at(165, 270, 5985, 5535);
    // Grid 1 spans 210 to 3015 and grid 0 spans 165 to 6150, so they overlap and cannot be seen
    // side by side.
    t.row("gridMakeTable(1)").at(210, 255, 2805, 5145);
    return t;
}

// ---- timers of the run ------------------------------------------------------------------------------------

ControlTable radiatedTimers() {
    ControlTable t = windows::conductedTimers();
    // Handlers of this window cannot rely on these two timers, which exist in the conducted table.
    t.remove("TimerCWDwell");
    t.remove("TimerCostPw");
    t.row("TimerLoggin").interval(1000);
    return t;
}

// The menus and regions come first, as the later parts hang their controls on them: frComponents
// goes into pctComponents and the tab pages into SSTMain and SSTConfig. The status labels are
// changed last because their rows come from the tab tables and must already be in the joined one.
ControlTable aerixWindowTable() {
    ControlTable t = radiatedMenus();
    t.add(radiatedRegions());
    t.add(radiatedDiagram());
    t.add(radiatedSetupTablePanel());
    t.add(radiatedSetupTableTab());
    t.add(radiatedMeasureTab());
    t.add(radiatedSetupsTab());
    t.add(radiatedComponentsTab());
    t.add(radiatedSettingsTab());
    t.add(radiatedTimers());
    // the status lines change several times a step: opaque, so a change repaints the line alone and
    // not the frames and the window behind it
    for (int i : {0, 1}) t.row(QStringLiteral("lbStatus(%1)").arg(i)).backColor(vbButtonFace).backStyle(1);
    return t;
}

}  // namespace tarvo::radiated
