#pragma once
// The three real test windows without a bench: a fresh program folder, scripted message boxes, and the
// real launcher that opens one application's window as the program's main has it open them. Header only
// (a test using it links the three applications' libraries).
//
//   class MyTest : public ::testing::TestWithParam<Case>, protected testsupport::LauncherWindows {
//       void SetUp() override { ASSERT_TRUE(setUpWindows("my_test")); }
//       void TearDown() override { tearDownWindows(); }
//   };
#include "automotive/window/vurizormainui.h"
#include "conducted/window/wirixmainui.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "radiated/window/aerixmainui.h"
#include "shell/appwindows.h"
#include "shell/launcher.h"
#include "store/processstate.h"
#include "store/store.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace tarvo::testsupport {

class LauncherWindows {
protected:
    // The application (offscreen unless a platform is set), the process state fresh, the program folder
    // and the scripted boxes in use; false when the folder could not be made.
    bool setUpWindows(const char* programName) {
        static int argc = 1;
        static char* argv[] = {const_cast<char*>(programName), nullptr};
        if (!QApplication::instance()) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
        }
        resetProcessState();
        if (!dir.isValid()) return false;
        files::setProgramFolder(dir.path());
        setDialogService(&dialogs);
        return true;
    }
    void tearDownWindows() {
        if (launcher) {
            store().ExitAccepted = kTrue;  // the window closes without its question
            launcher.reset();
        }
        resetProcessState();
        setDialogService(nullptr);
        files::setProgramFolder({});
    }
    // The launcher shown and the application's window opened from it (nullptr when it did not open).
    Form* openWindow(model::App app) {
        shell::AppWindowMakers makers;
        makers.radiated = radiated::makeRadiatedWindow;
        makers.conducted = conducted::makeConductedWindow;
        makers.automotive = automotive::makeAutomotiveWindow;
        launcher = std::make_unique<shell::Launcher>(QStringList(), makers);
        launcher->show();
        QApplication::setActiveWindow(launcher.get());
        launcher->openApplication(app);
        QApplication::processEvents();
        return launcher->childWindow(shell::appWindowName(app));
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<shell::Launcher> launcher;
};

}  // namespace tarvo::testsupport
