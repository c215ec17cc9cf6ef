#pragma once
// The base of the whole-run tests of the three applications: a fresh temporary program folder laid
// out as the demo bench (the real TarvoQ51 on the generator simulator, the bench's meter programs the
// driver link starts), the replaceable clock (a run's waits take no real time), scripted message boxes,
// the launcher with one application's window made and activated, what the generator and the operator
// saw at hand, and a bounded "run until" that fails clearly instead of hanging.
//
// An application's bench derives from it, opens its window (openApplication), says where its run
// stands (runPhase), and keeps only its own set-ups. What a whole-run case checks reads as one row:
//
//   const FileSnapshot old = snapshot({"Calibrations/tab_100.A5T"});
//   ... start the run, bring the fault ...
//   EXPECT_TRUE(runUntilIdle(10 * 60 * 1000));     // idle within ten minutes of clock time
//   EXPECT_TRUE(rfOffAtGenerator());               // RF off reached the simulator
//   EXPECT_TRUE(oneMessage(expectedText));         // exactly one box, and what it says
//   EXPECT_TRUE(unchanged(old));                   // the old table byte for byte
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "model/app.h"
#include "platform/forms/clock.h"
#include "platform/forms/dialogs.h"
#include "runcore/runphase.h"
#include "shell/launcher.h"
#include "testbench/fixture/testbench.h"
#include "tests/support/printers.h"

namespace tarvo {
class Form;
}

namespace tarvo::testsupport {

// The QApplication the window tests need, on Qt's offscreen platform unless one is named.
void ensureApplication();

// The environment variable naming the process that owns a whole-run bench (its programs end with that
// process rather than with the test process; TestBenchOptions::owner).
inline constexpr const char* kBenchOwnerVariable = "TARVO_BENCH_OWNER";
// The environment variable naming the program folder of a bench another process runs: a whole-run bench
// set up with it set joins that bench (TestBenchOptions::joinFolder), as a second program on one bench.
inline constexpr const char* kJoinBenchVariable = "TARVO_JOIN_BENCH";

// A file under test-artifacts (TARVO_TEST_ARTIFACTS names another folder), its folder made.
QString artifactPath(const QString& file);

// The bytes of some files of the program folder at one moment (a missing file: no entry).
using FileSnapshot = QMap<QString, QByteArray>;

class WholeRunBench : public ::testing::Test {
protected:
    // ---- what a bench is made of (override in the application's bench) -----------------------------
    virtual QString benchText() const { return {}; }             // the bench file; empty: the default bench
    virtual bool withSimulator() const { return true; }          // false: no generator simulator
    virtual QStringList simulatorOptions() const { return {}; }  // more tarvo-gensim options
    // A silent driver is given up after this; 0: after the program's own time.
    virtual int linkTimeoutMs() const { return 4000; }
    // Where the application's run stands (its window is open).
    virtual runcore::RunPhase runPhase() const = 0;

    // SetUp turns the form layer's strict names on; TearDown fails the test for every control name a
    // window looked up and did not have.
    void SetUp() override;
    void TearDown() override;
    void expectNoUnknownName() const;

    // ---- the window ----------------------------------------------------------------------------------
    // Opens one application from the real launcher with these window makers, activates it and returns
    // its window (the Form named `formName`), nullptr with a failure when it did not open.
    Form* openApplication(model::App app, shell::AppWindowMakers makers, const QString& formName,
                          QSize launcherSize = {});

    // ---- the run -------------------------------------------------------------------------------------
    runcore::RunPhase phase() const { return runPhase(); }
    QString phaseText() const { return QString::fromLatin1(runcore::phaseName(runPhase())); }
    bool idle() const { return runPhase() == runcore::RunPhase::Idle; }
    // Runs the windows' timers on the fake clock (time jumps to the next due timer) until `done`, for
    // at most `maxFakeMs` of clock time and four minutes of real time; whether `done` came.
    bool runUntil(const std::function<bool()>& done, qint64 maxFakeMs = 48LL * 3600 * 1000);
    // runUntil the run is idle; a failure names the phase it stayed in and the boxes shown.
    ::testing::AssertionResult runUntilIdle(qint64 maxFakeMs = 48LL * 3600 * 1000);
    // The bench's processes read the fake clock from now on (the EUT's recovery counts the run's time:
    // testbench::TestBench::takeTestClock); false when the bench file could not be changed.
    bool benchOnRunClock();

    // ---- the program folder --------------------------------------------------------------------------
    QString path(const QString& relative) const { return bench->path(relative); }
    bool exists(const QString& relative) const;
    qint64 sizeOf(const QString& relative) const;  // -1: no such file
    QByteArray fileBytes(const QString& relative) const;
    FileSnapshot snapshot(const QStringList& relatives) const;
    // Every file of the snapshot is there with the same bytes, and none it lacked has appeared.
    ::testing::AssertionResult unchanged(const FileSnapshot& before) const;

    // ---- what the operator saw -----------------------------------------------------------------------
    QStringList messages() const;  // the message boxes' texts, in order
    int countHolding(const QString& part) const;
    int countExactly(const QString& text) const { return int(messages().count(text)); }
    // Exactly one message box was shown, and its text holds `part`.
    ::testing::AssertionResult oneMessage(const QString& part) const;

    // ---- what the generator was told -----------------------------------------------------------------
    QStringList generatorCommands() const { return bench->simulatorCommands(); }
    int commandCount() const { return int(generatorCommands().size()); }
    int lastCommandHolding(const QString& part) const;  // -1: none
    // The generator's last RF command (in the simulator's log) switched RF off.
    bool rfOffAtGenerator() const;
    // RF as the simulator holds it now.
    bool rfOnAtSimulator() const;

    std::unique_ptr<testbench::TestBench> bench;
    ScriptedDialogs dialogs;
    FakeClock clock;
    std::unique_ptr<shell::Launcher> launcher;

private:
    int programLinkTimeoutMs_ = 0;
};

}  // namespace tarvo::testsupport
