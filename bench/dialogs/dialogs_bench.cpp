// Opening the set-up dialogs as the operator does: a multi-scan dialog over 8 rows with 50 level
// tables to list (built, loaded, shown and activated; goal under 50 ms), and the limit editor showing a
// limit of 51 bands (goal under 20 ms).

#include "dialogs/limiteditor.h"
#include "dialogs/multiscan.h"
#include "model/limitrecord.h"
#include "model/radtable.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "store/processstate.h"
#include "store/store.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

using namespace tarvo;

// Makes the application on the first call and returns the same one afterwards; the platform is set
// just before construction, the last moment Qt will heed it. The arguments are static because
// QApplication keeps references to them.
QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_dialogs";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

// A fresh program folder with the store of a started program; boxes are answered, never shown.
struct Folder {
    // The reset comes before the store is filled, or it would wipe the modulation names and the
    // width correction. Both members already exist when this body runs, so the folder's path and
    // the boxes can be handed out.
    Folder() {
        app();
        resetProcessState();
        files::setProgramFolder(dir.path());
        setDialogService(&boxes);
        QDir(dir.path()).mkpath("Calibrations");
        QDir(dir.path()).mkpath("Limits");
        store().ModulationNames = modulationNameList();
        store().FormWidthCorrection = 140;
    }
    // Members are destroyed after this body, so the dialog service and the program folder are let
    // go while the boxes and the directory still exist.
    ~Folder() {
        resetProcessState();
        setDialogService(nullptr);
        files::setProgramFolder({});
    }
    QTemporaryDir dir;
    ScriptedDialogs boxes;
};

void BM_OpenMultiScanDialogEightRowsFiftyTables(benchmark::State& state) {
    Folder folder;
    model::RadTable table;
    table.Kind.set("RAD");
    // Saves Tab_00 to Tab_49 before the timed loop, so writing the files is not measured.
    for (int i = 0; i < 50; ++i)
        model::RadSaveTableFile(
            folder.dir.path() + QStringLiteral("/Calibrations/Tab_%1.FAC").arg(i, 2, 10, QChar('0')), table);
    model::TestSettings& s = store().RadSettings;
    s.StandardMode = -1;
    s.CWTime = 30;
    // Row r covers 80 + 100r to 150 + 100r, so the last one runs from 780 to 850.
    for (size_t r = 0; r < 8; ++r) {
        s.MsStartFreq[r] = 80.f + 100.f * float(r);
        s.MsStopFreq[r] = 150.f + 100.f * float(r);
        s.MsStepFreq[r] = s.MsStepPercent[r] = 1;
        s.MsDwell[r] = 1000;
        s.MsModIndex[r] = qint16(r % 3);
        s.MsDepth[r] = 80;
        s.MsTestLevel[r] = 10;
        // The rows select Tab_00, Tab_05 and so on up to Tab_35, each of them among the fifty
        // saved above.
        s.MsTableName[r].set(QStringLiteral("Tab_%1").arg(int(r) * 5, 2, 10, QChar('0')));
    }
    for (auto _ : state) {
        setup::MultiScanDialog* d = setup::showMultiScanDialog(model::App::Radiated);
        benchmark::DoNotOptimize(d->combo("ComboTable", 7)->listCount());
        state.PauseTiming();
        // Row 7 is the last of the eight; its count is checked, and the dialog deleted, with the
        // clock stopped, so closing is not part of the figure.
        if (d->combo("ComboTable", 7)->listCount() != 50) state.SkipWithError("the tables are not listed");
        delete d;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenMultiScanDialogEightRowsFiftyTables)->Unit(benchmark::kMillisecond);

void BM_LimitEditorShowsFiftyOneBands(benchmark::State& state) {
    Folder folder;
    model::LimitRecord& limit = store().LimitData;
    // Band 0 is {1, 2, 100, 101} and band 50 is {51, 52, 150, 151}: each starts at the values
    // where the one before ended.
    for (int b = 0; b < model::LimitBandCount; ++b)
        limit.Bands[size_t(b)] = {float(b + 1), float(b + 2), 100.f + float(b), 100.f + float(b + 1)};
    limit.LimitName.set(QStringLiteral("Full"));
    for (auto _ : state) {
        setup::SetLimitsUI* e = setup::showLimitEditor();
        benchmark::DoNotOptimize(e->grid("gridLimits")->rows());
        state.PauseTiming();
        // 51 bands and one more row make 52.
        if (e->grid("gridLimits")->rows() != 52) state.SkipWithError("the bands are not shown");
        delete e;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LimitEditorShowsFiftyOneBands)->Unit(benchmark::kMillisecond);

// Showing the record again in the open editor (Open, Delete row and Insert row do this).
void BM_LimitEditorReshowsFiftyOneBands(benchmark::State& state) {
    Folder folder;
    model::LimitRecord& limit = store().LimitData;
    for (int b = 0; b < model::LimitBandCount; ++b) limit.Bands[size_t(b)] = {float(b + 1), float(b + 2), 100.f, 100.f};
    setup::SetLimitsUI* e = setup::showLimitEditor();
    // One editor serves all passes, so only the refill is timed, not the opening.
    for (auto _ : state) e->setOldLimits(0);
    // Deleted by hand so that it is gone before Folder's destructor resets the store.
    delete e;
}
BENCHMARK(BM_LimitEditorReshowsFiftyOneBands)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
