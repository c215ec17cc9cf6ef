#pragma once
// The automotive window on a fresh program folder, opened from the real launcher on Qt's offscreen
// platform, with scripted message boxes and file dialogs.
#include <gtest/gtest.h>

#include "automotive/window/vurizormainui.h"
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
#include <QFileInfo>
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

    // The automotive instrument list of a small bench, written to \Var\AutoInstrumentsData.asc.
    void writeInstrumentList() {
        model::InstrumentSet set;
        auto mods = std::make_shared<model::ModCollection>();
        auto add = [&](model::InstrKind kind, const QString& name, const QString& driver, const QString& bus,
                       qint16 addr, qint16 com, float levLow, float levHigh, const QString& serial = {},
                       const QString& position = {}, const QString& probe = {}) {
            set.collection(kind).Add(model::kindWord(kind), name, driver, bus, addr, com, 1000, 0.01f, levHigh, levLow,
                                     mods, QStringLiteral("Brand"), probe, serial, position, 0, 0, name);
        };
        using K = model::InstrKind;
        add(K::Generator, "GEN Q51", "TarvoQ51", "RS232", 0, 3, -110, 10);
        add(K::Generator, "GEN GPIB", "TarvoQ53", "GPIB", 7, 0, -100, 13);
        add(K::Generator, "GEN USB", "TarvoQ53", "USB", 0, 0, -90, 6);
        add(K::PowerMeter, "PM TER", "TarvoM42TER", "RS485", 5, 2, -60, 20, "SN1 SN2 SN3", "Monitor Forward Reverse");
        add(K::PowerMeter, "PM DUAL", "TarvoM42DUAL", "USB", 0, 0, -60, 20, "NULL SN5 SN6", "Null Forward Reverse");
        add(K::PowerMeter, "PM NOPOS", "TarvoXTER", "USB", 0, 0, -60, 20, "A B C", "");
        add(K::PowerMeter, "PM PLAIN", "TarvoM42", "USB", 0, 0, -60, 20, "NULL SN7 NULL", "Null Forward Null");
        add(K::FieldMeter, "PROBE HX", "TarvoHx75", "RS232", 0, 4, 0, 200);
        add(K::FieldMeter, "PROBE K", "TarvoK81Strip", "USB", 0, 0, 0, 200);
        add(K::Device, "BCI PROBE", "", "", 0, 0, -40, 13);
        add(K::Device, "CDN X", "", "", 0, 0, -30, 20);
        add(K::CurrentProbe, "CP1", "cp1.cpf", "", 0, 0, 0, 0);
        QDir().mkpath(path("Var"));
        ASSERT_TRUE(model::SaveInstrumentsFile(model::AutoInstrumentsFile, set));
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
    // Saves an image as test-artifacts/<name>.png (TARVO_TEST_ARTIFACTS names another folder).
    static void saveArtifact(const QImage& image, const QString& name) {
        QString folder = qEnvironmentVariable("TARVO_TEST_ARTIFACTS");
        if (folder.isEmpty()) folder = QStringLiteral(TARVO_BINARY_DIR "/test-artifacts");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + '/' + name + QStringLiteral(".png"))) << name.toStdString();
    }
    QMdiSubWindow* frameOf(VurizorMainUi& w) { return qobject_cast<QMdiSubWindow*>(w.parentWidget()); }

    // What the operator does with a box: types a text and leaves it (a box that is not open to the
    // operator, disabled or hidden, takes no typing).
    static void typeAndLeave(Form& w, const QString& box, const QString& text) {
        auto* b = w.textBox(box);
        b->operatorType(text);
        b->fire(Event::LostFocus);
    }
    // A box given a text (by the operator or by code, as other parts of the window do) and left.
    static void enterAndLeave(Form& w, const QString& box, const QString& text) {
        auto* b = w.textBox(box);
        b->setText(text);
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
