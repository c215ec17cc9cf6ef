#pragma once
// A fresh program folder, store and scripted dialog service per test, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include "driverlink/clientbox.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "shell/appwindows.h"
#include "store/processstate.h"
#include "store/store.h"

#include <QApplication>
#include <QTemporaryDir>

namespace tarvo::shell::testing {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");  // never depend on a display
        new QApplication(argc, argv);
    }
}

class ShellGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        resetProcessState();
        ASSERT_TRUE(dir.isValid());
        files::setProgramFolder(dir.path());
        setDialogService(&dialogs);
    }
    void TearDown() override {
        setDialogService(nullptr);
        files::setProgramFolder({});
        resetProcessState();  // also closes the links of the launcher's client boxes
    }
    QString path(const QString& relative) const { return dir.path() + '/' + relative; }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
};

}  // namespace tarvo::shell::testing
