// The radiated run's costs:
// - a 1701-point table test on the simulated bench (the real TarvoQ51 on the generator simulator, the
//   coupler's power meter program), from the window's START to "Test Finished", on the fake clock: the
//   dwell and the prescribed waits take no real time. The test program's own time per step is its CPU
//   time (cpu_ms_per_step: the run, the window's updates, the exchange on its side); goal under 1 ms.
//   The wall time per step (wall_ms_per_step) adds the driver's, the simulator's and the meter's
//   answers, which on a shared machine follow its load.
// - making the level table of a 16-position calibration over 1701 points by the constant-field method,
//   with the calibration report and TABLE.LOG written whole. Goal: under 200 ms.
#include "model/calvector.h"
#include "model/leveltables.h"
#include "model/settingsload.h"
#include "model/tracefile.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/forms/clock.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/timers.h"
#include "radiated/run/calreports.h"
#include "radiated/run/radiatedrun.h"
#include "radiated/run/tablemaking.h"
#include "radiated/window/aerixmainui.h"
#include "shell/infodialog.h"
#include "shell/launcher.h"
#include "store/processstate.h"
#include "store/store.h"
#include "testbench/fixture/testbench.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <random>

using namespace tarvo;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_radrun";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

constexpr int Points = model::TablePoints;

// 80 .. 250 MHz in 0.1 MHz steps: 1701 points.
void setGrid(model::TestSettings& s) {
    s.StartFreq = 80;
    s.StopFreq = 250;
    s.StepFreq = 0.1f;
    s.StepInPercent = 0;
    s.CondStepInPercent = -1;
}

// The bench, the window, the chosen instruments and a 1701-point table, ready for START.
struct TableRunRig {
    std::unique_ptr<testbench::TestBench> bench;
    ScriptedDialogs dialogs;
    FakeClock clock;
    std::unique_ptr<shell::Launcher> launcher;
    radiated::AerixMainUi* window = nullptr;

    TableRunRig() {
        app();
        testbench::TestBenchOptions options;
        options.benchText = QStringLiteral("[amplifier]\np1db = 60\npsat = 63\n");
        bench = testbench::TestBench::layOut(options);
        resetProcessState();
        files::setProgramFolder(bench->folder());
        setDialogService(&dialogs);
        setClock(&clock);
        model::TestSettings s;
        model::setDefaultSettings(model::App::Radiated, s, QStringLiteral("\\Var\\RadDisplaySetting.rid"),
                                  bench->path(QStringLiteral("Calibrations/")));
        setGrid(s);
        s.StandardMode = -1;
        s.ModIndex = 1;
        s.TableName.set(QStringLiteral("BENCH1701"));
        s.TablePath.set(bench->path(QStringLiteral("Calibrations/")));
        model::RadSaveTestSettings(bench->path(QStringLiteral("Var/RadDefault.tst")), s);
        model::RadTable t;
        t.StartFreq = 80;
        t.StopFreq = 250;
        t.Step = 0.1f;
        t.StepInPercent = 0;
        t.Level = 10;
        t.Kind.set(QStringLiteral("RAD"));
        t.Words.fill(model::encodeTableWord(-10.0));
        model::RadSaveTableFile(bench->path(QStringLiteral("Calibrations/BENCH1701.FAC")), t);
        shell::AppWindowMakers makers;
        makers.radiated = radiated::makeRadiatedWindow;
        launcher = std::make_unique<shell::Launcher>(QStringList(), makers);
        launcher->resize(1280, 860);
        launcher->show();
        launcher->openApplication(model::App::Radiated);
        window = qobject_cast<radiated::AerixMainUi*>(launcher->childWindow(QStringLiteral("AerixMainUi")));
        window->showMaximized();
        QApplication::processEvents();
        choose(0, QStringLiteral("BENCH Q51"));
        choose(1, QStringLiteral("BENCH COUPLER PAIR"));
        dialogs.whenText(QStringLiteral("would you like to change it?")).answer(vbNo);
    }
    ~TableRunRig() {
        store().ExitAccepted = kTrue;
        launcher.reset();
        setDialogService(nullptr);
        setClock(nullptr);
        resetProcessState();
        bench->tearDown();
        files::setProgramFolder({});
    }
    void choose(int kind, const QString& name) {
        auto* grid = window->grid(QStringLiteral("GridComps"), kind);
        for (int r = 1; r < grid->rows(); ++r)
            if (grid->textMatrix(r, 1).trimmed() == name || grid->textMatrix(r, 0).trimmed() == name) {
                grid->setRow(r);
                grid->fire(Event::DblClick);
                return;
            }
    }
    // START, the test information's Done, and the chain to its end. Answers the points recorded.
    int run() {
        window->find(QStringLiteral("cmdExec"))->fire(Event::Click);
        shell::existingInfoUi()->button(QStringLiteral("cmdDone"))->fire(Event::Click);
        forms::TimerScheduler::instance().runUntil([this] { return window->run().phase() == radiated::RunPhase::Idle; },
                                                   48LL * 3600 * 1000);
        return model::theTrace().PointCount();
    }
};

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void BM_TableTestStepOnTheBench(benchmark::State& state) {
    TableRunRig rig;
    int points = 0;
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double cpuBefore = processCpuSeconds();
        points = rig.run();
        cpu = processCpuSeconds() - cpuBefore;
        seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
    }
    state.counters["points"] = points;
    state.counters["cpu_ms_per_step"] = points > 0 ? cpu * 1000.0 / points : 0;
    state.counters["wall_ms_per_step"] = points > 0 ? seconds * 1000.0 / points : 0;
}
BENCHMARK(BM_TableTestStepOnTheBench)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- table making ----------------------------------------------------------------------------------

void BM_TableMaking16x1701WithReports(benchmark::State& state) {
    app();
    QTemporaryDir dir;
    model::RadCalVector v;
    v.StartFreq = 80;
    v.StopFreq = 250;
    v.Step = 0.1f;
    v.StepInPercent = 0;
    v.Level = 10;
    v.Positions = 16;
    v.CalMethod = -1;
    v.Kind.set(QStringLiteral("RAD"));
    model::RadCalLevels levels;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> spread(-70, 0);
    for (int p = 0; p < 16; ++p)
        for (int i = 0; i < Points; ++i) {
            v.Readings[std::size_t(p)][std::size_t(i)] = qint16(-100 + spread(random));
            levels.Levels[std::size_t(p)][std::size_t(i)] = qint16(180 + spread(random) / 10);
        }
    model::TestSettings s;
    setGrid(s);
    s.TestLevel = 10;
    s.Positions = 16;
    s.CalMethod = -1;
    const QDateTime when = QDateTime::currentDateTime();
    int failed = 0;
    for (auto _ : state) {
        const radiated::TableCheck check = radiated::checkConstantField(v, 16);
        std::vector<qint16> table;
        table.reserve(check.points.size());
        for (const radiated::TablePoint& p : check.points) table.push_back(qint16(p.level - 51));
        const radiated::ReportTexts texts = radiated::calibrationReports(check, v, levels, s, table, when);
        files::writeTextLines(dir.path() + QStringLiteral("/report.WHL"), texts.report);
        files::writeTextLines(dir.path() + QStringLiteral("/TABLE.LOG"), texts.tableLog);
        failed = 0;
        for (const radiated::TablePoint& p : check.points) failed += p.failed ? 1 : 0;
        benchmark::DoNotOptimize(table.data());
    }
    state.counters["points"] = Points;
    state.counters["failed_points"] = failed;
}
BENCHMARK(BM_TableMaking16x1701WithReports)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
