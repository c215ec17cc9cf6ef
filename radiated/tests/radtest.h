#pragma once
// The radiated window opened from the real launcher on a fresh, empty program folder, with scripted
// message boxes and dialogs, on Qt's offscreen platform; the operator's typing, clicks, Enter and focus
// moves go through the real controls.
#include <gtest/gtest.h>

#include "model/testsettings.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "radiated/window/aerixmainui.h"
#include "shell/launcher.h"
#include "store/processstate.h"
#include "store/store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace tarvo::radiated::testing {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "radiated_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// The launcher's window makers with the radiated window in place.
inline shell::AppWindowMakers radiatedMakers() {
    shell::AppWindowMakers makers;
    makers.radiated = makeRadiatedWindow;
    return makers;
}

// Where screenshots go.
inline QString artifactPath(const QString& file) {
    QString folder = qEnvironmentVariable("TARVO_TEST_ARTIFACTS");
    if (folder.isEmpty()) folder = QStringLiteral(TARVO_BINARY_DIR) + QStringLiteral("/test-artifacts");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + file;
}

class RadWindowTest : public ::testing::Test {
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

    // Opens the radiated application from the launcher, as its toolbar button does.
    AerixMainUi& open() {
        launcher = std::make_unique<shell::Launcher>(QStringList(), radiatedMakers());
        launcher->resize(1280, 1024);  // room for the window at its design size
        launcher->show();
        QApplication::setActiveWindow(launcher.get());
        launcher->openApplication(model::App::Radiated);
        auto* w = qobject_cast<AerixMainUi*>(launcher->childWindow(QStringLiteral("AerixMainUi")));
        EXPECT_NE(w, nullptr);
        QApplication::processEvents();
        return *w;
    }
    // Ends the program (the launcher's exit, no question of the window's own) and starts it again on the
    // same program folder: a fresh process state, the launcher reading its files anew.
    AerixMainUi& restart() {
        store().ExitAccepted = kTrue;
        launcher.reset();
        resetProcessState();
        files::setProgramFolder(dir.path());
        setDialogService(&dialogs);
        return open();
    }
    // Writes a settings file made from the radiated defaults, changed by `edit`.
    void writeSettings(const QString& relative, const std::function<void(model::TestSettings&)>& edit) const {
        model::TestSettings s;
        model::setDefaultSettings(model::App::Radiated, s, QStringLiteral("\\Var\\RadDisplaySetting.rid"),
                                  model::defaultTablePath());
        edit(s);
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        ASSERT_TRUE(model::writeSettingsFile(path(relative), s));
    }
    model::TestSettings readSettings(const QString& relative) const {
        model::TestSettings s;
        EXPECT_EQ(model::readSettingsFile(model::App::Radiated, path(relative), s), model::SettingsRead::Ok);
        return s;
    }

    // ---- the operator ----------------------------------------------------------------------------
    static QWidget* widgetOf(AerixMainUi& w, const QString& name, int index = -1) {
        forms::Control* c = w.find(name, index);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c ? c->widget() : nullptr;
    }
    static QWidget* editorOf(AerixMainUi& w, const QString& name, int index = -1) {
        QWidget* widget = widgetOf(w, name, index);
        return widget && widget->focusProxy() ? widget->focusProxy() : widget;
    }
    static void showSettings(AerixMainUi& w, int page = 0) {
        w.tabStrip("SSTConfig")->setTab(2);
        w.tabStrip("SSTSettings")->setTab(page);
        QApplication::processEvents();
    }
    static void showComponents(AerixMainUi& w, int page) {
        w.tabStrip("SSTConfig")->setTab(1);
        w.tabStrip("SSTComp")->setTab(page);
        QApplication::processEvents();
    }
    // The operator clicks into a control (its GotFocus runs; the control that had the focus loses it).
    static void focusOn(AerixMainUi& w, const QString& name, int index = -1) {
        if (QWidget* widget = widgetOf(w, name, index)) {
            widget->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
        }
    }
    // Clicks into a box and types over its text.
    static void typeInto(AerixMainUi& w, const QString& box, const QString& text, int index = -1) {
        focusOn(w, box, index);
        if (QWidget* editor = editorOf(w, box, index)) {
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            if (text.isEmpty())
                QTest::keyClick(editor, Qt::Key_Delete);
            else
                QTest::keyClicks(editor, text);
        }
    }
    static void pressEnter(AerixMainUi& w, const QString& box, int index = -1) {
        if (QWidget* editor = editorOf(w, box, index)) QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Types into a box and moves the focus on, as the operator leaving it does.
    static void typeAndLeave(AerixMainUi& w, const QString& box, const QString& text, const QString& next,
                             int index = -1) {
        typeInto(w, box, text, index);
        focusOn(w, next);
    }
    // The operator clicks a button, option or check box.
    static void click(AerixMainUi& w, const QString& name, int index = -1) {
        if (QWidget* widget = widgetOf(w, name, index)) {
            // near the left edge: an option or check box takes clicks on its indicator and caption only
            QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(qMin(8, widget->width() / 2), widget->height() / 2));
            QApplication::processEvents();
        }
    }
    static void clickMenu(AerixMainUi& w, const QString& name, int index = -1) {
        if (auto* m = w.menu(name, index)) m->click();
        QApplication::processEvents();
    }
    static QString text(AerixMainUi& w, const QString& box, int index = -1) {
        auto* t = w.textBox(box, index);
        return t ? t->text() : QString();
    }
    static QString caption(AerixMainUi& w, const QString& name, int index = -1) {
        auto* c = w.find(name, index);
        return c ? c->caption() : QString();
    }
    static bool visible(AerixMainUi& w, const QString& name, int index = -1) {
        auto* c = w.find(name, index);
        return c && c->visible();
    }
    static bool enabled(AerixMainUi& w, const QString& name, int index = -1) {
        auto* c = w.find(name, index);
        return c && c->enabled();
    }
    // Saves a picture of the window.
    static void screenshot(AerixMainUi& w, const QString& file) {
        QApplication::processEvents();
        QWidget* frame = w.parentWidget() ? w.parentWidget() : &w;
        EXPECT_TRUE(frame->grab().save(artifactPath(file)));
    }

    // The texts of the message boxes shown so far.
    QStringList messages() const {
        QStringList texts;
        for (const auto& r : dialogs.records())
            if (r.kind == QLatin1String("MsgBox")) texts << r.text;
        return texts;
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

}  // namespace tarvo::radiated::testing
