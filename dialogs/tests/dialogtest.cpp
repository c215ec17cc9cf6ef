/*
 * Sets up and takes down the surroundings of each dialog test: one QApplication for the process, a
 * temporary program folder, scripted message boxes and a launcher whose application windows are
 * RecordingHost objects. A test calls openHost, opens its dialog and drives it; calls the dialog
 * makes on the host by name land in the fixture's list. The save methods also write files at the
 * paths that settingsFile and displayFile give, where tests read them back. Closed dialogs go away
 * through deferred deletion, so settle has to run before a test checks that one is gone.
 */
#include "dialogtest.h"

#include "model/displaysetting.h"
#include "model/testsettings.h"
#include "platform/files/programfolder.h"
#include "shell/appwindows.h"
#include "shell/infodialog.h"
#include "shell/launcher.h"
#include "shell/progresswindow.h"
#include "store/processstate.h"
#include "store/store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace tarvo::setup::testing {

namespace {

// QApplication keeps references to argc and argv for as long as it lives, so they are static. The
// platform is chosen before construction, since it is read there, and one already set in the
// environment is respected.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "dialogs_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// The methods a main window offers the dialogs, by application.
QStringList hostMethods(App app) {
    switch (app) {
        case App::Radiated: return {"mnuSaveSetting", "RadShowScanParameters"};
        case App::Conducted: return {"SaveSettings", "CondShowScanParameters"};
        case App::Automotive:
            return {"mnuSaveSetting", "AutoShowScanParameters", "SetLimit", "setPowerLimit", "SetUpTable"};
    }
    return {};
}

}  // namespace

QString appName(App app) {
    switch (app) {
        case App::Radiated: return QStringLiteral("Radiated");
        case App::Conducted: return QStringLiteral("Conducted");
        case App::Automotive: return QStringLiteral("Automotive");
    }
    return {};
}

// The list belongs to the fixture and must outlive the host, whose registered methods write to it.
RecordingHost::RecordingHost(App app, QStringList* calls) : Form(shell::appWindowName(app)), app_(app), calls_(calls) {
    setCaption(appName(app) + QStringLiteral(" immunity"));
    for (const QString& method : hostMethods(app)) {
        registerMethod(method, [this, method](const QVariantList& args) {
            // A call of SetLimit with 2 and 5 is recorded as "SetLimit(2,5)", one without
            // arguments as the bare name. Recording comes before saving, so a declined save is
            // listed too.
            QStringList shown;
            for (const QVariant& a : args) shown << a.toString();
            *calls_ << (args.isEmpty() ? method : method + '(' + shown.join(',') + ')');
            if (method == u"mnuSaveSetting" || method == u"SaveSettings") saveSettings();
            return QVariant();
        });
    }
    onActivate([] { shell::closeWaitingUi(); });
    load();
}

// An answer other than Yes leaves both files as they were.
void RecordingHost::saveSettings() {
    if (MsgBox(QStringLiteral("The settings file will be changed, are you sure?"), vbYesNo | vbInformation) != vbYes)
        return;
    model::writeSettingsFile(DialogsTest::settingsFile(app_), shell::settingsOf(app_));
    model::SaveDisplaySetting(DialogsTest::displayFile(app_), shell::displayOf(app_));
}

DialogsTest::DialogsTest() = default;
DialogsTest::~DialogsTest() = default;

// The order matters: widgets need the application, and the launcher reads its display settings on
// starting, so the program folder and the scripted boxes must be in place before it.
void DialogsTest::SetUp() {
    ensureApplication();
    resetProcessState();
    ASSERT_TRUE(dir.isValid());
    files::setProgramFolder(dir.path());
    setDialogService(&dialogs);
    QLocale::setDefault(QLocale::c());
    for (const char* folder : {"Var", "Calibrations", "Limits"}) QDir().mkpath(path(QString::fromLatin1(folder)));
    // the launcher starts first, as in the program: it reads the display settings into the store
    auto maker = [this](App a) {
        return shell::AppWindowMaker([this, a](QWidget*) -> Form* { return new RecordingHost(a, &calls); });
    };
    launcher = std::make_unique<shell::Launcher>(
        QStringList{}, shell::AppWindowMakers{maker(App::Radiated), maker(App::Conducted), maker(App::Automotive)});
    launcher->showForm();
}

// The launcher goes while the scripted boxes and the folder are still set, so a question raised on
// closing still gets a scripted answer instead of a real box.
void DialogsTest::TearDown() {
    launcher.reset();
    settle();
    resetProcessState();  // also closes the dialogs left open
    settle();
    setDialogService(nullptr);
    files::setProgramFolder({});
    resetProcessState();
}

// Null if the launcher has no such window or it is not a RecordingHost.
RecordingHost* DialogsTest::openHost(App app) {
    launcher->openApplication(app);
    return qobject_cast<RecordingHost*>(launcher->childWindow(shell::appWindowName(app)));
}

QString DialogsTest::settingsFile(App app) {
    static const char* files[] = {"\\Var\\Lab.tst", "\\Var\\Lab.tsc", "\\Var\\Lab.tsa"};
    return files::programPath(QString::fromLatin1(files[model::appIndex(app)]));
}

// Unlike settingsFile, this gives the name relative to the program folder; a test reading the file
// itself passes it through files::programPath.
QString DialogsTest::displayFile(App app) {
    static const char* files[] = {"\\Var\\Lab.rid", "\\Var\\Lab.cid", "\\Var\\Lab.aid"};
    return QString::fromLatin1(files[model::appIndex(app)]);
}

void DialogsTest::bringUp(Form* form) {
    form->showForm();
    QApplication::setActiveWindow(form);
}

void DialogsTest::switchToHost() { QApplication::setActiveWindow(launcher.get()); }

// Outside a running event loop processEvents does not carry out deferred deletions, so they are
// sent explicitly. The repeats catch deletions and events that an earlier round gave rise to.
void DialogsTest::settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A failed ASSERT returns from this helper only; the calling test is marked failed but goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A missing file and an empty one both give an empty array.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace tarvo::setup::testing
