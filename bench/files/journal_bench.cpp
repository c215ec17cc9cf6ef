// The price of a point on the disk as it is measured: one row of a run's results (a point of a watched test,
// about 100 bytes) appended to its journal and flushed (fdatasync) before the append returns, in a folder
// of TMPDIR (on a disk, not a tmpfs, for the disk's price).
#include "platform/files/fileio.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace tarvo::files;

namespace {

const QByteArray kRow =
    QByteArrayLiteral("2026-12-16 10:42:05,1234.567,,,,80.123,-20.1,10.25,-3.5,4.125,GO,12.1,,,,,,in tolerance,,\r\n");

void BM_JournalRowFlushed(benchmark::State& state) {
    QTemporaryDir dir;
    DurableAppend journal;
    if (!journal.open(dir.filePath(QStringLiteral("Run.journal")))) {
        state.SkipWithError("the journal could not be opened");
        return;
    }
    for (auto _ : state)
        if (!journal.append(kRow)) state.SkipWithError("an append failed");
    state.SetBytesProcessed(state.iterations() * kRow.size());
}
BENCHMARK(BM_JournalRowFlushed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
