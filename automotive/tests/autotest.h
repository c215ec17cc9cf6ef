#pragma once
// The automotive window on a fresh program folder, opened from the real launcher on Qt's offscreen
// platform, with scripted message boxes and file dialogs.
#include <gtest/gtest.h>

#include "automotive/vurizormainui.h"
#include "model/displaysetting.h"
#include "model/instrumentlist.h"
#include "model/settingsload.h"
#include "platform/files/programfolder.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "shell/launcher.h"
#include "store/processstate.h"
#include "store/store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <memory>

namespace tarvo::automotive::testing {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "automotive_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// A program folder with the working folders the launcher makes; the test writes what it needs into it,
// then opens the window from the launcher.
class AutomotiveWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        resetProcessState();
        ASSERT_TRUE(dir.isValid());
        files::setProgramFolder(dir.path());
        setDialogService(&dialogs);
    }
    void TearDown() override {
        if (launcher) {
            store().ExitAccepted = kTrue;  // the window closes without its question
            launcher.reset();
        }
        setDialogService(nullptr);
        files::setProgramFolder({});
        resetProcessState();
    }

    QString path(const QString& relative) const { return dir.path() + '/' + relative; }
    void writeFile(const QString& relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile(const QString& relative) const {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Opens the automotive window from the launcher and lets it activate.
    VurizorMainUi& open() {
        launcher = std::make_unique<shell::Launcher>(
            QStringList{}, shell::AppWindowMakers{.radiated = {}, .conducted = {}, .automotive = makeAutomotiveWindow});
        launcher->show();
        launcher->openApplication(model::App::Automotive);
        QApplication::processEvents();
        auto* w = qobject_cast<VurizorMainUi*>(launcher->childWindow(QStringLiteral("VurizorMainUi")));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    QMdiSubWindow* frameOf(VurizorMainUi& w) { return qobject_cast<QMdiSubWindow*>(w.parentWidget()); }

    // What the operator does with a box: types a text and leaves it.
    static void typeAndLeave(Form& w, const QString& box, const QString& text) {
        auto* b = w.textBox(box);
        b->operatorType(text);
        b->fire(Event::LostFocus);
    }
    static void pressEnter(Form& w, const QString& box) {
        EventArgs a;
        a.keyAscii = 13;
        w.find(box)->fire(Event::KeyPress, a);
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<shell::Launcher> launcher;
};

}  // namespace tarvo::automotive::testing
