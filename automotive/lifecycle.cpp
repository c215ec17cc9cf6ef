// The automotive window from its creation to its closing: load, the first activation that completes
// the window (default settings, instrument list, current limit), later activations and deactivations,
// and the close with its exit question.
#include "automotive/panel.h"
#include "automotive/run/autorun.h"
#include "automotive/vurizormainui.h"
#include "automotive/windowtable.h"
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "driverlink/driverlink.h"
#include "model/instrumentlist.h"
#include "model/levelling.h"
#include "model/limitrecord.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "model/settingsload.h"
#include "platform/files/programfolder.h"
#include "shell/appwindows.h"
#include "shell/progresswindow.h"
#include "store/store.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPainter>

namespace tarvo::automotive {

namespace {

// The marks of the level-table grid: a stored point, and a flagged or empty one.
QImage tableMark(bool stored) {
    // The circle is 8 pixels wide at offset 2, which leaves a transparent margin of 2 on each side
    // of the 12-pixel image.
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(stored ? QColor(0, 160, 0) : QColor(160, 160, 160));
    p.drawEllipse(2, 2, 8, 8);
    return image;
}

}  // namespace

// The program's modulation list, with the automotive window's own spelling of the 1 kHz AM.
const std::array<QString, 13>& automotiveModulationNames() {
    // Built once, on the first call, from a copy of the common list. Only entry 1 is replaced, so
    // the positions still match the program's list.
    static const std::array<QString, 13> names = [] {
        std::array<QString, 13> n = modulationNameList();
        n[1] = QStringLiteral("Int AM 1KHz");
        return n;
    }();
    return names;
}

Form* makeAutomotiveWindow(QWidget* parent) { return new VurizorMainUi(parent); }

// The order matters: the controls are built first because the later steps look them up by name,
// the handlers are attached next, and load() comes last so that Form_Load finds them all in place.
VurizorMainUi::VurizorMainUi(QWidget* parent)
    : Form(shell::appWindowName(model::App::Automotive), parent), link_(model::App::Automotive, *this) {
    setCaption(QStringLiteral("Tarvo Fendra - Automotive"));
    build(vurizorControlTable());
    // Picture 0 is the grey mark and picture 1 the green one for a stored point.
    image(QStringLiteral("Image1"), 0)->setPicture(tableMark(false));
    image(QStringLiteral("Image1"), 1)->setPicture(tableMark(true));
    // The same figures as the minimum in Form_Resize, so the window opens at a size the layout
    // accepts.
    setClientSizeTwips(14190, 9615);
    attachLifeCycle();
    attachLayout();
    attachGrids();
    attachDisplays();
    attachMethods();
    attachDiagrams();
    attachEntries();
    attachTableEditor();
    attachSettingsFiles();
    attachLimits();
    AutoRun::attach(*this);  // the run's controls, timers and methods; the link's run hooks
    link_.attachTo(driverlink::driverLink(model::App::Automotive));
    load();
}

VurizorMainUi::~VurizorMainUi() = default;

void VurizorMainUi::attachLifeCycle() {
    onLoad([this] { Form_Load(); });
    onActivate([this] { Form_Activate(); });
    onDeactivate([this] { Form_Deactivate(); });
    // The result becomes the cancel flag: true keeps the window open.
    onQueryUnload([this](bool& cancel, int) { cancel = Form_QueryUnload(); });
    onClick(QStringLiteral("cmdExit"), [this](int) { ExitWindow(); });
    registerMethod(QStringLiteral("reSetSetup"), [this](const QVariantList&) {
        reSetSetup();
        return QVariant();
    });
}

// Resets the shared store and the controls to the automotive window's starting state. Settings,
// instruments and the limit are not read here; that waits for the first activation, and the cover
// hides the drawing until then.
void VurizorMainUi::Form_Load() {
    GlobalStore& g = store();
    auto* cover = canvas(QStringLiteral("pctCover"));
    cover->setHeight(5880);
    cover->setWidth(9480);
    cover->setVisible(true);
    // Stays set until firstActivation has read the settings, the instruments and the limit.
    formLoading_ = true;
    moveTwips(0, 0);
    g.SettingsExt = QStringLiteral("TSA");
    g.TableExt = model::AutoStripTableExt;
    g.AutoUnitFactor = 1.0f;
    windowActivated_ = false;
    g.DdeLinkMode = 2;
    g.ModulationNames = automotiveModulationNames();
    // Empties the instrument list, which the first activation fills again from the automotive
    // instruments file.
    model::ReleaseInstruments();
    g.CurrentProbeRun = kFalse;
    g.MakingTable = kFalse;
    auto* modulations = combo(QStringLiteral("cbModName"));
    modulations->clear();
    for (const QString& name : g.ModulationNames) modulations->addItem(name);
    frame(QStringLiteral("frSettingsDisplay"), 5)->setVisible(false);
    tabStrip(QStringLiteral("SSTConfig"))->setTab(0);
    struct Place {
        const char* name;
        double left, top, width, height;
        bool visible;
    };
    // The drawing, the chart and the table area share one rectangle, so just one of them should be
    // visible at a time; the drawing comes first.
    const Place places[] = {{"pctComponents", 30, 30, 9765, 6195, true},
                            {"frComponents", 0, 0, 9600, 5700, true},
                            {"pctGraph", 30, 30, 9765, 6195, false},
                            {"pctSetupTable", 30, 30, 9765, 6195, false}};
    for (const Place& p : places) {
        forms::Control* c = find(QLatin1String(p.name));
        c->move(p.left, p.top, p.width, p.height);
        c->setVisible(p.visible);
    }
    label(QStringLiteral("lbCurrFreq"))
        ->setCaption(model::fixedDecimal(textBox(QStringLiteral("tbFreqStart"))->text()));
    frame(QStringLiteral("frSetupTable"), 0)->setVisible(false);
    frame(QStringLiteral("frSetupTable"), 1)->setVisible(false);
    option(QStringLiteral("optLin"))->setValue(false);
    option(QStringLiteral("optLog"))->setValue(true);
    g.AutoDisplay.AppKind = 2;
    // The chart handlers join the window here; attaching forgets another window's sweep file.
    charts::WindowChart::attach(*this, model::App::Automotive);
    g.SweepFilePath.clear();
    g.SweepFileTitle.clear();
    charts::SetCursorColor(*this, g.AutoDisplay.CursorColor);
    charts::SetBreakLineColor(*this, g.AutoDisplay.BreakColor);
    charts::HideLogMarkers(*this);
    charts::HideLinMarkers(*this);
    auto* limits = combo(QStringLiteral("cbLimit"));
    for (const char* level : {"30", "50", "100", "150", "200"}) limits->addItem(QString::fromLatin1(level));
}

// The store is shared by the whole program, so the window writes its unit kind and module number
// again at each activation, not only at the first.
void VurizorMainUi::Form_Activate() {
    GlobalStore& g = store();
    g.ChartUnitKind = 1;
    g.ActiveModule = 2;
    g.MainFormActive = kTrue;
    if (!windowActivated_) firstActivation();
}

void VurizorMainUi::firstActivation() {
    GlobalStore& g = store();
    // Set before the work starts, so an activation that arrives during the loading below does not
    // run it a second time.
    windowActivated_ = true;
    tabStrip(QStringLiteral("SSTMain"))->setTab(1);
    tabStrip(QStringLiteral("SSTConfig"))->setTab(0);
    // A preset number without a matching option button is skipped, and the method then stays as
    // the controls have it.
    if (auto* method = option(QStringLiteral("optVurizor"), g.AutoDisplay.PresetOption)) {
        method->setValue(true);
        optVurizorClick(g.AutoDisplay.PresetOption);
    }

    // default settings: the default file, made from the defaults when it is missing
    const QString defaultFile = files::programPath(model::defaultSettingsFile(model::App::Automotive));
    if (!QFileInfo(defaultFile).isFile())
        AutoLoadDefaultSettings(*this, true);
    else
        AutoLoadTestSettings(*this, defaultFile);

    model::LoadInstrumentsFile(files::programPath(model::AutoInstrumentsFile));
    // Has to follow the settings, because it takes the name of the limit from them.
    takeSettingsLimit();

    // Loading ends here, before the settings are applied to the controls.
    formLoading_ = false;
    charts::SetChartSettings(g.AutoDisplay);
    ApplySettings();
    // The cover goes last, so the drawing appears only when it is complete.
    canvas(QStringLiteral("pctCover"))->setVisible(false);
    shell::closeWaitingUi();
}

void VurizorMainUi::takeSettingsLimit() {
    GlobalStore& g = store();
    // the current limit the settings name, or the default limit
    QString name = g.AutoSettings.LimitFile.value();
    // trimmed() does not strip null characters, so they are removed first; otherwise a name made
    // only of them would not count as empty and "Default" would not be used.
    name.remove(QChar(0));
    if (name.trimmed().isEmpty()) name = QStringLiteral("Default");
    g.AutoSettings.LimitFile.set(name);
    const QString limitFile = model::limitFilePath(name);
    // The name must pass as a file stem and its file must exist. A bad name brings a message and a
    // missing file does not, but both end with the default limit.
    if (model::isSafeFileStem(name) && QFileInfo(limitFile).isFile())
        model::LoadLimitFile(limitFile, g.LimitData);
    else {
        if (!model::isSafeFileStem(name)) model::showBadName(QStringLiteral("Limit"), name.trimmed());
        SetDefaultLimit();
    }
    // Read again from the settings, so that a name changed while the limit was loaded or set to
    // the default is the one shown in the text box.
    name = g.AutoSettings.LimitFile.value();
    name.remove(QChar(0));
    g.AutoSettings.LimitFile.set(name);
    textBox(QStringLiteral("tbLimit"))->setText(name.trimmed());

    // the current axis from the limit's highest current
    SetARangeList(g.LimitData.MaxLevel / 1000);
    auto* range = combo(QStringLiteral("cbARange"));
    // Read after SetARangeList has set up the range list. The number goes to the store, and the
    // text is written again from it, so both show the same span.
    g.AutoDisplay.ASpan = model::ParseUnitValue(range->text());
    range->setText(model::RangeLabelOf(g.AutoDisplay.ASpan) + QLatin1Char('A'));
}

void VurizorMainUi::Form_Deactivate() { store().MainFormActive = kFalse; }

bool VurizorMainUi::Form_QueryUnload() {
    // The instruments are saved before the question is asked, so they are written even when the
    // user decides to stay.
    model::SaveInstrumentsFile(model::AutoInstrumentsFile);
    return AutoConfirmExit(true);
}

void VurizorMainUi::ExitWindow() {
    // A window inside the launcher closes with its frame; the close request reaches this window first.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

}  // namespace tarvo::automotive
