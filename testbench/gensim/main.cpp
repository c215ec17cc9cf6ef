// tarvo-gensim: a simulated signal generator on a pseudo-terminal. It owns the master side,
// answers the generator protocol and logs every byte received and sent with a time stamp.
#include "testbench/benchmodel/benchfile.h"
#include "testbench/benchmodel/generatorstate.h"
#include "testbench/gensim/simgenerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

using tarvo::gensim::SimGenerator;
using tarvo::gensim::SimOptions;

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

using Clock = std::chrono::steady_clock;
const Clock::time_point started = Clock::now();

double msSinceStart() { return std::chrono::duration<double, std::milli>(Clock::now() - started).count(); }

// Printable ASCII as is, everything else (and the backslash) as \xNN.
QByteArray escaped(const QByteArray& bytes) {
    QByteArray out;
    for (char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && u != '\\')
            out += c;
        else
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
    }
    return out;
}

// "\xNN", "\r", "\n", "\\" in option texts.
QByteArray unescaped(const QString& text) {
    const QByteArray in = text.toLatin1();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 >= in.size()) {
            out += in[i];
            continue;
        }
        const char next = in[++i];
        if (next == 'x' && i + 2 < in.size() + 0) {
            out += char(in.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else if (next == 'r') {
            out += '\r';
        } else if (next == 'n') {
            out += '\n';
        } else {
            out += next;
        }
    }
    return out;
}

QSet<QByteArray> keyList(const QString& text) {
    QSet<QByteArray> keys;
    for (const QString& k : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        keys.insert(k.trimmed().toUpper().toLatin1());
    return keys;
}

class Log {
public:
    explicit Log(const QString& path) {
        if (!path.isEmpty()) {
            file_ = std::fopen(QFile::encodeName(path).constData(), "w");
            if (!file_) std::fprintf(stderr, "tarvo-gensim: cannot write the log %s\n", qPrintable(path));
        }
    }
    ~Log() {
        if (file_) std::fclose(file_);
    }
    void note(const QString& text) {
        if (file_) std::fprintf(file_, "%.3f NOTE %s\n", msSinceStart(), qPrintable(text));
        if (file_) std::fflush(file_);
    }
    void line(const char* kind, const QByteArray& bytes) {
        if (!file_) return;
        std::fprintf(file_, "%.3f %s %s\n", msSinceStart(), kind, escaped(bytes).constData());
        std::fflush(file_);
    }

private:
    std::FILE* file_ = nullptr;
};

bool makeRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return false;
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

void writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return;
    }
}

// The pace of a serial line: a pseudo-terminal passes bytes at once, a serial line at its baud rate
// (10 bits a byte: start, 8 data, stop).
struct WirePace {
    int baud = 0;  // 0: at once
    double settleMs = 0;
    std::chrono::microseconds wireTime(qsizetype bytes) const {
        return baud > 0 ? std::chrono::microseconds(bytes * 10 * 1000000LL / baud) : std::chrono::microseconds(0);
    }
    // Sleeps until the command's bytes, the settling time and the answer's bytes have had their time,
    // counted from the arrival of the command's bytes.
    void waitUntilAnswered(Clock::time_point arrived, qsizetype commandBytes, qsizetype answerBytes) const {
        const auto settling = std::chrono::microseconds(qint64(settleMs * 1000));
        const Clock::time_point due = arrived + wireTime(commandBytes) + settling + wireTime(answerBytes);
        if (due > Clock::now()) std::this_thread::sleep_until(due);
    }
};

// The generator faults of the bench file, read again whenever the file changes, over the options of
// the command line; and the front panel's RF key, pressed when the file gives it a new value.
class BenchFaults {
public:
    BenchFaults(const QString& path, const SimOptions& base) : path_(path), base_(base) {}

    // Applies the file's faults to `options` when the file changed since the last look (its bytes are
    // compared: a change within the file system's time resolution counts too).
    void refresh(SimOptions& options, Log& log) {
        if (path_.isEmpty()) return;
        QFile file(path_);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (read_ && bytes == bytes_) return;
        read_ = true;
        bytes_ = bytes;
        QString error;
        const auto bench = tarvo::testbench::parseBench(QString::fromUtf8(bytes), &error);
        if (!bench) {  // keep the faults in force until the file reads again
            log.note(QStringLiteral("bench file not read: ") + error);
            return;
        }
        const tarvo::testbench::GeneratorFaults& f = bench->generator;
        options.silent = base_.silent || f.silent;
        options.silentAfter = f.silentAfter >= 0 ? f.silentAfter : base_.silentAfter;
        options.interlockAtStep = f.interlockAtStep >= 0 ? f.interlockAtStep : base_.interlockAtStep;
        options.interlockAtLevel = f.interlockAtLevel >= 0 ? f.interlockAtLevel : base_.interlockAtLevel;
        options.interlockAfterQuery = f.interlockAfterQuery >= 0 ? f.interlockAfterQuery : base_.interlockAfterQuery;
        options.refuse = base_.refuse + f.refuse;
        delayMs_ = f.replyDelayMs;
        if (f.frontPanelRf && f.frontPanelRf != panelRf_) pressed_ = f.frontPanelRf;
        panelRf_ = f.frontPanelRf;
        bench_ = *bench;
    }
    // The front panel's RF key pressed since the last look: on or off (none: not pressed).
    std::optional<bool> takeFrontPanelRf() { return std::exchange(pressed_, std::nullopt); }
    // The bench's time, by which the changes are stamped: the file's clock, else CLOCK_MONOTONIC.
    qint64 nowMs() const {
        return path_.isEmpty() ? tarvo::testbench::monotonicMs()
                               : tarvo::testbench::benchNowMs(bench_, tarvo::testbench::programFolderOfBench(path_));
    }
    // The wait before an answer: the file's slow generator, else the command line's.
    int replyDelayMs(int commandLine) const { return delayMs_ >= 0 ? delayMs_ : commandLine; }

private:
    QString path_;
    SimOptions base_;
    QByteArray bytes_;
    bool read_ = false;
    int delayMs_ = -1;
    std::optional<bool> panelRf_, pressed_;
    tarvo::testbench::BenchConfig bench_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvo-gensim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated Q51/Q53 signal generator on a pseudo-terminal"));
    parser.addHelpOption();
    const QCommandLineOption link(QStringLiteral("link"), "Make PATH a symbolic link to the pseudo-terminal.", "PATH");
    const QCommandLineOption printPath(QStringLiteral("print-path"),
                                       "Print the pseudo-terminal's path on the first line of output.");
    const QCommandLineOption log(QStringLiteral("log"), "Log every byte received and sent, with time stamps, to FILE.",
                                 "FILE");
    const QCommandLineOption model(QStringLiteral("model"), "Q51 or Q53: the model in the default identity.", "MODEL",
                                   "Q51");
    const QCommandLineOption identity(QStringLiteral("identity"),
                                      "Identity reply (default IDN=<model>-SIM-1.16 tarvo*).", "TEXT");
    const QCommandLineOption serial(QStringLiteral("serial"), "Serial-number reply.", "TEXT", "S/N=0123456789*");
    const QCommandLineOption refuse(QStringLiteral("refuse"),
                                    "Keys answered KEY=SERR* (comma list: CFR,CLV,MDE,MTY,MON,RFO,UPP).", "KEYS");
    const QCommandLineOption silent(QStringLiteral("silent"), "Answer nothing at all.");
    const QCommandLineOption silentKey(QStringLiteral("silent-key"), "Keys never answered (comma list).", "KEYS");
    const QCommandLineOption interlock(QStringLiteral("interlock"), "Answer RFO=ILCK* to RF on.");
    const QCommandLineOption userPort(QStringLiteral("user-port"), "User-port value (UPP=nn*).", "N", "0");
    const QCommandLineOption userPortText(QStringLiteral("user-port-text"), "Raw user-port reply text after UPP=.",
                                          "TEXT");
    const QCommandLineOption garbage(QStringLiteral("garbage"), "Send TEXT (\\xNN escapes) in place of every answer.",
                                     "TEXT");
    const QCommandLineOption delay(QStringLiteral("reply-delay-ms"), "Wait before answering.", "MS", "0");
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  "Answer at the pace of a serial line of N baud (10 bits a byte): a command and "
                                  "its answer take their time on the wire (0: at once).",
                                  "N", "0");
    const QCommandLineOption settle(QStringLiteral("settle-ms"),
                                    "The instrument's settling time between a command and its answer.", "MS", "0");
    const QCommandLineOption failPage(QStringLiteral("upload-fail-page"), "Answer FAILURE after page N (0-based).", "N",
                                      "-1");
    const QCommandLineOption silentPage(QStringLiteral("upload-silent-page"), "Answer nothing from page N on.", "N",
                                        "-1");
    const QCommandLineOption readyWord(QStringLiteral("ready-word"), "Word sent for READY.", "TEXT", "READY");
    const QCommandLineOption failureWord(QStringLiteral("failure-word"), "Word sent for FAILURE.", "TEXT", "FAILURE");
    const QCommandLineOption uploadIdle(QStringLiteral("upload-idle-ms"),
                                        "An upload ends when the line is idle this long.", "MS", "1000");
    const QCommandLineOption bench(QStringLiteral("bench"),
                                   "Bench file whose [generator] faults apply, read again when it changes.", "FILE");
    const QCommandLineOption state(QStringLiteral("state"),
                                   "Publish the generator's state to FILE (default with --bench: the bench "
                                   "file's state file, under the program folder the bench file is in).",
                                   "FILE");
    const QCommandLineOption foundState(
        QStringLiteral("found-state"),
        "The generator as a program killed mid-run left it, in the words of a state line "
        "(\"freq=10.824 level=-20 rf=1 mod=1 type=5 depth=80\"); the rest as at power-on.",
        "WORDS");
    const QCommandLineOption exitWithParent(QStringLiteral("exit-with-parent"),
                                            "End when the process that started it ends.");
    parser.addOptions({bench, state, foundState});
    parser.addOptions({exitWithParent, link,      printPath,   log,        model,        identity, serial, refuse,
                       silent,         silentKey, interlock,   userPort,   userPortText, garbage,  delay,  failPage,
                       silentPage,     readyWord, failureWord, uploadIdle, baud,         settle});
    parser.process(app);

    SimOptions options;
    const QString modelWord = parser.value(model).toUpper();
    options.identity =
        parser.isSet(identity) ? unescaped(parser.value(identity)) : "IDN=" + modelWord.toLatin1() + "-SIM-1.16 tarvo*";
    options.serialNumber = unescaped(parser.value(serial));
    options.refuse = keyList(parser.value(refuse));
    options.silentKeys = keyList(parser.value(silentKey));
    options.silent = parser.isSet(silent);
    options.interlock = parser.isSet(interlock);
    options.userPort = parser.value(userPort).toInt();
    options.userPortText = unescaped(parser.value(userPortText));
    options.garbage = unescaped(parser.value(garbage));
    options.uploadFailPage = parser.value(failPage).toInt();
    options.uploadSilentPage = parser.value(silentPage).toInt();
    options.readyWord = unescaped(parser.value(readyWord));
    options.maxFreqMhz = modelWord == QLatin1String("Q53") ? 3000 : 1000;
    options.failureWord = unescaped(parser.value(failureWord));
    if (parser.isSet(foundState)) {
        options.foundState = tarvo::testbench::stateOfWords(parser.value(foundState).split(QLatin1Char(' ')));
        if (!options.foundState) {
            std::fprintf(stderr, "tarvo-gensim: no state in --found-state %s\n", qPrintable(parser.value(foundState)));
            return 2;
        }
    }
    const int replyDelayMs = parser.value(delay).toInt();
    const WirePace pace{parser.value(baud).toInt(), parser.value(settle).toDouble()};
    const int uploadIdleMs = parser.value(uploadIdle).toInt();

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "tarvo-gensim: no pseudo-terminal: %s\n", std::strerror(errno));
        return 2;
    }
    const char* slaveName = ptsname(master);
    // Keep one slave descriptor open ourselves: the driver may close and reopen the port for
    // every command (Q53), and the master must not see the line hang up meanwhile.
    const int slave = ::open(slaveName, O_RDWR | O_NOCTTY);
    if (slave < 0 || !makeRaw(slave) || !makeRaw(master)) {
        std::fprintf(stderr, "tarvo-gensim: cannot set up %s\n", slaveName);
        return 2;
    }
    const QString slavePath = QString::fromLocal8Bit(slaveName);
    const QString linkPath = parser.value(link);
    if (!linkPath.isEmpty()) {
        ::unlink(QFile::encodeName(linkPath).constData());
        if (::symlink(slaveName, QFile::encodeName(linkPath).constData()) != 0) {
            std::fprintf(stderr, "tarvo-gensim: cannot link %s: %s\n", qPrintable(linkPath), std::strerror(errno));
            return 2;
        }
    }
    if (parser.isSet(printPath)) {
        std::printf("%s\n", slaveName);
        std::fflush(stdout);
    }

    if (parser.isSet(exitWithParent)) {  // never outlive the test that started it
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() == 1) stopRequested = 1;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGHUP, onSignal);

    Log logFile(parser.value(log));
    BenchFaults faults(parser.value(bench), options);
    faults.refresh(options, logFile);
    SimGenerator generator(options);
    QString statePath = parser.value(state);
    if (statePath.isEmpty() && parser.isSet(bench)) {  // Var/Bench.ini -> the program folder above Var/
        const auto config = tarvo::testbench::readBenchFile(parser.value(bench));
        if (config) statePath = QFileInfo(parser.value(bench)).absoluteDir().filePath("../" + config->statePath);
    }
    quint64 published = 0;
    tarvo::testbench::StatePublisher publisher(statePath);
    auto publish = [&] {
        if (statePath.isEmpty()) return;
        if (!publisher.publish(generator.state(), faults.nowMs()))
            logFile.note(QStringLiteral("cannot publish the state to ") + statePath);
        published = generator.state().sequence;
    };
    // RF switched at the front panel (a bench file changed by a test) reaches the state before the next
    // command, or on an idle line at once
    auto followFrontPanel = [&] {
        const std::optional<bool> on = faults.takeFrontPanelRf();
        if (!on) return;
        logFile.note(QStringLiteral("front panel: RF ") + (*on ? QStringLiteral("on") : QStringLiteral("off")));
        generator.switchRfAtFrontPanel(*on);
    };
    followFrontPanel();
    publish();
    qsizetype commandsLogged = 0;
    auto lastByte = Clock::now();
    while (!stopRequested) {
        pollfd p{master, POLLIN, 0};
        const int ready = ::poll(&p, 1, 50);
        if (ready > 0 && (p.revents & POLLIN)) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                const QByteArray in(buffer, n);
                lastByte = Clock::now();
                logFile.line("RX", in);
                faults.refresh(generator.options(), logFile);
                followFrontPanel();
                const QByteArray out = generator.feed(in);
                // The state is published before the answer, so a meter read after it sees the change.
                if (generator.state().sequence != published) publish();
                for (; commandsLogged < generator.commands().size(); ++commandsLogged)
                    logFile.line("CMD", generator.commands()[commandsLogged]);
                if (!out.isEmpty()) {
                    const int delayMs = faults.replyDelayMs(replyDelayMs);
                    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                    // as on a serial line: the answer goes out once the command would have arrived, the
                    // instrument settled and the answer's own bytes passed the wire
                    pace.waitUntilAnswered(lastByte, in.size(), out.size());
                    writeAll(master, out);
                    logFile.line("TX", out);
                }
            }
        }
        if (ready == 0) {
            // a line idle: a door opened or shut meanwhile cuts RF now, not at the next command, and the front
            // panel's RF key switches it now
            faults.refresh(generator.options(), logFile);
            followFrontPanel();
            generator.followInterlockFault();
            if (generator.state().sequence != published) publish();
        }
        if (generator.uploading() && Clock::now() - lastByte > std::chrono::milliseconds(uploadIdleMs)) {
            logFile.line("UPLOAD", "scan " + QByteArray::number(generator.uploadScan()) + " bytes " +
                                       QByteArray::number(generator.uploadedBytes().size()));
            generator.endUpload();
        }
    }
    if (!linkPath.isEmpty() && QFile::symLinkTarget(linkPath) == slavePath)  // not a newer simulator's link
        ::unlink(QFile::encodeName(linkPath).constData());
    ::close(slave);
    ::close(master);
    return 0;
}
