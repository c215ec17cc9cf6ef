// The automotive window: its build and first activation (default settings, instrument list and limit
// read, every control filled), the window opened from the launcher as the operator opens it, and the
// level-table grid filled with a table of 1701 points.
#include "automotive/window/vurizormainui.h"
#include "model/instrumentlist.h"
#include "model/leveltables.h"
#include "model/limitrecord.h"
#include "model/settingsload.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "shell/launcher.h"
#include "store/processstate.h"
#include "store/store.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvo;
using namespace tarvo::automotive;

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_automotive";
    static char* argv[] = {name, nullptr};
    // never destroyed: the windows the launcher made may outlive main and must not meet a gone application
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A program folder as a lab has it: the default settings, an instrument list and the limit they name.
struct Bench {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    Bench() {
        application();
        files::setProgramFolder(folder.path());
        setDialogService(&dialogs);
        QDir(folder.path()).mkpath("Var");
        QDir(folder.path()).mkpath("Limits");
        model::TestSettings s;
        model::setDefaultSettings(model::App::Automotive, s, "\\Var\\AutoDisplaySetting.aid",
                                  model::defaultTablePath());
        model::writeSettingsFile(folder.path() + "/Var/AutoDefault.TSA", s);
        model::SaveLimitFile(folder.path() + "/Limits/Default.lts", model::defaultLimitRecord());
        model::InstrumentSet set;
        auto mods = std::make_shared<model::ModCollection>();
        for (int i = 0; i < 8; ++i) {
            const QString n = QString::number(i);
            set.Generators.Add("generator", "GEN " + n, "TarvoQ51", "RS232", 0, 1, 1000, 0.01f, 10, -110, mods, "B", "",
                               "", "", 0, 0, "GEN " + n);
            set.PowerMeters.Add("power meter", "PM " + n, "TarvoM42TER", "USB", 0, 0, 1000, 0.01f, 20, -60, mods, "B",
                                "", "S1 S2 S3", "Monitor Forward Reverse", 0, 0, "PM " + n);
            set.Devices.Add("device", "DEV " + n, "", "", 0, 0, 1000, 0.01f, 13, -40, mods, "B", "", "", "", 0, 0,
                            "DEV " + n);
        }
        model::SaveInstrumentsFile(model::AutoInstrumentsFile, set);
    }
    ~Bench() {
        setDialogService(nullptr);
        files::setProgramFolder({});
        resetProcessState();
    }
};

void BM_WindowBuildAndFirstActivation(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        state.PauseTiming();
        resetProcessState();
        state.ResumeTiming();
        auto window = std::make_unique<VurizorMainUi>();
        window->Form_Activate();
        benchmark::DoNotOptimize(window->windowActivated());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    if (bench.dialogs.count() > 0) state.SkipWithError(qPrintable(bench.dialogs.last().text));
}
BENCHMARK(BM_WindowBuildAndFirstActivation)->Unit(benchmark::kMillisecond);

// The window opened as the operator opens it: from the launcher's menu, shown in the launcher's area,
// through its first activation and the event handling that follows (where the chart gets its size).
void BM_WindowOpenedFromTheLauncher(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        state.PauseTiming();
        resetProcessState();
        auto launcher = std::make_unique<shell::Launcher>(
            QStringList{}, shell::AppWindowMakers{.radiated = {}, .conducted = {}, .automotive = makeAutomotiveWindow});
        launcher->resize(1280, 960);
        launcher->show();
        QApplication::processEvents();
        state.ResumeTiming();
        launcher->openApplication(model::App::Automotive);
        QApplication::processEvents();
        state.PauseTiming();
        benchmark::DoNotOptimize(launcher->childWindow(QStringLiteral("VurizorMainUi")));
        store().ExitAccepted = kTrue;
        launcher.reset();
        state.ResumeTiming();
    }
    if (bench.dialogs.count() > 0) state.SkipWithError(qPrintable(bench.dialogs.last().text));
}
BENCHMARK(BM_WindowOpenedFromTheLauncher)->Unit(benchmark::kMillisecond);

void BM_TableGridFill1701Points(benchmark::State& state) {
    Bench bench;
    resetProcessState();
    auto window = std::make_unique<VurizorMainUi>();
    window->Form_Activate();
    model::AutoTable& t = store().AutoTableData;
    t.StartFreq = 0.01f;
    t.StopFreq = 1e6f;
    t.Step = 1;
    for (int i = 0; i < model::TablePoints; ++i) t.Levels[std::size_t(i)] = qint16(-300 + i % 400);
    for (auto _ : state) window->FillMakeTableGrid(1, 1500);
    state.counters["rows"] = window->grid("gridMakeTable", 1)->rows() - 1;
    window.reset();
}
BENCHMARK(BM_TableGridFill1701Points)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
