/*
 * Runs the real driver link against real driver processes, with everything around the link
 * replaced by recorders. SetUp points the process-wide services at the fixture: message boxes,
 * debug lines, waits and started pids land in its members, and time is a counter that the services
 * move. A test installs copies of the test double under driver names, calls the link, then checks
 * the recorders and the log each double writes beside its program. Services, store and the
 * exchange folder variable are shared by the process, so SetUp must run before a link is used, and
 * TearDown unlinks the boxes before it kills leftover drivers.
 */
#pragma once
// A fresh program folder with recording test-double drivers, a recording window and recording
// services, for tests that drive the real client against real driver processes.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include "driverlink/driverlink.h"
#include "platform/exchange/process.h"
#include "printers.h"
#include "store/processstate.h"
#include "store/store.h"
#include "testbench/testdriver/testdriver.h"

namespace tarvo::driverlink::testing {

// The main window and its run as the driver link sees them: every call is recorded. The run is on and
// not paused until a test says otherwise (runOn, paused); the captions decide nothing.
class RecordingWindow : public LinkWindow, public RunHooks {
public:
    // settings() returns a copy, so a test's change here is seen from the link's next call of it.
    LinkSettings linkSettings;
    QStringList statuses;
    QMap<QString, QString> captions;
    QMap<QString, QString> texts;
    QMap<QString, bool> enabled;
    QMap<QString, int> intervals;
    QMap<QString, bool> pressed;
    int endRuns = 0, pauses = 0, unlocks = 0, tablesMade = 0, aborts = 0;
    bool tableLevelRun = false;
    // Answers both isRunOn and holdsSettings, so the two cannot differ in a test.
    bool runOn = true;
    bool paused = false;
    QList<bool> reverseFrames, dwell2Step;

    LinkSettings settings() const override { return linkSettings; }
    void setStatus(const QString& text) override { statuses << text; }
    void setPause() override { ++pauses; }
    QString caption(const QString& c) const override { return captions.value(c); }
    // Counts each time the button is set to "RF OFF", repeats included; the captions map keeps
    // only the last text.
    int rfOffShown = 0;
    void setCaption(const QString& c, const QString& t) override {
        captions[c] = t;
        if (c == "cmdRF" && t == "RF OFF") ++rfOffShown;
    }
    void setText(const QString& c, int index, const QString& t) override {
        // A negative index means a plain control, keyed by name alone; index 2 of "TxtA" is kept
        // as "TxtA(2)".
        texts[index < 0 ? c : c + "(" + QString::number(index) + ")"] = t;
    }
    void setPressed(const QString& b, bool p) override { pressed[b] = p; }
    // A control that was never set reads as disabled, because value() gives false for a missing
    // key.
    bool isEnabled(const QString& c) const override { return enabled.value(c); }
    void setEnabled(const QString& c, bool on) override { enabled[c] = on; }
    void setInterval(const QString& t, int ms) override { intervals[t] = ms; }
    bool isTableLevelRun() const override { return tableLevelRun; }
    QStringList focused;
    void focus(const QString& c) override { focused << c; }
    void endRun() override { ++endRuns; }
    void unlockControls() override { ++unlocks; }
    void makeTableAnyway() override { ++tablesMade; }
    bool isRunOn() const override { return runOn; }
    bool holdsSettings() const override { return runOn; }
    bool isPaused() const override { return paused; }
    std::function<void()> onAbort;  // what the run's abort does besides being counted
    void holdForExitQuestion() override {}
    void abortForExit() override {
        // Counted before the test's own action runs, so onAbort already sees the new count.
        ++aborts;
        if (onAbort) onAbort();
    }
    void setDWell2StepEnabled(bool on) override { dwell2Step << on; }
    void showReverseFrame(bool shown) override { reverseFrames << shown; }
    bool takesRefusedReading() const override { return takesRefused; }
    bool takesRefused = false;
    // The window is its own run, so calls through either interface end up in one record.
    RunHooks& run() override { return *this; }
};

// The order here is title, then text, while the msgBox service receives the text first.
struct Box {
    QString title, text;
    int flags = 0;
};

// Gives the fixed-width form of stored settings: pad("USB", 5) is "USB" and two blanks. Text
// longer than the width is kept whole.
inline QString pad(const QString& s, int width) { return s.leftJustified(width, QLatin1Char(' ')); }

class LinkBench : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    QTemporaryDir exchangeDir;
    BoxSet boxes;
    RecordingWindow window;
    std::vector<Box> messages;
    QStringList debugLines;
    std::vector<double> waits;
    std::vector<qint64> startedPids;
    QList<int> answers;  // message-box answers, in order (OK when empty)
    // The link's clock in milliseconds; it moves only through the wait and nowMs services.
    qint64 now = 1000;

    static void SetUpTestSuite() {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
        // both are static. The instance is made once and shared by all suites of the program.
        static int argc = 1;
        static char name[] = "driverlink_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }

    void SetUp() override {
        qputenv("TARVO_EXCHANGE_DIR", exchangeDir.path().toUtf8());
        // Comes before the services and store fields are set, so that the reset cannot undo them.
        resetProcessState();
        LinkServices& s = services();
        s.programFolder = [this] { return programDir.path(); };
        s.ownArguments = [] { return QStringList{"/LOG"}; };
        s.msgBox = [this](const QString& text, int flags, const QString& title) {
            messages.push_back({title, text, flags});
            return answers.isEmpty() ? vbOK : answers.takeFirst();
        };
        s.debugLog = [this](const QString& line) { debugLines << line; };
        // Does not sleep: a wait of 100 ms at 1000 records 100 and sets the clock to 1100.
        // Fractions of a millisecond are cut off.
        s.wait = [this](double ms) {
            waits.push_back(ms);
            now += static_cast<qint64>(ms);
        };
        // Each look at the clock costs 10 ms, so a loop that only polls for a 300 ms deadline
        // still ends, after about 30 looks.
        s.nowMs = [this] { return now += 10; };
        s.random = [] { return 0.5; };
        s.startProgram = [this](const QString& program, const QStringList& args, exchange::StartedProcess* started) {
            const bool ok = exchange::startProgram(program, args, started);
            // Recorded only for a start that succeeded and whose caller passed a handle; TearDown
            // kills by this list.
            if (ok && started) startedPids.push_back(started->pid());
            return ok;
        };
        s.driverStartTimeoutMs = 5000;
        boxes.setTimeoutMs(3000);
        store().DdeLinkMode = LinkManual;
        window.linkSettings.generator = {pad("TarvoQ51", 20), pad("USB", 5), 3, 0, "Gen Q51"};
    }

    void TearDown() override {
        for (ClientBox* b : boxes.all()) b->setLinkMode(LinkNone);
        // The check for pid > 0 matters: kill() with zero or a negative number signals a whole
        // group of processes.
        for (qint64 pid : startedPids)
            if (pid > 0 && exchange::isProcessAlive(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
        resetProcessState();
    }

    static QString testDriverProgram() { return QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-testdriver"); }

    // Installs the test double under a driver's name; returns its path.
    QString installDriver(const QString& folder, const QString& name, const QString& script = {}) {
        QDir(programDir.path()).mkpath(folder);
        const QString path = programDir.path() + "/" + folder + "/" + name;
        // QFile::copy does not overwrite, so an earlier copy of the same name has to go first.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(testDriverProgram(), path)) << qPrintable(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // An empty script writes no file. A script given here is closed, and so fully written,
        // before the path is returned.
        if (!script.isEmpty()) {
            QFile f(path + ".script");
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(script.toUtf8());
        }
        return path;
    }

    static QList<QStringList> logOf(const QString& driverPath) {
        return testdriver::readDriverLog(driverPath + ".log");
    }

    // The log lines of one kind ("POKE", "REQUEST", "ARGS" ...), kind word dropped.
    static QList<QStringList> entries(const QString& driverPath, const QString& kind) {
        QList<QStringList> out;
        // Taken by value because the kind word is removed: "POKE", "TxtFreq", "100" comes out as
        // "TxtFreq", "100".
        for (QStringList line : logOf(driverPath))
            if (!line.isEmpty() && line.first() == kind) {
                line.removeFirst();
                out << line;
            }
        return out;
    }

    // The exchange as "POKE item text" / "REQUEST item" lines.
    static QStringList exchangeOf(const QString& driverPath) {
        // Keeps pokes, requests and exits in log order and drops other kinds such as ARGS. value()
        // gives an empty string for a field the line lacks.
        QStringList out;
        for (const QStringList& line : logOf(driverPath)) {
            if (line.value(0) == "POKE") out << "POKE " + line.value(1) + " " + line.value(2);
            if (line.value(0) == "REQUEST") out << "REQUEST " + line.value(1);
            if (line.value(0) == "EXIT") out << "EXIT";
        }
        return out;
    }

    int commErrors() const {
        int n = 0;
        // Matches the opening words only, because a line naming the driver may follow the standard
        // text.
        for (const Box& b : messages)
            if (b.text.startsWith("Instruments comunication error is occurred.")) ++n;
        return n;
    }
};

}  // namespace tarvo::driverlink::testing
