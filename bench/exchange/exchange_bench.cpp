// One poke plus one status request, the exchange a generator command costs, against a server in this
// process (on its own thread) and against a separate test-double driver process; and the same two
// round trips of the same frames over a bare Unix socket pair between two processes, the platform's
// own cost. Goal: the exchange with a driver process within 2x of the bare pair.

#include "bench/common/ratios.h"
#include "platform/exchange/client.h"
#include "platform/exchange/frame.h"
#include "platform/exchange/server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

using namespace tarvo::exchange;

namespace {

// Claims every item name and answers each request with "1" whatever was poked before. A poke only
// replaces level_, so the host adds next to no work of its own to the measured exchange.
class StatusHost : public ItemHost {
public:
    bool hasItem(const QString&) const override { return true; }
    QString itemText(const QString&) const override { return status_; }
    void pokeItem(const QString&, const QString& text) override { level_ = text; }

private:
    QString level_;
    QString status_ = QStringLiteral("1");
};

// Runs a Server on its own thread. The Server is a local of run(), so it is created, served and
// destroyed there, while the benchmark's thread acts as the client. host_ is borrowed and must
// outlive the thread.
class ServerThread : public QThread {
public:
    explicit ServerThread(ItemHost* host) : host_(host) {}
    // Blocks until run() has tried to start the server. The semaphore also orders the threads:
    // started_ is written before the release and read after the acquire, so it needs no lock.
    bool begin() {
        start();
        ready_.acquire();
        return started_;
    }
    // Ends the event loop and waits for run() to return, so the Server is gone before host_,
    // ready_ and started_ are. After a failed start run() has no loop to leave and the wait is
    // short.
    ~ServerThread() override {
        quit();
        wait();
    }

protected:
    void run() override {
        Server server(QStringLiteral("BENCHGEN"), QStringLiteral("FORM1"), host_);
        started_ = server.start();
        // Released on failure as well, otherwise begin() would wait forever.
        ready_.release();
        if (started_) exec();
    }

private:
    ItemHost* host_;
    QSemaphore ready_;
    bool started_ = false;
};

// Shared timed loop, so both exchange benchmarks measure the same two calls. The link must already
// be open.
void pokeAndRequest(benchmark::State& state, Link& link) {
    QString status;
    int n = 0;
    for (auto _ : state) {
        // The level runs 0, -1 ... -59 and starts again at 0 with n = 60, so two pokes in a row
        // never carry the same text. The request is sent only if the poke returned 0.
        if (link.poke(QStringLiteral("TxtLevel"), QString::number(-(n++ % 60))) != 0 ||
            link.request(QStringLiteral("TxtOK"), &status) != 0) {
            state.SkipWithError("exchange failed");
            // SkipWithError only marks the run as failed; the loop has to be left explicitly.
            break;
        }
        benchmark::DoNotOptimize(status);
    }
}

void BM_PokeAndStatusInProcess(benchmark::State& state) {
    QTemporaryDir dir;
    // Set before the server starts and the link opens, so both ends work with the same fresh
    // folder.
    qputenv("TARVO_EXCHANGE_DIR", QFile::encodeName(dir.filePath(QStringLiteral("x"))));
    StatusHost host;
    ServerThread server(&host);
    // Declared after the server, so the link is destroyed first, while the server thread is still
    // running.
    Link link;
    if (!server.begin() || link.open(QStringLiteral("BENCHGEN"), QStringLiteral("FORM1")) != 0) {
        state.SkipWithError("no server");
        return;
    }
    pokeAndRequest(state, link);
}

void BM_PokeAndStatusDriverProcess(benchmark::State& state) {
    QTemporaryDir dir;
    // Must come before driver.start(), because the child process inherits the environment as it is
    // at that moment.
    qputenv("TARVO_EXCHANGE_DIR", QFile::encodeName(dir.filePath(QStringLiteral("x"))));
    const QString program = dir.filePath(QStringLiteral("BENCHDRV"));
    // The link to the test driver carries the same name, BENCHDRV, that open() asks for below.
    QFile::link(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-testdriver"), program);
    QProcess driver;
    driver.start(program, {});
    Link link;
    QElapsedTimer waited;
    waited.start();
    // The driver needs time to come up, so opening is retried every 10 ms for up to 10 s. isOpen()
    // then tells success from a timeout.
    while (link.open(QStringLiteral("BENCHDRV"), QStringLiteral("FORM1")) != 0 && waited.elapsed() < 10000)
        QThread::msleep(10);
    if (!link.isOpen()) {
        state.SkipWithError("test-double driver did not come up");
        return;
    }
    pokeAndRequest(state, link);
    // Outside the timed loop. The driver gets 5 s to finish; if it is still running after that,
    // QProcess's destructor kills it.
    link.poke(QStringLiteral("TxtExpander"), QStringLiteral("EXIT"));
    driver.waitForFinished(5000);
}

// The frames of the two round trips, as the exchange sends them.
struct Frames {
    QByteArray poke, ack, request, reply;
};

// Each answer repeats the number of its message, 7 for the poke and 8 for the request. The level
// "-30" is as long as the two-digit levels pokeAndRequest sends.
Frames exchangeFrames() {
    Message poke{MessageKind::Poke, 7, QStringLiteral("TxtLevel"), QStringLiteral("-30"), 0};
    Message ack{MessageKind::ReplyOk, 7, {}, {}, 0};
    Message request{MessageKind::Request, 8, QStringLiteral("TxtOK"), {}, 0};
    Message reply{MessageKind::ReplyOk, 8, QStringLiteral("1"), {}, 0};
    return {encodeFrame(poke), encodeFrame(ack), encodeFrame(request), encodeFrame(reply)};
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// A stream socket may deliver a frame in pieces, so reading goes on until size bytes are in. A
// read of 0 means the peer has closed and returns false, which is how the child below learns to
// stop.
bool readExactly(int fd, char* buffer, qsizetype size) {
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size_t(size - done));
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// The same two round trips over a bare socket pair: the other process reads each frame with a
// blocking read and writes the answer's bytes; nothing is decoded.
void BM_PokeAndStatusBareSocketPair(benchmark::State& state) {
    const Frames f = exchangeFrames();
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        state.SkipWithError("socketpair failed");
        return;
    }
    // The child gets its own copy of f, so both sides know every frame's size and need no length
    // decoding. Each side closes the end it does not use; if the child kept fds[0] open, it would
    // never see the parent's close.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        char buffer[256];
        for (;;) {
            // _exit skips the exit handlers and buffered output copied from the parent, which
            // would otherwise run or print twice.
            if (!readExactly(fds[1], buffer, f.poke.size()) || !writeAll(fds[1], f.ack)) ::_exit(0);
            if (!readExactly(fds[1], buffer, f.request.size()) || !writeAll(fds[1], f.reply)) ::_exit(0);
        }
    }
    ::close(fds[1]);
    char buffer[256];
    for (auto _ : state) {
        if (!writeAll(fds[0], f.poke) || !readExactly(fds[0], buffer, f.ack.size()) || !writeAll(fds[0], f.request) ||
            !readExactly(fds[0], buffer, f.reply.size())) {
            state.SkipWithError("the other process went away");
            break;
        }
        benchmark::DoNotOptimize(buffer);
    }
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
}

}  // namespace

// Repetitions(5) adds "/repeats:5" to the reported names, and main() looks them up in that form,
// so the count must be changed in both places.
BENCHMARK(BM_PokeAndStatusBareSocketPair)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PokeAndStatusInProcess)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PokeAndStatusDriverProcess)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return tarvo::benchutil::runWithRatios(
        argc, argv,
        {{"BM_PokeAndStatusDriverProcess/repeats:5", "BM_PokeAndStatusBareSocketPair/repeats:5", 2.0},
         {"BM_PokeAndStatusInProcess/repeats:5", "BM_PokeAndStatusBareSocketPair/repeats:5", 2.0}});
}
