/*
 * Describes the window's controls as rows of a table, with name, place, caption and starting
 * state, from which the form is built. vurizorControlTable joins five groups, from the menus to
 * the timers, and the larger groups are put together from page functions and small helpers for
 * repeated shapes. A row names its parent by text, as "name(index)" for an indexed control, and
 * stands after the parent's own row. Positions are in twips and relative to the parent. Names,
 * indexes and page numbers are a contract with the code that looks controls up, so a change here
 * has to be made there too.
 */
#include "automotive/window/windowtable.h"

#include "charts/charthost.h"
#include "charts/chartpanel.h"
#include "platform/forms/units.h"

namespace tarvo::automotive {

namespace {

// Colours of the set-up drawing.
constexpr qint64 kDrawingBack = RGB(255, 255, 255);
// The neutral back of generator, amplifier, couplers, attenuators, adapters and the AE and EUT
// boxes.
constexpr qint64 kBoxBack = RGB(224, 224, 224);
// Marks what measures: the power meters, the two boxes inside the stripline and the small
// current-probe label on the clamp.
constexpr qint64 kMeterBack = RGB(255, 255, 192);
// The two BCI coupling devices, pctDevice(0) and pctDevice(1).
constexpr qint64 kDeviceBack = RGB(192, 224, 255);
// The two stripline drawings, pctDevice(2) and pctDevice(3).
constexpr qint64 kStripBack = RGB(208, 240, 208);
// The signal path from the generator to the coupling device and the harness. It is the default
// colour of cable(), so a row that names no colour belongs to this path.
constexpr qint64 kCable = RGB(0, 0, 0);
// The measuring lines to the power meters, and the short lines inside the stripline. It is passed
// to cable() explicitly to keep them apart from the signal path.
constexpr qint64 kPmCable = RGB(0, 0, 192);

// Draws a wire as a thin filled bar; a bend is made from several bars that overlap at the corner.
// The ends are plain numbers and do not follow the boxes. For example, shGenCon starts at 1740,
// the generator's right edge (240 + 1500), and its width of 360 takes it to 2100, the amplifier's
// left edge. An index of -1 is for a control that other rows name without parentheses.
ControlSpec cable(const QString& name, int index, const QString& parent, double l, double t, double w, double h,
                  qint64 colour = kCable) {
    // Border and fill take the same colour, so the bar looks like one solid line even at a
    // thickness of 30 or 45 twips.
    return row::shape(name, index)
        .in(parent)
        .at(l, t, w, h)
        .shape(0)
        .fillStyle(0)
        .fillColor(colour)
        .borderColor(colour);
}

// Makes an instrument block as a bordered container, not just a rectangle, so that its captions
// can name it as their parent and be placed from its own corner. Hiding the box then hides its
// captions, and moving it takes them along; the wires outside it stay where they are.
ControlSpec box(const QString& name, int index, const QString& parent, double l, double t, double w, double h,
                qint64 back) {
    return row::pictureBox(name, index).in(parent).at(l, t, w, h).backColor(back).borderStyle(1);
}

// The height is fixed at 240 twips, one line of text, so a longer text needs a wider caption and
// not a second line. The background is not opaque, so the colour of the box underneath shows
// through and the same helper serves boxes of any colour.
ControlSpec caption(const QString& name, int index, const QString& parent, double l, double t, double w,
                    const QString& text) {
    return row::label(name, index).in(parent).at(l, t, w, 240).caption(text).alignment(2).backStyle(0);
}

}  // namespace

// ---- menus ---------------------------------------------------------------------------------------

ControlTable menuRows() {
    // The table starts with the File root because the entries added below name it as their parent.
    ControlTable t{row::menu("mnuFile").caption("&File")};
    // The place in this list becomes the index of mnuFileChilds, and "-" makes a separator that
    // uses up an index as well. Counting from 0, "Limits" is 5, "Display" is 10 and "E&xit" is 12.
    // The submenus below hang on 5 and 10, so an entry put in the middle would move them to the
    // wrong parent. The EUT monitoring entry avoids this: it has a name of its own and is placed
    // by insertAfter, which leaves the 13 indexes alone.
    const char* items[] = {"Open Setting", "-", "&Save setting", "Save setting &as...", "-",
                           "Limits",       "-", "Save sweep",    "Load sweep",          "-",
                           "Display",      "-", "E&xit"};
    // The bound has to equal the number of texts above: a larger one reads past the end of the
    // array, a smaller one drops the last entries, beginning with Exit.
    for (int i = 0; i < 13; ++i)
        t.add(row::menu("mnuFileChilds", i).in("mnuFile").caption(QString::fromLatin1(items[i])));
    // the EUT monitoring of the settings file in use, beside Display
    t.insertAfter("mnuFileChilds(10)", {row::menu("mnuEutMonitoring").in("mnuFile").caption("EUT monitoring...")});
    // "Limits" and "Display" get their submenus by naming the indexed entry as parent. The three
    // mnuView indexes are the views that ShowView takes: 0 chart, 1 set-up drawing, 2 table. The
    // two pop-up roots, mnuChkInstr and mnuChkDev, have no parent and would stand in the menu bar
    // beside File and View, so they are hidden; their entries are not.
    t.add({
        row::menu("mnuShowLimit").in("mnuFileChilds(5)").caption("Show"),
        row::menu("mnuLimitSep").in("mnuFileChilds(5)").caption("-"),
        row::menu("mnuNewLimit").in("mnuFileChilds(5)").caption("New"),
        row::menu("mnuOpenLimit").in("mnuFileChilds(5)").caption("Open"),
        row::menu("mnuDefault").in("mnuFileChilds(10)").caption("Default color"),
        row::menu("mnuViewRoot").caption("Vie&w"),
        row::menu("mnuView", 0).in("mnuViewRoot").caption("Chart"),
        row::menu("mnuView", 1).in("mnuViewRoot").caption("Setup"),
        row::menu("mnuView", 2).in("mnuViewRoot").caption("Table"),
        // pop-up menus of the instrument grids
        row::menu("mnuChkInstr").caption("Check instruments").hidden(),
        row::menu("mnuAdd").in("mnuChkInstr").caption("Add new"),
        row::menu("mnuModify").in("mnuChkInstr").caption("Modify"),
        row::menu("mnuChkSep", 0).in("mnuChkInstr").caption("-"),
        row::menu("mnuRemove").in("mnuChkInstr").caption("Remove"),
        row::menu("mnuChkSep", 1).in("mnuChkInstr").caption("-"),
        row::menu("mnuChkDevice").in("mnuChkInstr").caption("Check Device"),
        row::menu("mnuChkDev").caption("Check DeviceCP").hidden(),
        row::menu("mnuAddDev").in("mnuChkDev").caption("Add new"),
        row::menu("mnuModifyDev").in("mnuChkDev").caption("Modify"),
        row::menu("mnuChkDevSep").in("mnuChkDev").caption("-"),
        row::menu("mnuRemoveDev").in("mnuChkDev").caption("Remove"),
    });
    return t;
}

// ---- the display area: set-up drawing, chart, level-table area --------------------------------------

ControlTable componentsDrawingRows() {
    // The parent of most of the drawing. It holds the set-ups of all test methods at once, and
    // several controls lie on the same spot: pctCoupler(0) and (1) at 6270, 480, and pctDevice(2)
    // and (3) at 2700, 3300. One of such a pair is hidden here or both are, and whoever shows one
    // has to hide the other. The indexes do not follow the reading order: pctPM(3) is forward, (1)
    // reverse, (0) the monitor and (2) the monitor of the table-making set-up, while the lbPM
    // captions have a numbering of their own.
    const QString fr = QStringLiteral("frComponents");
    // Wires and boxes fit by their numbers alone. The coupler ends at 6270 + 1260 = 7530, where
    // both power-meter lines start; the forward line turns at 7800 and, 180 wide, reaches pctPM(3)
    // at 7980. A box that moves therefore needs its bars moved too. pctAtt(1) works the same way:
    // it starts at 900 inside pctPM(0), which is 885 high, so it stays out of sight until that box
    // is made at least 900 + 480 = 1380 high.
    ControlTable t{
        row::pictureBox("pctComponents").at(30, 30, 9765, 6195).backColor(kDrawingBack),
        row::frame("frComponents").in("pctComponents").at(0, 0, 9600, 5700).caption("").borderStyle(0),

        // generator and amplifier
        box("pctGenerator", -1, fr, 240, 420, 1500, 900, kBoxBack),
        caption("lbGenerale", 0, "pctGenerator", 60, 90, 1380, "Generator"),
        caption("lbGenName", -1, "pctGenerator", 60, 480, 1380, "Dummy Gen"),
        cable("shGenCon", -1, fr, 1740, 840, 360, 60),
        box("pctAmplifer", -1, fr, 2100, 420, 1500, 900, kBoxBack),
        caption("lbGenerale", 1, "pctAmplifer", 60, 90, 1380, "Amplifer"),
        caption("lbAmpliGain", -1, "pctAmplifer", 60, 360, 1380, "TarvoQ70"),
        caption("lbAmpliName", -1, "pctAmplifer", 60, 600, 1380, ""),
        cable("shAmpliCon", 1, fr, 3600, 840, 2670, 60),

        // directional coupler (two variants) and the power meters at its ports
        box("pctCoupler", 0, fr, 6270, 480, 1260, 780, kBoxBack).toolTip("Click here to change the Coupler parameter."),
        caption("lbGenerale", 2, "pctCoupler(0)", 30, 60, 1200, "RF Dir. Coupler"),
        caption("lbFwdCoupling", 0, "pctCoupler(0)", 30, 300, 1200, "-40 dB"),
        caption("lbRevCoupling", 0, "pctCoupler(0)", 30, 510, 1200, "-40 dB"),
        box("pctCoupler", 1, fr, 6270, 480, 1260, 780, kBoxBack)
            .toolTip("Click here to change the Coupler parameter.")
            .hidden(),
        caption("lbGenerale", 3, "pctCoupler(1)", 30, 60, 1200, "RF Dir. Coupler"),
        caption("lbFwdCoupling", 1, "pctCoupler(1)", 30, 360, 1200, "-40 dB"),
        cable("shWirePMFwd", 0, fr, 7530, 600, 300, 45, kPmCable),
        cable("shWirePMFwd", 1, fr, 7800, 420, 45, 225, kPmCable),
        cable("shWirePMFwd", 2, fr, 7800, 420, 180, 45, kPmCable),
        box("pctPM", 3, fr, 7980, 120, 1320, 600, kMeterBack).toolTip("Click here to change the Power Meters type."),
        caption("lbPM", 4, "pctPM(3)", 30, 150, 1260, "Fwd"),
        cable("shWirePMRev", 0, fr, 7530, 1080, 300, 45, kPmCable),
        cable("shWirePMRev", 1, fr, 7800, 1080, 45, 510, kPmCable),
        cable("shWirePMRev", 2, fr, 7800, 1545, 180, 45, kPmCable),
        box("pctPM", 1, fr, 7980, 1260, 1320, 600, kMeterBack).toolTip("Click here to change the Power Meters type."),
        caption("lbPM", 1, "pctPM(1)", 30, 150, 1260, "Rev"),
        caption("lbPM", 7, fr, 7860, 1920, 1560, "Power Meter"),
        caption("lbPM", 5, fr, 7860, 2160, 1560, "SN0000"),
        caption("lbPM", 6, fr, 7860, 2400, 1560, "SN0001"),

        // the cable from the coupler to the coupling device, with its attenuator
        cable("shCoupCon", 0, fr, 6870, 1260, 60, 2235),
        cable("shCoupCon", 1, fr, 4965, 3435, 1965, 60),
        cable("shClampCon", 2, fr, 4965, 3495, 60, 225),
        cable("shClampCon", 0, fr, 4965, 3720, 60, 705).hidden(),
        cable("shClampCon", 3, fr, 4905, 3720, 180, 705),
        box("pctAtt", 0, fr, 4830, 3840, 660, 480, kBoxBack),
        caption("lbAtt", 0, "pctAtt(0)", 0, 120, 640, "6 dB"),

        // the monitor power meter of the closed loop, with its attenuator shown when it is made tall
        cable("shCablePM", 1, fr, 2220, 1455, 3900, 45, kPmCable),
        cable("shCablePM", 2, fr, 6075, 1455, 45, 2160, kPmCable),
        cable("shCablePM", 0, fr, 2220, 1455, 45, 2865, kPmCable),
        caption("lbPM", 8, fr, 5520, 2685, 1560, "Power Meter"),
        caption("lbPM", 0, fr, 5520, 2940, 1560, "SN0002"),
        box("pctPM", 0, fr, 5700, 3540, 900, 885, kMeterBack).toolTip("Click here to change the Power Meters type."),
        caption("lbPM", 2, "pctPM(0)", 30, 120, 840, "Mon P.M."),
        box("pctAtt", 1, "pctPM(0)", 90, 900, 720, 480, kBoxBack),
        caption("lbAtt", 1, "pctAtt(1)", 0, 120, 700, "0 dB"),

        // coupling devices: BCI probe alone, and with the current probe
        box("pctDevice", 0, fr, 4800, 4425, 1200, 900, kDeviceBack),
        row::shape("shDevice0").in("pctDevice(0)").at(60, 60, 1080, 780).shape(0).borderColor(0xFF0000).borderWidth(2),
        row::line("lnDevice").in("pctDevice(0)").ends(60, 450, 1140, 450).borderColor(0xFF0000).borderWidth(2),
        caption("lbDevice", 4, "pctDevice(0)", 60, 180, 1080, "Coupling"),
        caption("lbDevice", 5, "pctDevice(0)", 60, 540, 1080, " Device"),
        box("pctDevice", 1, fr, 4770, 4425, 1300, 900, kDeviceBack).hidden(),
        row::shape("shDevice1", 0)
            .in("pctDevice(1)")
            .at(60, 60, 700, 780)
            .shape(0)
            .fillStyle(0)
            .fillColor(0xE0E0E0)
            .borderColor(kCable),
        caption("lbDevice", 7, "pctDevice(1)", 60, 180, 700, "Clamp"),
        caption("lbDevice", 6, "pctDevice(1)", 60, 540, 700, "Device"),
        row::label("pctCurrProbe")
            .in("pctDevice(1)")
            .at(820, 300, 420, 300)
            .caption("CP")
            .alignment(2)
            .borderStyle(1)
            .backStyle(1)
            .backColor(kMeterBack),
        caption("lbDevName", -1, fr, 4860, 5370, 1500, "----"),
        caption("lbCPName", -1, fr, 6135, 5370, 1500, "----").hidden(),

        // adapters of the table-making set-up: load, and the monitor power meter with its attenuator
        box("pctAdapter", 2, fr, 3495, 4410, 900, 700, kBoxBack).hidden(),
        caption("lbGenerale", 5, "pctAdapter(2)", 30, 30, 840, "Load"),
        row::line("lnLoad", 0).in("pctAdapter(2)").ends(150, 200, 750, 200).borderColor(kCable),
        row::line("lnLoad", 1).in("pctAdapter(2)").ends(150, 350, 750, 350).borderColor(kCable),
        row::line("lnLoad", 2).in("pctAdapter(2)").ends(150, 500, 750, 500).borderColor(kCable),
        box("pctAdapter", 1, fr, 6045, 4425, 2200, 900, kBoxBack).hidden().toolTip("Adapter 150-50 ohm & Load 50 ohm"),
        caption("lbGenerale", 4, "pctAdapter(1)", 1500, 600, 660, "Adapter"),
        box("pctAtt", 2, "pctAdapter(1)", 315, 165, 540, 480, kBoxBack).hidden(),
        caption("lbAtt", 2, "pctAtt(2)", 0, 120, 520, "0 dB"),
        box("pctPM", 2, "pctAdapter(1)", 315, -90, 1200, 900, kMeterBack),
        caption("lbPM", 3, "pctPM(2)", 30, 300, 1140, "Monitor P.M."),

        // stripline: with the field probe (calibration) and with the cable harness (test)
        box("pctDevice", 2, fr, 2700, 3300, 4200, 1500, kStripBack).hidden(),
        caption("lbGenerale", 6, "pctDevice(2)", 60, 60, 4080, "Stripline"),
        box("pctHx750", -1, "pctDevice(2)", 1500, 600, 1200, 600, kMeterBack).hidden(),
        caption("lbHx750", -1, "pctHx750", 30, 180, 1140, ""),
        box("pctLzc", -1, "pctDevice(2)", 2900, 600, 1200, 600, kMeterBack).hidden(),
        caption("lbLzc", -1, "pctLzc", 30, 180, 1140, ""),
        cable("shLzc", 0, "pctDevice(2)", 2700, 870, 200, 30, kPmCable).hidden(),
        cable("shLzc", 1, "pctDevice(2)", 3470, 1200, 30, 240, kPmCable).hidden(),
        box("pctDevice", 3, fr, 2700, 3300, 4200, 1500, kStripBack).hidden(),
        caption("lbStripLine", 1, "pctDevice(3)", 60, 60, 4080, "Stripline"),

        // auxiliary equipment, equipment under test and the harness between them
        box("pctAE_EUT", 0, fr, 1800, 4500, 1200, 700, kBoxBack),
        caption("lbAE_EUT", 0, "pctAE_EUT(0)", 30, 220, 1140, "AE"),
        box("pctAE_EUT", 1, fr, 7800, 4500, 1200, 700, kBoxBack),
        caption("lbAE_EUT", 1, "pctAE_EUT(1)", 30, 220, 1140, "EUT"),
        cable("shEUTCon", -1, fr, 3000, 4830, 4800, 60),

        // the cover that hides the drawing while the window is built
        row::pictureBox("pctCover").in(fr).at(0, 0, 9480, 5880).backColor(kDrawingBack),

        // the level-table area: the measures of a table-making run and the table in use
        row::pictureBox("pctSetupTable").at(30, 30, 9765, 6195).hidden(),
        row::frame("frTable", 0).in("pctSetupTable").at(60, 15, 3225, 6015).caption("Measures"),
        row::grid("gridMakeTable", 0).in("frTable(0)").at(60, 240, 3105, 5415).cells(2, 2, 1, 1),
        row::frame("frTable", 1).in("pctSetupTable").at(6420, 15, 3225, 5565).caption("Result Table"),
        row::grid("gridMakeTable", 1).in("frTable(1)").at(60, 240, 3105, 4965).cells(2, 2, 1, 1),
    };
    // The chart gets the same rectangle as pctComponents and pctSetupTable above. The three are
    // the views of one display area and cover each other exactly, so only one may be visible at a
    // time.
    t.add(charts::chartControlTable(30, 30, 9765, 6195));
    // row() finds the chart's row by name, so the chart's rows have to be in the table already.
    // With pctSetupTable hidden in its own row, the set-up drawing is the view the window starts
    // with.
    t.row("pctGraph").hidden();
    return t;
}

// ---- SSTConfig: set-ups, components, settings ------------------------------------------------------

namespace {

// The page pairs each standard on the left with its methods on the right. The optVurizor indexes
// are 2, 3 and 5, so a loop over them must not expect a run from 0. B C I, index 2, is the method
// chosen at the start; neither standard is marked here, so that choice has to come from the code
// that loads the window.
ControlTable setupsPage() {
    // Page 0 of SSTConfig. The frames start at 420 to keep clear of the tabs, and the second ends
    // at 3540 + 6060 = 9600, inside the strip's 9780. Frames 1 and 3 lie in frame 0, and 6 and 7
    // in frame 2, so a new frame needs an unused index and its row below that of its parent.
    return {
        row::frame("frSetups", 0).in("SSTConfig", 0).at(120, 420, 3300, 2340).caption("Standard"),
        row::frame("frSetups", 1).in("frSetups(0)").at(120, 300, 3060, 900).caption(""),
        row::option("optAuto06").in("frSetups(1)").at(120, 300, 2760, 375).caption("ISO 11452 - 4"),
        row::frame("frSetups", 3).in("frSetups(0)").at(120, 1260, 3060, 900).caption(""),
        row::option("optStripLineAuto").in("frSetups(3)").at(120, 300, 2760, 375).caption("ISO 11452 - 5"),
        row::frame("frSetups", 2).in("SSTConfig", 0).at(3540, 420, 6060, 2340).caption("Test method"),
        row::frame("frSetups", 6).in("frSetups(2)").at(120, 300, 2880, 1500).caption("ISO 11452 - 4"),
        row::option("optVurizor", 2)
            .in("frSetups(6)")
            .at(120, 360, 2640, 375)
            .caption("B C I")
            .toolTip("Not less than 12 of all grid points")
            .value(1),
        row::option("optVurizor", 3).in("frSetups(6)").at(120, 840, 2640, 375).caption("B C I + Current Probe"),
        row::frame("frSetups", 7).in("frSetups(2)").at(3060, 300, 2880, 1500).caption("ISO 11452 - 5"),
        row::option("optVurizor", 5).in("frSetups(7)").at(120, 360, 2640, 375).caption("Stripline"),
    };
}

ControlTable componentsPage() {
    // The tab order is the page number that the rows below use, so a tab may be renamed freely but
    // not moved without them.
    ControlTable t{row::tabStrip("SSTComp")
                       .in("SSTConfig", 1)
                       .at(0, 360, 9780, 2520)
                       .tabs({"Generators", "Power Meters", "Field Meters", "Devices", "Current Probes", "Others"})
                       .currentTab(0)};
    // The kind serves as grid index and as page number, so both follow the tab texts: 0
    // generators, 1 power meters, 2 field meters, 3 devices, 4 current probes. The loop stops at 5
    // because the last page, "Others", holds single entries and no grid. The grids start alike;
    // their columns and contents are filled in later.
    for (int kind = 0; kind < 5; ++kind)
        t.add(row::grid("GridComps", kind)
                  .in("SSTComp", kind)
                  .at(90, 420, 9600, 2010)
                  .cells(1, 11, 1, 0)
                  .toolTip("Double click to select"));
    // The starting texts agree with the captions of the set-up drawing and should be changed
    // together with them: tbAtt "6" with "6 dB" in lbAtt(0), tbPMAtt "0" with "0 dB" in lbAtt(1),
    // and the couplings "40" with "-40 dB", where the drawing adds the sign. Both attenuator boxes
    // and their units start disabled, to match check boxes that are not ticked; the code that
    // handles a tick has to enable the box and its unit as a pair.
    t.add({
        row::frame("frOther", 0).in("SSTComp", 5).at(120, 420, 2220, 960).caption("Amplifier"),
        row::label("lbOther", 0).in("frOther(0)").at(120, 300, 1900, 240).caption("Gain / name"),
        row::textBox("tbAmpliGain").in("frOther(0)").at(120, 540, 1980, 315).text("TarvoQ70"),
        row::frame("frOther", 1).in("SSTComp", 5).at(120, 1440, 2220, 960).caption("Environment impedance"),
        row::option("optEnvImp", 0).in("frOther(1)").at(120, 300, 1900, 270).caption("150 ohm").value(1),
        row::option("optEnvImp", 1).in("frOther(1)").at(120, 600, 1900, 270).caption("50 ohm"),
        row::frame("frOther", 2).in("SSTComp", 5).at(2460, 420, 2220, 960).caption("Attenuator"),
        row::checkBox("chkAtten").in("frOther(2)").at(120, 300, 1980, 270).caption("Enabled"),
        row::textBox("tbAtt").in("frOther(2)").at(120, 580, 900, 315).text("6").disabled(),
        row::label("Label3", 8).in("frOther(2)").at(1080, 610, 400, 240).caption("dB").disabled(),
        row::frame("frOther", 3).in("SSTComp", 5).at(2460, 1440, 2220, 960).caption("P.M. Attenuator"),
        row::checkBox("chkPMAtt").in("frOther(3)").at(120, 300, 1980, 270).caption("Enabled"),
        row::textBox("tbPMAtt").in("frOther(3)").at(120, 580, 900, 315).text("0").disabled(),
        row::label("Label3", 0).in("frOther(3)").at(1080, 610, 400, 240).caption("dB").disabled(),
        row::frame("frCoupler").in("SSTComp", 5).at(4800, 420, 3600, 1440).caption("RF Directional Coupler"),
        row::label("lbCoupler", 0).in("frCoupler").at(120, 360, 1700, 240).caption("Forward Coupling "),
        row::textBox("tbFwdCoupling").in("frCoupler").at(1860, 330, 900, 315).text("40"),
        row::label("lbCoupler", 1).in("frCoupler").at(2820, 360, 400, 240).caption("dB"),
        row::label("lbCoupler", 3).in("frCoupler").at(120, 840, 1700, 240).caption("Reverse Coupling "),
        row::textBox("tbRevCoupling").in("frCoupler").at(1860, 810, 900, 315).text("40"),
        row::label("lbCoupler", 2).in("frCoupler").at(2820, 840, 400, 240).caption("dB"),
    });
    return t;
}

ControlTable measurePage() {
    // The inner strip that holds this page. The rows go to its page 0, "Measure", so configTabRows
    // has to add the strip before it calls this function.
    const QString p = QStringLiteral("SSTSettings");
    // The Level frame holds two sets of entries on the same lines. The limit list with its
    // tolerance is visible; tbLimit, cmdShowLimit and the power limit factor are hidden and would
    // overlap it, so a switch has to turn one set off and the other on. optPeakConservation ends
    // at 1020 + 270 = 1290 in a frame 1065 high and needs a taller frame to be seen. The "%"
    // beside the step goes with the ticked chkStep, so the two must change together. cmdCW is a
    // check box, so it can hold its on or off state.
    return {
        row::label("lbNewMultiscan").in(p, 0).at(120, 400, 4000, 240).caption("Multiscan Parameters").hidden(),
        row::frame("frSettingsMeasure", 0).in(p, 0).at(120, 640, 3600, 1800).caption("Frequency"),
        row::label("lbFreq", 0).in("frSettingsMeasure(0)").at(120, 330, 600, 240).caption("Start"),
        row::textBox("tbFreqStart").in("frSettingsMeasure(0)").at(780, 300, 1100, 315).text("0.150"),
        row::label("lbFreqU", 0).in("frSettingsMeasure(0)").at(1920, 330, 500, 240).caption("MHz"),
        row::label("lbFreq", 1).in("frSettingsMeasure(0)").at(120, 690, 600, 240).caption("Stop"),
        row::textBox("tbFreqStop").in("frSettingsMeasure(0)").at(780, 660, 1100, 315).text("400.000"),
        row::label("lbFreqU", 1).in("frSettingsMeasure(0)").at(1920, 690, 500, 240).caption("MHz"),
        row::label("lbFreq", 2).in("frSettingsMeasure(0)").at(120, 1050, 600, 240).caption("Step"),
        row::textBox("tbFreqStep").in("frSettingsMeasure(0)").at(780, 1020, 1100, 315).text("1.0"),
        row::label("lbFreqU", 2).in("frSettingsMeasure(0)").at(1920, 1050, 500, 240).caption("%").fontName("Arial"),
        row::checkBox("chkStep").in("frSettingsMeasure(0)").at(2460, 1020, 1020, 300).caption("in %").value(1),
        row::label("lbCW").in("frSettingsMeasure(0)").at(120, 1410, 600, 240).caption("CW"),
        row::textBox("tbCW").in("frSettingsMeasure(0)").at(780, 1380, 1100, 315).text("900.000"),
        row::label("lbFreqU", 3).in("frSettingsMeasure(0)").at(1920, 1410, 500, 240).caption("MHz"),
        row::checkBox("cmdCW").in("frSettingsMeasure(0)").at(2460, 1365, 1020, 345).caption("CW OFF"),

        row::frame("frSettingsMeasure", 3).in(p, 0).at(3780, 640, 2000, 1800).caption(""),
        row::label("lbDwell").in("frSettingsMeasure(3)").at(120, 300, 1800, 240).caption("Dwell Time"),
        row::textBox("tbDwell").in("frSettingsMeasure(3)").at(120, 560, 1000, 315).text("1000"),
        row::label("lbDwellUnit").in("frSettingsMeasure(3)").at(1180, 590, 400, 240).caption("ms"),
        row::label("lbDwell2Step").in("frSettingsMeasure(3)").at(120, 990, 1800, 240).caption("2° Sweep Dwell Time"),
        row::textBox("tbDwell2Step").in("frSettingsMeasure(3)").at(120, 1250, 1000, 315).text("1000"),
        row::label("lbDwell2StepUnit").in("frSettingsMeasure(3)").at(1180, 1280, 400, 240).caption("ms"),

        row::frame("frSettingsMeasure", 1).in(p, 0).at(5840, 400, 2100, 1065).caption("Level"),
        row::label("lbLimit", 0).in("frSettingsMeasure(1)").at(120, 330, 700, 240).caption("Limit"),
        row::comboBox("cbLimit").in("frSettingsMeasure(1)").at(840, 300, 780, 315).style(0).text("30"),
        row::label("lbLimit", 2).in("frSettingsMeasure(1)").at(1660, 330, 380, 240).caption("V/m"),
        row::label("lbLimit", 1).in("frSettingsMeasure(1)").at(120, 690, 700, 240).caption("Tolerance"),
        row::textBox("tbToller").in("frSettingsMeasure(1)").at(840, 660, 780, 315).text("2.5"),
        row::label("lbLimit", 3).in("frSettingsMeasure(1)").at(1660, 690, 380, 240).caption("V/m"),
        row::textBox("tbLimit").in("frSettingsMeasure(1)").at(120, 300, 1440, 315).text("").locked().hidden(),
        row::button("cmdShowLimit").in("frSettingsMeasure(1)").at(1600, 300, 400, 315).caption("...").hidden(),
        row::label("lbLimit", 4)
            .in("frSettingsMeasure(1)")
            .at(120, 690, 1300, 240)
            .caption("Power limit factor")
            .hidden(),
        row::textBox("tbPWMulti").in("frSettingsMeasure(1)").at(1440, 660, 380, 315).text("4").locked().hidden(),
        row::label("lbLimit", 5).in("frSettingsMeasure(1)").at(1860, 690, 200, 240).caption("x").hidden(),
        row::checkBox("optPeakConservation")
            .in("frSettingsMeasure(1)")
            .at(120, 1020, 1900, 270)
            .caption("Peak conservation")
            .hidden(),

        row::frame("frSettingsMeasure", 2).in(p, 0).at(8000, 400, 1700, 1200).caption("Modulation"),
        row::comboBox("cbModName").in("frSettingsMeasure(2)").at(120, 300, 1460, 315).style(2),
        row::label("lbDepth").in("frSettingsMeasure(2)").at(120, 750, 600, 240).caption("Depth"),
        row::textBox("tbDepth").in("frSettingsMeasure(2)").at(720, 720, 560, 315).text("80"),
        row::label("lbDepthPerc").in("frSettingsMeasure(2)").at(1320, 750, 250, 240).caption("%"),

        row::frame("frSettingsMeasure", 5).in(p, 0).at(8000, 1640, 1700, 800).caption("Multiscan"),
        row::checkBox("optMultiscan").in("frSettingsMeasure(5)").at(120, 330, 860, 270).caption("Enabled").disabled(),
        row::button("cmdSetupMultiscan").in("frSettingsMeasure(5)").at(1000, 300, 600, 345).caption("Setup"),
    };
}

ControlTable breakPointsPage() {
    ControlTable t;
    // Six triples of label, frequency and comment share the index i. The sixth is made too, though
    // it stays invisible, so code that goes through all six entries of the record finds a control
    // for each.
    for (int i = 0; i < 6; ++i) {
        // Rows are 330 twips apart and 300 high. The fifth, i = 4, starts at 420 + 1320 = 1740 and
        // ends at 2040, well inside the strip's 2520.
        const double top = 420 + 330 * i;
        const bool shown = i < 5;  // the sixth break point is kept in the record but never shown
        // The text counts from 1 while the index counts from 0: lbBrkStop(0) reads "Stop 1". The
        // label sits 30 twips lower than the boxes so that its text lines up with theirs.
        t.add(row::label("lbBrkStop", i)
                  .in("SSTSettings", 1)
                  .at(120, top + 30, 900, 240)
                  .caption(QStringLiteral("Stop ") + QString::number(i + 1))
                  .visible(shown));
        // Starts as "---", not as an empty text or a zero, so code that reads the box must be
        // ready for something that is not a number.
        t.add(row::textBox("TxtStop", i).in("SSTSettings", 1).at(1080, top, 1300, 300).text("---").visible(shown));
        // The comment is limited to 20 characters and also starts as "---".
        t.add(row::textBox("TxtCommentStop", i)
                  .in("SSTSettings", 1)
                  .at(2460, top, 3300, 300)
                  .text("---")
                  .maxLength(20)
                  .visible(shown));
    }
    return t;
}

}  // namespace

ControlTable configTabRows() {
    // The strip sits directly under the display area, which ends at 30 + 6195 = 6225. Its lower
    // edge, 6225 + 2880 = 9105, is level with that of SSTMain. Changing the height of the display
    // area means moving this strip as well.
    ControlTable t{
        row::tabStrip("SSTConfig").at(0, 6225, 9780, 2880).tabs({"Setups", "Components", "Settings"}).currentTab(0),
    };
    t.add(setupsPage());
    t.add(componentsPage());
    // Added before the three calls that fill it, because their rows name SSTSettings as parent. It
    // takes all the room of page 2 below the outer tabs: 360 + 2520 is the 2880 of SSTConfig.
    t.add(row::tabStrip("SSTSettings")
              .in("SSTConfig", 2)
              .at(0, 360, 9780, 2520)
              .tabs({"Measure", "Break points", "Charts"})
              .currentTab(0));
    t.add(measurePage());
    t.add(breakPointsPage());
    // The chart settings come from the shared chart code, which is told the program, the strip and
    // the page to fill. The 2 is the place of "Charts" in the tab list above and has to follow it
    // if the tabs change.
    t.add(charts::chartPanelControlTable(model::App::Automotive, QStringLiteral("SSTSettings"), 2));
    return t;
}

// ---- SSTMain: the set-up table and the run panel -----------------------------------------------------

namespace {

ControlTable setupTablePage() {
    // Rows that pass p stand directly on page 0 of SSTMain; the others are placed inside a frame
    // of that page.
    const QString p = QStringLiteral("SSTMain");
    // frSetupTable(0), (1) and (2) share the corner 60, 1200 and are alternatives: the editor, the
    // table-making sweep and the test frame. The first two are hidden and neither optTable is
    // chosen, so the page opens with the test frame. The tallest, the sweep, ends at 1200 + 4260 =
    // 5460, just above the table information at 5520, which stays visible under any of them. Code
    // that shows one of the three has to hide the other two.
    ControlTable t{
        row::frame("frTableMode").in(p, 0).at(60, 420, 4140, 720).caption("Table"),
        row::option("optTable", 0).in("frTableMode").at(120, 300, 1800, 300).caption("Edit table"),
        row::option("optTable", 1).in("frTableMode").at(1980, 300, 2100, 300).caption("Make automatic table"),

        // the table editor
        row::frame("frSetupTable", 0).in(p, 0).at(60, 1200, 4140, 2760).caption("").hidden(),
        row::frame("frEdit").in("frSetupTable(0)").at(60, 120, 4020, 1260).caption("Modify"),
        row::label("lbEditLevel").in("frEdit").at(120, 360, 700, 240).caption("Level"),
        row::textBox("tbEditLevel").in("frEdit").at(840, 330, 1500, 315).text(""),
        row::button("cmdEditRemove").in("frEdit").at(2400, 300, 1500, 375).caption("Remove").disabled(),
        row::button("cmdEditFillTable").in("frEdit").at(120, 780, 1800, 375).caption("Fill Table"),
        row::button("cmdEditClearTable").in("frEdit").at(2040, 780, 1860, 375).caption("Clear Table"),
        row::frame("frDisk").in("frSetupTable(0)").at(60, 1440, 4020, 1200).caption("Disk"),
        row::button("cmdEditLoad").in("frDisk").at(120, 300, 1800, 375).caption("Load"),
        row::button("cmdEditSave").in("frDisk").at(2040, 300, 1860, 375).caption("Save"),
        row::button("cmdEditErase").in("frDisk").at(120, 720, 1800, 375).caption("Erase"),
        row::button("cmdEditLoadBrowse").in("frDisk").at(2040, 720, 1860, 375).caption("Load & Browse"),

        // the table-making sweep
        row::frame("frSetupTable", 1).in(p, 0).at(60, 1200, 4140, 4260).caption("").hidden(),
        row::label("lbMakeFile").in("frSetupTable(1)").at(120, 150, 1500, 240).caption("Table name"),
        row::textBox("tbMakeFile").in("frSetupTable(1)").at(120, 400, 3300, 315).text("").maxLength(50),
        row::button("cmdMakeFile").in("frSetupTable(1)").at(3480, 400, 540, 315).caption("..."),
        row::label("lbMakeComment").in("frSetupTable(1)").at(120, 780, 1500, 240).caption("Comment"),
        row::textBox("tbMakeComment").in("frSetupTable(1)").at(120, 1030, 3900, 315).text("Comment").maxLength(80),
        row::button("cmdMakeExec").in("frSetupTable(1)").at(120, 1460, 1250, 450).caption("Start Cal"),
        row::button("cmdMakePause").in("frSetupTable(1)").at(1440, 1460, 1250, 450).caption("Pause").disabled(),
        row::button("cmdMakeChart").in("frSetupTable(1)").at(2760, 1460, 1250, 450).caption("View Data"),
    };
    // Each read-out with the dot of its trace: 0 generator, 1 forward, 2 reverse, 3 monitor.
    struct MakeData {
        const char* caption;
        // The index of shMakeDotCol, which is not the index of the frame. The numbering is that of
        // shDotCol on the run page, so one trace has the same number in both places.
        int dot;
        // The width is not listed because all four frames are 1950 wide.
        double left, top, height;
        // The second name is null where a frame has a single read-out, and the loop below skips
        // it.
        const char* boxes[2];
        // The text shown before the first reading, with its unit, in the same position as the box
        // it belongs to.
        const char* texts[2];
    };
    // The position in this list becomes the frame index, so the second entry is frMakeData(1) but
    // carries dot 3. The frames form two columns, the second starting at 120 + 1950 = 2070, and
    // two lines, the upper one ending at 2020 + 1080 = 3100 and the lower one starting at 3160.
    const MakeData data[] = {
        {"Generator", 0, 120, 2020, 1080, {"tbMakeFreq", "tbMakeLevel"}, {"------ MHz", "------ dBm"}},
        {"Monitor Power Meter", 3, 2070, 2020, 1080, {"tbMakeMonitor", nullptr}, {"----- mA", nullptr}},
        {"Forward Power Meter", 1, 120, 3160, 840, {"tbMakeForward", nullptr}, {"----- dBm", nullptr}},
        {"Reverse Power Meter", 2, 2070, 3160, 840, {"tbMakeReverse", nullptr}, {"----- dBm", nullptr}},
    };
    // The bound has to match the number of entries in data.
    for (int i = 0; i < 4; ++i) {
        const MakeData& d = data[i];
        // Must be spelled exactly like the parent names elsewhere, "name(index)", or the dot and
        // the boxes would not find their frame.
        const QString frame = QStringLiteral("frMakeData(%1)").arg(i);
        t.add(row::frame("frMakeData", i).in("frSetupTable(1)").at(d.left, d.top, 1950, d.height).caption(d.caption));
        // The dot lies to the right of the boxes: they end at 120 + 1560 = 1680 and it starts at
        // 1740. Its colour is not set here, because it is that of the trace.
        t.add(row::shape("shMakeDotCol", d.dot).in(frame).at(1740, 330, 120, 120).shape(3).fillStyle(0));
        // Boxes are stacked 360 twips apart, the first at 270 and the second at 630. The second
        // ends at 945, which is why the generator frame is 1080 high while a frame with one box
        // can do with 840. They are locked, since they show readings and take no input.
        for (int b = 0; b < 2; ++b)
            if (d.boxes[b])
                t.add(row::textBox(QString::fromLatin1(d.boxes[b]))
                          .in(frame)
                          .at(120, 270 + 360 * b, 1560, 315)
                          .text(QString::fromLatin1(d.texts[b]))
                          .locked());
    }
    // The delay box and its unit start disabled to match the unticked chkStartDelay, so the three
    // have to change together. The warning is hidden, but its place is kept free: it would end at
    // 120 + 900 = 1020, above the delay line at 1170, so showing it moves nothing.
    t.add({
        // the test frame
        row::frame("frSetupTable", 2).in(p, 0).at(60, 1200, 4140, 2040).caption(""),
        row::frame("frWarning", 1).in("frSetupTable(2)").at(60, 120, 4020, 900).caption("WARNING").hidden(),
        row::label("lbWarning", 1)
            .in("frWarning(1)")
            .at(120, 270, 3780, 540)
            .caption("Please be sure to set the power limit in the Generator Setting")
            .wordWrap()
            .foreColor(RGB(192, 0, 0)),
        row::checkBox("chkStartDelay").in("frSetupTable(2)").at(120, 1200, 1600, 300).caption("Start delay"),
        row::textBox("tbStartDelay").in("frSetupTable(2)").at(1800, 1170, 900, 315).text("0").disabled(),
        row::label("lbDelaylU").in("frSetupTable(2)").at(2760, 1200, 300, 240).caption("s").disabled(),

        // the table information
        row::frame("frSetupTable", 3).in(p, 0).at(60, 5520, 4140, 2640).caption("Table information"),
    });
    // One line of the table information: a label and the read-out beside it, which have separate
    // numberings.
    struct Info {
        int label;  // -1: no label
        const char* caption;
        // The index of tbTableData, by which the read-out is filled. It differs from the label's
        // index: "Start" is label 1 but box 0.
        int box;
    };
    // The order here is the order on the screen, while the boxes keep their own indexes. The table
    // name therefore stands first although its box is 5, and a line can be moved without touching
    // the code that fills the boxes.
    const Info info[] = {{0, "Table Name", 5}, {1, "Start", 0}, {2, "Stop", 1},
                         {3, "Step", 2},       {4, "Level", 3}, {5, "Device", 6}};
    // Runs down the frame, 330 twips a line: 300, 630, 960 and so on. It is declared outside the
    // loop because the box after the loop needs its last value.
    double top = 300;
    for (const Info& i : info) {
        // Placed 30 twips lower than its box so that the two texts line up.
        t.add(row::label("lbInfo", i.label).in("frSetupTable(3)").at(120, top + 30, 1000, 240).caption(i.caption));
        t.add(row::textBox("tbTableData", i.box).in("frSetupTable(3)").at(1140, top, 2880, 300).text("").locked());
        top += 330;
    }
    // Box 4 is missing from the list because it has no label, is wider and takes several lines. It
    // starts where the loop left off, so another line in info pushes it down.
    t.add(row::textBox("tbTableData", 4).in("frSetupTable(3)").at(120, top, 3900, 480).text("").multiLine().locked());
    // The warning stops at 60 + 2280 = 2340, short of the Exit button at 2460, so both can be
    // visible. cmdExit(1) has the same position and size as cmdExit(0) on the run page, and the
    // button seems to stay put when the tab changes.
    t.add({
        row::frame("frWarning", 0).in(p, 0).at(60, 8220, 2280, 840).caption("WARNING").hidden(),
        row::label("lbWarning", 0)
            .in("frWarning(0)")
            .at(90, 240, 2100, 560)
            .caption("Please be sure to set the power limit in the Generator Setting")
            .wordWrap()
            .fontSize(7)
            .foreColor(RGB(192, 0, 0)),
        row::button("cmdExit", 1).in(p, 0).at(2460, 8460, 1740, 480).caption("Exit"),
    });
    return t;
}

ControlTable runPage() {
    // The run page is page 1 of SSTMain, "Measure"; the frames below it stack from 420 downwards
    // with gaps of 60 to 80 twips.
    const QString p = QStringLiteral("SSTMain");
    // The page starts in the state of no run: START and Measure can be pressed, while Pause, RF
    // and MOD are disabled and the four spin buttons hidden. cmdEutFault is both hidden and
    // disabled, so the run has to show it and enable it. RF and MOD are check boxes because they
    // hold an on or off state. The shDotCol dots mark the traces: 0 beside the level, 1 forward, 2
    // reverse, 3 monitor. lbStatus(0) is the line in the status frame and lbStatus(1) the wrapped
    // text near the foot.
    return {
        row::frame("frStatusMis").in(p, 1).at(60, 420, 4140, 700).caption("Status"),
        // the status lines and read-outs change several times a step: opaque, so a change repaints the
        // label alone and not the frames and the window behind it
        row::label("lbStatus", 0)
            .in("frStatusMis")
            .at(120, 270, 3900, 360)
            .caption("")
            .fontBold()
            .backColor(vbButtonFace)
            .backStyle(1),

        row::frame("frSelMeasure").in(p, 1).at(60, 1200, 4140, 3900).caption("Measures"),
        row::label("lbFreqHead").in("frSelMeasure").at(120, 330, 1300, 240).caption("Frequency"),
        row::label("lbCurrFreq")
            .in("frSelMeasure")
            .at(1440, 270, 2400, 360)
            .caption("0.150")
            .borderStyle(1)
            .fontSize(10)
            .fontBold()
            .backColor(vbButtonFace)
            .backStyle(1),
        row::label("lbLevelHead").in("frSelMeasure").at(120, 750, 1300, 240).caption("Level"),
        row::label("lbCurrLevel")
            .in("frSelMeasure")
            .at(1440, 690, 2400, 360)
            .caption("")
            .borderStyle(1)
            .fontSize(10)
            .fontBold()
            .backColor(vbButtonFace)
            .backStyle(1),
        row::shape("shDotCol", 0).in("frSelMeasure").at(3900, 810, 120, 120).shape(3).fillStyle(0),
        row::shape("shDot").in("frSelMeasure").at(3900, 390, 120, 120).shape(3).fillStyle(0).fillColor(RGB(0, 128, 0)),
        row::label("lbDot").in("frSelMeasure").at(3600, 120, 480, 240).caption(""),
        row::frame("frMonitor").in("frSelMeasure").at(120, 1140, 3900, 840).caption("Monitor"),
        row::label("lbMonitorMeas")
            .in("frMonitor")
            .at(120, 300, 3300, 400)
            .caption("")
            .borderStyle(1)
            .fontSize(10)
            .fontBold()
            .backColor(vbButtonFace)
            .backStyle(1),
        row::shape("shDotCol", 3).in("frMonitor").at(3600, 420, 120, 120).shape(3).fillStyle(0),
        row::frame("frFwd").in("frSelMeasure").at(120, 2040, 3900, 840).caption("Forward"),
        row::label("lbFwdMeas")
            .in("frFwd")
            .at(120, 300, 3300, 400)
            .caption("")
            .borderStyle(1)
            .fontSize(10)
            .backColor(vbButtonFace)
            .backStyle(1),
        row::shape("shDotCol", 1).in("frFwd").at(3600, 420, 120, 120).shape(3).fillStyle(0),
        row::frame("frRvs").in("frSelMeasure").at(120, 2940, 3900, 840).caption("Reverse"),
        row::label("lbRevMeas")
            .in("frRvs")
            .at(120, 300, 3300, 400)
            .caption("")
            .borderStyle(1)
            .fontSize(10)
            .backColor(vbButtonFace)
            .backStyle(1),
        row::shape("shDotCol", 2).in("frRvs").at(3600, 420, 120, 120).shape(3).fillStyle(0),

        row::frame("frGrid").in(p, 1).at(60, 5160, 4140, 2160).caption(""),
        row::button("cmdExec").in("frGrid").at(120, 240, 1900, 600).caption("START").fontBold(),
        row::button("cmdPause").in("frGrid").at(2100, 240, 1900, 600).caption("Pause").disabled(),
        row::checkBox("cmdRF").in("frGrid").at(120, 960, 1200, 450).caption("RF").disabled(),
        row::checkBox("cmdMod").in("frGrid").at(1440, 960, 1200, 450).caption("MOD").disabled(),
        row::button("cmdMeasures").in("frGrid").at(2760, 960, 1240, 450).caption("Measure"),
        row::button("cmdFreqSpinDw").in("frGrid").at(120, 1560, 900, 420).caption("F -").hidden(),
        row::button("cmdFreqSpinUp").in("frGrid").at(1080, 1560, 900, 420).caption("F +").hidden(),
        row::button("cmdLevelSpinDw").in("frGrid").at(2100, 1560, 900, 420).caption("L -").hidden(),
        row::button("cmdLevelSpinUp").in("frGrid").at(3060, 1560, 900, 420).caption("L +").hidden(),
        row::label("lbTemp").in(p, 1).at(60, 7380, 2000, 240).caption(""),
        row::label("lbUv").in(p, 1).at(2160, 7380, 2000, 240).caption(""),
        row::label("lbStatus", 1)
            .in(p, 1)
            .at(60, 7680, 4140, 600)
            .caption("")
            .wordWrap()
            .backColor(vbButtonFace)
            .backStyle(1),
        // shown while a test watches the EUT with the operator's channel
        row::button("cmdEutFault").in(p, 1).at(60, 8460, 2300, 480).caption("EUT fault").hidden().disabled(),
        row::button("cmdExit", 0).in(p, 1).at(2460, 8460, 1740, 480).caption("Exit"),
    };
}

}  // namespace

// The right-hand column of the window, over its full height, with the table work on one page and
// the run on the other.
ControlTable mainTabRows() {
    // Starts at 9810, just right of the display area, which ends at 30 + 9765 = 9795. Tab 1 is
    // current, so the window opens on the run page and not on the first tab.
    ControlTable t{
        row::tabStrip("SSTMain").at(9810, 0, 4260, 9105).tabs({"Setup table", "Measure"}).currentTab(1),
    };
    // The page functions carry their page numbers themselves, 0 here and 1 for the run page, so
    // the order of the two calls does not decide which tab they fill; the strip above has to come
    // first, though.
    t.add(setupTablePage());
    t.add(runPage());
    return t;
}

// The timers start disabled, so none ticks until code turns it on; the intervals are in
// milliseconds and are starting values. The two images are never meant to be seen where they
// stand: hidden in the corner, they keep the pictures that the constructor paints, for use in the
// grid. Their 180 twips are 12 pixels at 15 twips to a pixel, the size of those pictures.
ControlTable timerRows() {
    return {
        row::timer("TimerDwell").interval(1000).disabled(),
        row::timer("TimerProbe").interval(300).disabled(),
        row::timer("TimerEut").interval(1000).disabled(),  // the EUT's checks during a dwell
        row::timer("TimerLoggin").interval(1000).disabled(),
        row::timer("TimerFieldMeter").interval(1000).disabled(),
        row::timer("TimerContinue").interval(100).disabled(),
        // the marks of the level-table grid: 0 a flagged or empty point, 1 a stored point
        row::image("Image1", 0).at(0, 0, 180, 180).hidden(),
        row::image("Image1", 1).at(0, 0, 180, 180).hidden(),
    };
}

// The single entry point, called by the window's constructor. It builds a new table at each call,
// so a caller may change its copy freely.
ControlTable vurizorControlTable() {
    // The groups are simply appended. The rows written here name parents from their own group, so
    // a new control belongs in the group that holds its parent, below the parent's row.
    ControlTable t = menuRows();
    t.add(componentsDrawingRows());
    t.add(configTabRows());
    t.add(mainTabRows());
    t.add(timerRows());
    return t;
}

}  // namespace tarvo::automotive
