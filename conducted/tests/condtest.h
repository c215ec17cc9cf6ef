#pragma once
// The conducted window opened from the real launcher on a fresh, empty program folder, with scripted
// message boxes and dialogs, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include "conducted/window/wirixmainui.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "shell/launcher.h"
#include "store/processstate.h"
#include "store/store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "tests/support/printers.h"  // readable texts and phases in the failure messages

namespace tarvo::conducted::testing {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "conducted_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// The launcher's window makers with the conducted window in place.
inline shell::AppWindowMakers conductedMakers() {
    shell::AppWindowMakers makers;
    makers.conducted = makeConductedWindow;
    return makers;
}

class CondWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        resetProcessState();
        ASSERT_TRUE(dir.isValid());
        files::setProgramFolder(dir.path());
        setDialogService(&dialogs);
    }
    void TearDown() override {
        store().ExitAccepted = kTrue;  // the windows go without their question
        launcher.reset();
        setDialogService(nullptr);
        files::setProgramFolder({});
        resetProcessState();
    }

    // Opens the conducted application from the launcher, as its toolbar button does.
    WirixMainUi& open() {
        launcher = std::make_unique<shell::Launcher>(QStringList(), conductedMakers());
        launcher->resize(1280, 960);  // room for the window at its design size
        launcher->show();
        QApplication::setActiveWindow(launcher.get());
        launcher->openApplication(model::App::Conducted);
        auto* w = qobject_cast<WirixMainUi*>(launcher->childWindow(QStringLiteral("WirixMainUi")));
        EXPECT_NE(w, nullptr);
        QApplication::processEvents();
        return *w;
    }

    // ---- the operator ----------------------------------------------------------------------------
    static QWidget* widgetOf(WirixMainUi& w, const QString& name, int index = -1) {
        forms::Control* c = w.find(name, index);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c ? c->widget() : nullptr;
    }
    // Brings the settings page of the configuration strip to the front.
    static void showSettings(WirixMainUi& w, int page = 0) {
        w.tabStrip("SSTConfig")->setTab(2);
        w.tabStrip("SSTSettings")->setTab(page);
        QApplication::processEvents();
    }
    static void showComponents(WirixMainUi& w, int page) {
        w.tabStrip("SSTConfig")->setTab(1);
        w.tabStrip("SSTComp")->setTab(page);
        QApplication::processEvents();
    }
    // The operator clicks into a control (its GotFocus runs; the control that had the focus loses it).
    static void focusOn(WirixMainUi& w, const QString& name, int index = -1) {
        if (QWidget* widget = widgetOf(w, name, index)) {
            widget->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
        }
    }
    // Clicks into a box and types over its text (the box selects it all when it gets the focus).
    static void typeInto(WirixMainUi& w, const QString& box, const QString& text, int index = -1) {
        focusOn(w, box, index);
        if (QWidget* widget = widgetOf(w, box, index)) {
            QWidget* editor = widget->focusProxy() ? widget->focusProxy() : widget;
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, text);
        }
    }
    static void pressEnter(WirixMainUi& w, const QString& box, int index = -1) {
        if (QWidget* widget = widgetOf(w, box, index)) {
            QWidget* editor = widget->focusProxy() ? widget->focusProxy() : widget;
            QTest::keyClick(editor, Qt::Key_Return);
        }
    }
    static QString text(WirixMainUi& w, const QString& box, int index = -1) {
        auto* t = w.textBox(box, index);
        return t ? t->text() : QString();
    }
    // The texts of the message boxes shown so far.
    QStringList messages() const {
        QStringList texts;
        for (const auto& r : dialogs.records())
            if (r.kind == QLatin1String("MsgBox")) texts << r.text;
        return texts;
    }

    // Saves the window (or one of its controls) as test-artifacts/<name>.png.
    static void saveArtifact(WirixMainUi& w, const QString& name, const QString& control = {}) {
        QString folder = qEnvironmentVariable("TARVO_TEST_ARTIFACTS");
        if (folder.isEmpty()) folder = QStringLiteral(TARVO_BINARY_DIR "/test-artifacts");
        QDir().mkpath(folder);
        QWidget* widget = control.isEmpty() ? static_cast<QWidget*>(&w) : w.find(control)->widget();
        const QImage shot = widget->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG"));
    }

    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QByteArray read(const QString& relative) const {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QString& relative, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<shell::Launcher> launcher;
};

}  // namespace tarvo::conducted::testing
