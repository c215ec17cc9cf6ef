// One frequency-and-level step through the SCPI generator driver (poke the frequency, request the status,
// poke the level, request the status: the driver sends each setting with *OPC? and SYST:ERR?) against the
// same SCPI bytes over a bare TCP socket to the same simulated instrument, in one run.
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

#include <memory>

#include "bench/common/ratios.h"
#include "platform/exchange/client.h"
#include "platform/exchange/process.h"
#include "platform/files/fileio.h"

using namespace tarvo;

namespace {

// The simulator and the driver, started once for the whole run.
struct Setup {
    QTemporaryDir root;
    exchange::StartedProcess simulator, driver;
    int port = 0;
    exchange::Link link;
    QString error;

    Setup() {
        const QString folder = root.filePath(QStringLiteral("program"));
        QDir().mkpath(folder + QStringLiteral("/Generators"));
        QDir().mkpath(folder + QStringLiteral("/Temp"));
        qputenv("TARVO_EXCHANGE_DIR", QFile::encodeName(root.filePath(QStringLiteral("exchange"))));
        const QString portFile = folder + QStringLiteral("/Temp/port");
        if (!exchange::startProgram(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-scpisim"),
                                    // no state file: the instrument answers without writing files
                                    {QStringLiteral("--role"), QStringLiteral("generator"), QStringLiteral("--port-file"),
                                     portFile},
                                    &simulator, &error))
            return;
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(portFile) && t.elapsed() < 5000) QThread::msleep(5);
        port = files::readFileWhole(portFile).value_or(QByteArray()).trimmed().toInt();
        const QString driverPath = folder + QStringLiteral("/Generators/TarvoScpiGen");
        QFile::link(QStringLiteral(TARVO_PROGRAM_DIR "/Generators/TarvoScpiGen"), driverPath);
        files::writeFileWhole(driverPath + QStringLiteral(".scpi"),
                              QStringLiteral("kind = generator\nconnect = lan\nhost = 127.0.0.1\nport = %1\n"
                                             "identity = *IDN?\nmin-frequency-mhz = 0.009\nmax-frequency-mhz = 1000\n"
                                             "min-level = -107\nmax-level = 10\nfrequency = SOUR:FREQ:CW {hz} HZ\n"
                                             "level = SOUR:POW:LEV:IMM:AMPL {dbm} DBM\nrf-on = OUTP:STAT ON\n"
                                             "rf-off = OUTP:STAT OFF\n")
                                  .arg(port)
                                  .toUtf8());
        if (!exchange::startProgram(driverPath, {QStringLiteral("/BUS=RS232; COM=1 IEEE=0 /service "), QStringLiteral("--")},
                                    &driver, &error))
            return;
        t.restart();
        while (link.open(QStringLiteral("TarvoScpiGen"), QStringLiteral("FORM1"), 5000) != 0 && t.elapsed() < 5000)
            QThread::msleep(5);
        if (!link.isOpen()) error = QStringLiteral("the driver did not come up");
    }
    ~Setup() {
        link.close();
        driver.end(500);
        simulator.end(500);
    }
};

std::unique_ptr<Setup> theSetup;
Setup& setup() {
    if (!theSetup) theSetup = std::make_unique<Setup>();
    return *theSetup;
}

const char* const Frequencies[] = {"80.000 MHz", "80.800 MHz", "81.608 MHz", "82.424 MHz"};
const char* const Levels[] = {"-10.0", "-9.5", "-9.0", "-8.5"};

void BM_ScpiDriverStep(benchmark::State& state) {
    Setup& s = setup();
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    int i = 0;
    QString status;
    for (auto _ : state) {
        const int k = i++ & 3;
        s.link.poke(QStringLiteral("txtfreq"), QLatin1String(Frequencies[k]));
        s.link.request(QStringLiteral("TxtOK"), &status);
        if (status != QLatin1String("1")) state.SkipWithError("frequency refused");
        s.link.poke(QStringLiteral("TxtLevel"), QLatin1String(Levels[k]));
        s.link.request(QStringLiteral("TxtOK"), &status);
        if (status != QLatin1String("1")) state.SkipWithError("level refused");
    }
}

// The exchange alone: the same two pokes and two status requests, answered by the driver without the
// instrument (what the driver program adds to the bare socket at the least).
void BM_ExchangeOnlyStep(benchmark::State& state) {
    Setup& s = setup();
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    QString status;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            s.link.poke(QStringLiteral("TxtExpander"), QStringLiteral("DRIVER_VER"));
            s.link.request(QStringLiteral("TxtOK"), &status);
        }
    }
}

// The bare socket: the same lines, blocking reads of each reply.
class Bare {
public:
    explicit Bare(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(port));
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Bare() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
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
    // A setting with its *OPC? and SYST:ERR?, as the driver sends them: in one write, the replies read in turn.
    bool setting(const QByteArray& command) {
        send(command + "\n*OPC?\nSYST:ERR?\n");
        if (line() != "1") return false;
        return line().startsWith("0,");
    }

private:
    int fd_ = -1;
    QByteArray buffer_;
};

void BM_BareTcpStep(benchmark::State& state) {
    Setup& s = setup();
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    // the instrument takes one connection: the driver lets its own go while the bare socket runs
    s.link.poke(QStringLiteral("TxtExpander"), QStringLiteral("EXIT"));
    s.link.close();
    s.driver.end(500);
    QThread::msleep(50);
    Bare bare(s.port);
    if (!bare.ok()) {
        state.SkipWithError("no connection");
        return;
    }
    const QByteArray freqs[] = {"SOUR:FREQ:CW 80000000 HZ", "SOUR:FREQ:CW 80800000 HZ", "SOUR:FREQ:CW 81608000 HZ",
                                "SOUR:FREQ:CW 82424000 HZ"};
    const QByteArray levels[] = {"SOUR:POW:LEV:IMM:AMPL -10 DBM", "SOUR:POW:LEV:IMM:AMPL -9.5 DBM",
                                 "SOUR:POW:LEV:IMM:AMPL -9 DBM", "SOUR:POW:LEV:IMM:AMPL -8.5 DBM"};
    int i = 0;
    for (auto _ : state) {
        const int k = i++ & 3;
        if (!bare.setting(freqs[k]) || !bare.setting(levels[k])) state.SkipWithError("refused");
    }
}

}  // namespace

BENCHMARK(BM_ScpiDriverStep)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExchangeOnlyStep)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareTcpStep)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int code =
        benchutil::runWithRatios(argc, argv, {{"BM_ScpiDriverStep/repeats:3", "BM_BareTcpStep/repeats:3", 2.0}});
    theSetup.reset();  // the simulator and the driver end with the run
    return code;
}
