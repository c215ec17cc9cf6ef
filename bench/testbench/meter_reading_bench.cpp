// One meter reading through the test program's driver link on the simulated bench: poke "GETVALUE",
// request the reading and the status, convert. The meter program reads the bench file and the
// generator's published state at every reading. The waits the link prescribes are not slept here,
// so the time measured is the software's own. Goal: under 0.2 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "driverlink/driverlink.h"
#include "platform/exchange/client.h"
#include "store/processstate.h"
#include "store/store.h"
#include "testbench/fixture/testbench.h"

using namespace tarvo;
using namespace tarvo::driverlink;
using namespace tarvo::testbench;

namespace {

struct Rig {
    std::unique_ptr<TestBench> bench;
    BoxSet boxes;
    class Window : public LinkWindow {
    public:
        LinkSettings s;
        LinkSettings settings() const override { return s; }
    } window;
    std::unique_ptr<DriverLink> link;

    Rig(App app, const char* meter, const char* serials) {
        TestBenchOptions options;
        options.startSimulator = false;  // the generator's state is published here
        bench = TestBench::layOut(options);
        publishState(bench->path(bench->config().statePath), GeneratorState{80.5, -20, true});
        resetProcessState();
        services().wait = [](double) {};
        services().ownArguments = [] { return QStringList(); };
        store().DdeLinkMode = LinkManual;
        store().MeasureActive = kTrue;
        store().PmAttFactor = 1;
        store().CurFreq = 80.5f;
        const DriverRecord r{QString::fromLatin1(meter).leftJustified(20), QStringLiteral("RS232"), 3, 0, "meter"};
        window.s.meter1 = r;
        window.s.selPowerMeter.serialNumbers = QString::fromLatin1(serials);
        link = std::make_unique<DriverLink>(app, boxes);
        link->setWindow(&window);
    }
    ~Rig() {
        link->exitDrivers();
        bench->tearDown();
    }
};

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_testbench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void ConductedPowerMeterReading(benchmark::State& state) {
    application();
    Rig rig(App::Conducted, "TARVOM42CDNTER", "CM201|CF202|CR203");
    if (rig.link->readPowerMeter(false) == ReadFailed || !isSet(store().PmDriverOk)) {
        state.SkipWithError("the meter did not come up");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(rig.link->readPowerMeter(false));
    state.SetLabel("monitor|forward|reverse with units");
}

void AutomotiveFieldMeterReading(benchmark::State& state) {
    application();
    Rig rig(App::Automotive, "TARVOK81STRIP", "");
    if (rig.link->readFieldMeter() <= 0) {
        state.SkipWithError("the meter did not come up");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(rig.link->readFieldMeter());
    state.SetLabel("stripline field");
}

// The exchange alone against the same meter program: what the link's conversions add is the difference.
void BareMeterExchange(benchmark::State& state) {
    application();
    Rig rig(App::Automotive, "TARVOK81STRIP", "");
    rig.link->readFieldMeter();
    exchange::Link raw;
    if (raw.open(QStringLiteral("TarvoK81Strip"), QStringLiteral("FORM1")) != 0) {
        state.SkipWithError("the meter did not come up");
        return;
    }
    QString text;
    for (auto _ : state) {
        raw.poke(QStringLiteral("TxtExpander"), QStringLiteral("GETVALUE"));
        raw.request(QStringLiteral("TxtLevel"), &text);
        raw.request(QStringLiteral("TxtOK"), &text);
    }
    state.SetLabel("poke + two requests, no link procedures");
}

}  // namespace

BENCHMARK(ConductedPowerMeterReading)->Unit(benchmark::kMicrosecond);
BENCHMARK(AutomotiveFieldMeterReading)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareMeterExchange)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
