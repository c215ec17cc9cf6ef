// The radiated generator, power-meter and field-meter grids: choosing per role, the pop-up menu, the
// refill the instrument dialog calls back, and the meter switch of the 801-3-84 preset.
#include "charts/windowchart.h"
#include "driverlink/driverlink.h"
#include "driverlink/storesettings.h"
#include "instrdialogs/formops.h"
#include "instrdialogs/gridlib.h"
#include "instrdialogs/instrsprops.h"
#include "model/instrumentlist.h"
#include "radiated/window/aerixmainui.h"
#include "radiated/window/parts.h"
#include "store/store.h"
#include "windows/instrumentchoice.h"

namespace tarvo::radiated {

namespace {

using model::InstrKind;
using windows::RememberedChoice;

// These three numbers serve at once as index of the GridComps control array, as index into the
// per-kind arrays of the store and, by cast, as InstrKind. Panels::componentTabChanged also stores
// its tab number as such a kind, so renumbering one place means renumbering all of them.
constexpr int kGenerators = 0;
constexpr int kPowerMeters = 1;
constexpr int kFieldMeters = 2;
constexpr int kPositionColumn = 2;
constexpr int kSerialColumn = 3;
// Readout frames of Components::showReadoutFrame.
constexpr int kFieldFrame = 0;
// The frame numbers are compared directly with the result of PowerMeterRoleIndex in doubleClick,
// so they have to agree with its role numbers.
constexpr int kForwardFrame = 1;
constexpr int kReverseFrame = 2;
constexpr int kRadiatedApp = 0;

const QString kForward = QStringLiteral("Forward");
const QString kReverse = QStringLiteral("Reverse");

// Guards the casts to std::size_t and InstrKind below: a kind of -1 would otherwise become a huge
// array index.
bool isGridKind(int kind) { return kind >= kGenerators && kind <= kFieldMeters; }

// Indexes the display record without a check, so the caller must have passed the kind through
// isGridKind first.
RememberedChoice remembered(int kind) {
    model::DisplaySetting& d = store().RadDisplay;
    return {d.RadGridRows[std::size_t(kind)], d.RadGridNames[std::size_t(kind)]};
}

// Gives a null pointer for an empty name or a foreign kind. The callers rely on this: an emptied
// choice arrives as an empty name and so clears the selected instrument.
model::InstrumentPtr byName(int kind, const QString& name) {
    if (name.isEmpty() || !isGridKind(kind)) return {};
    return model::instruments().collection(InstrKind(kind)).Item(name);
}

// The bus cells: "Bus type" is column 3 of generators and field meters and column 4 of power meters,
// "Bus addr." and "Comm. port" right after it.
windows::BusCells busCells(int kind) {
    // Power meters have their serial in column 3, which moves the bus cells one to the right: kind
    // 1 gives columns 4, 5 and 6, kinds 0 and 2 give 3, 4 and 5.
    const int type = kind == kPowerMeters ? 4 : 3;
    return {type, type + 1, type + 2};
}

void enableReverseCoupling(AerixMainUi& w, bool on) {
    if (auto* c = w.find("tbRevCoupling")) c->setEnabled(on);
    for (int i : {0, 1})
        if (auto* c = w.find("lbRevCoup", i)) c->setEnabled(on);
}

// The generator level range follows the chosen generator: its own limits, else 10 and -100 dBm.
void followGenerator(const model::InstrumentPtr& generator) {
    // A null generator is a valid argument: after a choice is taken back, this puts the range back
    // to -100 to 10 instead of keeping the limits of the former generator.
    model::takeGeneratorRange(model::App::Radiated, store().RadSettings, generator ? generator->LevLLimit : -100.0f,
                              generator ? generator->LevHLimit : 10.0f);
}

}  // namespace

// The handlers keep this pointer, so the object has to live as long as the window can raise
// events. The menu handlers get no grid index; they depend on mouseDown having stored it in
// MenuGridIndex before the menu opens.
InstrumentGrids::InstrumentGrids(AerixMainUi& w) : w_(w) {
    w.onClick("GridComps", [this](int kind) { rowClick(kind); });
    w.onDblClick("GridComps", [this](int kind) { doubleClick(kind); });
    w.onMouseDown("GridComps", [this](EventArgs& a) { mouseDown(a.index, a.button); });
    w.onClick("mnuAdd", [this] { add(); });
    w.onClick("mnuModify", [this] { modify(); });
    w.onClick("mnuRemove", [this] { removeEntry(); });
    w.onClick("mnuChkDevice", [this] { checkDevice(); });
    w.onClick("frComponents", [this] { meterSwitch(); });
}

void InstrumentGrids::rowClick(int kind) {
    GlobalStore& g = store();
    g.GridInstrKind = kind;
    auto* grid = w_.grid("GridComps", kind);
    if (!grid || grid->rows() < 2 || grid->row() < 1) return;  // the header row names no instrument
    // Only notes the instrument for the pop-up menu; the instrument used for measuring changes in
    // doubleClick. An empty row name clears the note through byName.
    if (isGridKind(kind)) g.GridInstrument = byName(kind, windows::currentRowName(*grid));
}

void InstrumentGrids::mouseDown(int kind, int button) {
    GlobalStore& g = store();
    // Stored for every button and before the early return, because add, modify and checkDevice
    // later read the grid from here.
    w_.state().MenuGridIndex = qint16(kind);
    if (button != vbRightButton) return;
    // A note taken in another grid does not count. It is dropped below, so that modify reports
    // that nothing is selected rather than opening an instrument of the wrong kind.
    const bool noted = g.GridInstrument && g.GridInstrKind == kind;
    if (!noted) {
        g.GridInstrument.reset();
    } else if (auto* check = w_.menu("mnuChkDevice"); check && isGridKind(kind)) {
        // "Check Device" acts on the instrument chosen by double click in this program run
        check->setEnabled(g.SelInstrNames[std::size_t(kind)] == g.GridInstrument->InstrName);
    }
    instrdialogs::EnableInstrMenus(w_, kind, noted);
    w_.popupMenu(QStringLiteral("mnuChkInstr"));
}

// Chooses the row's instrument or takes the choice back, then brings the rest in line: read-out
// frames, bus data in the settings, the selected instrument and the labels of the drawing. Power
// meters and field meters share one pair of bus settings, while generators have their own.
void InstrumentGrids::doubleClick(int kind) {
    GlobalStore& g = store();
    model::InstrumentSet& set = model::instruments();
    model::TestSettings& s = g.RadSettings;
    auto* grid = w_.grid("GridComps", kind);
    if (!grid || !isGridKind(kind)) return;
    // Taken before the toggle, so that the role and bus cells read further down belong to the
    // double-clicked row whatever the toggle does to the grid.
    const int r = grid->row();
    // Only the power meter grid has a position column; -1 tells the shared routine that there is
    // none.
    const windows::ChoiceChange change = windows::toggleChoice(
        *grid, remembered(kind), kind == kPowerMeters ? kPositionColumn : -1, QStringLiteral("Radiated"));
    if (change.ignored) return;
    Components& c = w_.components();
    // the read-out frames of the roles
    if (kind == kFieldMeters) c.showReadoutFrame(kFieldFrame, change.chosen);
    if (kind == kPowerMeters) {
        const QStringList roles = windows::cellWords(*grid, r, kPositionColumn);
        if (change.chosen) {
            // A row with an empty serial cell can be chosen but opens no read-out frame. With a
            // serial, a position cell holding both roles opens both frames and also enables the
            // reverse coupling controls.
            if (!windows::cellWords(*grid, r, kSerialColumn).isEmpty())
                for (const QString& word : roles) {
                    const int role = instrdialogs::PowerMeterRoleIndex(word);
                    if (role == kForwardFrame) c.showReadoutFrame(kForwardFrame, true);
                    if (role == kReverseFrame) {
                        c.showReadoutFrame(kReverseFrame, true);
                        enableReverseCoupling(w_, true);
                    }
                }
        } else {
            // Taking the choice back does not ask for a serial, so the frames named in the
            // position cell are hidden in any case.
            for (const QString& word : roles) {
                if (word == kForward) c.showReadoutFrame(kForwardFrame, false);
                if (word == kReverse) {
                    c.showReadoutFrame(kReverseFrame, false);
                    enableReverseCoupling(w_, false);
                }
            }
        }
    }
    // the bus data of the row
    if (kind == kGenerators)
        windows::readBusData(*grid, r, busCells(kind), s.GenBusAddr, s.GenComPort);
    else
        windows::readBusData(*grid, r, busCells(kind), s.MeterBusAddr, s.MeterComPort);
    // the chosen instrument of the role
    const QString& name = change.name;
    // A reference into the store, so each assignment in the switch is kept there. mouseDown
    // compares this name to enable "Check Device"; initComponentsGrid does not write it, so a
    // choice merely restored from the display record does not count.
    QString& lastChosen = g.SelInstrNames[std::size_t(kind)];
    switch (kind) {
        case kGenerators:
            w_.ShowGenerator(name);
            set.SelGenerator = byName(kind, name);
            // Has to follow the assignment of SelGenerator, whose limits it reads.
            followGenerator(set.SelGenerator);
            lastChosen = set.SelGenerator ? set.SelGenerator->InstrName : QString();
            break;
        case kPowerMeters:
            set.SelPowerMeter = byName(kind, name);
            // With no meter chosen both calls receive false, so the drawing does not keep showing
            // the roles of the former one.
            w_.ShowForwardPM(set.SelPowerMeter && set.SelPowerMeter->ForwardOK());
            w_.ShowReversePM(set.SelPowerMeter && set.SelPowerMeter->ReverseOK());
            lastChosen = set.SelPowerMeter ? set.SelPowerMeter->InstrName : QString();
            break;
        case kFieldMeters:
            set.SelFieldMeter = byName(kind, name);
            lastChosen = set.SelFieldMeter ? set.SelFieldMeter->InstrName : QString();
            if (set.SelFieldMeter) w_.ShowFieldMeter(set.SelFieldMeter->InstrName, set.SelFieldMeter->FileName);
            break;
        default: break;
    }
}

// Refills the three grids from the instrument list and finds the remembered choices again. It runs
// after a removal and whenever the component tab of SSTConfig opens, so it must cope with choices
// whose instrument has gone.
void InstrumentGrids::initComponentsGrid() {
    model::InstrumentSet& set = model::instruments();
    Components& c = w_.components();
    // generators
    if (auto* grid = w_.grid("GridComps", kGenerators)) {
        // The grid must be filled first, since rechoose looks for the remembered choice among its
        // rows.
        instrdialogs::FillGeneratorGrid(w_);
        const QString name = windows::rechoose(*grid, remembered(kGenerators));
        w_.ShowGenerator(name);
        set.SelGenerator = byName(kGenerators, name);
        followGenerator(set.SelGenerator);
    }
    // power meters; a remembered meter no longer in the list is no longer chosen
    c.showReadoutFrame(kForwardFrame, false);
    c.showReadoutFrame(kReverseFrame, false);
    if (auto* grid = w_.grid("GridComps", kPowerMeters)) {
        instrdialogs::FillPowerMeterGrid(w_, 0);
        set.SelPowerMeter = byName(kPowerMeters, windows::rechoose(*grid, remembered(kPowerMeters)));
        if (const model::InstrumentPtr& meter = set.SelPowerMeter) {
            // Both frames were hidden before the lookup, so only the roles this meter supports
            // come back, and none if no meter was found.
            if (meter->ForwardOK()) {
                c.showReadoutFrame(kForwardFrame, true);
                w_.ShowForwardPM(true);
            }
            if (meter->ReverseOK()) {
                c.showReadoutFrame(kReverseFrame, true);
                w_.ShowReversePM(true);
            }
        }
    }
    // field meters
    c.showReadoutFrame(kFieldFrame, false);
    if (auto* grid = w_.grid("GridComps", kFieldMeters)) {
        instrdialogs::FillFieldMeterGrid(w_);
        set.SelFieldMeter = byName(kFieldMeters, windows::rechoose(*grid, remembered(kFieldMeters)));
        if (const model::InstrumentPtr& meter = set.SelFieldMeter) {
            w_.ShowFieldMeter(meter->InstrName, meter->FileName);
            c.showReadoutFrame(kFieldFrame, true);
        } else {
            w_.ShowFieldMeter(QString(), QString());
        }
    }
}

void InstrumentGrids::add() {
    const int kind = w_.state().MenuGridIndex;
    // The index is whatever the last mouse press left, so it is checked again before it goes to
    // the dialog.
    if (!isGridKind(kind)) return;
    instrdialogs::showInstrsPropsUi()->initUi(&w_, kind, kRadiatedApp, false, 0);
}

void InstrumentGrids::modify() {
    GlobalStore& g = store();
    if (!g.GridInstrument) {
        MsgBox(QStringLiteral("No instrument selected"), vbOKOnly, DefaultMsgTitle);
        return;
    }
    const int kind = w_.state().MenuGridIndex;
    if (!isGridKind(kind)) return;
    instrdialogs::showInstrsPropsUi()->initModUi(&w_, kind, g.GridInstrument, kRadiatedApp);
}

void InstrumentGrids::removeEntry() {
    bool choiceRemoved = false;
    // The shared routine gets this window's kind check and remembered choices as functions. On
    // false nothing is saved or refilled.
    if (!windows::removeGridInstrument(isGridKind, remembered, &choiceRemoved)) return;
    // The settings are saved only if the removed instrument was the chosen one; the instrument
    // list is saved after each removal.
    if (choiceRemoved) w_.mnuSaveSetting();
    model::SaveInstrumentsFile(model::RadInstrumentsFile);
    w_.initComponentsGrid();
}

void InstrumentGrids::checkDevice() {
    const int kind = w_.state().MenuGridIndex;
    if (!isGridKind(kind)) return;
    const model::InstrumentPtr& chosen = model::instruments().selected(InstrKind(kind));
    // viewOf is called even when nothing is chosen, so it has to accept a null pointer; the view
    // is then left out of the next call. It is a local, so the pointer to it is good only during
    // that call.
    const driverlink::InstrumentView view = driverlink::viewOf(chosen.get());
    driverlink::driverLink(model::App::Radiated).checkChosenInstrument(chosen ? &view : nullptr, true);
}

void InstrumentGrids::meterSwitch() {
    auto chosen = [this](const char* option, int index = -1) {
        // A missing option control counts as not chosen.
        auto* o = w_.option(QLatin1String(option), index);
        return o && o->value();
    };
    if (!chosen("opt801Main") || !chosen("optRad", 4)) return;
    model::TestSettings& s = store().RadSettings;
    const model::InstrumentSet& set = model::instruments();
    Components& c = w_.components();
    // Each click goes to the other meter: 0 stands for the field meter and 1 for the power meter.
    // If the meter to switch to is not selected, the message appears and MeterKind keeps its
    // value.
    if (s.MeterKind == 0) {
        if (!set.SelPowerMeter) {
            MsgBox(QStringLiteral("Power meter is not selected."), vbOKOnly, DefaultMsgTitle);
        } else {
            s.MeterKind = 1;
            w_.ShowForwardPM(set.SelPowerMeter->ForwardOK());
            w_.ShowReversePM(set.SelPowerMeter->ReverseOK());
            w_.ShowFieldMeter(QString(), QString());
            c.SelectReadoutFrames(true);
        }
    } else if (!set.SelFieldMeter) {
        MsgBox(QStringLiteral("Field meter is not selected."), vbOKOnly, DefaultMsgTitle);
    } else {
        s.MeterKind = 0;
        w_.ShowFieldMeter(set.SelFieldMeter->InstrName, set.SelFieldMeter->FileName);
        w_.ShowForwardPM(set.SelPowerMeter && set.SelPowerMeter->ForwardOK());
        w_.ShowReversePM(set.SelPowerMeter && set.SelPowerMeter->ReverseOK());
        c.SelectReadoutFrames(false);
    }
    // the field unit in every case
    if (auto* vm = w_.option("optdBm", 1)) vm->setValue(true);
    // Runs the click handling after the option has been set, so the handler finds the new value.
    w_.runClick("optdBm", 1);
}

}  // namespace tarvo::radiated
