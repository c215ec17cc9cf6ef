// The instrument, device and current-probe grids of the Components tab: filling them and choosing
// again the instrument remembered by name (else by row), choosing and releasing by double click, the
// generator level range that follows the generator (ISO 11452-5) or the device (ISO 11452-4), and the
// pop-up menus that add, modify, remove and check instruments.
#include "automotive/panel/autopanel.h"
#include "automotive/window/parts.h"
#include "automotive/window/vurizormainui.h"
#include "charts/readoutframes.h"
#include "driverlink/driverlink.h"
#include "driverlink/storesettings.h"
#include "instrdialogs/devcpprops.h"
#include "instrdialogs/formops.h"
#include "instrdialogs/gridlib.h"
#include "instrdialogs/instrsprops.h"
#include "model/instrumentlist.h"
#include "platform/files/vbnum.h"
#include "store/store.h"
#include "windows/instrumentchoice.h"

namespace tarvo::automotive {

namespace {

using model::InstrKind;
using model::InstrumentPtr;

// A kind number serves at once as the index of the GridComps control, as the InstrKind value and
// as the index into AutoGridRows and AutoGridNames: 0 generator, 1 power meter, 2 field meter, 3
// device, 4 current probe. Changing one of these orders means changing them all.
constexpr int kPowerMeterGrid = 1;
constexpr int kFieldMeterGrid = 2;

// Columns of the power-meter grid that the other grids hold one place further left.
constexpr int kPositionColumn = 2;
constexpr int kSerialColumn = 3;

// The position column exists in the power-meter grid alone and pushes the later columns one place
// right. The address is read one column after the bus type and the port two after it, so columns 5
// and 6 for a power meter, 4 and 5 for the other kinds.
int busTypeColumn(int kind) { return kind == kPowerMeterGrid ? 4 : 3; }

model::InstrCollection& collectionOf(int kind) { return model::instruments().collection(InstrKind(kind)); }
// Returns a reference into the shared instrument set, so assigning to the result changes the
// selection for the whole program. The kind is cast unchecked and has to be one of 0 to 4.
InstrumentPtr& chosenOf(int kind) { return model::instruments().selected(InstrKind(kind)); }

// How the generator level range follows the choice: the generator decides under ISO 11452-5, the
// device under ISO 11452-4. A kind of the other standard leaves the range alone.
enum class RangeEvent { Chosen, Released, RefilledWithout };
struct LevelRangeRow {
    int kind;
    int standard;  // StandardOption under which the kind decides
    RangeEvent event;
    float min, max;  // dBm
};
// There is no row for Chosen because a chosen instrument brings its own limits. A generator
// released by hand leaves an upper bound of 10 dBm, while a refill that finds no generator leaves
// 0; for a device both events give -40 to 0.
constexpr LevelRangeRow kLevelRanges[] = {
    {0, 1, RangeEvent::Released, -100, 10},
    {0, 1, RangeEvent::RefilledWithout, -100, 0},
    {3, 0, RangeEvent::Released, -40, 0},
    {3, 0, RangeEvent::RefilledWithout, -40, 0},
};

// Uses the rows whose kind and standard both fit the current MethodOption. Example: a generator
// released while the option is 1 meets the first row and sets -100 to 10 dBm; released while the
// option is 0 it meets no row, and both levels stay as they were.
void followLevelRange(int kind, RangeEvent event, const InstrumentPtr& chosen) {
    GlobalStore& g = store();
    for (const LevelRangeRow& r : kLevelRanges) {
        if (r.kind != kind || r.standard != g.AutoDisplay.MethodOption) continue;
        // For a chosen instrument the row only proves that this kind decides under the present
        // standard; its event and its numbers are ignored and the instrument's own limits are
        // used. The first fitting row is therefore enough.
        if (event == RangeEvent::Chosen && chosen) {
            model::takeGeneratorRange(model::App::Automotive, g.AutoSettings, chosen->LevLLimit, chosen->LevHLimit);
            return;
        }
        if (r.event != event) continue;
        g.AutoSettings.GenMinLevel = r.min;
        g.AutoSettings.GenMaxLevel = r.max;
        return;
    }
}

// The read-out frame of a power-meter role (0 monitor, 1 forward, 2 reverse).
void showRoleFrame(Form& w, int role, bool enabled) {
    const model::DisplaySetting& d = store().AutoDisplay;
    switch (role) {
        case 0: charts::ShowMonitorFrame(w, d, enabled); break;
        case 1: charts::ShowForwardFrame(w, d, enabled); break;
        case 2: charts::ShowReverseFrame(w, d, enabled); break;
        // A role outside 0 to 2, such as the negative one gridDblClick tests for, changes no
        // frame.
        default: break;
    }
}

// Skipping empty parts means that doubled or trailing spaces produce no words, and a blank cell
// gives an empty list. The callers rely on that: they test for an empty list and pair word n of
// the position cell with word n of the serial cell.
QStringList words(const QString& text) { return text.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Refills the grid of a kind from its collection (the power-meter grid with the automotive meters).
void fillGrid(Form& w, int kind) {
    switch (kind) {
        case 0: instrdialogs::FillGeneratorGrid(w); break;
        case 1: instrdialogs::FillPowerMeterGrid(w, 2); break;
        case 2: instrdialogs::FillFieldMeterGrid(w); break;
        default: instrdialogs::FillDeviceGrid(w, kind); break;
    }
}

int powerMeterRole(const QString& word) { return instrdialogs::PowerMeterRoleIndex(word); }

// The instrument dialog (kinds 0-2) or the device dialog (3, 4), modeless, for a new entry or for
// `instrument`; it calls initComponentsGrid or initDevCPGrid back when it saves.
constexpr int kAutomotive = 2;
void openInstrumentDialog(Form& w, bool device, int kind, const InstrumentPtr& instrument) {
    if (device) {
        instrdialogs::DevCPPropsUi* dialog = instrdialogs::showDevCPPropsUi();
        if (instrument)
            dialog->initModUi(&w, kind, instrument, kAutomotive);
        else
            dialog->initUi(&w, kind, kAutomotive);
        return;
    }
    instrdialogs::InstrsPropsUi* dialog = instrdialogs::showInstrsPropsUi();
    if (instrument)
        dialog->initModUi(&w, kind, instrument, kAutomotive);
    else
        dialog->initUi(&w, kind, kAutomotive, false, 0);
}

// A chosen instrument's driver, name and bus into its slot of the settings.
void copyIntoSettings(int kind, const model::Instrument& in) {
    // Only AutoSettings is written here; a run sees the values once mnuChkDeviceClick has copied
    // AutoSettings into RunSettings.
    model::TestSettings& s = store().AutoSettings;
    switch (kind) {
        case 0:
            s.GenDriver.set(in.FileName);
            s.GenName.set(in.InstrName);
            s.GenBusType.set(in.BusType);
            s.GenComPort = in.ComPNum;
            s.GenBusAddr = in.BusAddr;
            break;
        case 1:
            s.PmDriver.set(in.FileName);
            s.PmName.set(in.InstrName);
            s.PmBusType.set(in.BusType);
            s.PmComPort = in.ComPNum;
            s.PmBusAddr = in.BusAddr;
            break;
        case 2:
            s.MeterDriver.set(in.FileName);
            s.MeterName.set(in.InstrName);
            s.MeterBusType.set(in.BusType);
            s.MeterComPort = in.ComPNum;
            s.MeterBusAddr = in.BusAddr;
            break;
        default: break;
    }
}

}  // namespace

// The handlers capture this object, so it has to live as long as the window can raise these
// events. Modify and Remove share one handler for both menus because the clicked instrument
// carries its kind in GridInstrKind, whereas Add has no instrument to go by and is told which
// dialog to open.
ComponentGrids::ComponentGrids(VurizorMainUi& w) : w_(w) {
    w_.onClick(QStringLiteral("GridComps"), [this](int kind) { gridClick(kind); });
    w_.onDblClick(QStringLiteral("GridComps"), [this](int kind) { gridDblClick(kind); });
    w_.onMouseDown(QStringLiteral("GridComps"), [this](EventArgs& a) { gridMouseDown(a.index, a.button); });
    w_.onClick(QStringLiteral("mnuAdd"), [this] { mnuAddClick(false); });
    w_.onClick(QStringLiteral("mnuAddDev"), [this] { mnuAddClick(true); });
    w_.onClick(QStringLiteral("mnuModify"), [this] { mnuModifyClick(); });
    w_.onClick(QStringLiteral("mnuModifyDev"), [this] { mnuModifyClick(); });
    w_.onClick(QStringLiteral("mnuRemove"), [this] { mnuRemoveClick(); });
    w_.onClick(QStringLiteral("mnuRemoveDev"), [this] { mnuRemoveClick(); });
    w_.onClick(QStringLiteral("mnuChkDevice"), [this] { mnuChkDeviceClick(); });
}

// Needs a grid that is already filled, since the remembered row and name are looked up in it. The
// result is the name of the instrument chosen again; the callers turn an empty result into a null
// selection.
QString ComponentGrids::reapplyChoice(int kind) {
    model::DisplaySetting& d = store().AutoDisplay;
    const std::size_t k = std::size_t(kind);
    return windows::rechoose(*w_.grid(QStringLiteral("GridComps"), kind), {d.AutoGridRows[k], d.AutoGridNames[k]});
}

// Each grid goes through the same order: fill, choose again, then fetch the instrument by name
// from its collection. The instrument dialog calls this after saving and mnuRemoveClick after
// removing, so the selected pointers are renewed here instead of holding on to an entry that has
// been replaced or removed.
void ComponentGrids::initComponentsGrid() {
    model::InstrumentSet& set = model::instruments();
    const model::DisplaySetting& d = store().AutoDisplay;
    // Clears the meters from the drawing before the refill; further down, just the roles the
    // chosen meter fulfils are shown again.
    w_.instrumentDisplays().HidePowerMeters();

    fillGrid(w_, 0);
    QString name = reapplyChoice(0);
    w_.ShowGenerator(name);  // the set-up drawing names the generator chosen
    set.SelGenerator = name.isEmpty() ? nullptr : set.Generators.Item(name);
    // Has to follow the assignment of SelGenerator, which decides the event. With no generator
    // found and MethodOption 1, the range becomes -100 to 0 dBm.
    followLevelRange(0, set.SelGenerator ? RangeEvent::Chosen : RangeEvent::RefilledWithout, set.SelGenerator);

    // All three frames are disabled first because the code below only enables. A meter that passes
    // ForwardOK alone then leaves the monitor and reverse frames disabled, whatever the previous
    // meter had switched on.
    for (int role = 0; role < 3; ++role) showRoleFrame(w_, role, false);
    fillGrid(w_, kPowerMeterGrid);
    name = reapplyChoice(kPowerMeterGrid);
    set.SelPowerMeter = name.isEmpty() ? nullptr : set.PowerMeters.Item(name);
    if (const InstrumentPtr& pm = set.SelPowerMeter) {
        if (pm->MonitorOK()) {
            charts::ShowMonitorFrame(w_, d, true);
            w_.instrumentDisplays().ShowMonitorMeter(true);
        }
        if (pm->ForwardOK()) {
            charts::ShowForwardFrame(w_, d, true);
            w_.instrumentDisplays().ShowForwardMeter(true);
        }
        if (pm->ReverseOK()) {
            charts::ShowReverseFrame(w_, d, true);
            w_.instrumentDisplays().ShowReverseMeter(true);
        }
    } else {
        for (int role = 0; role < 3; ++role) showRoleFrame(w_, role, false);
        w_.instrumentDisplays().ShowMonitorMeter(false);
        w_.instrumentDisplays().ShowForwardMeter(false);
        w_.instrumentDisplays().ShowReverseMeter(false);
    }

    fillGrid(w_, kFieldMeterGrid);
    name = reapplyChoice(kFieldMeterGrid);
    set.SelFieldMeter = name.isEmpty() ? nullptr : set.FieldMeters.Item(name);
}

// The counterpart of initComponentsGrid for kinds 3 and 4, called back by the device dialog. The
// device can move the generator level range; the current probe has no row in kLevelRanges and so
// never does.
void ComponentGrids::initDevCPGrid() {
    model::InstrumentSet& set = model::instruments();
    fillGrid(w_, 3);
    QString name = reapplyChoice(3);
    w_.ShowDevice(name);
    set.SelDevice = name.isEmpty() ? nullptr : set.Devices.Item(name);
    followLevelRange(3, set.SelDevice ? RangeEvent::Chosen : RangeEvent::RefilledWithout, set.SelDevice);

    fillGrid(w_, 4);
    name = reapplyChoice(4);
    w_.ShowCurrentProbe(name);
    // A probe no longer in the list is no longer chosen.
    set.SelCurrentProbe = name.isEmpty() ? nullptr : set.CurrentProbes.Item(name);
}

// A single click chooses nothing: it only remembers the instrument under the mouse, which Modify
// and Remove later act on. Choosing takes a double click.
void ComponentGrids::gridClick(int kind) {
    GlobalStore& g = store();
    g.GridInstrKind = kind;
    forms::Grid* gr = w_.grid(QStringLiteral("GridComps"), kind);
    const int r = gr->mouseRow();
    if (gr->rows() <= 1 || r < 1) return;  // no instrument rows, or the header row
    // Column 1 holds the instrument's name, which is also its key in the collection.
    const QString name = gr->textMatrix(r, 1);
    g.GridInstrument = name.isEmpty() ? nullptr : collectionOf(kind).Item(name);
}

void ComponentGrids::gridMouseDown(int kind, int button) {
    // Stored for every button and before the test below, because Add and the check command take
    // their kind from here and not from the clicked row.
    w_.state().menuGridKind = kind;
    if (button != vbRightButton) return;
    GlobalStore& g = store();
    // The row commands need an instrument remembered from this very grid. One clicked in the
    // generator grid does not enable them in the power-meter grid; it is forgotten instead, so
    // that a command cannot act on a row of another grid.
    const bool rowCommands = g.GridInstrument && g.GridInstrKind == kind;
    if (!rowCommands) g.GridInstrument.reset();
    instrdialogs::EnableInstrMenus(w_, kind, rowCommands);
    w_.popupMenu(kind <= 2 ? QStringLiteral("mnuChkInstr") : QStringLiteral("mnuChkDev"));
}

// Column 0 carries the mark of the chosen row, so a double click works as a switch: on a row
// marked V it releases, on an unmarked row it chooses. Both ways meet again at the bus cells, and
// from there on the name tells them apart, being empty after a release.
void ComponentGrids::gridDblClick(int kind) {
    forms::Grid* gr = w_.grid(QStringLiteral("GridComps"), kind);
    const int r = gr->mouseRow();  // the row under the double click
    if (gr->rows() <= 1 || r < 1) return;
    GlobalStore& g = store();
    model::DisplaySetting& d = g.AutoDisplay;
    const std::size_t k = std::size_t(kind);
    QString name = gr->textMatrix(r, 1);
    const QString mark = gr->textMatrix(r, 0);

    if (mark == QLatin1String("V")) {
        // release
        d.AutoGridRows[k] = 0;
        d.AutoGridNames[k].set(QString());
        gr->setTextMatrix(r, 0, QString());
        if (kind == kPowerMeterGrid) {
            const QStringList positions = words(gr->textMatrix(r, kPositionColumn));
            for (int j = 0; j < positions.size() && j < 3; ++j) {
                w_.state().pmChannelSN[std::size_t(j)].clear();
                showRoleFrame(w_, powerMeterRole(positions[j]), false);
            }
        }
        // The emptied name carries the release to the end of the method, where it stores row 0 and
        // makes gridChosen set a null selection.
        name.clear();
    } else if (mark.isEmpty()) {
        // choose
        if (kind == kPowerMeterGrid && words(gr->textMatrix(r, kPositionColumn)).isEmpty()) {
            MsgBox(QStringLiteral("This power meter will be not selected because he has not been assigned a "
                                  "position.\r\nPress 'Mouse rigth button -> Modify' to asign un position."),
                   vbExclamation, QStringLiteral("Automotive"));
            // Leaves before any mark, row or name is written, so the power meter chosen earlier
            // stays in force.
            return;
        }
        gr->setTextMatrix(r, 0, QStringLiteral("V"));
        d.AutoGridRows[k] = qint16(r);
        d.AutoGridNames[k].set(name);
        if (kind == kPowerMeterGrid) {
            const QStringList positions = words(gr->textMatrix(r, kPositionColumn));
            const QStringList serials = words(gr->textMatrix(r, kSerialColumn));
            if (!serials.isEmpty()) {
                // Each role keeps its own channel's serial number (a later position never empties an
                // earlier role's number).
                for (int j = 0; j < positions.size() && j < 3; ++j) w_.state().pmChannelSN[std::size_t(j)].clear();
                // Positions are sorted into roles: if the first word means role 0 and the second
                // role 2, the serials "A1 B2" put A1 into element 0 and B2 into element 2. With
                // fewer serials than positions, value(j) yields an empty string instead of reading
                // past the end of the list.
                for (int j = 0; j < positions.size() && j < 3; ++j) {
                    const int role = powerMeterRole(positions[j]);
                    // A word that names no role is passed over; without this test the negative
                    // number would become a huge array index in the next line.
                    if (role < 0) continue;
                    w_.state().pmChannelSN[std::size_t(role)] = serials.value(j);
                    showRoleFrame(w_, role, true);
                }
            }
        }
    }

    // the bus cells of the row, whether chosen or released
    const QString bus = gr->textMatrix(r, busTypeColumn(kind)).trimmed();
    const auto cellNumber = [&](int column) { return vb::CInt(vb::Val(gr->textMatrix(r, column))); };
    if (bus == QLatin1String("GPIB") || bus == QLatin1String("RS485"))
        g.AutoSettings.GenBusAddr = cellNumber(busTypeColumn(kind) + 1);
    if (bus == QLatin1String("RS232") || bus == QLatin1String("RS485"))
        g.AutoSettings.MeterComPort = cellNumber(busTypeColumn(kind) + 2);

    // Keeps the rule of one chosen row per grid by taking the mark off every other row. Counting
    // starts at 1 to leave the header out.
    for (int other = 1; other < gr->rows(); ++other)
        if (other != r && gr->textMatrix(other, 0) == QLatin1String("V")) gr->setTextMatrix(other, 0, QString());
    // Row 0 is the header, so storing 0 can safely stand for no choice.
    d.AutoGridRows[k] = name.isEmpty() ? 0 : qint16(r);
    gridChosen(kind, name);
}

// The choice of a double click published: the chosen instrument, its displays and the level range.
void ComponentGrids::gridChosen(int kind, const QString& name) {
    InstrumentPtr& chosen = chosenOf(kind);
    // Writes through the reference into the shared set, so the new selection is in place before
    // the displays are updated. After a release it is null, which is why every case below tests it
    // before use.
    chosen = name.isEmpty() ? nullptr : collectionOf(kind).Item(name);
    switch (kind) {
        case 0:
            w_.ShowGenerator(name);
            followLevelRange(0, chosen ? RangeEvent::Chosen : RangeEvent::Released, chosen);
            break;
        case 1:
            // A meter may serve several roles at once, so each is asked separately; after a
            // release all three are hidden.
            w_.instrumentDisplays().ShowMonitorMeter(chosen && chosen->MonitorOK());
            w_.instrumentDisplays().ShowForwardMeter(chosen && chosen->ForwardOK());
            w_.instrumentDisplays().ShowReverseMeter(chosen && chosen->ReverseOK());
            break;
        case 2: {
            w_.state().instrCaptions[2] = chosen ? chosen->InstrName : QString();
            // The driver's file name decides, in any letter case, not the name the operator sees.
            // A driver with hx75 in its file name puts the instrument name on lbHx750 and empties
            // lbLzc; any other does the reverse, and a release empties both.
            const bool largeProbe = chosen && chosen->FileName.contains(QLatin1String("Hx75"), Qt::CaseInsensitive);
            w_.label(QStringLiteral("lbHx750"))->setCaption(largeProbe ? chosen->InstrName : QString());
            w_.label(QStringLiteral("lbLzc"))->setCaption(chosen && !largeProbe ? chosen->InstrName : QString());
            // Hands back the two flags already held in the state, so choosing a meter refreshes
            // the picture without asking for another kind of set-up.
            w_.setupDiagrams().SelectDevicePicture(w_.state().drawStripLine, w_.state().drawFieldProbe);
            break;
        }
        case 3:
            w_.ShowDevice(name);
            followLevelRange(3, chosen ? RangeEvent::Chosen : RangeEvent::Released, chosen);
            break;
        case 4: w_.ShowCurrentProbe(name); break;
        default: break;
    }
}

void ComponentGrids::mnuAddClick(bool device) { openInstrumentDialog(w_, device, w_.state().menuGridKind, nullptr); }

void ComponentGrids::mnuModifyClick() {
    const GlobalStore& g = store();
    if (!g.GridInstrument) {
        MsgBox(QStringLiteral("No instrument selected"), vbOKOnly, DefaultMsgTitle);
        return;
    }
    // Kinds 3 and 4 go to the device dialog, the lower ones to the instrument dialog.
    openInstrumentDialog(w_, g.GridInstrKind > 2, g.GridInstrKind, g.GridInstrument);
}

void ComponentGrids::mnuRemoveClick() {
    GlobalStore& g = store();
    if (!g.GridInstrument) {
        MsgBox(QStringLiteral("No instrument selected"), vbOKOnly, DefaultMsgTitle);
        return;
    }
    const int kind = g.GridInstrKind;
    bool chosenWent = false;
    // Compared by name and before the removal, while both the selection and the clicked instrument
    // are still there.
    if (const InstrumentPtr& chosen = chosenOf(kind); chosen && chosen->InstrName == g.GridInstrument->InstrName) {
        // The row is forgotten along with the name. If row 2 of four were the one removed, the
        // next instrument would move up into row 2, and a remembered row could then choose it
        // unasked at the refill.
        g.AutoDisplay.AutoGridRows[std::size_t(kind)] = 0;
        g.AutoDisplay.AutoGridNames[std::size_t(kind)].set(QString());
        chosenWent = true;
    }
    // The name is read from GridInstrument, so the reset has to come after this line. Once it is
    // reset, a second Remove without a new click ends in the message above.
    collectionOf(kind).Remove(g.GridInstrument->InstrName);
    g.GridInstrument.reset();
    // Settings are saved only if the chosen instrument went, because only then have the remembered
    // row and name changed. The instruments file is saved in either case.
    if (chosenWent) w_.mnuSaveSetting();
    model::SaveInstrumentsFile(model::AutoInstrumentsFile);
    // Both groups are refilled whichever kind was removed; this also clears the selection of a
    // removed instrument.
    initComponentsGrid();
    initDevCPGrid();
}

void ComponentGrids::mnuChkDeviceClick() {
    GlobalStore& g = store();
    const int kind = w_.state().menuGridKind;
    // Devices and current probes have no driver to test here and go straight to the copies at the
    // end.
    if (kind >= 0 && kind <= 2) {
        const InstrumentPtr& chosen = chosenOf(kind);
        if (chosen) copyIntoSettings(kind, *chosen);
        driverlink::DriverLink& link = driverlink::driverLink(model::App::Automotive);
        const driverlink::InstrumentView view = driverlink::viewOf(chosen.get());
        // With nothing chosen the driver test is left out, yet checkChosenInstrument below is
        // still called with the empty view.
        if (view.chosen) link.testDriverOf(view);
        // a driver another program holds has been told once: nothing of it is tested
        if (!view.chosen || !link.linkRefusedInUse()) link.checkChosenInstrument(&view, true);
    }
    // Done for every kind, and last, so that the run's copies include the driver, name and bus
    // that copyIntoSettings has just written.
    g.RunSettings = g.AutoSettings;
    g.RunDisplay = g.AutoDisplay;
}

}  // namespace tarvo::automotive
