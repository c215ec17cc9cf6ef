// One poke plus one status request, the exchange a generator command costs, against a server in this
// process (on its own thread) and against a separate test-double driver process. Goal: median < 50 us.

#include "platform/exchange/client.h"
#include "platform/exchange/server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

using namespace tarvo::exchange;

namespace {

class StatusHost : public ItemHost {
public:
    bool hasItem(const QString&) const override { return true; }
    QString itemText(const QString&) const override { return status_; }
    void pokeItem(const QString&, const QString& text) override { level_ = text; }

private:
    QString level_;
    QString status_ = QStringLiteral("1");
};

class ServerThread : public QThread {
public:
    explicit ServerThread(ItemHost* host) : host_(host) {}
    bool begin() {
        start();
        ready_.acquire();
        return started_;
    }
    ~ServerThread() override {
        quit();
        wait();
    }

protected:
    void run() override {
        Server server(QStringLiteral("BENCHGEN"), QStringLiteral("FORM1"), host_);
        started_ = server.start();
        ready_.release();
        if (started_) exec();
    }

private:
    ItemHost* host_;
    QSemaphore ready_;
    bool started_ = false;
};

void pokeAndRequest(benchmark::State& state, Link& link) {
    QString status;
    int n = 0;
    for (auto _ : state) {
        if (link.poke(QStringLiteral("TxtLevel"), QString::number(-(n++ % 60))) != 0 ||
            link.request(QStringLiteral("TxtOK"), &status) != 0) {
            state.SkipWithError("exchange failed");
            break;
        }
        benchmark::DoNotOptimize(status);
    }
}

void BM_PokeAndStatusInProcess(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("TARVO_EXCHANGE_DIR", QFile::encodeName(dir.filePath(QStringLiteral("x"))));
    StatusHost host;
    ServerThread server(&host);
    Link link;
    if (!server.begin() || link.open(QStringLiteral("BENCHGEN"), QStringLiteral("FORM1")) != 0) {
        state.SkipWithError("no server");
        return;
    }
    pokeAndRequest(state, link);
}

void BM_PokeAndStatusDriverProcess(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("TARVO_EXCHANGE_DIR", QFile::encodeName(dir.filePath(QStringLiteral("x"))));
    const QString program = dir.filePath(QStringLiteral("BENCHDRV"));
    QFile::link(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-testdriver"), program);
    QProcess driver;
    driver.start(program, {});
    Link link;
    QElapsedTimer waited;
    waited.start();
    while (link.open(QStringLiteral("BENCHDRV"), QStringLiteral("FORM1")) != 0 && waited.elapsed() < 10000)
        QThread::msleep(10);
    if (!link.isOpen()) {
        state.SkipWithError("test-double driver did not come up");
        return;
    }
    pokeAndRequest(state, link);
    link.poke(QStringLiteral("TxtExpander"), QStringLiteral("EXIT"));
    driver.waitForFinished(5000);
}

}  // namespace

BENCHMARK(BM_PokeAndStatusInProcess)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PokeAndStatusDriverProcess)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
