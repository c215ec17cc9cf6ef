// Write + read of each record file, and loading a full 1701-point sweep file.
#include "model/calvector.h"
#include "model/displaysetting.h"
#include "model/limitrecord.h"
#include "model/radtable.h"
#include "model/testsettings.h"
#include "model/tracefile.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>
#include <memory>

using namespace tarvo::model;

namespace {

// Made on first use and removed with its files at exit. The benchmarks share it, so they pass
// different file names.
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// One pass is a whole write followed by a whole read of the same path, so the file always exists
// when it is read and later passes overwrite it.
template <class R>
void writeRead(benchmark::State& state, const R& rec, const char* name) {
    const QString path = scratch().path() + QLatin1Char('/') + QLatin1String(name);
    // Allocated once outside the loop, which keeps the allocation out of the timing.
    auto back = std::make_unique<R>();
    for (auto _ : state) {
        writeRecordFile(path, rec);
        benchmark::DoNotOptimize(readRecordFile(path, *back));
    }
    // Twice the record size, because a pass moves the record once out and once back in.
    state.SetBytesProcessed(state.iterations() * R::Size * 2);
}

void BM_TestSettings(benchmark::State& state) {
    TestSettings s;
    setDefaultSettings(App::Radiated, s, "\\Var\\RadDisplaySetting.rid", "/tmp/Calibrations/");
    writeRead(state, s, "x.tst");
}
void BM_DisplaySetting(benchmark::State& state) { writeRead(state, defaultDisplaySetting(App::Conducted), "x.cid"); }
void BM_RadTable(benchmark::State& state) {
    RadTable t;
    RadClearTableArray(t);
    writeRead(state, t, "x.FAC");
}
void BM_RadCalVector(benchmark::State& state) {
    auto v = std::make_unique<RadCalVector>();
    writeRead(state, *v, "x.VEC");
}
void BM_RadCalLevels(benchmark::State& state) {
    auto l = std::make_unique<RadCalLevels>();
    writeRead(state, *l, "x.VEC.lev");
}
void BM_LimitRecord(benchmark::State& state) { writeRead(state, defaultLimitRecord(), "x.lts"); }

void BM_LoadSweep1701(benchmark::State& state) {
    RunTrace t;
    // Frequencies run in steps of 1 from 80 to 1780 (80 + 1700); the other values stay constant.
    for (int i = 0; i < 1701; ++i) AddTracePoint(t, 80.0f + i, -20, 1, 2, 3);
    AddTraceBreak(t);
    AddTraceLimit(t, 80, 1000, 10, 10);
    for (int i = 0; i < 10; ++i)
        AddTraceEvent(t, "100.000", "-20.00", "1.00", "2.00", "3.00", "event comment", "00:01:00");
    const QString path = scratch().path() + QStringLiteral("/full.Swr");
    // Saved once before the loop, so only loading is timed. The file also carries a break, a limit
    // and ten events besides the points.
    SaveSweep(path, t);
    RunTrace back;
    for (auto _ : state) benchmark::DoNotOptimize(LoadSweep(path, back));
}

}  // namespace

BENCHMARK(BM_TestSettings);
BENCHMARK(BM_DisplaySetting);
BENCHMARK(BM_RadTable);
BENCHMARK(BM_RadCalVector);
BENCHMARK(BM_RadCalLevels);
BENCHMARK(BM_LimitRecord);
BENCHMARK(BM_LoadSweep1701);
BENCHMARK_MAIN();
