// Turnaround of one generator frequency command on a pseudo-terminal against the generator
// simulator, next to the time its bytes need on a real 115200-baud line; and the end of a scan upload
// after the generator's last "READY".
#include "gendriver/commandset.h"
#include "gendriver/tests/bench_rig.h"
#include "gendriver/window.h"
#include "platform/forms/dialogs.h"

#include <QApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>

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

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_gendriver";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

double steadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The real port, noting when the last "READY" came in.
class ReadyStampingSerial : public TermiosSerial {
public:
    QByteArray readAll() override {
        QByteArray bytes = TermiosSerial::readAll();
        if (bytes.contains("READY")) lastReadyMs = steadyMs();
        return bytes;
    }
    double lastReadyMs = 0;
};

// "SEND SCAN" in the driver's window on the real clock and port, the operator choosing "Scan 1": from
// the generator's last "READY" to the end of the command (the break held 2 s, the choice window closed,
// the answer free to go). The page count comes with the file: 640 bytes, 22 pages.
void BM_ScanUploadEndAfterTheLastReady(benchmark::State& state) {
    application();
    GenBench bench;
    if (!bench.startSim({QStringLiteral("--upload-idle-ms"), QStringLiteral("300")})) {
        state.SkipWithError("simulator did not start");
        return;
    }
    const QString folder = bench.path(QStringLiteral("prog/Generators"));
    QFile scan(QDir(folder).filePath(QStringLiteral("SCANQ51.XCG")));
    if (!scan.open(QIODevice::WriteOnly) || scan.write(QByteArray(640, 'p')) != 640) {
        state.SkipWithError("no scan file");
        return;
    }
    scan.close();
    tarvo::ScriptedDialogs dialogs;
    tarvo::setDialogService(&dialogs);
    ReadyStampingSerial serial;
    GeneratorWindow::Setup setup;
    setup.model = &modelQ51();
    setup.options = parseSwitches(QStringLiteral("/BUS=RS232; COM=1 IEEE=0"));
    setup.serverName = QStringLiteral("TarvoQ51");
    setup.driverFolder = folder;
    setup.scanFolder = folder;
    setup.serial = &serial;
    GeneratorWindow window(setup);
    window.load();
    tarvo::Form& form2 = window.form2();
    QTimer picker;  // the operator picks "Scan 1" once the choice is shown
    QObject::connect(&picker, &QTimer::timeout, [&] {
        if (form2.isVisible() && form2.button(QStringLiteral("Which"), 0)->visible())
            form2.button(QStringLiteral("Which"), 0)->operatorClick();
    });
    picker.start(5);
    double afterLastReady = 0;
    for (auto _ : state) {
        serial.lastReadyMs = 0;
        window.itemHost().pokeItem(QStringLiteral("TxtExpander"), QStringLiteral("SEND SCAN"));
        const double end = steadyMs();
        window.itemHost().pokeItem(QStringLiteral("TxtExpander"), QString());  // the next poke is a change
        if (serial.lastReadyMs == 0 || !dialogs.records().isEmpty()) {
            state.SkipWithError("the upload did not end with the generator's READY");
            break;
        }
        afterLastReady = end - serial.lastReadyMs;
        state.SetIterationTime(afterLastReady / 1000);
    }
    state.counters["after_last_ready_ms"] = afterLastReady;
    tarvo::setDialogService(nullptr);
}
BENCHMARK(BM_ScanUploadEndAfterTheLastReady)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
