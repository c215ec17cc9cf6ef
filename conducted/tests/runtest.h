#pragma once
// The conducted run opened as the operator meets it: the real launcher and window on Qt's offscreen
// platform, a program folder laid out on the simulated bench (its instrument lists, meter programs
// and the real TarvoQ51 on the generator simulator), or the recording test-double driver in place of
// the generator, the replaceable clock, scripted message boxes and the real test-information dialog.
#include <gtest/gtest.h>

#include "conducted/run/conductedrun.h"
#include "conducted/tests/condtest.h"
#include "conducted/window/parts.h"
#include "driverlink/clientbox.h"
#include "driverlink/procedures.h"
#include "model/displaysetting.h"
#include "model/leveltables.h"
#include "model/runsteps.h"
#include "model/testsettings.h"
#include "platform/files/programfolder.h"
#include "platform/forms/clock.h"
#include "platform/forms/timers.h"
#include "shell/infodialog.h"
#include "testbench/fixture/testbench.h"
#include "testbench/testdriver/testdriver.h"
#include "tests/support/wholerunbench.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <functional>
#include <memory>

namespace tarvo::conducted::testing {

// A generator that answers the device check, the interlock query ("NO_ILOK") and RF on.
inline const char* kGeneratorScript = R"(item TxtOK ""
on poke TxtExpander CHKDEVICE set TxtOK 1 set TxtExpander "Tarvo Q51-1.16"
on poke TxtExpander IS_ILOK? set TxtExpander NO_ILOK
on poke TxtRFOffON ON set TxtExpander RFO=OK
)";

class CondRunTest : public testsupport::WholeRunBench {
protected:
    // What the bench of a test runs: the real generator on its simulator, or nothing (test doubles).
    bool withSimulator() const override { return false; }
    // the exchange with a driver that stops answering gives up soon
    int linkTimeoutMs() const override { return 3000; }
    runcore::RunPhase runPhase() const override { return window->run().phase(); }

    void SetUp() override {
        WholeRunBench::SetUp();
        if (HasFatalFailure()) return;
        driverlink::services().ownArguments = [] { return QStringList(); };
        writeDefaultFiles();
    }

    // ---- the program folder --------------------------------------------------------------------------
    // The conducted default settings and display files the window reads when it opens.
    model::TestSettings settings;
    model::DisplaySetting display = model::defaultDisplaySetting(model::App::Conducted);
    virtual void adjust(model::TestSettings&, model::DisplaySetting&) {}
    void writeDefaultFiles() {
        model::setDefaultSettings(model::App::Conducted, settings, "\\Var\\CondDisplaySetting.cid",
                                  path("Calibrations/"));
        settings.StandardMode = 1;
        settings.CondStepInPercent = 1;
        adjust(settings, display);
        ASSERT_TRUE(model::writeSettingsFile(path("Var/CondDefault.TSC"), settings));
        ASSERT_EQ(model::SaveDisplaySetting("\\Var\\CondDisplaySetting.cid", display), 0);
    }

    // Puts the recording test-double driver in place of a bench program; returns its path.
    QString installTestDriver(const QString& folder, const QString& name, const QString& script) {
        const QString target = path(folder + "/" + name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-testdriver"), target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile f(target + ".script");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
        return target;
    }
    // The pokes a test-double driver received, as "item text" (and "EXIT" when it ended).
    static QStringList pokesOf(const QString& driver) {
        QStringList out;
        for (const QStringList& line : testdriver::readDriverLog(driver + ".log")) {
            if (line.value(0) == "POKE") out << line.value(1) + " " + line.value(2);
            if (line.value(0) == "EXIT") out << "EXIT";
        }
        return out;
    }

    // A conducted level table in the calibration folder: 0.15-230 MHz in 1 % steps unless told
    // otherwise, every point `level` dBm.
    void writeTable(const QString& name, float level, float start = 0.15f, float stop = 230, float step = 1,
                    const QString& device = QStringLiteral("BENCH CDN")) {
        model::CondTable t;
        model::CondClearTableArray(t);
        t.StartFreq = start;
        t.StopFreq = stop;
        t.Step = step;
        t.TestLevel = 10;
        t.StepType = 1;
        t.EnvImpedance = -1;
        t.Kind.set(QStringLiteral("CND"));
        t.Device.set(device);
        const auto rows = model::CalGrid{start, stop, step, true}.points();
        for (std::size_t i = 0; i < rows.size(); ++i) t.Levels[i] = model::encodeTableWord(level);
        ASSERT_TRUE(model::CondSaveTableFile(path("Calibrations/" + name + ".FCT"), t));
    }

    // ---- the window --------------------------------------------------------------------------------------
    WirixMainUi& open() {
        window = qobject_cast<WirixMainUi*>(
            openApplication(model::App::Conducted, conductedMakers(), QStringLiteral("WirixMainUi")));
        // the operator gives the window its working size: the chart takes its place
        if (QWidget* frame = window->parentWidget()) frame->resize(1280, 800);
        QApplication::processEvents();
        return *window;
    }
    ConductedRun& run() { return window->run(); }

    // The operator double-clicks an instrument's row on its tab (kind 0 generators, 1 power meters,
    // 3 devices, 4 current probes).
    void choose(int kind, const QString& name) {
        static const int tabOfKind[] = {0, 1, -1, 2, 3};
        window->tabStrip("SSTConfig")->setTab(1);
        window->tabStrip("SSTComp")->setTab(tabOfKind[kind]);
        forms::Grid* g = window->grid("GridComps", kind);
        ASSERT_NE(g, nullptr);
        for (int r = 1; r < g->rows(); ++r)
            if (g->textMatrix(r, 1) == name) {
                g->operatorDblClick(r, 1);
                return;
            }
        ADD_FAILURE() << "no " << name.toStdString() << " in grid " << kind;
    }
    void click(const QString& control, int index = -1) {
        window->runClick(control, index);
        QApplication::processEvents();
    }
    // The test-information dialog: the report's entries, then Done.
    void doneInInfo() {
        shell::InfoDialog* info = shell::existingInfoUi();
        ASSERT_NE(info, nullptr) << "the test-information dialog is open";
        info->textBox("tbTitle")->setText("Conducted run");
        info->textBox("tbEUT")->setText("EUT 1");
        info->textBox("tbOperator")->setText("Lab");
        info->find("cmdDone")->fire(Event::Click);
        QApplication::processEvents();
    }

    // Runs the window's timers on the clock until `done` (or `maxMs` of clock time).
    bool runUntil(const std::function<bool()>& done, qint64 maxMs = 100000000) {
        return WholeRunBench::runUntil(done, maxMs);
    }

    QString caption(const QString& control, int index = -1) {
        const forms::Control* c = window->find(control, index);
        return c ? c->caption() : QString();
    }
    int count(const QString& text) const { return countExactly(text); }

    // Saves the window as test-artifacts/<name>.png (TARVO_TEST_ARTIFACTS names another folder).
    void saveChart(const QString& name) {
        QApplication::processEvents();
        QImage image = window->grab().toImage();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_TRUE(image.save(testsupport::artifactPath(name + QStringLiteral(".png")))) << name.toStdString();
    }

    WirixMainUi* window = nullptr;
};

}  // namespace tarvo::conducted::testing
