/*
 * Runs the program's main window. The constructor builds the menus, the toolbar and the driver
 * boxes, attaches the commands and then loads the form, whose load handler calls start() to fill
 * the global store, the images and the display settings. Menu and toolbar commands meet in
 * openApplication and openReportEditor, which set moduleOpen_ and grey the other buttons;
 * EnableButton undoes both, so it has to run before another window can be opened. Closing goes
 * through ConfirmLauncherExit, which ends runs and drivers before it closes the child windows.
 * Several menu dialogs are reached through launcherDialogs(), whose entries may be empty.
 */
#include "shell/launcher.h"

#include "model/uncertainty.h"

#include "driverlink/driverlink.h"
#include "driverlink/formbinding.h"
#include "model/displaysetting.h"
#include "model/textfiles.h"
#include "model/uncertainty.h"
#include "platform/files/programfolder.h"
#include "platform/forms/activation.h"
#include "platform/forms/dialogs.h"
#include "shell/aboutbox.h"
#include "shell/appwindows.h"
#include "shell/editor.h"
#include "shell/infodialog.h"
#include "shell/issue.h"
#include "shell/pdfjob.h"
#include "shell/progresswindow.h"
#include "shell/startup.h"
#include "store/store.h"

#include <QApplication>

#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>

namespace tarvo::shell {

namespace {

// A QPointer, so launcher() gives nullptr rather than a dangling address once the window is
// destroyed.
QPointer<Launcher> g_launcher;

// `key` is the name under which loadImages keeps the bitmap in images_; `file` starts with a
// backslash and is resolved by files::programPath.
struct ImageFile {
    const char* key;
    const char* file;
};
// The toolbar bitmaps, loaded from the program folder in this order.
const ImageFile kImages[] = {
    {"Aerix", "\\icon\\Aerix_icon.bmp"},    {"Wirix", "\\icon\\Wirix_icon.bmp"},   {"Vurizor", "\\icon\\SW_icoA.bmp"},
    {"OFF03", "\\icon\\Aerix_icoOff.bmp"},  {"OFF06", "\\icon\\Wirix_icoOff.bmp"}, {"Amoff", "\\icon\\SW_icoAOff.bmp"},
    {"Reports", "\\icon\\report_edit.bmp"}, {"Repoff", "\\icon\\report_off.bmp"},
};

struct ToolButton {
    const char* key;
    const char* toolTip;
};
// A key here names the button, names its ungreyed image in images_ and is the text toolbarClick
// compares. Changing one means changing kImages, greyedImage, kCommandButtons and toolbarClick
// with it.
const ToolButton kButtons[] = {
    {"Aerix", "Radiated immunity software"},
    {"Wirix", "Conducted immunity software"},
    {"Vurizor", "Automotive immunity software"},
    {"Reports", "Reports editor"},
};

// The greyed image of each button.
QString greyedImage(const QString& buttonKey) {
    // A key that is not listed gives an empty string, under which images_ holds no image.
    static const QHash<QString, QString> greyed{
        {"Aerix", "OFF03"}, {"Wirix", "OFF06"}, {"Vurizor", "Amoff"}, {"Reports", "Repoff"}};
    return greyed.value(buttonKey);
}

// The button of each open command (0 radiated, 1 conducted, 2 automotive, 3 the report editor).
const char* const kCommandButtons[] = {"Aerix", "Wirix", "Vurizor", "Reports"};

// Indexed by model::appIndex in openApplication. The report editor, command 3, has no text because
// it opens without the progress window.
const char* const kProgressTexts[] = {"Loading Radiated Module", "Loading Conducted Module",
                                      "Loading Automotive Module"};

// `name` is both the name of the text box control and the name of the box in
// driverlink::clientBoxes(), so one spelling has to serve both.
struct DriverBox {
    const char* name;
    const char* text;
};
struct DriverGroup {
    const char* label;
    std::vector<DriverBox> boxes;
};
// The hidden client boxes of the driver links, in four groups.
const std::vector<DriverGroup>& driverGroups() {
    // Built once and handed out by reference: driverBoxTable reads it to make the controls, and
    // buildDriverBoxes reads it again to set their texts.
    static const std::vector<DriverGroup> groups{
        {"DDE Generator",
         {{"TxtFreq", "27"},
          {"TxtLevel", "0"},
          {"TxtModPer", "80.0"},
          {"TxtModOnOff", "OFF"},
          {"TxtModIntExt", "INT"},
          {"TxtRFOnOFF", "OFF"},
          {"TxtExpander", "---"},
          {"TxtOk", "---"}}},
        {"DDE Power/Field Meter 0",
         {{"TxtPMFreq", "Freq"},
          {"TxtSensor", "Sensor"},
          {"TxTPmlev", "Level"},
          {"TxtPMExpander", "Tarvo_EXP"},
          {"TxtPMOk", "OK"}}},
        {"DDE Power Meter 2",
         {{"TxtPM2Freq", "Freq"},
          {"TxtPM2Sensor", "Sensor"},
          {"TxTPM2lev", "Level"},
          {"TxtPM2Expander", "Tarvo_EXP"},
          {"TxtPM2Ok", "OK"}}},
        {"DDE Power Meter 3",
         {{"TxtPM3Freq", "Freq"},
          {"TxtPM3Sensor", "Sensor"},
          {"TxTPM3lev", "Level"},
          {"TxtPM3Expander", "Tarvo_EXP"},
          {"TxtPM3Ok", "OK"}}},
    };
    return groups;
}

ControlTable menuTable() {
    // The number on a row such as mnuLevellingOf is the index its click handler receives, which
    // picks the element of model::kApps or model::kBudgetMethods. Reordering those arrays without
    // these rows would put a caption on the wrong dialog.
    return {
        row::menu("mnuFile").caption("&File"),
        row::menu("mnuNew").in("mnuFile").caption("&Open"),
        row::menu("mnuRadiated").in("mnuNew").caption("&Radiated").shortcut("Ctrl+R"),
        row::menu("mnuConducted").in("mnuNew").caption("Con&ducted").shortcut("Ctrl+D"),
        row::menu("mnuAutomotive").in("mnuNew").caption("Automotive").shortcut("Ctrl+M"),
        row::menu("mnuPdfReport").in("mnuFile").caption("PDF report of the last run"),
        row::menu("mnuTestPlan").in("mnuFile").caption("Test plan..."),
        row::menu("mnuIssue").in("mnuFile").caption("Issue the report of the last run"),
        row::menu("mnuSpace0").in("mnuFile").caption("-"),
        row::menu("mnuExit").in("mnuFile").caption("&Exit"),
        row::menu("mnuOptions").caption("&Options"),
        row::menu("mnuLevelling").in("mnuOptions").caption("Levelling"),
        row::menu("mnuLevellingOf", 0).in("mnuLevelling").caption("Radiated"),
        row::menu("mnuLevellingOf", 1).in("mnuLevelling").caption("Conducted"),
        row::menu("mnuLevellingOf", 2).in("mnuLevelling").caption("Automotive"),
        row::menu("mnuEutMonitoring").in("mnuOptions").caption("EUT monitoring"),
        row::menu("mnuEutMonitoringOf", 0).in("mnuEutMonitoring").caption("Radiated"),
        row::menu("mnuEutMonitoringOf", 1).in("mnuEutMonitoring").caption("Conducted"),
        row::menu("mnuEutMonitoringOf", 2).in("mnuEutMonitoring").caption("Automotive"),
        row::menu("mnuLaboratory").in("mnuOptions").caption("Laboratory..."),
        row::menu("mnuUncertainty").in("mnuOptions").caption("Uncertainty budget"),
        row::menu("mnuUncertaintyOf", 0).in("mnuUncertainty").caption("Radiated"),
        row::menu("mnuUncertaintyOf", 1).in("mnuUncertainty").caption("Conducted"),
        row::menu("mnuUncertaintyOf", 2).in("mnuUncertainty").caption("Automotive"),
        row::menu("mnuUncertaintyOf", 3).in("mnuUncertainty").caption("Stripline"),
        row::menu("mnuHelp").caption("?"),
        row::menu("mnuAbout").in("mnuHelp").caption("&About"),
        row::toolbar("TBMain").at(0, 0, 15220, 600).caption(""),
    };
}

// The never-shown panel with the driver-link boxes; their links take the 50 s time-out of DriverBoxes.
ControlTable driverBoxTable() {
    ControlTable t{
        row::frame("Picture1").at(0, 600, 9000, 4000).caption("").hidden(),
        row::frame("frDDE").in("Picture1").at(60, 0, 8800, 3900).caption("DDE_EXCHANGE"),
    };
    // A group takes 900 downwards and a box 1050 across. The eight boxes of the first group start
    // at 120 to 7470 and end at 8470, inside the 8800 of frDDE; a ninth would end at 9520, outside
    // it. The fourth group's boxes start at 2940 + 270 = 3210 and end at 3495, inside the height
    // of 3900.
    double top = 240;
    int group = 0;
    for (const DriverGroup& g : driverGroups()) {
        t.add(row::label("lbDDE", group++).in("frDDE").at(120, top, 3000, 255).caption(QString::fromLatin1(g.label)));
        double left = 120;
        for (const DriverBox& b : g.boxes) {
            t.add(row::textBox(QString::fromLatin1(b.name))
                      .in("frDDE")
                      .at(left, top + 270, 1000, 285)
                      .text(QString::fromLatin1(b.text)));
            left += 1050;
        }
        top += 900;
    }
    return t;
}

// A plain grey square, used by loadImages when a bitmap does not load, so that the button still
// has an image to show.
QImage blankImage() {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::lightGray);
    return image;
}

}  // namespace

Launcher* launcher() { return g_launcher; }

// The order matters: controls are built before handlers are attached to them by name, and load()
// comes last so that the onLoad handler, which calls start(), is already in place.
Launcher::Launcher(const QStringList& arguments, AppWindowMakers windows, QWidget* parent)
    : Form(QStringLiteral("Form1"), parent), arguments_(arguments), windows_(std::move(windows)) {
    // Set first, so that launcher() already answers for code that runs during the rest of the
    // construction.
    g_launcher = this;
    setCaption(QStringLiteral("Tarvo Fendra - "));
    build(menuTable());
    buildDriverBoxes();
    workspace_ = new QMdiArea(clientArea());
    // The client area can change size without a resizeEvent of the form itself, so its own events
    // are watched as well, in eventFilter.
    clientArea()->installEventFilter(this);
    workspace_->setBackground(QBrush(QColor(0xAB, 0xAB, 0xAB)));
    forms::Activation::instance().watch(workspace_);  // the child windows get Activate and Deactivate

    onClick("mnuRadiated", [this] { openApplication(App::Radiated); });
    onClick("mnuConducted", [this] { openApplication(App::Conducted); });
    onClick("mnuAutomotive", [this] { openApplication(App::Automotive); });
    onClick("mnuExit", [this] { close(); });
    onClick("mnuPdfReport", [this] { savePdfOfLastRun(); });
    // Where no dialog is installed the std::function is empty and calling it would throw, so the
    // command does nothing.
    onClick("mnuTestPlan", [] {
        if (launcherDialogs().testPlan) launcherDialogs().testPlan();
    });
    onClick("mnuIssue", [] { issueLastRun(); });
    // Clamped so that no index reads outside the three applications: a 5 would be taken as 2,
    // automotive.
    onClick(QStringLiteral("mnuLevellingOf"),
            [this](int index) { showLevellingChoices(model::kApps[std::clamp(index, 0, 2)]); });
    onClick(QStringLiteral("mnuEutMonitoringOf"),
            [](int index) { showEutMonitoringOf(model::kApps[std::clamp(index, 0, 2)]); });
    onClick("mnuLaboratory", [] {
        if (launcherDialogs().laboratory) launcherDialogs().laboratory();
    });
    // The upper bound follows the size of model::kBudgetMethods, so a method added there needs a
    // menu row with the next index but no change here.
    onClick(QStringLiteral("mnuUncertaintyOf"), [](int index) {
        if (launcherDialogs().uncertaintyBudget)
            launcherDialogs().uncertaintyBudget(
                model::kBudgetMethods[std::clamp<int>(index, 0, int(std::size(model::kBudgetMethods)) - 1)]);
    });
    onClick("mnuAbout", [] { showAboutBox(); });
    onButtonClick("TBMain", [this](const QString& key) { toolbarClick(key); });
    // The answer is passed on as it is: true from ConfirmLauncherExit cancels the close.
    onQueryUnload([this](bool& cancel, int) { cancel = ConfirmLauncherExit(); });
    // Lets EnableButton be called by name through the form; it has no result, hence the empty
    // QVariant.
    registerMethod(QStringLiteral("EnableButton"), [this](const QVariantList&) {
        EnableButton();
        return QVariant();
    });
    onLoad([this] { start(); });
    setWaitingUiParent(this);
    load();
}

// Compared first, so that the end of an older launcher does not clear the pointer to a newer one.
// Left to itself the QPointer would be cleared later, in the base class destructors, when the
// Launcher part is already gone.
Launcher::~Launcher() {
    if (g_launcher == this) g_launcher = nullptr;
}

void Launcher::start() {
    GlobalStore& s = store();
    // Left set, this flag would make ConfirmLauncherExit skip its question.
    s.ExitAccepted = kFalse;
    s.RadSettingsFile.clear();
    s.CondSettingsFile.clear();
    showRevision_ = false;
    s.FormWidthCorrection = 140;
    createWorkingFolders();
    model::layOutExampleBudgets();  // the lab replaces their values with its own
    runsKeptAtStart_ = removeLeftTemporariesAtStart(writtenFolders());
    accountForReportNumbersAtStart();
    // Comes before the caption is set, because the caption takes showRevision_, which the command
    // line decides.
    readCommandLine();
    setCaption(launcherCaption(programVersion(), showRevision_));
    s.CheckToBool = {false, true};
    s.Ln10 = std::log(10.0);
    // fillToolbar takes its pictures from images_, so they have to be loaded first.
    loadImages();
    fillToolbar();
    moveTwips(leftTwips(), topTwips(), 15220, 10835);
    loadDisplaySettings();
    // Keeps the position and the height and adds FormWidthCorrection to the width: nominally 15220
    // + 140 = 15360 twips.
    moveTwips(leftTwips(), topTwips(), widthTwips() + s.FormWidthCorrection, heightTwips());
}

// A refused settings path is reported and nothing more: the debug log and revision flags of the
// same command line still apply, and the start goes on.
void Launcher::readCommandLine() {
    const LauncherArguments args = parseLauncherArguments(arguments_);
    model::DebugLogOn = args.debugLog;
    showRevision_ = args.showRevision;
    if (args.settingsPathRefused) MsgBox(QStringLiteral("This file is not Tarvo Fendra Setting file"), vbOKOnly);
}

void Launcher::loadImages() {
    for (const ImageFile& f : kImages) {
        QImage image(files::programPath(QString::fromLatin1(f.file)));
        // The key is entered even when the file does not load, so a lookup finds an image for
        // every key in kImages.
        images_.insert(QString::fromLatin1(f.key), image.isNull() ? blankImage() : image);
    }
}

// Each button starts with the image of its own key, and buttonImages_ records that; it is the same
// state EnableButton restores later.
void Launcher::fillToolbar() {
    auto* bar = toolbar("TBMain");
    for (const ToolButton& b : kButtons) {
        const QString key = QString::fromLatin1(b.key);
        bar->addSeparator();
        bar->addButton(key, QString::fromLatin1(b.toolTip), images_.value(key));
        buttonImages_.insert(key, key);
    }
}

// The hidden boxes are the client ends of every driver link: their texts live in these text boxes.
void Launcher::buildDriverBoxes() {
    // The text boxes have to exist before the client ends can be bound to them.
    build(driverBoxTable());
    driverlink::bindClientBoxes(driverlink::clientBoxes(), *this);
    // binding hands each box the client end's text; the boxes start with their design texts
    for (const DriverGroup& g : driverGroups()) {
        for (const DriverBox& b : g.boxes)
            driverlink::clientBoxes().box(QString::fromLatin1(b.name)).setText(QString::fromLatin1(b.text));
    }
    // the generator told RF on: the report header written at the test's start has a test behind it
    onChange(QStringLiteral("TxtRFOnOFF"), [this] {
        // The match is exact, so a change to "OFF" or to another text does nothing here.
        if (textBox(QStringLiteral("TxtRFOnOFF"))->text() == QLatin1String("ON")) keepReportHeader();
    });
}

// Leaves each application's display record filled, from its file when the read succeeds and from
// the defaults otherwise. Results other than DisplayReadOk all lead to the defaults, but only
// DisplayUnreadable is told to the operator.
void Launcher::loadDisplaySettings() {
    // Pairs an application with the store fields it fills, so that one loop serves all three; the
    // pointers lead straight into the global store.
    struct Application {
        model::App app;
        model::DisplaySetting* record;
        QString* file;
    };
    GlobalStore& s = store();
    const Application apps[] = {
        {model::App::Radiated, &s.RadDisplay, &s.RadDisplayFile},
        {model::App::Conducted, &s.CondDisplay, &s.CondDisplayFile},
        {model::App::Automotive, &s.AutoDisplay, &s.AutoDisplayFile},
    };
    for (const Application& a : apps) {
        const QString file = model::defaultDisplayFile(a.app);
        const qint16 rc = model::LoadDisplaySetting(file, *a.record);
        // The whole record is replaced, so nothing a failed read may have put into it is left
        // behind.
        if (rc != model::DisplayReadOk) *a.record = model::defaultDisplaySetting(a.app);
        if (rc == model::DisplayUnreadable)
            MsgBox(QStringLiteral("The display settings file ") + files::programPath(file) +
                       QStringLiteral(
                           " cannot be read.\r\nThe default display settings are used; the file is left as it is."),
                   vbExclamation);
        *a.file = file;
    }
}

// The record and the toolbar change together. buttonImageKey answers from the record, so an image
// set on the toolbar directly would make that answer wrong.
void Launcher::setButtonImage(const QString& buttonKey, const QString& imageKey) {
    buttonImages_.insert(buttonKey, imageKey);
    toolbar("TBMain")->setButtonImage(buttonKey, images_.value(imageKey));
}

// Buttons run the same functions as the menu commands, so one moduleOpen_ check covers both. A key
// that is not known does nothing.
void Launcher::toolbarClick(const QString& key) {
    if (key == QLatin1String("Aerix"))
        openApplication(App::Radiated);
    else if (key == QLatin1String("Wirix"))
        openApplication(App::Conducted);
    else if (key == QLatin1String("Vurizor"))
        openApplication(App::Automotive);
    else if (key == QLatin1String("Reports"))
        openReportEditor();
}

// Does nothing while a window is open. Otherwise it claims moduleOpen_ before any window is shown,
// so that a command arriving meanwhile is refused, and has windows_ make the application's window.
// The claim lasts until EnableButton is called.
void Launcher::openApplication(App app) {
    if (moduleOpen_) return;
    const int index = model::appIndex(app);
    moduleOpen_ = true;
    // For conducted, index 1, the buttons 0, 2 and 3 get OFF03, Amoff and Repoff, and Wirix keeps
    // its image. This changes pictures only; it is moduleOpen_ that refuses a click.
    for (int other = 0; other < 4; ++other) {
        if (other != index)
            setButtonImage(QString::fromLatin1(kCommandButtons[other]),
                           greyedImage(QString::fromLatin1(kCommandButtons[other])));
    }
    ProgressWindow* progress = WaitingUi();
    progress->showForm(false);
    progress->SetLabel(QString::fromLatin1(kProgressTexts[index]));
    Form* window = windows_.make(app, nullptr);
    showChild(window);
    // showChild has put the window into an MDI frame, which is now its parent, so it is the frame
    // that is maximised.
    if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) sub->showMaximized();
}

void Launcher::openReportEditor() {
    if (moduleOpen_) return;
    moduleOpen_ = true;
    // Stops at 2, so the editor's own button, index 3, is not greyed.
    for (int other = 0; other < 3; ++other)
        setButtonImage(QString::fromLatin1(kCommandButtons[other]),
                       greyedImage(QString::fromLatin1(kCommandButtons[other])));
    auto* editor = new EditorWindow();
    showChild(editor);
    if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(editor->parentWidget())) {
        // The size is given in twips at 15 to the pixel: 787 by 612 pixels. A minimised or
        // maximised frame keeps its state.
        if (!sub->isMinimized() && !sub->isMaximized()) sub->resize(11805 / 15, 9180 / 15);
    }
}

// The workspace wraps the child in a QMdiSubWindow that becomes its parent. Both are set to delete
// on close, so that neither the form nor an empty frame is left in the workspace.
void Launcher::showChild(Form* child) {
    child->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = workspace_->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    child->showForm(false);
    sub->show();
    workspace_->setActiveSubWindow(sub);
}

// A button and its ungreyed image share one key, so the key is passed twice. Clearing moduleOpen_
// is what lets the next open command through.
void Launcher::EnableButton() {
    for (const char* key : kCommandButtons) setButtonImage(QString::fromLatin1(key), QString::fromLatin1(key));
    moduleOpen_ = false;
}

// Works in a fixed order: the question, the end of the runs, the drivers' exit, then the child
// windows. Declining the question returns true before anything is ended; after that point, a child
// that refuses to close is what can still stop the exit.
bool Launcher::ConfirmLauncherExit() {
    const ExitQuestion question{QStringLiteral("Would you like to exit to the Fendra?"), vbYesNo + vbQuestion,
                                DefaultMsgTitle, vbYes};
    // an exit accepted already (one a window held through its calibration's saturation test) is not asked again
    if (!isSet(store().ExitAccepted)) {
        // nothing of a run goes on while the exit is asked; declined, a run stays paused
        for (App app : model::kApps) driverlink::driverLink(app).holdRunForExitQuestion();
        if (!askExit(question)) return true;
    }
    // A run that is on ends first, RF off and confirmed; only then does any driver hear "EXIT" (the
    // applications share the client boxes, so one application's "EXIT" would reach another's driver).
    for (App app : model::kApps) driverlink::driverLink(app).endRunWithRfOff();
    for (App app : model::kApps) driverlink::driverLink(app).exitDrivers();
    // Set before the children are closed, so that their own close handling can see that the exit
    // is already accepted.
    store().ExitAccepted = kTrue;
    // childWindows() returns a list of its own, so frames leaving the workspace during the loop do
    // not disturb it.
    for (Form* child : childWindows()) {
        // The MDI frame is closed rather than the form: it passes the request on to the form and
        // stays open when the form refuses.
        QWidget* frame = child->parentWidget() ? child->parentWidget() : child;
        if (!frame->close()) {
            // A child that refuses (the editor's save question cancelled) keeps the launcher open.
            // The program goes on, so windows opened later close again with their own question,
            // their drivers' "EXIT" and EnableButton.
            store().ExitAccepted = kFalse;
            // Children closed earlier in the loop stay closed, and the runs and drivers have been
            // ended by now.
            return true;
        }
    }
    return false;
}

QList<Form*> Launcher::childWindows() const {
    QList<Form*> children;
    // Goes by the widget inside each frame; a frame whose widget is not a Form is left out.
    for (QMdiSubWindow* sub : workspace_->subWindowList()) {
        if (auto* form = qobject_cast<Form*>(sub->widget())) children << form;
    }
    return children;
}

// Names are compared without regard to case and the first match is returned, nullptr when no such
// window is open.
Form* Launcher::childWindow(const QString& name) const {
    for (Form* f : childWindows()) {
        if (f->name().compare(name, Qt::CaseInsensitive) == 0) return f;
    }
    return nullptr;
}

void Launcher::resizeEvent(QResizeEvent* e) {
    Form::resizeEvent(e);
    layoutWorkspace();
}

bool Launcher::eventFilter(QObject* watched, QEvent* e) {
    // Show is handled besides Resize, so the workspace is also placed when the client area first
    // appears. The event is then passed on, not consumed.
    if (watched == clientArea() && (e->type() == QEvent::Resize || e->type() == QEvent::Show)) layoutWorkspace();
    return Form::eventFilter(watched, e);
}

void Launcher::layoutWorkspace() {
    // A resize can arrive while the constructor is still building controls, before the workspace
    // is made.
    if (!workspace_) return;
    QWidget* bar = toolbar("TBMain") ? toolbar("TBMain")->widget() : nullptr;
    // QRect::bottom() is the last row inside the bar: a bar at 0 with a height of 40 has its
    // bottom at 39, so the workspace starts at 40.
    const int top = bar ? bar->geometry().bottom() + 1 : 0;
    workspace_->setGeometry(0, top, clientArea()->width(), qMax(0, clientArea()->height() - top));
}

// The launcher has to be made with new, since closing it deletes it.
void endProgramWithLauncher(Launcher& launcher) {
    launcher.setAttribute(Qt::WA_DeleteOnClose);
    // not quit(): Qt asks every window to close first, and one that refuses would keep the program running
    QObject::connect(&launcher, &QObject::destroyed, qApp, [] { QCoreApplication::exit(0); });
}

// The one shared set of dialogs: callers install theirs by assigning through the reference, and an
// entry is empty until then.
LauncherDialogs& launcherDialogs() {
    static LauncherDialogs dialogs;
    return dialogs;
}

// True means that the making has started, not that the file is there yet.
bool Launcher::savePdfOfLastRun() {
    const LastRun& last = lastRun();
    if (!last.ended()) {
        MsgBox(QStringLiteral("No run has ended since the program started."), vbInformation,
               QStringLiteral("PDF report"));
        return false;
    }
    return startPdfReport(pdfReportOf(last.reportPath, ResultsFileRead::WhenMade),
                          model::fileBesideReport(last.reportPath, QStringLiteral("pdf")), this);
}

bool issueLastRun() {
    const LastRun& last = lastRun();
    if (!last.ended()) {
        MsgBox(QStringLiteral("No run has ended since the program started."), vbInformation, QStringLiteral("Issue"));
        return false;
    }
    const LastRunToIssue what = lastRunToIssue();  // after a test plan, the plan's report
    // Without a report to issue, `refused` carries the text that tells the operator why.
    if (!what.report) {
        MsgBox(what.refused, vbOKOnly | vbExclamation, QStringLiteral("Issue"));
        return false;
    }
    // An empty answer counts as nothing issued.
    return !issueReportAndTell(*what.report).isEmpty();
}

// The dialog gets the path of the settings file, not the application.
void Launcher::showLevellingChoices(App app) {
    if (launcherDialogs().levellingChoices) launcherDialogs().levellingChoices(settingsFileInUse(app));
}

void showEutMonitoringOf(App app) {
    if (launcherDialogs().eutMonitoring) launcherDialogs().eutMonitoring(settingsFileInUse(app));
}

}  // namespace tarvo::shell
