// tarvo-lifetime-runner FOLDER: the test program as a process of its own, for a test to kill mid-run. It
// opens the conducted window from the real launcher on the program folder (a bench the test laid out),
// chooses the generator "BENCH Q51", the power meter "BENCH CDN METER" and the device "BENCH CDN",
// starts a test from a flat table on the real clock (the drivers are started by the program's driver
// link as in the field), prints "RUNNING" once the run is on and runs until it is killed.
#include "conducted/window/wirixmainui.h"
#include "driverlink/hooks.h"
#include "model/displaysetting.h"
#include "model/leveltables.h"
#include "model/runsteps.h"
#include "model/testsettings.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "shell/infodialog.h"
#include "shell/launcher.h"
#include "store/store.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

using namespace tarvo;

namespace {

const QString TableName = QStringLiteral("tabc_10");

bool fail(const QString& why) {
    std::fprintf(stderr, "tarvo-lifetime-runner: %s\n", qPrintable(why));
    return false;
}

// The default settings the window opens with: a test from the table tabc_10, 10-30 MHz in 1 % steps of
// one second each (a run of about two minutes: killed long before its end).
bool writeSettings(const QString& folder) {
    model::TestSettings settings;
    model::setDefaultSettings(model::App::Conducted, settings, "\\Var\\CondDisplaySetting.cid",
                              folder + QStringLiteral("/Calibrations/"));
    settings.StandardMode = 1;
    settings.CondStepInPercent = 1;
    settings.StartFreq = 10;
    settings.StopFreq = 30;
    settings.Dwell = 1000;
    settings.TestLevel = 10;
    settings.TableName.set(TableName);
    if (!model::writeSettingsFile(folder + QStringLiteral("/Var/CondDefault.TSC"), settings))
        return fail(QStringLiteral("cannot write the settings"));
    const model::DisplaySetting display = model::defaultDisplaySetting(model::App::Conducted);
    if (model::SaveDisplaySetting("\\Var\\CondDisplaySetting.cid", display) != 0)
        return fail(QStringLiteral("cannot write the display settings"));

    model::CondTable table;
    model::CondClearTableArray(table);
    table.StartFreq = 10;
    table.StopFreq = 30;
    table.Step = 1;
    table.TestLevel = 10;
    table.StepType = 1;
    table.EnvImpedance = -1;
    table.Kind.set(QStringLiteral("CND"));
    table.Device.set(QStringLiteral("BENCH CDN"));
    const auto rows = model::CalGrid{10, 30, 1, true}.points();
    for (std::size_t i = 0; i < rows.size(); ++i) table.Levels[i] = model::encodeTableWord(-22);
    if (!model::CondSaveTableFile(folder + QStringLiteral("/Calibrations/") + TableName + QStringLiteral(".FCT"),
                                  table))
        return fail(QStringLiteral("cannot write the table"));
    return true;
}

// The operator double-clicks an instrument's row (kind 0 generators, 1 power meters, 3 devices).
bool choose(Form& window, int kind, const QString& name) {
    static const int tabOfKind[] = {0, 1, -1, 2};
    window.tabStrip(QStringLiteral("SSTConfig"))->setTab(1);
    window.tabStrip(QStringLiteral("SSTComp"))->setTab(tabOfKind[kind]);
    forms::Grid* grid = window.grid(QStringLiteral("GridComps"), kind);
    for (int r = 1; grid && r < grid->rows(); ++r)
        if (grid->textMatrix(r, 1) == name) {
            grid->operatorDblClick(r, 1);
            return true;
        }
    return fail(QStringLiteral("no %1 to choose").arg(name));
}

void click(Form& window, const QString& control, int index = -1) {
    window.runClick(control, index);
    QApplication::processEvents();
}

// START for a test of method 0 from the table, and the test-information dialog's Done.
bool startTest(Form& window) {
    window.tabStrip(QStringLiteral("SSTMain"))->setTab(1);
    window.option(QStringLiteral("optCond"), 0)->setValue(true);
    click(window, QStringLiteral("optCond"), 0);
    store().TestMethod = 0;
    click(window, QStringLiteral("cmdExec"));
    shell::InfoDialog* info = shell::existingInfoUi();
    if (!info) return fail(QStringLiteral("no test-information dialog"));
    info->textBox(QStringLiteral("tbTitle"))->setText(QStringLiteral("Killed mid-run"));
    info->textBox(QStringLiteral("tbEUT"))->setText(QStringLiteral("EUT"));
    info->textBox(QStringLiteral("tbOperator"))->setText(QStringLiteral("Lab"));
    info->find(QStringLiteral("cmdDone"))->fire(Event::Click);
    QApplication::processEvents();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvo-lifetime-runner PROGRAM-FOLDER\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    files::setProgramFolder(folder);
    ScriptedDialogs dialogs;
    dialogs.whenText(QStringLiteral("Selected Calibration Table is")).answer(vbNo);  // keep the table named
    setDialogService(&dialogs);
    driverlink::services().ownArguments = [] { return QStringList(); };
    if (!writeSettings(folder)) return 1;

    shell::AppWindowMakers makers;
    makers.conducted = conducted::makeConductedWindow;
    shell::Launcher launcher(QStringList(), makers);
    launcher.show();
    launcher.openApplication(model::App::Conducted);
    Form* window = launcher.childWindow(QStringLiteral("WirixMainUi"));
    if (!window) {
        fail(QStringLiteral("the conducted window did not open"));
        return 1;
    }
    if (QWidget* frame = window->parentWidget()) frame->resize(1280, 800);
    QApplication::processEvents();
    if (!choose(*window, 0, QStringLiteral("BENCH Q51")) || !choose(*window, 1, QStringLiteral("BENCH CDN METER")) ||
        !choose(*window, 3, QStringLiteral("BENCH CDN")) || !startTest(*window))
        return 1;
    std::printf("RUNNING\n");
    std::fflush(stdout);
    return app.exec();
}
