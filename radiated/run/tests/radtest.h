#pragma once
// Shared set-up of the radiated run's tests: Qt's offscreen platform, a fresh program folder, a fresh
// process state and scripted message boxes per test, and the folder screenshots go to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <ostream>

#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "store/processstate.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tarvo::radiated::testing {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "radrun_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

inline QString artifactsFolder() {
    const QString folder =
        qEnvironmentVariable("TARVO_TEST_ARTIFACTS", QStringLiteral(TARVO_BINARY_DIR "/test-artifacts"));
    QDir().mkpath(folder);
    return folder;
}

// A fresh program folder with its working folders, the process state of a started program, and
// scripted boxes.
class RadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        resetProcessState();
        ASSERT_TRUE(dir.isValid());
        files::setProgramFolder(dir.path());
        for (const char* f : {"Var", "Temp", "Reports", "Calibrations"}) QDir(dir.path()).mkpath(QLatin1String(f));
        setDialogService(&boxes);
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        setDialogService(nullptr);
        resetProcessState();
        files::setProgramFolder({});
    }
    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }

    QTemporaryDir dir;
    ScriptedDialogs boxes;
};

}  // namespace tarvo::radiated::testing
