// The conducted run's own time per step, on the fake clock (its prescribed waits and the dwell take
// no time here) against recording test-double drivers in their own processes:
// - one step of a test from the table: the end of the dwell, the power meter's reading of the step,
//   its point, the next level and frequency with their status requests (goal: under 1 ms);
// - one levelling tick of a calibration: the interlock query, the monitor's reading, the step and the
//   level sent with its status (goal: under 1 ms).
#include "conducted/run/conductedrun.h"
#include "conducted/window/wirixmainui.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/runsteps.h"
#include "platform/files/programfolder.h"
#include "platform/forms/clock.h"
#include "platform/forms/dialogs.h"
#include "store/processstate.h"
#include "store/store.h"
#include "testbench/fixture/testbench.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvo;
using conducted::RunPhase;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_conducted_run";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

void installTestDriver(const QString& target, const QByteArray& script) {
    QFile::remove(target);
    QFile::copy(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-testdriver"), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile f(target + ".script");
    f.open(QIODevice::WriteOnly);
    f.write(script);
}

// A program folder laid out on the bench's lists, the generator and the power meter test doubles, a
// 0.15-230 MHz level table, and the conducted window with its instruments chosen.
struct RunBench {
    std::unique_ptr<testbench::TestBench> bench;
    ScriptedDialogs dialogs;
    FakeClock clock;
    std::unique_ptr<conducted::WirixMainUi> window;

    explicit RunBench(const char* meterReading) {
        app();
        testbench::TestBenchOptions options;
        options.startSimulator = false;
        bench = testbench::TestBench::layOut(options);
        resetProcessState();
        files::setProgramFolder(bench->folder());
        setDialogService(&dialogs);
        setClock(&clock);
        store().FormWidthCorrection = 140;
        installTestDriver(bench->path("Generators/TarvoQ51"),
                          "item TxtOK \"\"\n"
                          "on poke TxtExpander CHKDEVICE set TxtOK 1 set TxtExpander \"Tarvo Q51-1.16\"\n"
                          "on poke TxtExpander IS_ILOK? set TxtExpander NO_ILOK\n"
                          "on poke TxtRFOffON ON set TxtExpander RFO=OK\n");
        installTestDriver(bench->path("Power Meters/TarvoM42CdnTER"),
                          QByteArray("item TxtOK 1\non request TxtLevel reply \"") + meterReading + "\"\n");
        model::CondTable t;
        model::CondClearTableArray(t);
        t.StartFreq = 0.15f;
        t.StopFreq = 230;
        t.Step = 1;
        t.TestLevel = 10;
        t.StepType = 1;
        t.EnvImpedance = -1;
        t.Kind.set(QStringLiteral("CND"));
        t.Device.set(QStringLiteral("BENCH CDN"));
        for (int i = 0; i < 739; ++i) t.Levels[std::size_t(i)] = model::encodeTableWord(-20);
        model::CondSaveTableFile(bench->path("Calibrations/tabc_10.FCT"), t);

        window.reset(static_cast<conducted::WirixMainUi*>(conducted::makeConductedWindow(nullptr)));
        window->showForm();
        window->activate();
        model::InstrumentSet& set = model::instruments();
        set.SelGenerator = set.Generators.Item(QStringLiteral("BENCH Q51"));
        set.SelPowerMeter = set.PowerMeters.Item(QStringLiteral("BENCH CDN METER"));
        set.SelDevice = set.Devices.Item(QStringLiteral("BENCH CDN"));
        store().CalMeterKind = 2;
        model::TestSettings& s = store().CondSettings;
        s.TableName.set(QStringLiteral("tabc_10"));
        s.DeviceName.set(QStringLiteral("BENCH CDN"));
        s.StepInPercent = 1;
        s.GenDriver.set(QStringLiteral("TARVOQ51"));
        s.GenBusType.set(QStringLiteral("RS232"));
        s.CondPmDriver.set(QStringLiteral("TARVOM42CDNTER"));
        s.CondPmBusType.set(QStringLiteral("RS232"));
        store().KeepEnabledNames.clear();
    }
    ~RunBench() {
        store().ExitAccepted = kTrue;
        window.reset();
        setDialogService(nullptr);
        setClock(nullptr);
        bench->tearDown();
        files::setProgramFolder({});
        resetProcessState();
    }
    conducted::ConductedRun& run() { return window->run(); }

    // A test from the table, past its checks and dialog (the run's own start).
    void startTest() {
        store().TestMethod = 0;
        run().EseguiScansione();
    }
    // A calibration, armed as the calibration panel arms it.
    void startCalibration() {
        store().TestMethod = 4;
        store().MakingTable = kTrue;
        store().CondCalibrating = 1;
        store().PointIndex = 0;
        run().EseguiScansione();
    }
};

void BM_TableLevelStep(benchmark::State& state) {
    RunBench b("67.222 mW|1.000 mW|10.000 uW");
    b.startTest();
    if (b.run().phase() != RunPhase::Dwelling) {
        state.SkipWithError("the test did not start");
        return;
    }
    for (auto _ : state) {
        // the dwell ends, and the step timer measures the step and sets the next one
        b.run().parts().steps.dwellTick();
        b.run().parts().steps.continueTick();
        if (b.run().phase() != RunPhase::Dwelling) {
            state.PauseTiming();
            b.startTest();  // the sweep reached its stop: again
            state.ResumeTiming();
        }
    }
    state.SetLabel("end of dwell + meter reading + point + next level and frequency");
}
BENCHMARK(BM_TableLevelStep)->Unit(benchmark::kMicrosecond);

void BM_LevellingTick(benchmark::State& state) {
    // 6 sqrt(50 P) = 2.2 V: every tick corrects the level and sends it
    RunBench b("2.700 mW|1.000 mW|10.000 uW");
    b.startCalibration();
    if (b.run().phase() != RunPhase::Levelling) {
        state.SkipWithError("the calibration did not start");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store().CurLevel = -60.0f + float(i++ % 200) * 0.1f;  // never settles, never leaves the range
        model::ResetLevelWindow();
        state.ResumeTiming();
        b.run().parts().levelling.probeTick();
    }
    state.SetLabel("interlock query + monitor reading + step + level sent");
}
BENCHMARK(BM_LevellingTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
