// One frequency-and-level step through the SCPI generator driver (poke the frequency, request the status,
// poke the level, request the status), over raw TCP and over VXI-11, each against the bare protocol doing
// the same exchanges with the same simulated instrument, in one run. Over TCP the driver sends each
// setting with its *OPC? in one write, reads that reply, then sends SYST:ERR? and reads its reply; over
// VXI-11 each line is a device_write of its own and each reply a device_read (five calls a setting).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/ratios.h"
#include "platform/exchange/client.h"
#include "platform/exchange/process.h"
#include "platform/files/fileio.h"
#include "scpidrivers/link/vxi11protocol.h"

#include <rpc/pmap_prot.h>  // after rpc.h, which it needs

using namespace tarvo;

namespace {

const QString Model = QStringLiteral(
    "kind = generator\nidentity = *IDN?\nmin-frequency-mhz = 0.009\nmax-frequency-mhz = 1000\nmin-level = -107\n"
    "max-level = 10\nfrequency = SOUR:FREQ:CW {hz} HZ\nlevel = SOUR:POW:LEV:IMM:AMPL {dbm} DBM\nrf-on = OUTP:STAT ON\n"
    "rf-off = OUTP:STAT OFF\n");

// The programs the run started, so that an interrupted run (Ctrl-C, a time-out) ends them too.
pid_t startedPrograms[4] = {0, 0, 0, 0};
void remember(qint64 pid) {
    for (pid_t& slot : startedPrograms)
        if (slot == 0) {
            slot = pid_t(pid);
            return;
        }
}
void endStartedAndStop(int signal) {
    for (pid_t pid : startedPrograms)
        if (pid > 0) ::kill(pid, SIGTERM);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A simulated instrument and the SCPI generator driver talking to it, started once for the whole run.
struct Instrument {
    exchange::StartedProcess simulator, driver;
    int port = 0;  // raw SCPI: the instrument's; VXI-11: its portmapper's
    exchange::Link link;
    QString error;

    // `vxi11`: the simulator serves VXI-11 and the model file says so.
    Instrument(const QString& folder, const QString& name, bool vxi11) {
        const QString portFile = folder + QStringLiteral("/Temp/") + name + QStringLiteral(".port");
        // no state file: the instrument answers without writing files
        QStringList options{QStringLiteral("--role"), QStringLiteral("generator"), QStringLiteral("--port-file"),
                            portFile};
        if (vxi11) options << QStringLiteral("--vxi11");
        if (!exchange::startProgram(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-scpisim"), options, &simulator, &error))
            return;
        remember(simulator.pid());
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(portFile) && t.elapsed() < 5000) QThread::msleep(5);
        port = files::readFileWhole(portFile).value_or(QByteArray()).trimmed().toInt();
        const QString driverPath = folder + QStringLiteral("/Generators/") + name;
        QFile::link(QStringLiteral(TARVO_PROGRAM_DIR "/Generators/TarvoScpiGen"), driverPath);
        const QString connection = vxi11 ? QStringLiteral("connect = vxi11\nhost = 127.0.0.1\nportmapper-port = %1\n")
                                         : QStringLiteral("connect = lan\nhost = 127.0.0.1\nport = %1\n");
        files::writeFileWhole(driverPath + QStringLiteral(".scpi"), (Model + connection.arg(port)).toUtf8());
        if (!exchange::startProgram(driverPath,
                                    {QStringLiteral("/BUS=RS232; COM=1 IEEE=0 /service "), QStringLiteral("--")},
                                    &driver, &error))
            return;
        remember(driver.pid());
        t.restart();
        while (link.open(name, QStringLiteral("FORM1"), 5000) != 0 && t.elapsed() < 5000) QThread::msleep(5);
        if (!link.isOpen()) error = QStringLiteral("the driver did not come up");
    }
    ~Instrument() {
        link.close();
        driver.end(500);
        simulator.end(500);
    }
    // The instrument takes one driver: the driver lets it go while the bare protocol runs.
    void endDriver() {
        if (!link.isOpen()) return;
        link.poke(QStringLiteral("TxtExpander"), QStringLiteral("EXIT"));
        link.close();
        driver.end(500);
        QThread::msleep(50);
    }
};

struct Setup {
    QTemporaryDir root;
    std::unique_ptr<Instrument> tcp, vxi11;

    Setup() {
        const QString folder = root.filePath(QStringLiteral("program"));
        QDir().mkpath(folder + QStringLiteral("/Generators"));
        QDir().mkpath(folder + QStringLiteral("/Temp"));
        qputenv("TARVO_EXCHANGE_DIR", QFile::encodeName(root.filePath(QStringLiteral("exchange"))));
        tcp = std::make_unique<Instrument>(folder, QStringLiteral("TarvoScpiGen"), false);
        vxi11 = std::make_unique<Instrument>(folder, QStringLiteral("TarvoScpiGenVxi"), true);
    }
};

// What the scheduler did for a process's main thread so far: CPU time, time spent runnable waiting for
// a CPU (after a wake-up, or pushed off one), and the times it went to sleep (each needs a wake-up).
struct SchedSample {
    double cpuUs = 0, waitUs = 0, sleeps = 0;
};
SchedSample sampleOf(qint64 pid) {
    SchedSample s;
    const std::string dir = "/proc/" + std::to_string(pid);
    std::ifstream stat(dir + "/schedstat");
    double cpuNs = 0, waitNs = 0;
    if (stat >> cpuNs >> waitNs) {
        s.cpuUs = cpuNs / 1000;
        s.waitUs = waitNs / 1000;
    }
    std::ifstream status(dir + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) s.sleeps = std::stod(line.substr(line.find(':') + 1));
    return s;
}

// Per step, summed over the processes of the exchange (the test program's side, the driver, the
// instrument): CPU time, time waiting for a CPU, sleeps; shown beside the step's time. With
// TARVO_BENCH_PER_PROCESS set, each process's too (named by its role).
class SchedCounters {
public:
    using Process = std::pair<std::string, qint64>;  // role, pid
    explicit SchedCounters(std::vector<Process> processes) : processes_(std::move(processes)) {
        for (const Process& p : processes_) before_.push_back(sampleOf(p.second));
    }
    void report(benchmark::State& state) const {
        const bool each = qEnvironmentVariableIsSet("TARVO_BENCH_PER_PROCESS");
        SchedSample total;
        for (std::size_t i = 0; i < processes_.size(); ++i) {
            const SchedSample now = sampleOf(processes_[i].second);
            const SchedSample used{now.cpuUs - before_[i].cpuUs, now.waitUs - before_[i].waitUs,
                                   now.sleeps - before_[i].sleeps};
            total.cpuUs += used.cpuUs;
            total.waitUs += used.waitUs;
            total.sleeps += used.sleeps;
            if (each) put(state, processes_[i].first + "_", used);
        }
        put(state, "", total);
    }

private:
    static void put(benchmark::State& state, const std::string& prefix, const SchedSample& s) {
        state.counters[prefix + "cpu_us"] = benchmark::Counter(s.cpuUs, benchmark::Counter::kAvgIterations);
        state.counters[prefix + "runq_us"] = benchmark::Counter(s.waitUs, benchmark::Counter::kAvgIterations);
        state.counters[prefix + "sleeps"] = benchmark::Counter(s.sleeps, benchmark::Counter::kAvgIterations);
    }
    std::vector<Process> processes_;
    std::vector<SchedSample> before_;
};

std::unique_ptr<Setup> theSetup;
Setup& setup() {
    if (!theSetup) theSetup = std::make_unique<Setup>();
    return *theSetup;
}

const char* const Frequencies[] = {"80.000 MHz", "80.800 MHz", "81.608 MHz", "82.424 MHz"};
const char* const Levels[] = {"-10.0", "-9.5", "-9.0", "-8.5"};
const QByteArray FrequencyLines[] = {"SOUR:FREQ:CW 80000000 HZ", "SOUR:FREQ:CW 80800000 HZ", "SOUR:FREQ:CW 81608000 HZ",
                                     "SOUR:FREQ:CW 82424000 HZ"};
const QByteArray LevelLines[] = {"SOUR:POW:LEV:IMM:AMPL -10 DBM", "SOUR:POW:LEV:IMM:AMPL -9.5 DBM",
                                 "SOUR:POW:LEV:IMM:AMPL -9 DBM", "SOUR:POW:LEV:IMM:AMPL -8.5 DBM"};

void driverSteps(benchmark::State& state, Instrument& in) {
    if (!in.error.isEmpty()) {
        state.SkipWithError(qPrintable(in.error));
        return;
    }
    int i = 0;
    QString status;
    const SchedCounters sched({{"test", ::getpid()}, {"driver", in.driver.pid()}, {"instr", in.simulator.pid()}});
    for (auto _ : state) {
        const int k = i++ & 3;
        in.link.poke(QStringLiteral("txtfreq"), QLatin1String(Frequencies[k]));
        in.link.request(QStringLiteral("TxtOK"), &status);
        if (status != QLatin1String("1")) state.SkipWithError("frequency refused");
        in.link.poke(QStringLiteral("TxtLevel"), QLatin1String(Levels[k]));
        in.link.request(QStringLiteral("TxtOK"), &status);
        if (status != QLatin1String("1")) state.SkipWithError("level refused");
    }
    sched.report(state);
}

void BM_ScpiDriverStep(benchmark::State& state) { driverSteps(state, *setup().tcp); }
void BM_ScpiDriverVxi11Step(benchmark::State& state) { driverSteps(state, *setup().vxi11); }

// The exchange alone: the same two pokes and two status requests, answered by the driver without the
// instrument (what the driver program adds to the bare socket at the least).
void BM_ExchangeOnlyStep(benchmark::State& state) {
    Instrument& in = *setup().tcp;
    if (!in.error.isEmpty()) {
        state.SkipWithError(qPrintable(in.error));
        return;
    }
    QString status;
    const SchedCounters sched({{"test", ::getpid()}, {"driver", in.driver.pid()}});
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            in.link.poke(QStringLiteral("TxtExpander"), QStringLiteral("DRIVER_VER"));
            in.link.request(QStringLiteral("TxtOK"), &status);
        }
    }
    sched.report(state);
}

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    return a;
}

// The bare socket: the same lines, blocking reads of each reply.
class BareTcp {
public:
    explicit BareTcp(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = loopback(port);
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~BareTcp() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // A setting with its *OPC? and SYST:ERR?, as the driver sends them: the setting and *OPC? in one
    // write, SYST:ERR? once *OPC?'s reply came.
    bool setting(const QByteArray& command) {
        send(command + "\n*OPC?\n");
        if (line() != "1") return false;
        send("SYST:ERR?\n");
        return line().startsWith("0,");
    }

private:
    void send(const QByteArray& line) { (void)!::send(fd_, line.constData(), size_t(line.size()), MSG_NOSIGNAL); }
    QByteArray line() {
        for (;;) {
            const qsizetype end = buffer_.indexOf('\n');
            if (end >= 0) {
                const QByteArray l = buffer_.left(end);
                buffer_.remove(0, end + 1);
                return l;
            }
            char b[512];
            const ssize_t n = ::recv(fd_, b, sizeof b, 0);
            if (n <= 0) return {};
            buffer_.append(b, n);
        }
    }

    int fd_ = -1;
    QByteArray buffer_;
};

// Bare VXI-11: libtirpc's own TCP client and the generated XDR routines, a link without the driver; each
// setting as the driver makes it: the setting, "*OPC?" and its reply, "SYST:ERR?" and its reply.
class BareVxi11 {
public:
    explicit BareVxi11(int portmapperPort) {
        sockaddr_in a = loopback(portmapperPort);
        int socket = RPC_ANYSOCK;
        CLIENT* portmapper = clnttcp_create(&a, PMAPPROG, PMAPVERS, &socket, 0, 0);
        if (!portmapper) return;
        pmap query{DEVICE_CORE, DEVICE_CORE_VERSION, IPPROTO_TCP, 0};
        u_int port = 0;
        clnt_call(portmapper, PMAPPROC_GETPORT, scpi::vxi11::xdrOf(xdr_pmap), reinterpret_cast<caddr_t>(&query),
                  scpi::vxi11::xdrOf(xdr_u_int), reinterpret_cast<caddr_t>(&port), Wait);
        clnt_destroy(portmapper);
        a = loopback(int(port));
        socket = RPC_ANYSOCK;
        core_ = clnttcp_create(&a, DEVICE_CORE, DEVICE_CORE_VERSION, &socket, 0, 0);
        if (!core_) return;
        const int one = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char device[] = "inst0";
        Create_LinkParms parameters{0, FALSE, 1000, device};
        Create_LinkResp reply{};
        if (clnt_call(core_, CREATE_LINK, scpi::vxi11::xdrOf(xdr_Create_LinkParms),
                      reinterpret_cast<caddr_t>(&parameters), scpi::vxi11::xdrOf(xdr_Create_LinkResp),
                      reinterpret_cast<caddr_t>(&reply), Wait) == RPC_SUCCESS &&
            reply.error == 0)
            link_ = reply.lid;
    }
    ~BareVxi11() {
        if (core_) clnt_destroy(core_);
    }
    bool ok() const { return link_ != 0; }
    bool setting(const QByteArray& command) {
        return write(command) && write("*OPC?") && read() == "1\n" && write("SYST:ERR?") && read().startsWith("0,");
    }

private:
    static constexpr timeval Wait{2, 0};

    bool write(QByteArray line) {
        line += '\n';
        Device_WriteParms parameters{link_, 1000, 1000, DEVICE_FLAG_END, {u_int(line.size()), line.data()}};
        Device_WriteResp reply{};
        return clnt_call(core_, DEVICE_WRITE, scpi::vxi11::xdrOf(xdr_Device_WriteParms),
                         reinterpret_cast<caddr_t>(&parameters), scpi::vxi11::xdrOf(xdr_Device_WriteResp),
                         reinterpret_cast<caddr_t>(&reply), Wait) == RPC_SUCCESS &&
               reply.error == 0;
    }
    QByteArray read() {
        Device_ReadParms parameters{link_, 4096, 1000, 1000, 0, 0};
        Device_ReadResp reply{};
        QByteArray data;
        if (clnt_call(core_, DEVICE_READ, scpi::vxi11::xdrOf(xdr_Device_ReadParms),
                      reinterpret_cast<caddr_t>(&parameters), scpi::vxi11::xdrOf(xdr_Device_ReadResp),
                      reinterpret_cast<caddr_t>(&reply), Wait) == RPC_SUCCESS &&
            reply.error == 0)
            data = QByteArray(reply.data.data_val, qsizetype(reply.data.data_len));
        scpi::vxi11::freeDecoded(xdr_Device_ReadResp, &reply);
        return data;
    }

    CLIENT* core_ = nullptr;
    Device_Link link_ = 0;
};

template <typename Bare>
void bareSteps(benchmark::State& state, Instrument& in) {
    if (!in.error.isEmpty()) {
        state.SkipWithError(qPrintable(in.error));
        return;
    }
    in.endDriver();
    Bare bare(in.port);
    if (!bare.ok()) {
        state.SkipWithError("no connection");
        return;
    }
    int i = 0;
    const SchedCounters sched({{"test", ::getpid()}, {"instr", in.simulator.pid()}});
    for (auto _ : state) {
        const int k = i++ & 3;
        if (!bare.setting(FrequencyLines[k]) || !bare.setting(LevelLines[k])) state.SkipWithError("refused");
    }
    sched.report(state);
}

void BM_BareTcpStep(benchmark::State& state) { bareSteps<BareTcp>(state, *setup().tcp); }
void BM_BareVxi11Step(benchmark::State& state) { bareSteps<BareVxi11>(state, *setup().vxi11); }

}  // namespace

// The drivers first: the bare protocols end them (each instrument takes one driver).
BENCHMARK(BM_ScpiDriverStep)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScpiDriverVxi11Step)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExchangeOnlyStep)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareTcpStep)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareVxi11Step)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (int signal : {SIGINT, SIGTERM}) std::signal(signal, endStartedAndStop);
    const int code =
        benchutil::runWithRatios(argc, argv,
                                 {{"BM_ScpiDriverStep/repeats:3", "BM_BareTcpStep/repeats:3", 2.0},
                                  {"BM_ScpiDriverVxi11Step/repeats:3", "BM_BareVxi11Step/repeats:3", 2.0}});
    theSetup.reset();  // the simulators and the drivers end with the run
    return code;
}
