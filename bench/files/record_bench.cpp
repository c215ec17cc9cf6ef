// A settings-sized packed record (1865 bytes, about a hundred fields) filled,
// written whole to a temporary folder and read back field by field.
#include "platform/files/fileio.h"
#include "platform/files/record.h"
#include "platform/files/vbnum.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace tarvo::files;

namespace {

// The runs in kLayout take up the first 774 bytes; the other 1091 stay as RecordWriter made them
// but are still written and read back.
constexpr int kRecordSize = 1865;

// Field layout of the benchmark record: runs of floats, integers and texts.
struct FieldRun {
    enum Kind { F32, I16, I32, Text20 } kind;
    int count;
};

// Fields follow one another without padding: ten floats at 0 to 39, an integer at 40, a float at
// 44, a 16-bit integer at 48, and the first text at 50. In all there are 105 fields.
constexpr FieldRun kLayout[] = {
    {FieldRun::F32, 10},   {FieldRun::I32, 1},     {FieldRun::F32, 1},    {FieldRun::I16, 1},
    {FieldRun::Text20, 4}, {FieldRun::F32, 1},     {FieldRun::Text20, 2}, {FieldRun::I16, 30},
    {FieldRun::F32, 30},   {FieldRun::Text20, 20}, {FieldRun::I32, 5},
};

// Writer and reader both advance by this width, which keeps their offsets in step. A new kind
// needs its width here and a case in both loops.
int widthOf(FieldRun::Kind kind) {
    switch (kind) {
        case FieldRun::F32: return 4;
        case FieldRun::I16: return 2;
        case FieldRun::I32: return 4;
        case FieldRun::Text20: return 20;
    }
    return 0;
}

// n starts at the seed and counts on through all the runs, so neighbouring fields and successive
// records differ. With seed 0 the floats are 0, 1.5 ... 13.5 and the integer at offset 40 is
// 10000; with seed 5 that integer is 15000.
QByteArray fillRecord(int seed) {
    RecordWriter w(kRecordSize);
    int off = 0;
    int n = seed;
    for (const FieldRun& run : kLayout) {
        for (int i = 0; i < run.count; ++i, ++n) {
            switch (run.kind) {
                case FieldRun::F32: w.putF32(off, float(n) * 1.5f); break;
                case FieldRun::I16: w.putI16(off, qint16(n)); break;
                case FieldRun::I32: w.putI32(off, n * 1000); break;
                case FieldRun::Text20: w.putText(off, 20, QStringLiteral("Field") + tarvo::vb::Str(n)); break;
            }
            off += widthOf(run.kind);
        }
    }
    return w.bytes();
}

// Walks the same layout as fillRecord. Every field goes into the sum, a text by its length, so no
// read can be dropped as unused.
double readRecord(const QByteArray& bytes) {
    RecordReader r(bytes);
    double sum = 0;
    int off = 0;
    for (const FieldRun& run : kLayout) {
        for (int i = 0; i < run.count; ++i) {
            switch (run.kind) {
                case FieldRun::F32: sum += r.f32(off); break;
                case FieldRun::I16: sum += r.i16(off); break;
                case FieldRun::I32: sum += r.i32(off); break;
                case FieldRun::Text20: sum += r.text(off, 20).size(); break;
            }
            off += widthOf(run.kind);
        }
    }
    return sum;
}

void BM_RecordFillWriteReadBack(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("RadDefault.tst");
    int seed = 0;
    for (auto _ : state) {
        const QByteArray bytes = fillRecord(seed++);
        if (!writeFileWhole(path, bytes)) {
            state.SkipWithError("write failed");
            break;
        }
        const auto read = readFileWhole(path);
        // The size is checked before decoding, so readRecord's fixed offsets always lie within the
        // bytes read.
        if (!read || read->size() != kRecordSize) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(readRecord(*read));
    }
}
BENCHMARK(BM_RecordFillWriteReadBack)->Unit(benchmark::kMicrosecond);

// The same filling and decoding without the file, so the difference from the benchmark above is
// the cost of the disk round trip.
void BM_RecordFillAndReadInMemory(benchmark::State& state) {
    int seed = 0;
    for (auto _ : state) benchmark::DoNotOptimize(readRecord(fillRecord(seed++)));
}
BENCHMARK(BM_RecordFillAndReadInMemory)->Unit(benchmark::kMicrosecond);

// Formats a number with its unit and parses the text back. v grows by 1.37 a pass (0.001, 1.371,
// 2.741), so the text keeps changing.
void BM_FormatAndVal(benchmark::State& state) {
    double v = 0.001;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarvo::vb::Val(tarvo::vb::Format(v, "####0.000 MHz")));
        v += 1.37;
    }
}
BENCHMARK(BM_FormatAndVal)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
