// Reading a full 1701-point level table of each kind through its reader, and a
// table search over a folder of 98 conducted tables.
#include "bench/common/noboxes.h"
#include "model/leveltables.h"
#include "model/tablesearch.h"
#include "platform/files/programfolder.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

using namespace tarvo;
using namespace tarvo::model;

namespace {

// The second static makes the setup run once, after dir exists: it registers the program folder
// and creates Calibrations. Later calls only return the directory.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    static const bool ready = [] {
        files::setProgramFolder(dir.path());
        return QDir(dir.path()).mkpath(QStringLiteral("Calibrations"));
    }();
    (void)ready;
    return dir;
}

// Ends in a slash because callers append the file name directly or hand folder and name over
// separately.
QString calibrations() { return folder().path() + QStringLiteral("/Calibrations/"); }

// The level is the parameter because the search benchmark needs tables that differ in it. The
// other fields are fixed and have to agree with the settings that search uses.
CondTable fullCondTable(float level) {
    CondTable t;
    t.StartFreq = 0.15f;
    t.StopFreq = 230;
    t.Step = 1;
    t.TestLevel = level;
    t.StepType = 1;
    t.EnvImpedance = -1;
    t.Kind.set(QStringLiteral("CND"));
    // A sawtooth that stays within qint16: point 0 holds -300, point 199 holds -101 and point 200
    // starts again at -300.
    for (int i = 0; i < TablePoints; ++i) t.Levels[i] = qint16(-300 + i % 200);
    return t;
}

void BM_ReadRadTable(benchmark::State& state) {
    RadTable t;
    for (int i = 0; i < TablePoints; ++i) t.Words[i] = qint16(i);
    const QString path = calibrations() + QStringLiteral("full.FAC");
    RadSaveTableFile(path, t);
    RadTable back;
    for (auto _ : state) benchmark::DoNotOptimize(RadReadTableFile(path, back));
    // One table size per pass, since the save happens before the loop and only the read is timed.
    state.SetBytesProcessed(state.iterations() * RadTable::Size);
}

void BM_ReadCondTable(benchmark::State& state) {
    CondSaveTableFile(calibrations() + QStringLiteral("full.FCT"), fullCondTable(10));
    CondTable back;
    for (auto _ : state) benchmark::DoNotOptimize(CondReadTableFile(calibrations(), QStringLiteral("full.FCT"), back));
    state.SetBytesProcessed(state.iterations() * CondTable::Size);
}

void BM_ReadAutoTable(benchmark::State& state) {
    auto t = std::make_unique<AutoTable>();
    for (int i = 0; i < TablePoints; ++i) {
        // Falls from 0 to -1700 over the 1701 points, so neighbouring levels differ.
        t->Levels[i] = qint16(-i);
        t->ForwardDbm[i] = 30.0f;
        t->ReverseDbm[i] = 10.0f;
    }
    AutoSaveTableFile(calibrations() + QStringLiteral("full.A4T"), *t);
    auto back = std::make_unique<AutoTable>();
    for (auto _ : state) benchmark::DoNotOptimize(AutoReadTableFile(calibrations(), QStringLiteral("full.A4T"), *back));
    state.SetBytesProcessed(state.iterations() * AutoTable::Size);
}

// The search reads every table of the folder: 97 that do not match and one that does.
void BM_SearchAmong98CondTables(benchmark::State& state) {
    // A folder of its own keeps the full.FCT that another benchmark leaves in Calibrations out of
    // the count of 98.
    const QString dir = folder().path() + QStringLiteral("/Search/");
    QDir().mkpath(dir);
    // These differ from the match in two ways: their level is 3 instead of 10, and no device name
    // is set.
    for (int i = 0; i < 97; ++i) CondSaveTableFile(dir + QStringLiteral("t%1.FCT").arg(i), fullCondTable(3));
    CondTable match = fullCondTable(10);
    match.Device.set(QStringLiteral("CDN M3"));
    CondSaveTableFile(dir + QStringLiteral("match.FCT"), match);
    // Repeats the values fullCondTable writes (0.15 to 230, step 1, impedance -1), plus level 10
    // and the device name of match.FCT. Change one side and the other must follow, or the search
    // ends in the error below.
    TestSettings s;
    s.StartFreq = 0.15f;
    s.StopFreq = 230;
    s.StepPercent = 1;
    s.StepInPercent = 1;
    s.CondStepInPercent = 1;  // the sweep in percent, as the tables were made
    s.TestLevel = 10;
    s.EnvImpedance = -1;
    s.DeviceName.set(QStringLiteral("CDN M3"));
    s.TablePath.set(dir);
    CondTable data;
    benchutil::NoBoxes boxes;  // the search tells nothing when it finds its one table
    for (auto _ : state) {
        // Set again in each pass so that every search starts from the same table name, whatever
        // the one before left in the settings.
        s.TableName.set(QStringLiteral("None"));
        if (!CondFindMatchingTable(s, data)) {
            // Reports the first box's text if one was shown, otherwise a fixed message.
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError(boxes.shown().isEmpty() ? "no table found" : boxes.first().c_str());
            break;
        }
    }
}

}  // namespace

BENCHMARK(BM_ReadRadTable);
BENCHMARK(BM_ReadCondTable);
BENCHMARK(BM_ReadAutoTable);
BENCHMARK(BM_SearchAmong98CondTables);
BENCHMARK_MAIN();
