// The price of a point on the disk as it is measured: one row of a run's results (a point of a watched test,
// about 100 bytes) appended to its journal and flushed (fdatasync) before the append returns; and of a line
// of text: a report's, synced, against a diagnostic log's (the conducted debug log's, a few a point), not
// synced. In a folder of TMPDIR (on a disk, not a tmpfs, for the disk's price).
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

const QString kDebugLine = QStringLiteral("CondSetLevel -> Elapsed time = 0.0312s");

template <bool (*Append)(const QString&, const QString&, FileError*)>
void BM_TextLine(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Log4Debug.txt"));
    for (auto _ : state)
        if (!Append(file, kDebugLine, nullptr)) state.SkipWithError("an append failed");
    state.SetItemsProcessed(state.iterations());
}
// a report's line: on the disk before the append returns
BENCHMARK_TEMPLATE(BM_TextLine, appendTextLine)->Name("BM_ReportLineSynced")->Unit(benchmark::kMicrosecond);
// the debug log's line: written whole, not waited for
BENCHMARK_TEMPLATE(BM_TextLine, appendLogLine)->Name("BM_DebugLogLine")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
