// One generator step (frequency and level with their status requests) against the recording
// test-double driver in its own process. The fixed waits of the commands are not slept here, so the
// time measured is the software's own: the client, the exchange and the driver's answers.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include "driverlink/driverlink.h"
#include "platform/exchange/process.h"
#include "platform/files/programfolder.h"
#include "store/store.h"

using namespace tarvo;
using namespace tarvo::driverlink;

namespace {

void GeneratorStep(benchmark::State& state, App appKind) {
    int argc = 1;
    char name[] = "bench_driverlink";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir programDir, exchangeDir;
    qputenv("TARVO_EXCHANGE_DIR", exchangeDir.path().toUtf8());
    QDir(programDir.path()).mkpath("Generators");
    const QString driver = programDir.path() + "/Generators/TarvoQ51";
    QFile::copy(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-testdriver"), driver);
    QFile::setPermissions(driver, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile script(driver + ".script");
    script.open(QIODevice::WriteOnly);
    script.write("on poke TxtExpander IS_ILOK? set TxtExpander NO_ILOK\n");
    script.close();

    files::setProgramFolder(programDir.path());  // the conducted debug lines go to its Temp folder
    QDir(programDir.path()).mkpath("Temp");
    resetStore();
    LinkServices& s = services();
    s.programFolder = [&programDir] { return programDir.path(); };
    s.ownArguments = [] { return QStringList(); };
    s.wait = [](double) {};
    qint64 pid = 0;
    s.startProgram = [&pid](const QString& program, const QStringList& args, exchange::StartedProcess* started) {
        const bool ok = exchange::startProgram(program, args, started);
        pid = ok && started ? started->pid() : 0;
        return ok;
    };

    // A levelled run on and not paused: each frequency goes out and hands the step back.
    class SteppingRun final : public RunHooks {
    public:
        bool isRunOn() const override { return true; }
        bool holdsSettings() const override { return true; }
        bool isPaused() const override { return false; }
        void holdForExitQuestion() override {}
        void abortForExit() override {}
        bool isTableLevelRun() const override { return false; }
        void endRun() override {}
        void unlockControls() override {}
        void setPause() override {}
        void setDWell2StepEnabled(bool) override {}
        void makeTableAnyway() override {}
        void showReverseFrame(bool) override {}
        bool takesRefusedReading() const override { return false; }
    };
    class Window : public LinkWindow {
    public:
        LinkSettings settings() const override {
            LinkSettings l;
            l.generator = {QStringLiteral("TarvoQ51").leftJustified(20), QStringLiteral("USB  "), 1, 0, "Q51"};
            return l;
        }
        RunHooks& run() override { return run_; }

    private:
        SteppingRun run_;
    } window;
    BoxSet boxes;
    DriverLink link(appKind, boxes);
    link.setWindow(&window);
    store().DdeLinkMode = LinkManual;
    if (link.linkGenerator() != 1) {
        state.SkipWithError("the test-double driver did not come up");
        return;
    }
    store().GenDriverOk = 1;
    float freq = 80.0f;
    for (auto _ : state) {
        (void)link.setFreq(freq);
        (void)link.setLevel(-20.0f);
        freq += 0.01f;
    }
    state.SetLabel("frequency + level with their status requests");
    link.exitDrivers();
    if (pid > 0 && exchange::isProcessAlive(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
    resetServices();
    files::setProgramFolder(QString());
}

}  // namespace

// The conducted copy also appends one debug line per command to \Temp\Log4Debug.txt.
BENCHMARK_CAPTURE(GeneratorStep, conducted, App::Conducted)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GeneratorStep, radiated, App::Radiated)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
