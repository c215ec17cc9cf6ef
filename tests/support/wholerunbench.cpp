/*
 * Sets up and takes down the process-wide surroundings of a whole run, and gives the tests their
 * bounded waiting and their checks. SetUp() lays out the bench, then points the program folder,
 * dialogs, clock and link time-out at it; TearDown() undoes this with the windows closed first.
 * Between them runUntil() drives the windows' timers on the fake clock, and the checks read the
 * program folder, the recorded dialogs and the simulator's log afresh at each call.
 */
#include "tests/support/wholerunbench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "driverlink/hooks.h"
#include "platform/files/programfolder.h"
#include "platform/forms/form.h"
#include "platform/forms/timers.h"
#include "store/processstate.h"
#include "store/store.h"

namespace tarvo::testsupport {

namespace {

// However a run misbehaves, a test gives up after this much real time.
constexpr qint64 RealTimeBoundMs = 240 * 1000;  // well inside the suite's time-out of a test

}  // namespace

// QApplication keeps references to argc and argv for as long as it lives, so they are static. The
// object is made once per process and is not deleted here.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "wholerun_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        // The platform is chosen while QApplication is constructed, so the variable must be set
        // before.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

QString artifactPath(const QString& file) {
    QString folder = qEnvironmentVariable("TARVO_TEST_ARTIFACTS");
    if (folder.isEmpty()) folder = QStringLiteral(TARVO_BINARY_DIR) + QStringLiteral("/test-artifacts");
    // Makes the folder with its missing parents; a subfolder named within `file` is not made.
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + file;
}

void WholeRunBench::SetUp() {
    ensureApplication();
    testbench::TestBenchOptions options;
    options.benchText = benchText();
    options.startSimulator = withSimulator();
    options.simulatorOptions = simulatorOptions();
    // A test that runs this bench in a process of its own and kills it names itself the bench's owner.
    options.owner = qEnvironmentVariable(kBenchOwnerVariable).toLongLong();
    // With the variable unset this is empty, as the owner above is then 0.
    options.joinFolder = qEnvironmentVariable(kJoinBenchVariable);
    bench = testbench::TestBench::layOut(options);
    // A failure leaves SetUp() here, yet GoogleTest still calls TearDown(), which therefore has to
    // cope with a half-made set-up.
    ASSERT_TRUE(bench->ok()) << qPrintable(bench->error());
    resetProcessState();
    files::setProgramFolder(bench->folder());
    setDialogService(&dialogs);
    setClock(&clock);
    // Names missed in an earlier test must not count against this one.
    forms::clearUnknownNames();
    forms::setStrictNames(true);
    // Saved before it is overridden, since the services outlive this test. A linkTimeoutMs() of 0
    // leaves the program's own value in force.
    programLinkTimeoutMs_ = driverlink::services().linkTimeoutMs;
    if (linkTimeoutMs() > 0) driverlink::services().linkTimeoutMs = linkTimeoutMs();
}

void WholeRunBench::TearDown() {
    store().ExitAccepted = kTrue;  // the windows close without their question
    // The windows go first, while the dialogs, the clock and the bench they may still use are
    // there.
    launcher.reset();
    setDialogService(nullptr);
    // The callback set by benchOnRunClock() uses the bench, so it is dropped before the bench is
    // torn down.
    clock.onMove({});
    setClock(nullptr);
    if (bench) bench->tearDown();
    files::setProgramFolder({});
    resetProcessState();
    // Still 0 when SetUp() stopped before saving it; there is nothing to put back then.
    if (programLinkTimeoutMs_ > 0) driverlink::services().linkTimeoutMs = programLinkTimeoutMs_;
    forms::setStrictNames(false);
    // Comes last so that names looked up while the windows closed are judged too.
    expectNoUnknownName();
}

// Each miss is listed once, however often it was looked up. A control array's element shows its
// index, as in "Form.Name(2)"; a negative index means a plain control.
void WholeRunBench::expectNoUnknownName() const {
    QStringList misses;
    for (const forms::UnknownName& u : forms::unknownNames()) {
        const QString miss =
            u.form + QLatin1Char('.') + u.name + (u.index >= 0 ? QStringLiteral("(%1)").arg(u.index) : QString());
        if (!misses.contains(miss)) misses << miss;
    }
    EXPECT_TRUE(misses.isEmpty()) << "looked up, no such control: " << misses.join(QStringLiteral(", ")).toStdString();
}

Form* WholeRunBench::openApplication(model::App app, shell::AppWindowMakers makers, const QString& formName,
                                     QSize launcherSize) {
    launcher = std::make_unique<shell::Launcher>(QStringList(), std::move(makers));
    // The default QSize is invalid (-1 by -1) and leaves the launcher at its own size.
    if (launcherSize.isValid()) launcher->resize(launcherSize);
    launcher->show();
    QApplication::setActiveWindow(launcher.get());
    launcher->openApplication(app);
    Form* window = launcher->childWindow(formName);
    // This does not stop the test: the caller gets nullptr and must check it before using the
    // window.
    EXPECT_NE(window, nullptr) << "the launcher opened no " << formName.toStdString();
    QApplication::processEvents();
    return window;
}

// Two limits apply: the scheduler's `maxFakeMs` of clock time, and the real time looked at
// whenever the scheduler asks the condition. Only the second adds a failure here; running out of
// clock time just returns false.
bool WholeRunBench::runUntil(const std::function<bool()>& done, qint64 maxFakeMs) {
    QElapsedTimer real;
    real.start();
    bool outOfTime = false;
    forms::TimerScheduler::instance().runUntil(
        [&] {
            outOfTime = real.elapsed() > RealTimeBoundMs;
            // Once real time is up, true ends the scheduler's loop without asking `done`.
            return outOfTime || done();
        },
        maxFakeMs);
    if (outOfTime) ADD_FAILURE() << "the run still went on after " << RealTimeBoundMs / 1000 << " s of real time";
    // The scheduler may also have stopped at `maxFakeMs`, so `done` is asked once more; it must
    // bear being called repeatedly.
    return !outOfTime && done();
}

// The bench takes over the present clock time first, and each later move of the clock is passed on
// to it. On failure no callback is set.
bool WholeRunBench::benchOnRunClock() {
    if (!bench->takeTestClock(clock.nowMs())) return false;
    clock.onMove([this](qint64 now) { bench->showTestTime(now); });
    return true;
}

::testing::AssertionResult WholeRunBench::runUntilIdle(qint64 maxFakeMs) {
    if (runUntil([this] { return idle(); }, maxFakeMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the run is not idle after " << maxFakeMs
                                         << " ms of clock time: " << phaseText().toStdString()
                                         << "; boxes: " << messages().join(QStringLiteral(" / ")).toStdString();
}

bool WholeRunBench::exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }

qint64 WholeRunBench::sizeOf(const QString& relative) const {
    const QFileInfo f(path(relative));
    return f.exists() ? f.size() : -1;
}

// A file that is missing or cannot be opened gives empty bytes, just like an empty file; callers
// that must tell them apart ask exists() first.
QByteArray WholeRunBench::fileBytes(const QString& relative) const {
    QFile f(path(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

FileSnapshot WholeRunBench::snapshot(const QStringList& relatives) const {
    FileSnapshot files;
    for (const QString& r : relatives)
        if (exists(r)) files.insert(r, fileBytes(r));
    return files;
}

::testing::AssertionResult WholeRunBench::unchanged(const FileSnapshot& before) const {
    for (auto it = before.begin(); it != before.end(); ++it) {
        // Asked before the bytes are compared, since a missing file would otherwise match one that
        // was empty in the snapshot.
        if (!exists(it.key())) return ::testing::AssertionFailure() << it.key().toStdString() << " is gone";
        if (fileBytes(it.key()) != it.value())
            return ::testing::AssertionFailure() << it.key().toStdString() << " changed";
    }
    return ::testing::AssertionSuccess();
}

QStringList WholeRunBench::messages() const {
    QStringList texts;
    // Dialogs of other kinds are recorded as well and are left out.
    for (const auto& r : dialogs.records())
        if (r.kind == QLatin1String("MsgBox")) texts << r.text;
    return texts;
}

// Counts boxes, not occurrences: a text holding `part` twice counts once.
int WholeRunBench::countHolding(const QString& part) const {
    int n = 0;
    for (const QString& t : messages())
        if (t.contains(part)) ++n;
    return n;
}

::testing::AssertionResult WholeRunBench::oneMessage(const QString& part) const {
    const QStringList shown = messages();
    if (shown.size() == 1 && shown.first().contains(part)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "one box holding \"" << part.toStdString()
                                         << "\" was expected; shown: " << shown.size() << ": "
                                         << shown.join(QStringLiteral(" / ")).toStdString();
}

// Searches from the end; the index counts from the start of the simulator's log.
int WholeRunBench::lastCommandHolding(const QString& part) const {
    const QStringList commands = generatorCommands();
    for (int i = int(commands.size()) - 1; i >= 0; --i)
        if (commands[i].contains(part)) return i;
    return -1;
}

// Compares positions in the log: ON at 12 and OFF at 30 gives true, ON at 12 with no OFF (-1)
// gives false. With neither sent it is -1 against -1, so false: RF must have been switched off by
// a command.
bool WholeRunBench::rfOffAtGenerator() const {
    return lastCommandHolding(QStringLiteral("#SRFO OFF")) > lastCommandHolding(QStringLiteral("#SRFO ON"));
}

bool WholeRunBench::rfOnAtSimulator() const {
    const auto state = bench->generatorState();
    // No state from the simulator also gives false, so false alone does not prove that RF is off.
    return state && state->rfOn;
}

}  // namespace tarvo::testsupport
