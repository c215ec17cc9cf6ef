// The set-up dialogs opened from the real automotive and conducted windows in the launcher, wired as
// the program's main wires them: the buttons open the dialogs, and the dialogs call the windows back
// by the names the windows register (no call to a missing method); each of the three windows opens the
// EUT monitoring of its settings file in use.
#include <gtest/gtest.h>

#include "automotive/window/autodialogs.h"
#include "automotive/window/vurizormainui.h"
#include "conducted/window/parts.h"
#include "conducted/window/wirixmainui.h"
#include "dialogs/cpmode.h"
#include "dialogs/eutmonitoring.h"
#include "dialogs/limiteditor.h"
#include "dialogs/multiscan.h"
#include "model/eutmonitoring.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "radiated/window/aerixmainui.h"
#include "shell/launcher.h"
#include "store/processstate.h"
#include "store/store.h"
#include "tests/support/launcherwindows.h"

#include <QApplication>

using namespace tarvo;
using model::App;

namespace {

// Global because a Qt message handler is a plain function pointer and carries no object; SetUp
// empties it, so each test counts its own warnings.
QStringList g_warnings;

// Keeps the warnings that tell of a call to a name the form did not register. Other messages are
// dropped, not passed on to the previous handler, so Qt output is silent while this one is
// installed.
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg && text.contains(QLatin1String("has no method"))) g_warnings << text;
}

class WindowsDialogsTest : public ::testing::Test, protected testsupport::LauncherWindows {
protected:
    void SetUp() override {
        ASSERT_TRUE(setUpWindows("dialogs_e2e"));
        // as the program's main does
        conducted::condWindowDialogs().showMultiScan = [](auto&) { setup::showMultiScanDialog(App::Conducted); };
        conducted::condWindowDialogs().showCPMode = [](auto&) { setup::showCPModeDialog(); };
        automotive::automotiveDialogs().multiScan = [](Form&) -> Form* {
            return setup::showMultiScanDialog(App::Automotive);
        };
        automotive::automotiveDialogs().limitEditor = [](Form&) -> Form* { return setup::showLimitEditor(); };
        shell::launcherDialogs().eutMonitoring = [](const QString& path) { setup::showEutMonitoringDialog(path); };
        // Emptied and hooked up last, so warnings raised while the windows are being set up are
        // not counted.
        g_warnings.clear();
        previous = qInstallMessageHandler(keepWarnings);
    }
    void TearDown() override {
        // Put back before the windows go, so whatever their teardown logs reaches the earlier
        // handler and not g_warnings.
        qInstallMessageHandler(previous);
        tearDownWindows();
        conducted::condWindowDialogs() = {};
        shell::launcherDialogs().eutMonitoring = nullptr;
    }
    Form* open(App app) { return openWindow(app); }
    // processEvents alone does not carry out deleteLater, so the deferred deletions are sent
    // explicitly first. Without this, a closed dialog could still be found by the checks that
    // follow.
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Texts of the message boxes recorded since the last clearRecords, in the order of the
    // records.
    QStringList messages() const {
        QStringList out;
        for (const auto& r : dialogs.recordsOf("MsgBox")) out << r.text;
        return out;
    }

    // Stays null if SetUp stops at its ASSERT. gtest still runs TearDown then, and installing a
    // null handler gives Qt its default one.
    QtMessageHandler previous = nullptr;
};

TEST_F(WindowsDialogsTest, AutomotiveMultiScanSavesThroughTheWindow) {
    Form* w = open(App::Automotive);
    ASSERT_NE(w, nullptr);
    w->button("cmdSetupMultiscan")->click();
    setup::MultiScanDialog* d = setup::multiScanDialog(App::Automotive);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isActiveForm());
    // Drops the boxes recorded while opening, so the text found below can only come from leaving
    // the dialog.
    dialogs.clearRecords();
    // The answer is prepared before the click because the box comes up during it.
    dialogs.whenText("The settings file will be changed").answer(vbNo);
    // Focus moves to the button first, as with a real mouse click, so the entry that held it is
    // left before the exit runs.
    d->find("CommandExit")->setFocus();
    d->button("CommandExit")->operatorClick();
    settle();
    EXPECT_TRUE(messages().contains("The settings file will be changed, are you sure?"))
        << messages().join('|').toStdString();
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('|').toStdString();
}

TEST_F(WindowsDialogsTest, AutomotiveLimitsStartANewLimitAndSetThePowerLimit) {
    Form* w = open(App::Automotive);
    ASSERT_NE(w, nullptr);
    w->menu("mnuNewLimit")->click();
    setup::SetLimitsUI* e = setup::limitEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->FormActivated);
    EXPECT_EQ(e->grid("gridLimits")->rows(), 2) << "a new limit";
    EXPECT_EQ(e->textBox("tbLimitName")->text(), "");
    // The option and the text box share index 0. The 30 typed there reaches the store only through
    // cmdPLimit, then shows as "30" in the window's tbPWMulti.
    e->option("optPLimit", 0)->operatorClick();
    e->textBox("tbPLimit", 0)->setText("30");
    e->button("cmdPLimit")->operatorClick();
    EXPECT_EQ(store().AutoSettings.PowerLimit, 30);
    EXPECT_EQ(w->textBox("tbPWMulti")->text(), "30") << "the window shows the power limit in watts";
    e->button("cmdClose")->operatorClick();
    settle();
    EXPECT_EQ(setup::limitEditor(), nullptr);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('|').toStdString();
}

TEST_F(WindowsDialogsTest, ConductedButtonsOpenTheirDialogs) {
    Form* w = open(App::Conducted);
    ASSERT_NE(w, nullptr);
    w->button("cmdLimitsSetup")->click();
    ASSERT_NE(setup::cpModeDialog(), nullptr);
    // The option's index is the value stored: choosing index 2 gives CPMode 2.
    setup::cpModeDialog()->option("optCPMode", 2)->operatorClick();
    EXPECT_EQ(store().CondDisplay.CPMode, 2);
    w->button("cmdSetupMultiscan")->click();
    setup::MultiScanDialog* d = setup::multiScanDialog(App::Conducted);
    ASSERT_NE(d, nullptr);
    dialogs.clearRecords();
    dialogs.whenText("The settings file will be changed").answer(vbNo);
    d->find("CommandExit")->setFocus();
    d->button("CommandExit")->operatorClick();
    settle();
    EXPECT_TRUE(messages().contains("The settings file will be changed, are you sure?"))
        << messages().join('|').toStdString();
}

// File > "EUT monitoring..." in each window opens the dialog of the settings file the application
// uses: it shows the channel written beside that file.
TEST_F(WindowsDialogsTest, EachWindowOpensTheEutMonitoringOfItsSettingsFile) {
    for (const App app : model::kApps) {
        SCOPED_TRACE(shell::appWindowName(app).toStdString());
        Form* w = open(app);
        ASSERT_NE(w, nullptr);
        const QString settings = settingsFileInUse(app);
        model::EutMonitoring m;
        m.channels.resize(1);
        // The name carries the window's own name, so a dialog that read another window's file
        // would show a different text and fail.
        m.channels[0].name = QStringLiteral("Display of ") + shell::appWindowName(app);
        ASSERT_TRUE(model::writeEutMonitoring(model::eutMonitoringPath(settings), m));
        ASSERT_NE(w->menu("mnuEutMonitoring"), nullptr);
        EXPECT_EQ(w->menu("mnuEutMonitoring")->caption(), "EUT monitoring...");
        w->menu("mnuEutMonitoring")->click();
        settle();
        setup::SetEutMonitoring* d = setup::eutMonitoringDialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->textBox("tbName", 0)->text(), m.channels[0].name);
        d->button("cmdCancel")->operatorClick();
        settle();
        // Each pass ends its application completely: exit accepted, launcher destroyed, pending
        // deletions run, then the process state reset, so the next window starts afresh.
        store().ExitAccepted = kTrue;
        launcher.reset();
        settle();
        resetProcessState();
        // The folder and the dialog service are set again after the reset, so the next pass uses
        // the test's directory and its boxes are still recorded.
        files::setProgramFolder(dir.path());
        setDialogService(&dialogs);
    }
    // Records are not cleared between passes, so a box raised in any of the windows fails here.
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

}  // namespace
