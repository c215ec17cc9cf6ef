// Sweep files: any bytes are parsed; a trace taken writes back to the bytes it was read from.
#include "fuzzfolder.h"
#include "model/tracefile.h"

#include <cstdint>
#include <cstdlib>

using namespace tarvo::model;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QByteArray valid = [] {
        RunTrace t;
        t.Header.StartFreq = 80;  // a chart range the reader takes
        t.Header.StopFreq = 1000;
        AddTracePoint(t, 80, -20, 1, 0.1f, 3);
        AddTraceBreak(t);
        AddTracePoint(t, 81, -19, 1.1f, 0.2f, 3.1f);
        AddTraceLimit(t, 80, 100, 10, 10);
        AddTraceEvent(t, "80.000", "-20.0", "1", "0.1", "3", "event", "00:01");
        SetTraceInfo(t, 1, "limit", 0);
        return sweepBytes(t);
    }();
    const QByteArray bytes = tarvo::fuzzing::recordInput(valid, data, size);
    RunTrace trace;
    QString error;
    if (!parseSweep(bytes, trace, &error)) {
        if (error.isEmpty()) std::abort();  // a refusal always says why
        return 0;
    }
    const QByteArray again = sweepBytes(trace);
    if (!bytes.startsWith(again)) std::abort();  // bytes beyond the counted records are ignored
    // the chart can draw a trace with points; one without draws no chart
    if (trace.PointCount() > 0 && !validChartRange(trace.Header.StartFreq, trace.Header.StopFreq)) std::abort();
    RunTrace twice;
    if (!parseSweep(again, twice) || sweepBytes(twice) != again) std::abort();  // bytes: NaN != NaN
    return 0;
}
