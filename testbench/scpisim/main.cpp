// tarvo-scpisim: a simulated SCPI instrument of the simulated bench, on a TCP port (raw SCPI, one
// connection at a time, as an instrument takes it), as a VXI-11 instrument (its portmapper on the port)
// or on a pseudo-terminal (a serial line, or a stand-in for a USBTMC device). Logs every line received
// and sent.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/files/fileio.h"
#include "testbench/benchmodel/benchfile.h"
#include "testbench/scpisim/scpisim.h"
#include "testbench/vxi11sim/vxi11server.h"

using namespace tarvo;
using namespace tarvo::scpisim;

namespace {

// Set by the handler, read by the serving loops. A volatile sig_atomic_t is what a signal handler
// may portably write, so the handler does nothing else; closing, removing the link and returning
// happen in normal code once a loop sees the flag.
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

// The optional line log. With an empty path, or a file that cannot be opened, file_ stays null and
// each call to line() returns at once, so callers log without asking whether there is a log.
class Log {
public:
    explicit Log(const QString& path) {
        // Append mode: a simulator started again with the same path adds to the earlier lines
        // instead of wiping them.
        if (!path.isEmpty()) file_ = std::fopen(QFile::encodeName(path).constData(), "a");
    }
    ~Log() {
        if (file_) std::fclose(file_);
    }
    void line(const char* kind, const QByteArray& text) {
        if (!file_) return;
        // Milliseconds of the steady clock, not the time of day: good for the distance between two
        // lines, and unmoved when the system clock is set.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(file_, "%.3f %s %s\n", std::chrono::duration<double, std::milli>(now).count(), kind,
                     text.constData());
        // Flushed line by line, so that a test can read the log while the simulator runs and a
        // killed process loses no finished line.
        std::fflush(file_);
    }

private:
    std::FILE* file_ = nullptr;
};

// Writes the whole buffer to a socket or a pseudo-terminal, going on after a partial write and
// trying again on EINTR or EAGAIN. Any other failure gives up on the rest without a report; the
// caller learns of a lost peer from its next read.
void writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer an error instead of a SIGPIPE. On a pseudo-terminal
        // send() fails with ENOTSOCK, which is how the same function finds out that it has to use
        // write().
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0)
            done += n;
        else if (n < 0 && errno == ENOTSOCK) {
            const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (w > 0)
                done += w;
            else if (!(w < 0 && (errno == EINTR || errno == EAGAIN)))
                return;
        } else if (!(n < 0 && (errno == EINTR || errno == EAGAIN))) {
            return;
        }
    }
}

// Turns "forward,reverse" into the ports of channels 1 and 2: the order is the channel order, and
// a repeated word gives a further channel. An unknown word clears *ok but does not end the loop.
// Empty text gives an empty list with *ok true, so the caller has to check for that as well.
QList<testbench::Port> portsOf(const QString& text, bool* ok) {
    QList<testbench::Port> ports;
    *ok = true;
    for (const QString& p : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString w = p.trimmed().toLower();
        if (w == QLatin1String("forward"))
            ports << testbench::Port::Forward;
        else if (w == QLatin1String("reverse"))
            ports << testbench::Port::Reverse;
        else if (w == QLatin1String("monitor"))
            ports << testbench::Port::Monitor;
        else
            *ok = false;
    }
    return ports;
}

// Makes a pseudo-terminal, puts a symbolic link to its driver side at `link`, and returns the
// master descriptor, or -1 on failure.
int openPty(const QString& link) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
    termios tio{};
    // Raw mode, since a terminal's default settings would echo bytes back and translate line ends,
    // and the simulator would then read its own replies as commands.
    if (::tcgetattr(master, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(master, TCSANOW, &tio);
    }
    const char* name = ::ptsname(master);
    // QFile::link() does not replace an existing name, so a link left by an earlier run has to go
    // first.
    QFile::remove(link);
    if (!name || !QFile::link(QString::fromLocal8Bit(name), link)) return -1;
    // hold the terminal open ourselves, so that a driver closing it never leaves the master without a peer
    const int keep = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // `keep` is not closed here on purpose: it has to last as long as the process. If it cannot be
    // opened, the terminal is served all the same.
    if (keep >= 0 && ::tcgetattr(keep, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(keep, TCSANOW, &tio);
    }
    return master;
}

// What the instrument does with each line it receives, whatever carries it: the line logged, the drop
// fault, the simulator's replies (logged).
class LineServer {
public:
    // Keeps references only, so the simulator and the log must outlive it. A negative dropAt means
    // that no connection is dropped.
    LineServer(ScpiSim& sim, Log& log, int dropAt) : sim_(sim), log_(log), dropAt_(dropAt) {}

    // The reply lines; nothing when the connection is to be dropped instead (once, at message dropAt+1).
    std::optional<QList<QByteArray>> take(QByteArray line, bool canDrop) {
        // Callers split at '\n' only, so a line ended by CR LF still carries its '\r' here.
        if (line.endsWith('\r')) line.chop(1);
        log_.line("RX", line);
        // messages_ holds the lines taken before this one: with dropAt 2, two lines are answered
        // and the third is logged but never reaches the simulator. Clearing dropAt_ makes the
        // fault happen once, so the same line sent again after a reconnect is answered.
        if (canDrop && dropAt_ >= 0 && messages_ == dropAt_) {
            dropAt_ = -1;
            log_.line("DROP", "");
            return std::nullopt;
        }
        ++messages_;
        QList<QByteArray> replies = sim_.feed(line);
        for (const QByteArray& reply : replies) log_.line("TX", reply);
        return replies;
    }

private:
    ScpiSim& sim_;
    Log& log_;
    int dropAt_;
    int messages_ = 0;
};

// Raw SCPI on a TCP port (`listener`) or a pseudo-terminal (`client`), line by line.
void serveStream(int listener, int client, LineServer& lines, Log& logFile) {
    // Received bytes not yet ended by '\n'. After reading "A\nB\nC", lines A and B are answered
    // and "C" waits here for its end.
    QByteArray pending;
    while (!stopRequested) {
        pollfd fds[2];
        int count = 0;
        // the connection first: a client that closes and connects again at once finds its old
        // connection gone, not a second one refused
        if (client >= 0) fds[count++] = {client, POLLIN, 0};
        if (listener >= 0) fds[count++] = {listener, POLLIN, 0};
        // A timeout or a signal comes back here with nothing to read; going round again is what
        // gets stopRequested looked at on a quiet line, at least every 200 ms.
        if (::poll(fds, nfds_t(count), 200) <= 0) continue;
        for (int i = 0; i < count; ++i) {
            // A hang-up or an error counts as readable too: the read below then reports it, and
            // the connection is closed there.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (fds[i].fd == listener) {
                const int fresh = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fresh < 0) continue;
                // Accepted and then closed, so that the second client sees its connection end
                // rather than waiting in the listen queue.
                if (client >= 0) {  // one connection at a time: the instrument takes no second one
                    logFile.line("REFUSED", "a second connection");
                    ::close(fresh);
                    continue;
                }
                const int one = 1;
                ::setsockopt(fresh, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                client = fresh;
                // Half a line left by the previous client must not become the start of this one's
                // first command.
                pending.clear();
                logFile.line("CONNECT", "");
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) {
                if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                // Only a TCP client is let go, since the listener can bring another. The
                // pseudo-terminal is the sole channel of its run and stays open.
                if (listener >= 0) {
                    logFile.line("DISCONNECT", "");
                    ::close(client);
                    client = -1;
                }
                continue;
            }
            pending.append(buffer, n);
            qsizetype end;
            while (client >= 0 && (end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                // Dropping is allowed on TCP only: without a listener a closed channel could not
                // be opened again.
                const std::optional<QList<QByteArray>> replies = lines.take(line, listener >= 0);
                if (!replies) {
                    ::close(client);
                    client = -1;
                    // Lines that arrived behind the dropped one go with the connection, unanswered
                    // and not logged.
                    pending.clear();
                    break;
                }
                // a line's replies in one write: one wake-up of the reader for all of them
                QByteArray out;
                for (const QByteArray& reply : *replies) out += reply + '\n';
                if (!out.isEmpty()) writeAll(client, out);
            }
        }
    }
}

// VXI-11: each message a link writes is taken line by line; its replies are the message's reply.
int serveVxi11(vxi11sim::ServerOptions options, const QString& portFile, LineServer& lines, Log& logFile) {
    // This callback and the one below capture by reference; both objects belong to main and
    // outlive the server, which is local to this function.
    options.log = [&logFile](const QByteArray& event) { logFile.line("VXI11", event); };
    vxi11sim::Server server(options, [&lines](const QByteArray& message) {
        vxi11sim::Answer answer;
        for (const QByteArray& line : message.split('\n')) {
            const std::optional<QList<QByteArray>> replies = lines.take(line, true);
            // A drop in the middle of a message also discards the replies gathered from its
            // earlier lines.
            if (!replies) return vxi11sim::Answer{{}, true};
            for (const QByteArray& reply : *replies) answer.reply += reply + '\n';
        }
        return answer;
    });
    QString why;
    if (!server.listen(&why)) {
        std::fprintf(stderr, "tarvo-scpisim: %s\n", qPrintable(why));
        return 1;
    }
    // Written only after listen() succeeded, so whoever waits for the file can connect as soon as
    // it holds the port.
    if (!portFile.isEmpty() && !files::writeFileWhole(portFile, QByteArray::number(server.portmapperPort()) + '\n')) {
        std::fprintf(stderr, "tarvo-scpisim: cannot write %s\n", qPrintable(portFile));
        return 1;
    }
    logFile.line("LISTEN", QByteArray::number(server.portmapperPort()) + " (VXI-11 portmapper; core channel " +
                               QByteArray::number(server.corePort()) + ')');
    while (!stopRequested) server.serve(200);
    return 0;
}

}  // namespace

// Reads the options, builds the simulator and serves one transport until SIGTERM or SIGINT. Exit
// code 2 stands for a bad option value, 1 for a transport or port file that could not be set up, 0
// for a requested stop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated SCPI instrument of the simulated bench"));
    parser.addHelpOption();
    const QCommandLineOption role(QStringLiteral("role"),
                                  "generator, power, field or multimeter (on the supply of the bench's EUT).", "ROLE",
                                  "generator");
    const QCommandLineOption port(QStringLiteral("port"), "TCP port on 127.0.0.1 (0: any free one).", "N", "0");
    const QCommandLineOption portFile(QStringLiteral("port-file"), "Write the TCP port to FILE once it listens.",
                                      "FILE");
    const QCommandLineOption pty(QStringLiteral("pty"), "Serve a pseudo-terminal, PATH a symbolic link to it.", "PATH");
    const QCommandLineOption bench(QStringLiteral("bench"), "The bench file.", "FILE");
    const QCommandLineOption state(QStringLiteral("state"), "The generator's state file (default: the bench file's).",
                                   "FILE");
    const QCommandLineOption benchKind(QStringLiteral("bench-kind"), "radiated, conducted or automotive.", "KIND",
                                       "radiated");
    const QCommandLineOption channels(QStringLiteral("channels"),
                                      "The ports of channels 1.. (forward,reverse,monitor).", "LIST", "forward");
    const QCommandLineOption identity(QStringLiteral("identity"), "The *IDN? answer.", "TEXT");
    const QCommandLineOption range(QStringLiteral("range"), "Generator range: MINMHZ,MAXMHZ,MINDBM,MAXDBM.", "LIST");
    const QCommandLineOption interlock(QStringLiteral("interlock"), "The interlock is open: RF on is refused.");
    const QCommandLineOption options(
        QStringLiteral("options"),
        "The generator's options, a comma list of AM and PULM (default: AM,PULM; \"\": none).", "LIST", "AM,PULM");
    const QCommandLineOption silentAfter(QStringLiteral("silent-after"), "Answer no query after the first N.", "N",
                                         "-1");
    const QCommandLineOption garbageAfter(QStringLiteral("garbage-after"), "Answer garbage after the first N queries.",
                                          "N", "-1");
    const QCommandLineOption readingText(QStringLiteral("reading-text"), "Answer every reading with TEXT.", "TEXT");
    const QCommandLineOption dropAfter(QStringLiteral("drop-after"),
                                       "Close the connection at message N+1 (once), unanswered.", "N", "-1");
    const QCommandLineOption log(QStringLiteral("log"), "Log every line to FILE.", "FILE");
    const QCommandLineOption noOpcReply(QStringLiteral("no-opc-reply"), "Never answer *OPC? (every other query).");
    const QCommandLineOption errorBurst(QStringLiteral("error-burst"),
                                        "Queue N errors after every setting (over 10: the queue overflows).", "N", "0");
    const QCommandLineOption vxi11(QStringLiteral("vxi11"),
                                   "Serve VXI-11 (device inst0); --port and --port-file are its portmapper's.");
    const QCommandLineOption vxi11Fault(
        QStringLiteral("vxi11-fault"),
        "Answer device_read with huge-claim, huge-reply, drip, wrong-xid or endless-record (testbench/vxi11sim).",
        "KIND");
    const QCommandLineOption vxi11FaultAfter(QStringLiteral("vxi11-fault-after"),
                                             "Answer the first N device_reads as they should be.", "N", "0");
    // An option has to be in this list as well as declared above: process() ends the program on
    // one it does not know.
    parser.addOptions({role,     port,       portFile,   pty,     bench,       state,          benchKind,   channels,
                       identity, range,      interlock,  options, silentAfter, garbageAfter,   readingText, dropAfter,
                       log,      noOpcReply, errorBurst, vxi11,   vxi11Fault,  vxi11FaultAfter});
    parser.process(app);

    SimOptions o;
    // a misspelt role is refused: taken for a generator, it would publish its state over the bench's
    static const std::pair<const char*, Role> roles[] = {{"generator", Role::Generator},
                                                         {"power", Role::PowerMeter},
                                                         {"field", Role::FieldMeter},
                                                         {"multimeter", Role::Multimeter}};
    // The whole word has to match, in any case: "Power" is the power meter, "pow" is refused.
    const auto named = std::find_if(std::begin(roles), std::end(roles), [&](const auto& known) {
        return parser.value(role).compare(QLatin1String(known.first), Qt::CaseInsensitive) == 0;
    });
    if (named == std::end(roles)) {
        std::fprintf(stderr, "tarvo-scpisim: --role: generator, power, field or multimeter\n");
        return 2;
    }
    o.role = named->second;
    // Unlike the role, a kind that is not recognised is not refused: it gives the radiated bench.
    const QString k = parser.value(benchKind).toLower();
    o.bench = k == QLatin1String("conducted")    ? testbench::BenchKind::Conducted
              : k == QLatin1String("automotive") ? testbench::BenchKind::Automotive
                                                 : testbench::BenchKind::Radiated;
    bool portsOk = true;
    o.channels = portsOf(parser.value(channels), &portsOk);
    if (!portsOk || o.channels.isEmpty()) {
        std::fprintf(stderr, "tarvo-scpisim: --channels: forward, reverse or monitor\n");
        return 2;
    }
    if (parser.isSet(identity)) o.identity = parser.value(identity).toLatin1();
    if (parser.isSet(range)) {
        // All four fields are needed, in this order: "9,6000,-110,20" is 9 to 6000 MHz and -110 to
        // 20 dBm.
        const QStringList v = parser.value(range).split(QLatin1Char(','));
        if (v.size() != 4) {
            std::fprintf(stderr, "tarvo-scpisim: --range MINMHZ,MAXMHZ,MINDBM,MAXDBM\n");
            return 2;
        }
        o.minMhz = v[0].toDouble();
        o.maxMhz = v[1].toDouble();
        o.minDbm = v[2].toDouble();
        o.maxDbm = v[3].toDouble();
    }
    o.interlock = parser.isSet(interlock);
    // The command line replaces the struct's own list rather than adding to it, so an empty value
    // leaves the generator without options.
    o.options.clear();
    for (const QString& option : parser.value(options).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString word = option.trimmed().toUpper();
        if (word != QLatin1String("AM") && word != QLatin1String("PULM")) {
            std::fprintf(stderr, "tarvo-scpisim: --options: AM, PULM\n");
            return 2;
        }
        o.options << word;
    }
    o.silentAfter = parser.value(silentAfter).toInt();
    o.garbageAfter = parser.value(garbageAfter).toInt();
    o.readingText = parser.value(readingText).toLatin1();
    o.answersOpc = !parser.isSet(noOpcReply);
    o.errorBurst = parser.value(errorBurst).toInt();
    vxi11sim::ServerOptions vxi11Options;
    if (parser.isSet(vxi11Fault)) {
        const auto fault = vxi11sim::readFaultNamed(parser.value(vxi11Fault));
        if (!fault) {
            std::fprintf(stderr,
                         "tarvo-scpisim: --vxi11-fault: huge-claim, huge-reply, drip, wrong-xid, endless-record\n");
            return 2;
        }
        vxi11Options.readFault = *fault;
        vxi11Options.readFaultAfter = parser.value(vxi11FaultAfter).toInt();
    }
    o.benchFile = parser.value(bench);
    o.statePath = parser.value(state);
    // A relative path in the bench file counts from the folder above the one that holds the file:
    // for /x/etc/Bench.ini, "run/gen.state" becomes /x/run/gen.state. An explicit --state wins,
    // and without a readable bench file the path stays empty.
    if (o.statePath.isEmpty() && !o.benchFile.isEmpty()) {
        const auto config = testbench::readBenchFile(o.benchFile);
        const QDir programFolder(QFileInfo(o.benchFile).absoluteDir().absoluteFilePath(QStringLiteral("..")));
        if (config) o.statePath = QDir::cleanPath(programFolder.filePath(config->statePath));
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    // Covers the writes that carry no MSG_NOSIGNAL: a peer that has gone makes them fail instead
    // of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    Log logFile(parser.value(log));
    ScpiSim sim(o);
    LineServer lines(sim, logFile, parser.value(dropAfter).toInt());
    // Checked before --pty, which has no effect when both are given.
    if (parser.isSet(vxi11)) {
        vxi11Options.portmapperPort = parser.value(port).toInt();
        return serveVxi11(vxi11Options, parser.value(portFile), lines, logFile);
    }

    // Exactly one of the two is set before serveStream(), which tells TCP from a pseudo-terminal
    // by whether it has a listener.
    int listener = -1, client = -1;
    if (parser.isSet(pty)) {
        client = openPty(parser.value(pty));
        if (client < 0) {
            std::fprintf(stderr, "tarvo-scpisim: cannot make a pseudo-terminal\n");
            return 1;
        }
    } else {
        int chosen = 0;
        listener = vxi11sim::listenOnLoopback(parser.value(port).toInt(), &chosen, false);
        if (listener < 0) {
            std::fprintf(stderr, "tarvo-scpisim: cannot listen on port %s\n", qPrintable(parser.value(port)));
            return 1;
        }
        // `chosen` is published, not the port asked for: with --port 0 the caller can learn the
        // real one only from here or from the log.
        if (parser.isSet(portFile) &&
            !files::writeFileWhole(parser.value(portFile), QByteArray::number(chosen) + '\n')) {
            std::fprintf(stderr, "tarvo-scpisim: cannot write %s\n", qPrintable(parser.value(portFile)));
            return 1;
        }
        logFile.line("LISTEN", QByteArray::number(chosen));
    }
    serveStream(listener, client, lines, logFile);
    // Reached once a stop was requested. The terminal ends with the process, and the link would
    // then point to nothing.
    if (parser.isSet(pty)) QFile::remove(parser.value(pty));
    return 0;
}
