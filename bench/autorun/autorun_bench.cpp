// A bulk-current-injection test from its level table (method 2) of 1688 steps through the automotive
// window opened from the launcher, on recording test-double drivers (the generator and a dual power
// meter, each a process of its own). The replaceable clock takes the prescribed waits and the dwell out
// of the run, so the time measured is the software's own per step: the window's timer chain, the
// driver exchange with its status requests, the meter reading, the plotted and recorded point.
#include "automotive/run/autorun.h"
#include "automotive/window/vurizormainui.h"
#include "bench/common/smoke.h"
#include "driverlink/driverlink.h"
#include "model/instrumentlist.h"
#include "model/leveltables.h"
#include "model/limitrecord.h"
#include "model/runsteps.h"
#include "model/tracefile.h"
#include "platform/files/programfolder.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/timers.h"
#include "shell/infodialog.h"
#include "shell/launcher.h"
#include "store/processstate.h"
#include "store/store.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

using namespace tarvo;
using namespace tarvo::automotive;

namespace {

// The application, never destroyed: the windows' dialogs the store keeps may outlive the benchmark's
// main, and must not meet an application already gone at exit.
QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_autorun";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The boxes a whole sweep shows: its questions at START and at its end, and its "Test Finished".
const QStringList kSweepBoxes{QStringLiteral("Selected Calibration Table is"), QStringLiteral("Table settings are"),
                              QStringLiteral("Would you like to save this sweep?"), QStringLiteral("Test Finished")};

// The first box the sweep showed that a whole sweep does not (a pause, a failure), empty when none.
QString unexpectedBox(const ScriptedDialogs& dialogs) {
    for (const ScriptedDialogs::Record& r : dialogs.recordsOf(QStringLiteral("MsgBox"))) {
        bool expected = false;
        for (const QString& part : kSweepBoxes) expected = expected || r.text.contains(part);
        if (!expected) return r.text.simplified();
    }
    return {};
}

constexpr float kStart = 1, kStop = 1000, kStepPercent = 0.41f;  // 1688 steps

void installDriver(const QString& folder, const QString& path, const QByteArray& script) {
    QDir(folder).mkpath(QFileInfo(path).absolutePath());
    QFile::copy(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-testdriver"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile f(path + ".script");
    f.open(QIODevice::WriteOnly);
    f.write(script);
}

// A program folder with the test-double drivers, an instrument list naming them, a limit and a table.
struct Folder {
    QTemporaryDir dir, exchange;
    Folder() {
        const QString root = dir.path();
        qputenv("TARVO_EXCHANGE_DIR", exchange.path().toUtf8());
        files::setProgramFolder(root);
        for (const char* sub : {"Var", "Limits", "Calibrations", "Reports", "Temp", "Sweeps"}) QDir(root).mkpath(sub);
        installDriver(root, root + "/Generators/TarvoQ51",
                      "on poke TxtExpander IS_ILOK? set TxtExpander NO_ILOK\n"
                      "on poke TxtRFOffON ON set TxtExpander RF\n");
        installDriver(root, root + "/Power Meters/TarvoM42DUAL", "item TxtW \"-4.30|-20.40\"\npin TxtW\n");
        model::InstrumentSet set;
        auto mods = std::make_shared<model::ModCollection>();
        set.Generators.Add("generator", "GEN", "TarvoQ51", "USB", 0, 0, 6000, 0.009f, 10, -110, mods, "B", "", "", "",
                           0, 0, "GEN");
        set.PowerMeters.Add("power meter", "PM DUAL", "TarvoM42DUAL", "USB", 0, 0, 6000, 0.01f, 44, -70, mods, "B", "",
                            "NULL F1 R1", "Null Forward Reverse", 0, 0, "PM DUAL");
        set.Devices.Add("device", "BCI", "", "B.C.I.", 0, 0, 0, 0, 10, -110, mods, "B", "", "", "", 0, 0, "BCI");
        model::SaveInstrumentsFile(model::AutoInstrumentsFile, set);
        model::LimitRecord limit = model::defaultLimitRecord();
        limit.LimitName.set("FLAT100");
        limit.Bands[0] = {kStart, kStop, 100, 100};
        limit.MinFreq = kStart;
        limit.MaxFreq = kStop;
        model::SaveLimitFile(root + "/Limits/FLAT100.lts", limit);
        model::AutoTable t;
        model::AutoClearTableArray(t);
        t.StartFreq = kStart;
        t.StopFreq = kStop;
        t.Step = kStepPercent;
        t.LimitName.set("FLAT100");
        t.Device.set("BCI");
        for (int i = 0; i < model::TablePoints; ++i) t.Levels[std::size_t(i)] = qint16(-100 - i % 50);
        model::AutoSaveTableFile(root + "/Calibrations/tab_FLAT100.A4T", t);
    }
};

// The time the window spends painting (the repaints the run's steps ask for), outermost paints only.
struct PaintTime : QObject {
    qint64 ns = 0;
    int depth = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || depth > 0) return false;
        ++depth;
        QElapsedTimer t;
        t.start();
        const bool done = o->event(e);
        ns += t.nsecsElapsed();
        --depth;
        return done;
    }
};

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void BM_BciTestSweepPerStep(benchmark::State& state) {
    application();
    for (auto _ : state) {
        resetProcessState();
        Folder folder;
        ScriptedDialogs dialogs;
        dialogs.whenText(QStringLiteral("Selected Calibration Table is")).answer(vbNo);
        dialogs.whenText(QStringLiteral("Table settings are")).answer(vbNo);
        dialogs.whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
        setDialogService(&dialogs);
        FakeClock clock;
        setClock(&clock);
        auto launcher = std::make_unique<shell::Launcher>(
            QStringList{}, shell::AppWindowMakers{.radiated = {}, .conducted = {}, .automotive = makeAutomotiveWindow});
        launcher->show();
        launcher->openApplication(model::App::Automotive);
        QApplication::processEvents();
        auto* w = qobject_cast<VurizorMainUi*>(launcher->childWindow(QStringLiteral("VurizorMainUi")));
        w->option(QStringLiteral("optAuto06"))->operatorClick();
        w->option(QStringLiteral("optVurizor"), 2)->operatorClick();
        GlobalStore& g = store();
        model::TestSettings& s = g.AutoSettings;
        s.StartFreq = kStart;
        s.StopFreq = kStop;
        s.StepPercent = kStepPercent;
        s.StepInPercent = 1;
        s.Dwell = 1000;
        s.GenMinLevel = -110;
        s.GenMaxLevel = 10;
        s.ModIndex = 1;
        s.LimitFile.set("FLAT100");
        s.TableName.set("tab_FLAT100");
        model::LoadLimitFile(folder.dir.path() + "/Limits/FLAT100.lts", g.LimitData);
        w->textBox(QStringLiteral("tbLimit"))->setText(QStringLiteral("FLAT100"));
        g.AutoDisplay.AutoGridNames[0].set("GEN");
        g.AutoDisplay.AutoGridNames[1].set("PM DUAL");
        g.AutoDisplay.AutoGridNames[3].set("BCI");
        w->initComponentsGrid();
        w->initDevCPGrid();

        AutoRun* run = AutoRun::of(*w);
        w->button(QStringLiteral("cmdExec"))->click();
        shell::InfoDialog* info = shell::existingInfoUi();
        info->textBox(QStringLiteral("tbTitle"))->setText(QStringLiteral("bench"));
        info->textBox(QStringLiteral("tbEUT"))->setText(QStringLiteral("eut"));
        info->textBox(QStringLiteral("tbOperator"))->setText(QStringLiteral("op"));
        PaintTime paint;
        application().installEventFilter(&paint);
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = processCpuSeconds();
        info->Done();  // the run starts: links the drivers (they start), the first step
        forms::TimerScheduler::instance().runUntil([run] { return run->phase() == RunPhase::Idle; }, 24 * 3600 * 1000);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const double cpu = processCpuSeconds() - cpu0;
        application().removeEventFilter(&paint);
        const int steps = std::max(1, model::theTrace().PointCount());
        state.SetIterationTime(seconds);
        state.counters["steps"] = steps;
        state.counters["ms_per_step"] = seconds * 1000 / steps;
        state.counters["cpu_ms_per_step"] = cpu * 1000 / steps;
        state.counters["paint_ms_per_step"] = double(paint.ns) / 1e6 / steps;
        const QString box = unexpectedBox(dialogs);
        if (!box.isEmpty()) {
            state.SkipWithError(("the sweep showed \"" + box + "\"").toStdString().c_str());
        } else if (run->phase() != RunPhase::Idle || steps < 1600) {
            state.SkipWithError("the sweep did not run to its end");
        }
        store().ExitAccepted = kTrue;
        launcher.reset();
        setClock(nullptr);
        setDialogService(nullptr);
        files::setProgramFolder({});
        resetProcessState();
    }
    state.SetLabel("method-2 sweep of 1688 steps, test-double drivers, fake clock");
}
BENCHMARK(BM_BciTestSweepPerStep)->UseManualTime()->Iterations(benchutil::iterations(3))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
