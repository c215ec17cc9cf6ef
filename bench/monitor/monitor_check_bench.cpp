// One check of each EUT monitoring channel against the bare work it stands on, in one run:
// - an instrument channel's check (GETVALUE poked into the real TarvoScpiMeter driver over the exchange,
//   TxtOK, TxtStatus and TxtLevel requested; the driver queries the strict fake multimeter on a TCP port
//   of this process) against the bare SCPI query "MEAS:VOLT:DC?" on a socket of its own to the same
//   instrument;
// - a command channel's check (/bin/echo 12.5 in a session of its own, its output read, its group ended,
//   its status and first line judged) against a bare fork and exec of the same program, its output read
//   to the end and the child reaped;
// - the threshold search's generator settings a NOGO point against the least a bisection needs, from a
//   whole radiated table test through its window on the simulated bench, its EUT failing over a dip of its
//   susceptibility curve and read through its check program (the levels under a NOGO point's own level
//   that the generator was set to before the next frequency).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/common/ratios.h"
#include "model/results.h"
#include "monitor/commandchannel.h"
#include "monitor/instrumentchannel.h"
#include "platform/files/fileio.h"
#include "scpidrivers/tests/fakemonitorinstrument.h"
#include "testbench/benchmodel/eut.h"
#include "tests/levellings_e2e/levellingbench.h"

using namespace tarvo;

namespace {

const char* const EchoProgram = "/bin/echo";
const monitor::CheckPoint Point{model::App::Radiated, 80.0f, -10.0f};

// The instrument, the driver of its channel and a checker of each kind, made once for the whole run.
struct Setup {
    QTemporaryDir root;
    scpi::fake::FakeInstrumentServer instrument{scpi::fake::MonitorRole::Multimeter};
    std::unique_ptr<monitor::InstrumentChecker> instrumentChannel;
    std::unique_ptr<monitor::CommandChecker> commandChannel;
    QString error;

    Setup() {
        const QString folder = root.filePath(QStringLiteral("program"));
        QDir().mkpath(folder + QStringLiteral("/Monitors"));
        qputenv("TARVO_EXCHANGE_DIR", QFile::encodeName(root.filePath(QStringLiteral("exchange"))));
        instrument.setValue(12.03);
        QFile::link(QStringLiteral(TARVO_PROGRAM_DIR "/Power Meters/TarvoScpiMeter"),
                    folder + QStringLiteral("/Monitors/BenchDmm"));
        files::writeFileWhole(folder + QStringLiteral("/Monitors/BenchDmm.scpi"),
                              QStringLiteral("kind = multimeter\nconnect = lan\nhost = 127.0.0.1\nport = %1\n"
                                             "identity = *IDN?\nread = MEAS:VOLT:DC?\nread-unit = V\n"
                                             "min-level = -100\nmax-level = 100\n")
                                  .arg(instrument.port())
                                  .toUtf8());
        model::MonitorChannel dmm;
        dmm.name = QStringLiteral("Supply");
        dmm.kind = model::ChannelKind::Instrument;
        dmm.driver = QStringLiteral("BenchDmm");
        dmm.criterion = model::Criterion::Window;
        dmm.low = 11;
        dmm.high = 13;
        dmm.unit = QStringLiteral("V");
        instrumentChannel = std::make_unique<monitor::InstrumentChecker>(dmm, folder);
        // the driver starts with the first check, not measured
        const monitor::ChannelResult first = instrumentChannel->check(Point);
        if (first.verdict != monitor::Verdict::Go) error = QStringLiteral("the instrument channel: ") + first.said;

        model::MonitorChannel command;
        command.name = QStringLiteral("Check");
        command.kind = model::ChannelKind::Command;
        command.program = QLatin1String(EchoProgram);
        command.arguments = QStringList{QStringLiteral("12.5")};
        command.criterion = model::Criterion::Below;
        command.high = 20;
        commandChannel = std::make_unique<monitor::CommandChecker>(command, folder);
    }
    ~Setup() {
        instrumentChannel->close();
        qunsetenv("TARVO_EXCHANGE_DIR");
    }
};

std::unique_ptr<Setup> theSetup;
Setup& setup() {
    if (!theSetup) theSetup = std::make_unique<Setup>();
    return *theSetup;
}

void endDriverAndStop(int signal) {
    if (theSetup && theSetup->instrumentChannel && theSetup->instrumentChannel->startedDriver().isValid())
        ::kill(pid_t(theSetup->instrumentChannel->startedDriver().pid()), SIGTERM);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void BM_InstrumentChannelCheck(benchmark::State& state) {
    Setup& s = setup();
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    for (auto _ : state) {
        const monitor::ChannelResult r = s.instrumentChannel->check(Point);
        if (r.verdict != monitor::Verdict::Go) state.SkipWithError(qPrintable(r.said));
    }
}

// The bare query: the line out, its reply line in, on a socket of its own.
void BM_BareScpiQuery(benchmark::State& state) {
    Setup& s = setup();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(s.instrument.port()));
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        state.SkipWithError("no connection to the instrument");
        ::close(fd);
        return;
    }
    const QByteArray query = "MEAS:VOLT:DC?\n";
    QByteArray buffer;
    for (auto _ : state) {
        (void)!::send(fd, query.constData(), std::size_t(query.size()), MSG_NOSIGNAL);
        buffer.clear();
        char b[256];
        while (!buffer.contains('\n')) {
            const ssize_t n = ::recv(fd, b, sizeof b, 0);
            if (n <= 0) break;
            buffer.append(b, n);
        }
        if (!buffer.startsWith("+1.203")) state.SkipWithError("no reading");
    }
    ::close(fd);
}

void BM_CommandChannelCheck(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        const monitor::ChannelResult r = s.commandChannel->check(Point);
        if (r.verdict != monitor::Verdict::Go || r.value != 12.5) state.SkipWithError(qPrintable(r.said));
    }
}

// The bare start: fork, exec, the output read to its end, the child reaped.
void BM_BareForkExec(benchmark::State& state) {
    setup();
    char* const argv[] = {const_cast<char*>(EchoProgram), const_cast<char*>("12.5"), nullptr};
    for (auto _ : state) {
        int out[2];
        if (::pipe(out) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execv(EchoProgram, argv);
            _exit(127);
        }
        ::close(out[1]);
        char b[256];
        QByteArray output;
        for (ssize_t n; (n = ::read(out[0], b, sizeof b)) > 0;) output.append(b, n);
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!output.startsWith("12.5") || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the program did not run");
    }
}

// ---- the threshold search ------------------------------------------------------------------------------

// What a whole test's searches took.
struct Searches {
    std::vector<int> settings;  // a NOGO point's: the levels the search set under the point's own
    model::EutMonitoring monitoring;
    QString problem;
};

// The generator's levels under `levelDbm` set while it stood at `mhz` (a test sets a point's own level once).
int levelsUnder(const QStringList& commands, float mhz, float levelDbm) {
    int under = 0;
    bool at = false;
    for (const QString& c : commands) {
        if (c.startsWith(QLatin1String("#SCFR "))) at = std::abs(c.mid(6).chopped(1).toFloat() - mhz) < 1e-3f * mhz;
        if (at && c.startsWith(QLatin1String("#SCLV ")) &&
            c.mid(6).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('*')).toFloat() < levelDbm - 0.05f)
            ++under;
    }
    return under;
}

// A radiated test from its level table (80-100 MHz, 1 %) whose EUT fails over a dip of its curve from 85 to
// 95 MHz, 1.5 to 18 dB under what reaches it, so the searched thresholds spread over the floor's range; its
// check program read at every check; each NOGO point's threshold searched.
Searches searchOnTheSimulatedEut() {
    Searches out;
    std::unique_ptr<levellings::LevellingBench> b = levellings::makeBench(model::App::Radiated);
    b->setUp();
    testbench::TestBench& bench = b->testBench();
    const double reaching = testbench::eutExposure(bench.model(), testbench::EutQuantity::Field, 90, -30);
    // dips of 1.5 to 18 dB over 85-95 MHz (the curve's points: MHz, then what reaches the EUT over the curve)
    const std::vector<std::pair<int, double>> dips = {{80, 0.1}, {84, 0.1}, {85, 1.2}, {87, 2.5}, {89, 5},   {90, 8},
                                                      {91, 3.5}, {93, 1.8}, {95, 1.2}, {96, 0.1}, {100, 0.1}};
    QStringList points;
    for (const auto& [mhz, over] : dips) points << QStringLiteral("%1:%2").arg(mhz).arg(reaching / over);
    const QString curve = points.join(QStringLiteral(", "));
    model::MonitorChannel check;
    check.name = QStringLiteral("EUT");
    check.kind = model::ChannelKind::Command;
    check.program = bench.eutCheckProgram();
    b->monitoring.channels = {check};
    b->monitoring.onNogo = model::OnNogo::ThresholdSearch;
    b->monitoring.recoveryMs = 0;
    out.monitoring = b->monitoring;
    if (!bench.set(QStringLiteral("eut.quantity"), QStringLiteral("field")) ||
        !bench.set(QStringLiteral("eut.susceptibility"), curve) ||
        !bench.set(QStringLiteral("eut.recovery-ms"), QStringLiteral("0"))) {
        out.problem = QStringLiteral("the bench's EUT cannot be set");
    } else if (!b->start(levellings::Kind::TableTest, {})) {
        out.problem = QStringLiteral("the test did not start: ") + b->messages().join(QStringLiteral(" / "));
    } else if (!b->runUntil([&] { return b->phase() == runcore::RunPhase::Idle; }) ||
               !b->messages().filter(QStringLiteral("The EUT")).isEmpty()) {
        out.problem = QStringLiteral("the test did not end: ") + b->messages().join(QStringLiteral(" / "));
    } else {
        const QStringList commands = bench.simulatorCommands();
        for (const model::ResultPoint& row : model::theResults().points())
            if (row.eut && row.eut->verdict == model::EutNoGo && row.eut->thresholdDbm)
                out.settings.push_back(levelsUnder(commands, row.freq, row.level));
        if (out.settings.empty()) out.problem = QStringLiteral("no threshold was searched");
    }
    b->tearDown();
    return out;
}

// The least settings a search of the threshold on the fine grid can do with: under a level that failed,
// the threshold is one of floor / fine step levels, or under the floor; each setting's check tells GO or
// NOGO, so a bisection needs ceil(log2(floor / fine step + 1)) of them.
int bisectionLeast(const model::EutMonitoring& m) {
    return int(std::ceil(std::log2(std::floor(m.floorDb / m.fineStepDb + 1e-9) + 1)));
}

void printSearches(const Searches& s) {
    std::printf("\nThe threshold search, a whole radiated table test on the simulated EUT:\n");
    if (!s.problem.isEmpty()) {
        std::printf("  not measured: %s\n", qPrintable(s.problem));
        return;
    }
    const auto [fewest, most] = std::minmax_element(s.settings.begin(), s.settings.end());
    double sum = 0;
    for (int n : s.settings) sum += n;
    const double mean = sum / double(s.settings.size());
    const int least = bisectionLeast(s.monitoring);
    std::printf(
        "  %zu NOGO points: %.2f settings a search (%d..%d), steps %.1f dB down then %.1f dB up, floor %.0f dB\n",
        s.settings.size(), mean, *fewest, *most, s.monitoring.searchStepDb, s.monitoring.fineStepDb,
        s.monitoring.floorDb);
    std::printf("  %-48s / %-40s = %5.2f  (%.2f / %d)\n", "threshold search settings a NOGO point",
                "bisection's least, ceil(log2(floor/fine + 1))", mean / least, mean, least);
}

}  // namespace

BENCHMARK(BM_InstrumentChannelCheck)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareScpiQuery)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CommandChannelCheck)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareForkExec)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    for (int signal : {SIGINT, SIGTERM}) std::signal(signal, endDriverAndStop);
    const int code =
        benchutil::runWithRatios(argc, argv,
                                 {{"BM_InstrumentChannelCheck/repeats:3", "BM_BareScpiQuery/repeats:3", 10.0},
                                  {"BM_CommandChannelCheck/repeats:3", "BM_BareForkExec/repeats:3", 2.0}});
    theSetup.reset();  // the driver ends with the run
    testsupport::ensureApplication();
    printSearches(searchOnTheSimulatedEut());
    return code;
}
