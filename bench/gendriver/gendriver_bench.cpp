// Turnaround of one generator frequency command on a pseudo-terminal against the generator
// simulator, next to the time its bytes need on a real 115200-baud line.
#include "gendriver/commandset.h"
#include "gendriver/tests/bench_rig.h"

#include <benchmark/benchmark.h>

using namespace tarvo::gendriver;
using namespace tarvo::gendriver::testing;

namespace {

// 10 bits per byte (start, 8 data, stop) at 115200 baud.
double wireMs(int bytes) { return bytes * 10.0 * 1000.0 / 115200.0; }

const QByteArray Command = "#SCFR 80.5*";
const QByteArray Reply = "CFR=OK*";

void setWireCounters(benchmark::State& state) {
    state.counters["wire_ms"] = wireMs(int(Command.size() + Reply.size()));
}

// The command set alone: write, wait for the acknowledgement, status written.
void BM_FrequencyCommandOnPty(benchmark::State& state) {
    GenBench bench;
    if (!bench.startSim()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    TermiosSerial serial;
    SteadyTiming timing;
    MemoryItems items;
    const QString tty = bench.ttyPath();
    BusLayer bus(modelQ51(), BusKind::Serial, 1, &serial, nullptr, BusLayer::Hooks{{}, {}, {}, [tty](int) {
                                                                                       return PortLookup{tty, {}};
                                                                                   }});
    CommandSet commands(modelQ51(), bus, items, timing);
    for (auto _ : state) {
        commands.setFrequency(80.5f);
        if (items.text(Item::Ok) != QLatin1String("1")) {
            state.SkipWithError("frequency not acknowledged");
            break;
        }
    }
    setWireCounters(state);
}
BENCHMARK(BM_FrequencyCommandOnPty)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole path a test program sees: poke the frequency item, request the status item.
void BM_FrequencyPokeThroughDriverProgram(benchmark::State& state) {
    GenBench bench;
    if (!bench.startSim()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    bench.startDriver(QStringLiteral("/BUS=RS232; COM=1 IEEE=0 /service "));
    if (bench.link() != 0) {
        state.SkipWithError("driver did not answer");
        return;
    }
    bool high = false;
    for (auto _ : state) {
        high = !high;  // a new text every time, so the handler runs
        if (bench.command(QStringLiteral("TxtFreq"), high ? QStringLiteral("80.5") : QStringLiteral("81.5")) !=
            QLatin1String("1")) {
            state.SkipWithError("frequency not acknowledged");
            break;
        }
    }
    setWireCounters(state);
    bench.poke(QStringLiteral("TxtExpander"), QStringLiteral("EXIT"));
}
BENCHMARK(BM_FrequencyPokeThroughDriverProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
