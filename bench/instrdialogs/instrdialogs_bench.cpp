// Opening the instrument dialog (goal: under 30 ms; the capability query's fixed waits and driver
// start are not part of it: the folder's stub comes first, so nothing is queried), and filling the
// power-meter grid with 100 meters (goal: under 10 ms).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "instrdialogs/gridlib.h"
#include "instrdialogs/instrsprops.h"
#include "model/instruments.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "store/processstate.h"

namespace {

using namespace tarvo;

// The static lambda runs once, on the first call, so the benchmarks share one QApplication. argc
// and argv are static because Qt keeps references to them for as long as the application lives.
// The instance is never deleted.
QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_instrdialogs";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        // Must come before the constructor, which picks the platform plugin; offscreen lets the
        // windows open on a machine without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

// A program folder whose power-meter folder lists a dozen drivers, the stub first.
struct ProgramFolder {
    // Members outlive the destructor's body, so the directory and the scripted dialogs still exist
    // while the global settings that point at them are undone.
    QTemporaryDir dir;
    ScriptedDialogs boxes;
    ProgramFolder() {
        files::setProgramFolder(dir.path());
        QDir(dir.path()).mkpath("Power Meters");
        QDir(dir.path()).mkpath("Var");
        for (const char* f : {"STUBM42.EXE", "PM4410.EXE", "PMDUAL.EXE", "PMTER.EXE", "NRP.EXE", "E4416.EXE",
                              "E4417DUAL.EXE", "ML2438DUAL.EXE", "PM5TER.EXE", "R1.EXE", "R2.EXE", "R3.EXE"}) {
            // Opening for writing is enough to create an empty file, and QFile closes it when it
            // leaves scope at the end of the pass.
            QFile file(dir.path() + "/Power Meters/" + f);
            file.open(QIODevice::WriteOnly);
        }
        setDialogService(&boxes);
    }
    // Takes the dialog service back before boxes is destroyed, so no pointer to a dead object
    // stays registered.
    ~ProgramFolder() {
        setDialogService(nullptr);
        files::setProgramFolder({});
        resetProcessState();
    }
};

void BM_OpenInstrumentDialog(benchmark::State& state) {
    app();
    ProgramFolder folder;
    // Declared after folder and so destroyed before it: the form goes while the dialog service and
    // the program folder are still set.
    Form caller("frmCond");
    for (auto _ : state) {
        instrdialogs::InstrsPropsUi* d = instrdialogs::showInstrsPropsUi();
        d->initUi(&caller, 1, 1);
        benchmark::DoNotOptimize(d->combo("cbDriverName")->listCount());
        // Closing is kept out of the measured time, yet has to happen in the same pass so that the
        // next one opens the dialog afresh.
        state.PauseTiming();
        d->button("cmdClose")->operatorClick();
        QApplication::processEvents();  // the closed window goes
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenInstrumentDialog)->Unit(benchmark::kMillisecond);

void BM_OpenInstrumentDialogToChange(benchmark::State& state) {
    app();
    ProgramFolder folder;
    Form caller("frmCond");
    // Added once, before the loop, so the passes time only opening the dialog on an existing meter
    // and filling in its values.
    const model::InstrumentPtr meter =
        model::PowerMeters().Add("power meter", "PM1", "PMDUAL", "USB", 0, 0, 18000, 10, 20, -60, nullptr, "", "",
                                 "NULL 1234 5678", "Null Forward Reverse", 0, 2, "PM1");
    for (auto _ : state) {
        instrdialogs::InstrsPropsUi* d = instrdialogs::showInstrsPropsUi();
        d->initModUi(&caller, 1, meter, 1);
        benchmark::DoNotOptimize(d->textBox("tbSN", 5)->text());
        state.PauseTiming();
        d->button("cmdClose")->operatorClick();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenInstrumentDialogToChange)->Unit(benchmark::kMillisecond);

void BM_PowerMeterGridOf100Meters(benchmark::State& state) {
    app();
    ProgramFolder folder;
    Form window("frmCond");
    // The grid is built once and not reset between passes, so from the second pass on the fill
    // meets a grid that already holds the meters.
    window.build({row::grid("GridComps", 1).at(60, 60, 11000, 3000).cells(2, 2)});
    // Mixes the rows: multiples of 3 take PMTER (34 of the 100) and the rest PMDUAL, while odd
    // numbers take USB and even ones RS485. METER 3, for example, is a PMTER on USB.
    for (int i = 0; i < 100; ++i) {
        const QString name = QStringLiteral("METER %1").arg(i);
        model::PowerMeters().Add("power meter", name, i % 3 ? "PMDUAL" : "PMTER", i % 2 ? "USB" : "RS485", 3, 4, 18000,
                                 10, 20, -60, nullptr, "", "", "101 NULL 202", "Monitor Null Forward", 0, 0, name);
    }
    for (auto _ : state) {
        instrdialogs::FillPowerMeterGrid(window, 1);
        benchmark::DoNotOptimize(window.grid("GridComps", 1)->rows());
    }
    // Counts meters instead of passes, so the 100 here must follow the loop that adds them.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_PowerMeterGridOf100Meters)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
