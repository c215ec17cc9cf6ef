// The control tables of the limit editor and the closed-loop start-level dialog.
#include "dialogs/limitlayout.h"

namespace tarvo::setup {

// The editor reaches its controls by the names and indexes given here, so renaming "tbInsert",
// "gridLimits" or "cmdApply" breaks lookups such as those in newLimit and openLimit. A parent's
// name is a key too: "frPLimotGen" must read the same in its own row and in the in() of its
// children.
ControlTable limitEditorTable() {
    // Positions are left, top, width and height in twips, and a row with in() is measured from its
    // parent: tbPLimit(0) lies at 5760 + 1860 + 0 = 7620 from the window's left and 2850 + 240 +
    // 60 = 3150 from its top. The right column ends at 5760 + 3300 = 9060, inside LimitEditorWidth
    // (9240). The in-cell editor tbInsert starts hidden at left -1000, where newLimit also parks
    // it.
    return {
        row::menu("mnuFile").caption("File"),
        row::menu("mnuNew").in("mnuFile").caption("New"),
        row::menu("mnuOpen").in("mnuFile").caption("Open"),
        row::menu("mnuFileSep", 0).in("mnuFile").caption("-"),
        row::menu("mnuSave").in("mnuFile").caption("Save"),
        row::menu("mnuSaveAs").in("mnuFile").caption("Save as..."),
        row::menu("mnuFileSep", 1).in("mnuFile").caption("-"),
        row::menu("mnuClose").in("mnuFile").caption("Close"),
        row::menu("mnuRow").caption("Row").hidden(),
        row::menu("mnuAddRow").in("mnuRow").caption("Add row"),
        row::menu("mnuInsertRow").in("mnuRow").caption("Insert row"),
        row::menu("mnuRowSep").in("mnuRow").caption("-"),
        row::menu("mnuDeleteRow").in("mnuRow").caption("Delete row"),

        row::grid("gridLimits")
            .at(120, 120, 5460, 4815)
            .cells(2, 4, 1, 0)
            .toolTip("Press mouse's right button to add/insert/delete row"),
        row::textBox("tbInsert").at(-1000, 0, 1300, 295).hidden(),

        row::label("lbLimitName").at(5760, 150, 3000, 255).caption("Limit name"),
        row::textBox("tbLimitName").at(5760, 420, 3300, 315),
        row::label("lbToler").at(5760, 870, 1500, 255).caption("Tolerance (%)"),
        row::textBox("tbToler").at(7320, 840, 900, 315).text("99.9"),
        row::frame("frTolerPos").at(5760, 1290, 3300, 1050).caption("Tolerance position"),
        row::option("optToler", 0).in("frTolerPos").at(120, 300, 1300, 255).caption("Above"),
        row::option("optToler", 1).in("frTolerPos").at(1560, 300, 1300, 255).caption("Below"),
        row::option("optToler", 2).in("frTolerPos").at(120, 660, 1400, 255).caption("Boundary").value(1),
        row::checkBox("ckLogScale").at(5760, 2430, 3000, 315).caption("Linear limit on Log Scale"),

        row::frame("frPLimotGen").at(5760, 2850, 3300, 1650).caption("Power limit"),
        row::option("optPLimit", 0).in("frPLimotGen").at(120, 330, 1300, 255).caption("Power"),
        row::frame("frPLimit", 0).in("frPLimotGen").at(1860, 240, 1320, 420).caption("").borderStyle(0),
        row::textBox("tbPLimit", 0).in("frPLimit(0)").at(0, 60, 780, 315),
        row::label("lbPLimit", 0).in("frPLimit(0)").at(840, 90, 480, 255).caption("Watt"),
        row::option("optPLimit", 1).in("frPLimotGen").at(120, 810, 1720, 255).caption("Factor multipler"),
        row::frame("frPLimit", 1).in("frPLimotGen").at(1860, 720, 1320, 420).caption("").borderStyle(0),
        row::textBox("tbPLimit", 1).in("frPLimit(1)").at(0, 60, 780, 315),
        row::label("lbPLimit", 1).in("frPLimit(1)").at(840, 90, 480, 255).caption("X"),
        row::button("cmdPLimit").in("frPLimotGen").at(1860, 1200, 1320, 345).caption("Save"),

        row::button("cmdApply").at(5760, 4590, 1400, 420).caption("Apply"),
        row::button("cmdClose").at(7660, 4590, 1400, 420).caption("Close"),
    };
}

// The start-level choices share the name optCPMode and are told apart by index, 0 to 2 from top to
// bottom; reordering the rows must keep each index with its caption.
ControlTable cpModeTable() {
    // The dB box belongs beside option 1: 570 + 315 / 2 and 600 + 255 / 2 both give 727.5, so the
    // two move together. The button ends at 1440 + 1320 = 2760, level with Frame2 (120 + 2640) and
    // inside CPModeWidth (2880).
    return {
        row::frame("Frame2").at(120, 60, 2640, 1380).caption(""),
        row::option("optCPMode", 0).in("Frame2").at(180, 240, 1300, 255).caption("Normal"),
        row::option("optCPMode", 1).in("Frame2").at(180, 600, 1300, 255).caption("Step down"),
        row::option("optCPMode", 2).in("Frame2").at(180, 960, 1300, 255).caption("Dynamic"),
        row::textBox("tbSDValue").in("Frame2").at(1560, 570, 600, 315).alignment(1),
        row::label("lbSDValue").in("Frame2").at(2220, 600, 360, 255).caption("dB"),
        row::button("cmdExit").at(1440, 1560, 1320, 375).caption("Close"),
    };
}

}  // namespace tarvo::setup
