// The conducted instrument, device and current-probe grids: choosing per role, the pop-up menus and the
// two refill methods the property dialogs call back.
#include "conducted/panel/condpanel.h"
#include "conducted/window/gridfill.h"
#include "conducted/window/parts.h"
#include "conducted/window/wirixmainui.h"
#include "driverlink/procedures.h"
#include "instrdialogs/gridlib.h"
#include "model/instrumentlist.h"
#include "platform/forms/dialogs.h"
#include "store/store.h"
#include "windows/instrumentchoice.h"

namespace tarvo::conducted {

namespace {

using model::InstrKind;
using windows::RememberedChoice;

// Columns of the generator and power-meter grids.
constexpr windows::BusCells kGeneratorBus{3, 4, 5};
// The power-meter grid has its bus cells one column further right than the generator grid, so the
// two sets are not interchangeable.
constexpr windows::BusCells kPowerMeterBus{4, 5, 6};
constexpr int kPositionColumn = 2;
constexpr int kSerialColumn = 3;

// Pairs the row and the name kept in the display settings for one grid. The kind indexes both
// arrays directly, so they need room for kind 4 although kind 2 has no grid here.
RememberedChoice remembered(int kind) {
    model::DisplaySetting& d = store().CondDisplay;
    return {d.CondGridRows[std::size_t(kind)], d.CondGridNames[std::size_t(kind)]};
}

// An empty name yields a null pointer without a lookup. The callers rely on this to clear a
// selection when no row is chosen.
model::InstrumentPtr byName(InstrKind kind, const QString& name) {
    if (name.isEmpty()) return {};
    return model::instruments().collection(kind).Item(name);
}

// The generator level range follows the chosen device (the amplifier or coupling device the generator
// drives): its own limits, else 10 and -100 dBm.
void followDevice(const model::InstrumentPtr& device) {
    model::takeGeneratorRange(model::App::Conducted, store().CondSettings, device ? device->LevLLimit : -100.0f,
                              device ? device->LevHLimit : 10.0f);
}

// Gives 2 for a meter with both forward and reverse, 1 for forward alone and 0 for the rest. A
// meter with reverse but no forward therefore counts as 0, the same value the callers store when
// no meter is chosen.
qint16 meterKindOf(const model::Instrument& meter) {
    if (meter.ForwardOK() && meter.ReverseOK()) return 2;
    return meter.ForwardOK() ? 1 : 0;
}

// A negative result means that the word names no role, which is why callers test for >= 0 before
// switching a frame.
int roleIndex(const QString& word) { return instrdialogs::PowerMeterRoleIndex(word); }

}  // namespace

// A single click notes an instrument for the menus, while a double click chooses it for testing.
// Modify and Remove of the device menu are forwarded to the instrument menu's handlers, so each
// action has one implementation for both menus.
InstrumentGrids::InstrumentGrids(WirixMainUi& w) : w_(w) {
    w.onClick("GridComps", [this](int kind) { rowClick(kind); });
    w.onDblClick("GridComps", [this](int kind) { doubleClick(kind); });
    w.onMouseDown("GridComps", [this](EventArgs& a) { mouseDown(a.index, a.button); });
    w.onClick("mnuAdd", [this] { add(); });
    w.onClick("mnuAddDev", [this] { add(); });
    w.onClick("mnuModify", [this] { modify(); });
    w.onClick("mnuModifyDev", [this] { w_.runClick("mnuModify"); });
    w.onClick("mnuRemove", [this] { removeEntry(); });
    w.onClick("mnuRemoveDev", [this] { w_.runClick("mnuRemove"); });
    w.onClick("mnuChkDevice", [this] { checkDevice(); });
}

void InstrumentGrids::rowClick(int kind) {
    GlobalStore& g = store();
    g.GridInstrKind = kind;
    auto* grid = w_.grid("GridComps", kind);
    // Row 0 is the header, so a grid with fewer than two rows lists nothing.
    if (!grid || grid->rows() < 2) return;
    if (grid->mouseRow() < 1 || grid->row() < 1) return;  // the header row names no instrument
    const QString name = windows::currentRowName(*grid);
    // The cast needs the InstrKind values to equal the grid indexes. An empty row name clears the
    // noted instrument through byName.
    if (kind == 0 || kind == 1 || kind == 3 || kind == 4) g.GridInstrument = byName(InstrKind(kind), name);
}

void InstrumentGrids::mouseDown(int kind, int button) {
    GlobalStore& g = store();
    // Noted for every mouse button and before any other test, because add and checkDevice take
    // their grid from it, even when the grid has no entries.
    w_.state().MenuGridIndex = qint16(kind);
    if (button != vbRightButton) return;
    // The noted instrument counts only if it came from this same grid. Otherwise it is dropped, so
    // that Modify and Remove cannot act on an entry of another grid. The items are enabled or
    // greyed before the menu opens.
    const bool noted = g.GridInstrument && g.GridInstrKind == kind;
    if (!noted) g.GridInstrument.reset();
    enableInstrMenus(w_, kind, noted);
    w_.popupMenu(kind <= 1 ? QStringLiteral("mnuChkInstr") : QStringLiteral("mnuChkDev"));
}

// Toggles the choice in one grid, then brings the read-out frames, bus settings, drawing and
// selected instrument into line with it. An ignored toggle leaves all of these alone.
void InstrumentGrids::doubleClick(int kind) {
    GlobalStore& g = store();
    model::InstrumentSet& set = model::instruments();
    auto* grid = w_.grid("GridComps", kind);
    if (!grid || grid->mouseRow() < 1) return;  // a double click on the header chooses nothing
    const int r = grid->row();
    // Only the power-meter grid has a position column; -1 tells toggleChoice that there is none.
    const windows::ChoiceChange change =
        windows::toggleChoice(*grid, remembered(kind), kind == 1 ? kPositionColumn : -1);
    if (change.ignored) return;
    if (kind == 1) {
        const QStringList roles = windows::cellWords(*grid, r, kPositionColumn);
        if (change.chosen) {
            // The frames are rearranged only if the row has a serial entry. All three go off
            // first, so none stays on from the meter chosen before: roles 1 and 2 leave frame 0
            // greyed.
            if (!windows::cellWords(*grid, r, kSerialColumn).isEmpty()) {
                for (int role = 0; role < 3; ++role) showReadoutFrame(w_, role, false);
                for (const QString& word : roles)
                    if (roleIndex(word) >= 0) showReadoutFrame(w_, roleIndex(word), true);
            }
        } else {
            // Taking a choice back greys just the frames this row's roles name.
            for (const QString& word : roles)
                if (roleIndex(word) >= 0) showReadoutFrame(w_, roleIndex(word), false);
        }
    }
    // The bus cells are read from the row that was double-clicked, whether it was chosen or
    // released; change.chosen plays no part here.
    if (kind == 0) windows::readBusData(*grid, r, kGeneratorBus, g.CondSettings.GenBusAddr, g.CondSettings.GenComPort);
    if (kind == 1)
        windows::readBusData(*grid, r, kPowerMeterBus, g.CondSettings.CondPmBusAddr, g.CondSettings.MeterComPort);
    const QString& name = change.name;
    switch (kind) {
        case 0:
            w_.ShowGenerator(name);
            set.SelGenerator = byName(InstrKind::Generator, name);
            break;
        case 1:
            set.SelPowerMeter = byName(InstrKind::PowerMeter, name);
            // Without a meter all three drawings go and the kind falls back to 0. With one, each
            // drawing follows its own channel test.
            if (!set.SelPowerMeter) {
                w_.diagrams().ShowMonitorMeter(false);
                w_.diagrams().ShowReverseMeter(false);
                w_.diagrams().ShowForwardMeter(false);
                g.CalMeterKind = 0;
            } else {
                g.CalMeterKind = meterKindOf(*set.SelPowerMeter);
                w_.diagrams().ShowReverseMeter(set.SelPowerMeter->ReverseOK());
                w_.diagrams().ShowForwardMeter(set.SelPowerMeter->ForwardOK());
                w_.diagrams().ShowMonitorMeter(set.SelPowerMeter->MonitorOK());
            }
            break;
        case 3:
            w_.ShowDevice(name);
            set.SelDevice = byName(InstrKind::Device, name);
            // Must follow the assignment above, since the generator range is taken from the newly
            // selected device, or from the defaults when there is none.
            followDevice(set.SelDevice);
            break;
        case 4:
            w_.ShowCurrentProbe(name);
            set.SelCurrentProbe = byName(InstrKind::CurrentProbe, name);
            break;
        default: break;
    }
}

// Refills the generator and power-meter grids, restores the remembered choices and rebuilds what
// depends on them. Everything is hidden or greyed first and then switched on for the chosen meter
// only, so an edited or removed meter leaves no old channel behind.
void InstrumentGrids::initComponentsGrid() {
    GlobalStore& g = store();
    model::InstrumentSet& set = model::instruments();
    w_.diagrams().HidePowerMeters();
    if (auto* grid = w_.grid("GridComps", 0)) {
        fillInstrumentGrid(w_, *grid, InstrKind::Generator);
        const QString name = windows::rechoose(*grid, remembered(0));
        w_.ShowGenerator(name);  // the set-up drawing names the generator chosen
        set.SelGenerator = byName(InstrKind::Generator, name);
    }
    for (int role = 0; role < 3; ++role) showReadoutFrame(w_, role, false);
    if (auto* grid = w_.grid("GridComps", 1)) {
        fillInstrumentGrid(w_, *grid, InstrKind::PowerMeter);
        set.SelPowerMeter = byName(InstrKind::PowerMeter, windows::rechoose(*grid, remembered(1)));
    }
    // Reads the selection in the instrument set and not the grid's result, so if the window has no
    // power-meter grid, the meter selected earlier still decides.
    if (const model::InstrumentPtr& meter = set.SelPowerMeter) {
        // The order monitor, forward, reverse has to match role numbers 0, 1 and 2, because the
        // loop uses the position as the role.
        const bool channels[] = {meter->MonitorOK(), meter->ForwardOK(), meter->ReverseOK()};
        for (int role = 0; role < 3; ++role)
            if (channels[role]) showReadoutFrame(w_, role, true);
        if (meter->MonitorOK()) w_.diagrams().ShowMonitorMeter(true);
        if (meter->ForwardOK()) w_.diagrams().ShowForwardMeter(true);
        if (meter->ReverseOK()) w_.diagrams().ShowReverseMeter(true);
        g.CalMeterKind = meterKindOf(*meter);
    } else {
        w_.diagrams().ShowMonitorMeter(false);
        w_.diagrams().ShowReverseMeter(false);
        w_.diagrams().ShowForwardMeter(false);
        g.CalMeterKind = 0;
    }
}

// The counterpart for grids 3 and 4. The device's level range is applied again here because an
// edit may have changed its limits while its name stayed the same.
void InstrumentGrids::initDevCPGrid() {
    model::InstrumentSet& set = model::instruments();
    if (auto* grid = w_.grid("GridComps", 3)) {
        fillInstrumentGrid(w_, *grid, InstrKind::Device);
        const QString name = windows::rechoose(*grid, remembered(3));
        w_.ShowDevice(name);
        set.SelDevice = byName(InstrKind::Device, name);
        followDevice(set.SelDevice);
    }
    if (auto* grid = w_.grid("GridComps", 4)) {
        fillInstrumentGrid(w_, *grid, InstrKind::CurrentProbe);
        const QString name = windows::rechoose(*grid, remembered(4));
        w_.ShowCurrentProbe(name);
        // a probe no longer in the list is no longer chosen
        set.SelCurrentProbe = byName(InstrKind::CurrentProbe, name);
    }
}

void InstrumentGrids::add() {
    // The grid comes from the last mouse press and not from GridInstrKind, as adding needs no
    // noted instrument.
    const int kind = w_.state().MenuGridIndex;
    if (kind <= 1)
        showInstrumentDialog(w_, kind, nullptr);
    else
        showDeviceDialog(w_, kind, nullptr);
}

// Works on the instrument noted by a row click, which may differ from the one chosen by double
// click.
void InstrumentGrids::modify() {
    GlobalStore& g = store();
    if (!g.GridInstrument) {
        MsgBox(QStringLiteral("No instrument selected"), vbOKOnly, DefaultMsgTitle);
        return;
    }
    if (g.GridInstrKind < 2)
        showInstrumentDialog(w_, g.GridInstrKind, g.GridInstrument);
    else if (g.GridInstrKind == 3 || g.GridInstrKind == 4)
        showDeviceDialog(w_, g.GridInstrKind, g.GridInstrument);
}

// A refusal from removeGridInstrument ends the method before anything is saved or refilled.
void InstrumentGrids::removeEntry() {
    bool choiceRemoved = false;
    if (!windows::removeGridInstrument([](int kind) { return kind == 0 || kind == 1 || kind == 3 || kind == 4; },
                                       remembered, &choiceRemoved))
        return;
    // If the removed entry was the chosen one, the settings are saved as well. The list is written
    // next, and then both pairs of grids are refilled from the shortened collections.
    if (choiceRemoved) w_.runClick("mnuSaveSetting");
    model::SaveInstrumentsFile(model::CondInstrumentsFile);
    w_.initComponentsGrid();
    w_.initDevCPGrid();
}

// Generators and power meters are the two kinds taken up here. For another kind, or when nothing
// is selected, chosen stays null and is passed on like that.
void InstrumentGrids::checkDevice() {
    GlobalStore& g = store();
    model::InstrumentSet& set = model::instruments();
    model::TestSettings& s = g.CondSettings;
    const int kind = w_.state().MenuGridIndex;
    model::InstrumentPtr chosen;
    if (kind == 0 && set.SelGenerator) {
        chosen = set.SelGenerator;
        CondTakeGenerator(s, *chosen);
    } else if (kind == 1 && set.SelPowerMeter) {
        chosen = set.SelPowerMeter;
        CondTakePowerMeter(s, *chosen);
    }
    // The run copies are made after the chosen instrument has been taken into CondSettings through
    // s; copied earlier, they would miss it.
    g.RunSettings = g.CondSettings;
    g.RunDisplay = g.CondDisplay;
    checkChosenInstrument(chosen);
}

}  // namespace tarvo::conducted
