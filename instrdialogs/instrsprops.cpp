// The instrument properties dialog: its controls, its layouts by kind, application and channel count,
// the driver list and the entry rules. The save is in instrsave.cpp.
#include "instrdialogs/instrsprops.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <array>
#include <initializer_list>

#include "driverlink/startline.h"
#include "instrdialogs/capabilityquery.h"
#include "instrdialogs/formops.h"
#include "instrdialogs/windowsize.h"
#include "model/numtext.h"
#include "platform/files/programfolder.h"
#include "platform/files/textcodec.h"
#include "platform/files/vbnum.h"
#include "platform/forms/units.h"
#include "store/processstate.h"
#include "store/store.h"

namespace tarvo::instrdialogs {

namespace {

// Sizes and positions here are in twips; this is the design width, to which initUi adds
// FormWidthCorrection from the store.
constexpr double DialogWidth = 5400;
// Layouts change by moving frames, not by hiding them. A frame parked out of view keeps its boxes
// visible and enabled as far as the form knows, so each layout must also take those boxes out of
// the tab order.
constexpr double OutOfView = 10000;      // a top that puts a control below the window
constexpr double AboveView = -1530;      // a top that puts a frame above it
constexpr double SerialLabelTop = 1530;  // lbSN and tbSerialNumber where they show
constexpr double SerialBoxTop = 1500;

// ---- the controls --------------------------------------------------------------------------------

ControlTable dialogTable() {
    // The numbers of at() are left, top, width and height, measured inside the frame named by
    // in(); each frame stands before the controls placed in it. A tbSN box and its lbPos label
    // carry the same index, which setOn relies on. The indexes do not run down the window:
    // Configuration 1 has box 4 (Monitor) above box 3 (Forward), Configuration 2 has box 5
    // (Forward) above box 6 (Reverse), and the save uses the same numbers.
    ControlTable t{
        row::label("lbInstrName").at(120, 165, 1620, 255).caption("Instruments name"),
        row::textBox("tbInstrName").at(1800, 135, 3360, 315),
        row::label("lbDriverName").at(120, 585, 1620, 255).caption("Instr. driver name"),
        row::comboBox("cbDriverName").at(1800, 555, 3360, 315).style(0),
        row::label("lbBusType").at(120, 1110, 780, 255).caption("Bus type"),
        row::comboBox("cbBusType").at(900, 1080, 1110, 315).style(0),
        row::label("lbBusAddr").at(2070, 1110, 870, 255).caption("Bus Addrs").disabled(),
        row::textBox("tbBusAddr").at(2940, 1080, 450, 315).text("0").disabled(),
        row::label("lbComPAddr").at(3450, 1110, 1110, 255).caption("Comm Port n").disabled(),
        row::textBox("tbComPAddr").at(4560, 1080, 600, 315).text("1").disabled(),
        row::label("lbSN").at(120, SerialLabelTop, 660, 255).caption("S/N"),
        row::textBox("tbSerialNumber").at(840, SerialBoxTop, 4320, 315),
        row::textBox("tbBrand").at(120, OutOfView, 1500, 315).text("Ostrel").hidden(),

        row::frame("frFreq").at(120, 1875, 5040, 795).caption("Frequency range"),
        row::label("lbFreqFrom").in("frFreq").at(120, 375, 540, 255).caption("From"),
        row::textBox("tbLFreq").in("frFreq").at(660, 345, 1500, 315),
        row::label("lbFreqTo").in("frFreq").at(2280, 375, 300, 255).caption("to"),
        row::textBox("tbHFreq").in("frFreq").at(2640, 345, 1500, 315),
        row::label("lbFreqUnit", 0).in("frFreq").at(4260, 375, 660, 255).caption("MHz"),

        row::frame("frLevel").at(120, 2685, 5040, 795).caption("Level limits"),
        row::label("lbLevFrom").in("frLevel").at(120, 375, 540, 255).caption("From"),
        row::textBox("tbLLev").in("frLevel").at(660, 345, 1500, 315),
        row::label("lbLevTo").in("frLevel").at(2280, 375, 300, 255).caption("to"),
        row::textBox("tbHLev").in("frLevel").at(2640, 345, 1500, 315),
        row::label("lbLevUnit").in("frLevel").at(4260, 375, 660, 255).caption("dBm"),

        row::frame("frProbe").at(120, OutOfView, 5040, 2910).caption("Probe"),
        row::label("lbProbeName").in("frProbe").at(120, 330, 1140, 255).caption("Probe name"),
        row::textBox("tbProbeName").in("frProbe").at(1320, 300, 3600, 315),
        row::frame("frProbeFreq").in("frProbe").at(120, 720, 4800, 795).caption("Frequency range"),
        row::label("lbProbeFreqFrom").in("frProbeFreq").at(120, 375, 540, 255).caption("From"),
        row::textBox("tbLFreqProbe").in("frProbeFreq").at(660, 345, 1440, 315),
        row::label("lbProbeFreqTo").in("frProbeFreq").at(2220, 375, 300, 255).caption("to"),
        row::textBox("tbHFreqProbe").in("frProbeFreq").at(2580, 345, 1440, 315),
        row::label("lbFreqUnit", 1).in("frProbeFreq").at(4140, 375, 600, 255).caption("MHz"),
        row::frame("frProbeLevel").in("frProbe").at(120, 1590, 4800, 795).caption("Level limits"),
        row::label("lbProbeLevFrom").in("frProbeLevel").at(120, 375, 540, 255).caption("From"),
        row::textBox("tbLLevProbe").in("frProbeLevel").at(660, 345, 1440, 315),
        row::label("lbProbeLevTo").in("frProbeLevel").at(2220, 375, 300, 255).caption("to"),
        row::textBox("tbHLevProbe").in("frProbeLevel").at(2580, 345, 1440, 315),
        row::label("lbProbeLevUnit").in("frProbeLevel").at(4140, 375, 600, 255).caption("V/m"),
        row::label("lbSOT", 0).in("frProbe").at(120, 2490, 1500, 255).caption("Switch OFF time").disabled(),
        row::textBox("tbSOT").in("frProbe").at(1680, 2460, 720, 315).text("180").disabled(),
        row::label("lbSOT", 1).in("frProbe").at(2520, 2490, 600, 255).caption("min.").disabled(),

        row::frame("frPMPos", 0).at(120, AboveView, 5040, 1170).caption("Power meter's Serial Numbers"),
        row::label("lbPos", 0).in("frPMPos(0)").at(120, 270, 960, 255).caption("Monitor"),
        row::textBox("tbSN", 0).in("frPMPos(0)").at(1140, 240, 3780, 285),
        row::label("lbPos", 1).in("frPMPos(0)").at(120, 570, 960, 255).caption("Forward"),
        row::textBox("tbSN", 1).in("frPMPos(0)").at(1140, 540, 3780, 285),
        row::label("lbPos", 2).in("frPMPos(0)").at(120, 870, 960, 255).caption("Reverse"),
        row::textBox("tbSN", 2).in("frPMPos(0)").at(1140, 840, 3780, 285),

        row::frame("frPMPos", 1).at(120, AboveView, 5040, 1455).caption("Power meter's  Serial Numbers"),
        row::frame("frPMConf", 0).in("frPMPos(1)").at(60, 240, 2430, 1140).caption("").borderStyle(0),
        row::option("optSN", 0).in("frPMConf(0)").at(60, 60, 2280, 255).caption("Configuration 1"),
        row::label("lbPos", 4).in("frPMConf(0)").at(60, 450, 840, 255).caption("Monitor ").disabled(),
        row::textBox("tbSN", 4).in("frPMConf(0)").at(900, 420, 1440, 285).disabled(),
        row::label("lbPos", 3).in("frPMConf(0)").at(60, 810, 840, 255).caption("Forward ").disabled(),
        row::textBox("tbSN", 3).in("frPMConf(0)").at(900, 780, 1440, 285).disabled(),
        row::frame("frPMConf", 1).in("frPMPos(1)").at(2550, 240, 2430, 1140).caption("").borderStyle(0),
        row::option("optSN", 1).in("frPMConf(1)").at(60, 60, 2280, 255).caption("Configuration 2"),
        row::label("lbPos", 5).in("frPMConf(1)").at(60, 450, 840, 255).caption("Forward").disabled(),
        row::textBox("tbSN", 5).in("frPMConf(1)").at(900, 420, 1440, 285).disabled(),
        row::label("lbPos", 6).in("frPMConf(1)").at(60, 810, 840, 255).caption("Reverse").disabled(),
        row::textBox("tbSN", 6).in("frPMConf(1)").at(900, 780, 1440, 285).disabled(),

        row::button("cmdSave").at(1140, 3610, 1380, 375).caption("&Save"),
        row::button("cmdClose").at(2880, 3610, 1380, 375).caption("&Close"),
    };
    return t;
}

// ---- layouts as data -----------------------------------------------------------------------------

// The layout of a generator or a field meter.
struct KindLayout {
    // 0 is the generator and 2 the field meter. The power meter, kind 1, has no row because its
    // layout also depends on the channel count and the application; SetPMLayout does that one.
    int kind;
    double height, buttonsTop, freqTop, levelTop, probeTop;
    const char* caption;
    const char* levelUnit;
    bool probeBoxesInTabOrder;  // else the boxes of frFreq and frLevel
};

// A frame's top plus its height must stay above the next top. For the field meter the probe frame
// starts at 1875 and is 2910 high, so it ends at 4785, just above the buttons at 4870. The
// frequency and level tops of 11875 and 12685 are the generator's values plus 10000, far below the
// window.
constexpr KindLayout KindLayouts[] = {
    {0, 4585, 3610, 1875, 2685, OutOfView, "Fendra - add Generator", "dBm", false},
    {2, 5800, 4870, 11875, 12685, 1875, "Fendra - add Field Meter", "V/m", true},
};

// Each value stands for a set of dlgApp_ numbers: 0 radiated, 1 conducted, 2 automotive.
enum class Apps { Radiated, Conducted, Automotive, RadiatedAutomotive, Any };

// An application number outside 0 to 2 matches only the rows marked Any.
bool appliesTo(Apps apps, int app) {
    switch (apps) {
        case Apps::Radiated: return app == 0;
        case Apps::Conducted: return app == 1;
        case Apps::Automotive: return app == 2;
        case Apps::RadiatedAutomotive: return app == 0 || app == 2;
        case Apps::Any: return true;
    }
    return false;
}

// The power-meter layout of an n-channel driver in an application.
struct PowerMeterLayout {
    // Both bounds are inclusive. The one-channel rows start at 0 because an opening to add passes
    // 0 channels before a driver is known, and it then gets the one-channel layout.
    int minChannels, maxChannels;
    Apps apps;
    // In each row exactly one of pos0Top and pos1Top is in view: frPMPos(0) with three plain
    // boxes, or frPMPos(1) with the two configurations. The frames below follow its height:
    // frPMPos(1) at 1530 is 1455 high and ends at 2985, so the frequency frame stands at 3000,
    // ends at 3795, and the level frame follows at 3800.
    double height, buttonsTop, freqTop, levelTop, pos0Top, pos1Top;
    // tbSN(0), (1), (2) with their labels: 1 on (enabled, in the tab order), 0 off, -1 left alone.
    std::array<int, 3> channelBoxes;
    // tbSN(3), (6) with their labels: 1 shown and on, 0 hidden and off, -1 left alone.
    int conductedPair;
    // False only for the conducted two-channel row, so that a configuration initModUi has chosen
    // from the stored instrument survives the layout. With the other rows both options end up
    // unchosen.
    bool clearOptions;
};

// For 0 to 3 channels and applications 0 to 2 exactly one row applies, so the order of the rows
// does not matter; keep it so when adding one. Two channels in application 2, for instance, pass
// over the first three rows by channel count and take the fourth: Forward and Reverse on, Monitor
// off. Three channels use the plain frame in the conducted application too.
constexpr PowerMeterLayout PowerMeterLayouts[] = {
    {0, 1, Apps::Radiated, 5335, 4390, 2700, 3500, 1530, AboveView, {0, 1, 0}, -1, true},
    {0, 1, Apps::Automotive, 5335, 4390, 2700, 3500, 1530, AboveView, {1, 0, 0}, -1, true},
    {0, 1, Apps::Conducted, 5685, 4690, 3000, 3800, AboveView, 1530, {-1, -1, -1}, 0, true},
    {2, 2, Apps::RadiatedAutomotive, 5385, 4390, 2700, 3500, 1530, AboveView, {0, 1, 1}, -1, true},
    {2, 2, Apps::Conducted, 5685, 4690, 3000, 3800, AboveView, 1530, {-1, -1, -1}, 1, false},
    {3, 3, Apps::Any, 5385, 4390, 2700, 3500, 1530, AboveView, {1, 1, 1}, -1, true},
};

// The bus-type table: which address boxes a bus uses.
struct BusRule {
    const char* bus;
    bool comPort, busAddress;
};
// A bus without a row, such as USB, uses neither address box. GPIB has a row although onLoadDialog
// does not put it in the list, since the bus text can also come from a stored instrument.
constexpr BusRule BusRules[] = {{"RS232", true, false}, {"RS485", true, true}, {"GPIB", false, true}};

// The stub driver of each kind's folder: the driver list preselects the entry before it.
constexpr const char* StubNames[] = {"STUBQ53", "STUBM42", "STUBHX750"};

// These two lists are switched against each other in the tab order: whichever set of limit boxes
// is parked out of view must not receive the Tab key.
const char* const FreqLevelBoxes[] = {"tbHFreq", "tbLFreq", "tbHLev", "tbLLev"};
const char* const ProbeBoxes[] = {"tbProbeName", "tbLFreqProbe", "tbHFreqProbe", "tbLLevProbe", "tbHLevProbe"};

QString latin(const char* s) { return QString::fromLatin1(s); }

// A number as the dialog shows it: the system's format, then "." as decimal point.
QString numberText(float value) { return model::fixedDecimal(model::CStrSystem(value)); }

// The one slot that holds the dialog. The QPointer turns null by itself when the window is
// destroyed elsewhere, so a caller finds null and not a dangling pointer.
QPointer<InstrsPropsUi>& theDialog() {
    static QPointer<InstrsPropsUi> dialog;
    return dialog;
}

}  // namespace

// ---- tab order -------------------------------------------------------------------------------------

bool InstrsPropsUi::tabStop(const forms::Control* control) {
    // The tab stop is not stored apart: it is read back from the widget's focus policy, the same
    // place setTabStop writes it. A missing control or one without a widget counts as no tab stop.
    return control && control->widget() && (control->widget()->focusPolicy() & Qt::TabFocus);
}

namespace {

// Off means ClickFocus, not NoFocus: the box is skipped by the Tab key but can still be clicked
// and typed in, which the conducted serial boxes need.
void setTabStop(forms::Control* control, bool on) {
    if (control && control->widget()) control->widget()->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

// Enabling and the tab stop are separate arguments because the conducted boxes are switched on
// without ever joining the tab order. A box or label the form lacks is passed over.
void setOn(Form& form, const QString& box, int index, const QString& label, bool on, bool tab) {
    forms::Control* b = form.find(box, index);
    forms::Control* l = form.find(label, index);
    if (b) b->setEnabled(on);
    if (l) l->setEnabled(on);
    setTabStop(b, tab);
}

}  // namespace

// ---- window life ---------------------------------------------------------------------------------

InstrsPropsUi::InstrsPropsUi(QWidget* parent) : Form(QStringLiteral("InstrsPropsUi"), parent) {
    setDialogFont(*this);
    build(dialogTable());
    // The conducted configuration boxes are never in the tab order.
    for (int i = 3; i <= 6; ++i) setTabStop(find(QStringLiteral("tbSN"), i), false);
    wireEvents();
}

// Handlers are tied to controls by name; for a control array the handler receives the index of the
// box or option concerned.
void InstrsPropsUi::wireEvents() {
    onLoad([this] { onLoadDialog(); });
    onActivate([this] {
        // The width correction once per opening (initUi sets the corrected width itself).
        if (widthCorrected_) return;
        // Set before the resize, so an activation that arrives during it finds the flag and does
        // not add the correction a second time.
        widthCorrected_ = true;
        setWindowWidth(widthTwips() + store().FormWidthCorrection);
    });
    // closed_ is what makes instrsPropsUi() throw this window away and build a new one at the next
    // opening.
    onUnload([this](bool&) {
        editMode_ = false;
        closed_ = true;
    });
    onClick(QStringLiteral("cbDriverName"), [this] { driverSelected(); });
    onChange(QStringLiteral("cbBusType"), [this] { applyBusType(); });
    onClick(QStringLiteral("cbBusType"), [this] { applyBusType(); });  // a pick from the list
    // The two options sit in different frames, so this handler has to clear the other one itself.
    // An event for an option that is not chosen is ignored, which covers the one just cleared.
    // Option 0 becomes configuration 1 and option 1 configuration 2.
    onClick(QStringLiteral("optSN"), [this](int index) {
        if (!option(QStringLiteral("optSN"), index)->value()) return;
        option(QStringLiteral("optSN"), 1 - index)->setValue(false);
        SetPMConfig(index + 1);
    });
    onLostFocus(QStringLiteral("tbComPAddr"), [this](int) { checkComPort(); });
    onLostFocus(QStringLiteral("tbSOT"), [this](int) { checkSwitchOffTime(); });
    // The single serial box is upper-cased only on leaving it, unlike the tbSN boxes below, which
    // are upper-cased at each change.
    onLostFocus(QStringLiteral("tbSerialNumber"), [this](int) {
        forms::TextBox* box = textBox(QStringLiteral("tbSerialNumber"));
        box->setText(files::toUpperCp1252(box->text()));
    });
    onChange(QStringLiteral("tbSN"), [this](int index) {
        forms::TextBox* box = textBox(QStringLiteral("tbSN"), index);
        box->setText(files::toUpperCp1252(box->text()));
    });
    onClick(QStringLiteral("cmdClose"), [this] { closeDialog(); });
    onClick(QStringLiteral("cmdSave"), [this] { cmdSaveClick(); });
}

// Loading puts the dialog into a neutral state and clears dlgReady_, so driver selections are
// ignored until initUi sets it. It therefore has to run before initUi or initModUi, or it would
// undo their work.
void InstrsPropsUi::onLoadDialog() {
    dlgReady_ = false;
    widthCorrected_ = false;
    forms::ComboBox* bus = combo(QStringLiteral("cbBusType"));
    for (const char* b : {"USB", "RS232", "RS485"}) bus->addItem(latin(b));
    textBox(QStringLiteral("tbSerialNumber"))->setText({});
    for (int i = 0; i <= 2; ++i) textBox(QStringLiteral("tbSN"), i)->setText({});
    // A new collection for each load: addInstrument passes dlgMods_ to the instrument it creates,
    // so two openings must not share one.
    dlgMods_ = std::make_shared<model::ModCollection>();
    // Only a starting layout; initUi replaces it once the kind, application and channel count are
    // known.
    SetPMLayout(1);
}

void InstrsPropsUi::setWindowHeight(double twips) { setOuterHeightTwips(*this, twips); }
void InstrsPropsUi::setWindowWidth(double twips) { setOuterWidthTwips(*this, twips); }

// The one way out for Close and for a finished save. Edit mode ends here, and the unload handler
// then marks the window closed.
void InstrsPropsUi::closeDialog() {
    editMode_ = false;
    unload();
}

// ---- opening -------------------------------------------------------------------------------------

void InstrsPropsUi::initUi(Form* caller, int kind, int app, bool keepList, int pmChannels) {
    // keepList is true only when initModUi calls, having already filled the boxes and the driver
    // list from an instrument; then nothing may be cleared or refilled here.
    if (!keepList) {
        // An opening to add, also in the dialog a change left open: nothing of that change may be
        // stored over the instrument the operator names now.
        editMode_ = false;
        origName_.clear();
        snText_.clear();
        posText_.clear();
        dlgPMConfig_ = 0;
        // The switch-off box from its design state (a chosen HX7 driver enables it again).
        setSwitchOffBox(false);
        textBox(QStringLiteral("tbSOT"))->setText(QStringLiteral("180"));
    }
    callerForm_ = caller;
    // From here on driverSelected acts on a selection. It reads dlgKind_, and SetPMLayout reads
    // dlgApp_, so both must be set before the layout and the driver list further down.
    dlgReady_ = true;
    dlgKind_ = kind;
    // The sizes set next describe a normal window, so a minimized or maximized one is restored
    // first.
    if (isMinimized() || isMaximized()) showNormal();
    widthCorrected_ = true;
    setWindowWidth(DialogWidth + store().FormWidthCorrection);
    dlgApp_ = app;
    // A change locks the name, and the same window may now be reused to add an instrument.
    // initModUi locks it again after this call.
    textBox(QStringLiteral("tbInstrName"))->setLocked(false);

    if (kind == 1)
        SetPMLayout(pmChannels);
    else
        layOutKind(kind);

    // Only an opening to add fills the list. The layout above was made for 0 channels; once the
    // list has preselected a driver, a power meter is laid out again for that driver's channels.
    if (!keepList && pmChannels == 0) {
        FillDriverList(kind);
        if (kind == 1) SetPMLayout(channelsOf(combo(QStringLiteral("cbDriverName"))->text()));
        // Whatever the preselection did, the driver does not count as queried yet; the next
        // selection through driverSelected sets the flag anew.
        busOk_ = false;
    }
}

// A kind without a row in KindLayouts leaves the window as it is.
void InstrsPropsUi::layOutKind(int kind) {
    for (const KindLayout& l : KindLayouts) {
        if (l.kind != kind) continue;
        setWindowHeight(l.height);
        button(QStringLiteral("cmdSave"))->setTop(l.buttonsTop);
        button(QStringLiteral("cmdClose"))->setTop(l.buttonsTop);
        frame(QStringLiteral("frFreq"))->setTop(l.freqTop);
        frame(QStringLiteral("frLevel"))->setTop(l.levelTop);
        frame(QStringLiteral("frProbe"))->setTop(l.probeTop);
        label(QStringLiteral("lbSN"))->setTop(SerialLabelTop);
        textBox(QStringLiteral("tbSerialNumber"))->setTop(SerialBoxTop);
        // Both serial-number frames go out of view because tbSerialNumber takes their place at the
        // top of the window.
        frame(QStringLiteral("frPMPos"), 0)->setTop(AboveView);
        frame(QStringLiteral("frPMPos"), 1)->setTop(AboveView);
        setCaption(latin(l.caption));
        label(QStringLiteral("lbLevUnit"))->setCaption(latin(l.levelUnit));
        // The tab order follows what is in view; without these lines the Tab key would lead into
        // boxes parked outside the window.
        setTabStop(find(QStringLiteral("tbSerialNumber")), true);
        for (const char* box : FreqLevelBoxes) setTabStop(find(latin(box)), !l.probeBoxesInTabOrder);
        for (const char* box : ProbeBoxes) setTabStop(find(latin(box)), l.probeBoxesInTabOrder);
        for (int i = 0; i <= 2; ++i) setTabStop(find(QStringLiteral("tbSN"), i), false);
        return;
    }
}

// The order matters: first the driver list, then the boxes from the instrument, then initUi for
// the layout with keepList true, and last the lock on the name and the limits. With no instrument
// only the message appears, and the dialog keeps its state.
void InstrsPropsUi::initModUi(Form* caller, int kind, const model::InstrumentPtr& instr, int app) {
    if (!instr) {
        MsgBox(QStringLiteral("No instrument selected."), vbOKOnly, DefaultMsgTitle);
        return;
    }
    // A dialog opened again while open must not query the driver its list preselects.
    dlgReady_ = false;
    // Set here already, before initUi does it, because fillChannelBoxes reads it to decide which
    // boxes the serial words belong to.
    dlgApp_ = app;
    // Must come before the driver name is set below: filling clears the list and preselects an
    // entry, which would replace the stored name.
    FillDriverList(kind);
    // Must be set before initUi: outside edit mode SetPMLayout empties tbSN(0) to (2), and the
    // serial numbers just filled in would be lost. It also lets storeEntries change the instrument
    // of this name in place instead of refusing it.
    editMode_ = true;

    textBox(QStringLiteral("tbInstrName"))->setText(instr->InstrName);
    origName_ = instr->InstrName;
    combo(QStringLiteral("cbDriverName"))->setText(instr->FileName);
    textBox(QStringLiteral("tbBrand"))->setText(instr->Brand);
    combo(QStringLiteral("cbBusType"))->setText(instr->BusType);
    textBox(QStringLiteral("tbBusAddr"))->setText(QString::number(instr->BusAddr));
    textBox(QStringLiteral("tbComPAddr"))->setText(QString::number(instr->ComPNum));

    // The switch-off box starts from its design state (disabled, "180").
    setSwitchOffBox(false);
    textBox(QStringLiteral("tbSOT"))->setText(QStringLiteral("180"));

    if (kind != 1) {
        if (driverlink::hasModelWord(instr->FileName, QStringLiteral("HX7"))) {
            setSwitchOffBox(true);
            // The stored time is in seconds, and 180 to 10800 is the 3 to 180 minutes the box
            // accepts: 5400 is shown as 90. A stored time outside that range leaves the 180 set
            // above.
            if (instr->SwitchOFFTime >= 180 && instr->SwitchOFFTime <= 10800)
                textBox(QStringLiteral("tbSOT"))->setText(numberText(float(instr->SwitchOFFTime) / 60.0f));
        }
        initUi(caller, kind, app, true, 0);
        textBox(QStringLiteral("tbSerialNumber"))->setText(instr->serialNumber());
    } else {
        // The channel count is not stored; it is derived from the driver's name each time.
        const int channels = channelsOf(instr->FileName);
        fillChannelBoxes(instr->serialNumber(), channels);
        dlgPMConfig_ = instr->PMConfig;
        // Chosen before the layout runs, which keeps the choice only for a conducted two-channel
        // meter. In the other layouts both options are cleared, while dlgPMConfig_ keeps the
        // stored value.
        option(QStringLiteral("optSN"), 0)->setValue(dlgPMConfig_ == 1);
        option(QStringLiteral("optSN"), 1)->setValue(dlgPMConfig_ == 2);
        initUi(caller, kind, app, true, channels);
        // A configuration the layout kept chosen governs its boxes, as a click on it would.
        for (int k = 0; k <= 1; ++k)
            if (option(QStringLiteral("optSN"), k)->value()) SetPMConfig(k + 1);
    }
    // The save finds the instrument by its name, so an altered name would match nothing and add a
    // second instrument. This has to follow initUi, which unlocks the box.
    textBox(QStringLiteral("tbInstrName"))->setLocked(true);

    // A field meter's limits belong in the boxes of the probe frame, the others in frFreq and
    // frLevel. StoreInstrFields makes the same choice when it reads them back.
    const bool probe = kind == 2;
    textBox(probe ? QStringLiteral("tbHFreqProbe") : QStringLiteral("tbHFreq"))->setText(numberText(instr->FreqHLimit));
    textBox(probe ? QStringLiteral("tbLFreqProbe") : QStringLiteral("tbLFreq"))->setText(numberText(instr->FreqLLimit));
    textBox(probe ? QStringLiteral("tbHLevProbe") : QStringLiteral("tbHLev"))->setText(numberText(instr->LevHLimit));
    textBox(probe ? QStringLiteral("tbLLevProbe") : QStringLiteral("tbLLev"))->setText(numberText(instr->LevLLimit));
    textBox(QStringLiteral("tbProbeName"))->setText(instr->ProbeName);
}

// The serial words of a stored meter into the channel boxes (missing words leave their boxes empty).
void InstrsPropsUi::fillChannelBoxes(const QString& serialNumber, int channels) {
    // The words stand in the order Monitor, Forward, Reverse, with a null word for an unused
    // channel, as buildPowerMeterTexts joins them.
    const QStringList words = SplitWords(serialNumber);
    auto put = [this](int box, const QString& text) { textBox(QStringLiteral("tbSN"), box)->setText(text); };
    // The word is compared in upper case because both spellings get stored: a change in place
    // keeps "Null", while adding an instrument upper-cases the whole text to "NULL".
    auto isNull = [](const QString& w) { return files::toUpperCp1252(w) == QLatin1String("NULL"); };
    // value() yields an empty text past the end of the list, so a short or empty serial text needs
    // no check of its own.
    const QString w0 = words.value(0), w1 = words.value(1), w2 = words.value(2);
    // One conducted channel is either the Monitor of Configuration 1 or the Forward of
    // Configuration 2. "A1 Null Null" fills box 4 with A1; "Null B1 Null" fills box 5 with B1.
    if (dlgApp_ == 1 && channels == 1) {
        if (!isNull(w0))
            put(4, w0);
        else
            put(5, w1);
    } else if (dlgApp_ == 1 && channels == 2) {
        // A null first word means there is no Monitor, hence Configuration 2: "Null B1 B2" goes to
        // boxes 5 and 6. Otherwise "A1 A2 Null" puts A1 in box 4 and A2 in box 3.
        if (isNull(w0)) {
            put(5, w1);
            put(6, w2);
        } else {
            put(4, w0);
            put(3, w1);
        }
    } else {
        // Here word i belongs to box i, and a null word empties its box. The bound of 6 is the
        // last tbSN index, so surplus words cannot address a box that does not exist.
        for (int i = 0; i < words.size() && i <= 6; ++i) put(i, isNull(words[i]) ? QString() : words[i]);
    }
}

// ---- the driver list and its selection -----------------------------------------------------------

void InstrsPropsUi::FillDriverList(int kind) {
    forms::ComboBox* list = combo(QStringLiteral("cbDriverName"));
    list->clear();
    // A kind without a driver folder leaves the list empty. StubNames is indexed by kind further
    // down and has entries for 0 to 2 only, so no other kind may get past this point with a
    // folder.
    const QString folderName = driverFolderOf(kind);
    if (folderName.isEmpty()) return;
    const QDir folder(files::programPath(folderName));
    // The sorting by name, without regard to case, fixes the order of the list and with it which
    // driver comes just before the stub.
    const QFileInfoList entries = folder.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    int stubAt = 0;
    int added = 0;
    for (const QFileInfo& file : entries) {
        const QString upper = files::toUpperCp1252(file.fileName());
        const bool exeName = upper.contains(QLatin1String(".EXE"));
        // A file without any dot in its name counts as a driver if the system marks it executable,
        // which covers platforms whose programs carry no .exe.
        const bool program = !file.fileName().contains(QLatin1Char('.')) && file.isExecutable();
        if (!exeName && !program) continue;
        // a driver installed under a name that differs from another only in case (a lab's link
        // "TARVOSCPIGEN" beside the program "TarvoScpiGen") is one name to the program: listed once
        const QString name = exeName ? model::StripExtension(upper) : upper;
        // Both kinds of name are upper case by now, so an exact comparison is enough. A duplicate
        // is skipped before the counter moves, which keeps added equal to the number of rows.
        if (list->items().contains(name)) continue;
        list->addItem(name);
        // added still holds the zero-based row of the entry just put in, so this must stay before
        // the increment.
        if (upper.contains(latin(StubNames[kind]))) stubAt = added;
        ++added;
    }
    // With the stub in row 2 the entry in row 1 is selected. With the stub in row 0, or no stub at
    // all, the index is -1, which names no entry.
    if (!entries.isEmpty()) list->setListIndex(stubAt - 1);
}

// The three-channel word is tested first, so a name carrying both words counts as three channels.
// A name with neither counts as one; the result is never 0.
int InstrsPropsUi::channelsOf(const QString& driverName) {
    if (driverlink::hasModelWord(driverName, QStringLiteral("TER"))) return 3;
    if (driverlink::hasModelWord(driverName, QStringLiteral("DUAL"))) return 2;
    return 1;
}

// Selections made while a list is being filled for a change arrive with dlgReady_ false and are
// ignored.
void InstrsPropsUi::driverSelected() {
    if (!dlgReady_) return;
    forms::ComboBox* list = combo(QStringLiteral("cbDriverName"));
    const QString chosen = list->list(list->listIndex());
    // The driver is queried before anything is rearranged; if that fails, the layout stays that of
    // the previous selection.
    busOk_ = CheckBus(dlgKind_, chosen);
    if (!busOk_) return;
    if (dlgKind_ == 1)
        SetPMLayout(channelsOf(chosen));
    else if (dlgKind_ == 2)
        setSwitchOffBox(driverlink::hasModelWord(chosen, QStringLiteral("HX7")));
}

bool InstrsPropsUi::CheckBus(int kind, const QString& driverName) {
    return queryDriverCapabilities(*this, kind, driverName);
}

void InstrsPropsUi::setSwitchOffBox(bool on) {
    textBox(QStringLiteral("tbSOT"))->setEnabled(on);
    label(QStringLiteral("lbSOT"), 0)->setEnabled(on);
    label(QStringLiteral("lbSOT"), 1)->setEnabled(on);
}

// ---- power-meter layouts -------------------------------------------------------------------------

void InstrsPropsUi::SetPMLayout(int channels) {
    // When adding, another choice of driver discards the serial numbers typed so far, because the
    // boxes may now stand for other channels. In a change they hold the stored instrument's
    // numbers and are kept.
    if (!editMode_)
        for (int i = 0; i <= 2; ++i) textBox(QStringLiteral("tbSN"), i)->setText({});
    // A count outside 0 to 3 skips the whole arrangement; only the tab stops at the end are still
    // set.
    if (channels >= 0 && channels <= 3) {
        // The single serial box makes room for one of the two frPMPos frames, which take the same
        // place at 1530.
        label(QStringLiteral("lbSN"))->setTop(-1530);
        textBox(QStringLiteral("tbSerialNumber"))->setTop(-1500);
        setTabStop(find(QStringLiteral("tbSerialNumber")), false);
        frame(QStringLiteral("frProbe"))->setTop(OutOfView);
        setCaption(QStringLiteral("Fendra - add Power Meter"));
        label(QStringLiteral("lbLevUnit"))->setCaption(QStringLiteral("dBm"));
        for (const PowerMeterLayout& l : PowerMeterLayouts) {
            if (channels < l.minChannels || channels > l.maxChannels || !appliesTo(l.apps, dlgApp_)) continue;
            setWindowHeight(l.height);
            button(QStringLiteral("cmdSave"))->setTop(l.buttonsTop);
            button(QStringLiteral("cmdClose"))->setTop(l.buttonsTop);
            frame(QStringLiteral("frFreq"))->setTop(l.freqTop);
            frame(QStringLiteral("frLevel"))->setTop(l.levelTop);
            frame(QStringLiteral("frPMPos"), 0)->setTop(l.pos0Top);
            frame(QStringLiteral("frPMPos"), 1)->setTop(l.pos1Top);
            for (int i = 0; i <= 2; ++i)
                if (l.channelBoxes[std::size_t(i)] >= 0) {
                    const bool on = l.channelBoxes[std::size_t(i)] == 1;
                    setOn(*this, QStringLiteral("tbSN"), i, QStringLiteral("lbPos"), on, on);
                }
            // Only boxes 3 and 6 are switched because a one-channel conducted meter uses just box
            // 4 or box 5. The second box of each configuration is therefore hidden for one channel
            // and shown for two.
            if (l.conductedPair >= 0)
                for (int i : {3, 6}) {
                    const bool on = l.conductedPair == 1;
                    setOn(*this, QStringLiteral("tbSN"), i, QStringLiteral("lbPos"), on, false);
                    textBox(QStringLiteral("tbSN"), i)->setVisible(on);
                    label(QStringLiteral("lbPos"), i)->setVisible(on);
                }
            if (l.clearOptions) {
                option(QStringLiteral("optSN"), 0)->setValue(false);
                option(QStringLiteral("optSN"), 1)->setValue(false);
            }
            break;
        }
    }
    // A power meter uses frFreq and frLevel, so the tab stops a field meter layout may have moved
    // to the probe boxes are brought back here.
    for (const char* box : FreqLevelBoxes) setTabStop(find(latin(box)), true);
    for (const char* box : ProbeBoxes) setTabStop(find(latin(box)), false);
}

// Opens the boxes of one configuration and closes those of the other: 2 disables boxes 3 and 4 and
// enables 5 and 6. Any value but 1 or 2 clears both options and disables all four. Visibility is
// not touched, so a box hidden by the one-channel layout stays hidden.
void InstrsPropsUi::SetPMConfig(int config) {
    dlgPMConfig_ = qint16(config);
    const bool first = config == 1, second = config == 2;
    if (!first && !second) {
        option(QStringLiteral("optSN"), 0)->setValue(false);
        option(QStringLiteral("optSN"), 1)->setValue(false);
    }
    for (int i : {3, 4}) setOn(*this, QStringLiteral("tbSN"), i, QStringLiteral("lbPos"), first, false);
    for (int i : {5, 6}) setOn(*this, QStringLiteral("tbSN"), i, QStringLiteral("lbPos"), second, false);
}

// ---- entry rules ---------------------------------------------------------------------------------

void InstrsPropsUi::applyBusType() {
    // The bus name must match a rule exactly, case included; otherwise both address boxes are
    // disabled. Only the enabling changes: the texts remain, and numberFieldsValid checks them at
    // the save even in a disabled box.
    const QString bus = combo(QStringLiteral("cbBusType"))->text();
    bool comPort = false, busAddress = false;
    for (const BusRule& rule : BusRules)
        if (bus == QLatin1String(rule.bus)) {
            comPort = rule.comPort;
            busAddress = rule.busAddress;
        }
    for (const char* c : {"tbComPAddr", "lbComPAddr"}) find(latin(c))->setEnabled(comPort);
    for (const char* c : {"tbBusAddr", "lbBusAddr"}) find(latin(c))->setEnabled(busAddress);
}

namespace {

// A whole number of the 16-bit range written as digits (blanks around it allowed).
bool wholeNumber16(const QString& text, int* value) {
    // The pattern is checked first so that the whole text must be a number: " 7 " passes, "7a" and
    // an empty text do not.
    static const QRegularExpression digits(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!digits.match(text).hasMatch()) return false;
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    // A number too long even for 64 bits fails through ok, and one such as 40000 fails by range.
    // On failure the caller's value is left untouched, and value may be null when only the check
    // is wanted.
    if (!ok || v < -32768 || v > 32767) return false;
    if (value) *value = int(v);
    return true;
}

}  // namespace

void InstrsPropsUi::checkComPort() {
    forms::TextBox* box = textBox(QStringLiteral("tbComPAddr"));
    int port = 0;
    // A text that is no number counts as a port of 15 or more.
    if (wholeNumber16(box->text(), &port) && port < 15) return;
    MsgBox(QStringLiteral("Comm port number must be below 15."), vbExclamation, DefaultMsgTitle);
    // The refused text is replaced by the design value, whereas checkSwitchOffTime leaves the text
    // and sends the operator back to the box.
    box->setText(QStringLiteral("1"));
}

void InstrsPropsUi::checkSwitchOffTime() {
    forms::TextBox* box = textBox(QStringLiteral("tbSOT"));
    // Only the leading number counts, with a comma taken as a decimal point: "90 min" is 90 and
    // passes, "2,5" is 2.5 and is refused. A text without a number reads as 0 and is refused too.
    // numberFieldsValid repeats these limits at the save, so the two must be changed together.
    const double minutes = vb::Val(model::fixedDecimal(box->text()));
    if (minutes >= 3 && minutes <= 180) return;
    MsgBox(QStringLiteral("The switch Off Time mast be from 3 to 180 minutes."), vbExclamation, DefaultMsgTitle);
    box->setFocus();
}

// Turns the minutes of the box into the seconds an instrument stores: "90" becomes 5400. The
// accepted maximum of 180 minutes gives 10800, well inside 16 bits. For larger input, such as 600
// minutes or 36000 seconds, fits reports false; a caller that passes no fits gets no sign of it.
qint16 InstrsPropsUi::CalcSwitchOFFTime(const QString& text, bool* fits) {
    const float minutes = float(vb::Val(model::fixedDecimal(text)));
    bool overflow = false;
    const qint16 seconds = vb::CInt(double(minutes * 60.0f), &overflow);
    if (fits) *fits = !overflow;
    return seconds;
}

// ---- the one dialog ------------------------------------------------------------------------------

InstrsPropsUi* instrsPropsUi() {
    QPointer<InstrsPropsUi>& dialog = theDialog();
    if (dialog && dialog->closed()) {
        // A closed dialog was unloaded: the next opening starts from a fresh window, as a reload does.
        dialog->deleteLater();
        // deleteLater destroys the window only when control is back in the event loop, so this
        // call also works from one of the old dialog's own handlers. The slot must be emptied by
        // hand, since until then the QPointer would still point to the closed window.
        dialog = nullptr;
    }
    if (!dialog) {
        // Created without a parent, so no other window destroys it; its end comes from the
        // replacement above or from the state reset registered next.
        dialog = new InstrsPropsUi;
        registerStateReset(QStringLiteral("instrdialogs/InstrsPropsUi"), [] {
            // The slot is looked up at the time of the reset instead of capturing the pointer,
            // because the dialog may have been replaced or destroyed since. An empty slot is left
            // alone.
            if (QPointer<InstrsPropsUi>& d = theDialog(); d) {
                delete d.data();
                d = nullptr;
            }
        });
    }
    return dialog;
}

// Shows the dialog without giving it a kind or an instrument; the caller does that on the returned
// pointer with initUi or initModUi.
InstrsPropsUi* showInstrsPropsUi() {
    InstrsPropsUi* dialog = instrsPropsUi();
    dialog->showForm();
    return dialog;
}

}  // namespace tarvo::instrdialogs
