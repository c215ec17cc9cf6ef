#pragma once
// What the driver link needs of the test windows, the runs and the platform. A main window implements
// LinkWindow through FormLinkWindow (windowadapter.h) and holds its run's RunHooks; the program wires
// LinkServices to the clock, the dialog service and the debug log. Tests use recording stand-ins.

#include "platform/forms/vbconstants.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace tarvo::exchange {
class StartedProcess;
}

namespace tarvo::driverlink {

// A driver as a settings record names it for one role (fixed texts keep their filler blanks).
struct DriverRecord {
    QString driverName;  // 20 characters, blank-padded
    QString busType;     // 5 characters, blank-padded
    int comPort = 0;
    double busAddress = 0;
    QString instrName;  // the instrument's name (message titles)
};

// A chosen instrument (SelGenerator, SelPowerMeter, SelFieldMeter) or the instrument of a window test.
struct InstrumentView {
    bool chosen = false;
    QString instrName;
    QString fileName;   // driver program name, no filler blanks
    QString instrType;  // "generator", "power meter", "field meter"
    QString busType;
    int comPort = 0;
    double busAddress = 0;
    int switchOffTime = 0;  // s
    QString serialNumbers;  // channel serial numbers joined by "|"
};

// The fields of the open application's settings and display records that the driver link reads.
struct LinkSettings {
    DriverRecord generator;
    DriverRecord meter1;              // conducted power meter, automotive field meter, radiated meter 1
    DriverRecord meter2;              // automotive power meter, radiated second power meter (run snapshot)
    bool meter1IsPowerMeter = false;  // radiated: the measuring instrument is a power meter
    int modIndex = 0;
    double modDepth = 0;  // %
    double testLevel = 0;
    double tolerance = 0;
    bool envImp150 = true;
    double distance = 1;  // m, radiated field over a power reading
    double meter2Distance = 1;
    int meter2ModIndex = 0;
    double pmAttenuationDb = 0;
    double meter2AttenuationDb = 0;
    double genMinLevel = -100, genMaxLevel = 0;  // dBm
    double fwdCouplingDb = 0, revCouplingDb = 0;
    InstrumentView selGenerator, selPowerMeter, selFieldMeter;
};

// What the driver link calls into the run of its application. Each run implements every hook: a run
// that forgets one does not build. Until an application's run lands, its window holds a NoRun.
class RunHooks {
public:
    virtual ~RunHooks() = default;
    // A test or calibration is running: an exit must end it first (abortForExit), and a frequency goes out
    // only then (unless forced). The run's phase answers, never a button's caption.
    virtual bool isRunOn() const = 0;
    // The run is paused (the operator has the bench): a frequency or level it is sent then arms no step.
    virtual bool isPaused() const = 0;
    // The run holds the settings it took at START: from START's first question (its checks, the test
    // information) until it is back at rest, so more than isRunOn. A set-up dialog left open beside the
    // window changes nothing meanwhile (runcore::changeRefusedWhileRunning).
    virtual bool holdsSettings() const = 0;
    // Ends the run as its Abort does, before the drivers are told "EXIT" (a window's or the launcher's
    // exit): RF off, confirmed by its status as every generator command (on failure the
    // communication-error path ends the run), the run's timers off, the window unlocked. A calibration
    // in progress keeps its vector as after a finished position.
    virtual void abortForExit() = 0;
    // The window's or the launcher's exit is asked while the run is on: the run is held for the question as
    // its Abort's question holds it (paused, RF off: runcore::holdForExitQuestion); OK then ends it
    // (abortForExit), Cancel leaves it paused.
    virtual void holdForExitQuestion() = 0;
    // The run replays a level table instead of levelling (RadIsTableLevelRun ...).
    virtual bool isTableLevelRun() const = 0;
    virtual void endRun() = 0;                       // CondEndRun, AutoEndRun, RadEndRun(True)
    virtual void unlockControls() = 0;               // LockFormControls restoring, KeepEnabledNames
    virtual void setPause() = 0;                     // the window's public setPause
    virtual void setDWell2StepEnabled(bool on) = 0;  // conducted window's method of that name
    virtual void makeTableAnyway() = 0;              // radiated calibration: save the vector, make the table
    virtual void showReverseFrame(bool shown) = 0;   // ShowReverseFrame with the application's display record
    // A reading the meter's driver refuses goes back to the run, whose step stops on it (a test pauses,
    // a calibration stops, each telling which meter said what), rather than to the communication-error
    // routine as a meter fault.
    virtual bool takesRefusedReading() const = 0;
};

// The run of a window whose run has not landed yet, and of the link while no window is open: no run is
// ever on and none replays a table; ending the run unlocks the window's controls.
class NoRun final : public RunHooks {
public:
    explicit NoRun(std::function<void()> unlockControls = {}) : unlock_(std::move(unlockControls)) {}
    bool isRunOn() const override { return false; }
    bool isPaused() const override { return false; }
    bool holdsSettings() const override { return false; }
    void abortForExit() override {}
    void holdForExitQuestion() override {}
    bool isTableLevelRun() const override { return false; }
    void endRun() override { unlockControls(); }
    void unlockControls() override {
        if (unlock_) unlock_();
    }
    void setPause() override {}
    void setDWell2StepEnabled(bool) override {}
    void makeTableAnyway() override {}
    void showReverseFrame(bool) override {}
    bool takesRefusedReading() const override { return false; }

private:
    std::function<void()> unlock_;
};

// The application's main window as the driver link addresses it: controls by name (the list and its
// check are in windowadapter.h; FormLinkWindow implements this interface on a window built from a
// control table) and the run the window holds.
class LinkWindow {
public:
    virtual ~LinkWindow() = default;
    virtual LinkSettings settings() const { return {}; }
    virtual void setStatus(const QString& /*text*/) {}  // SetStatus (both status labels)
    virtual QString caption(const QString& /*control*/) const { return {}; }
    virtual void setCaption(const QString& /*control*/, const QString& /*text*/) {}
    virtual void setText(const QString& /*control*/, int /*index*/, const QString& /*text*/) {}
    virtual void setPressed(const QString& /*button*/, bool /*pressed*/) {}
    virtual bool isEnabled(const QString& /*control*/) const { return false; }  // timers too
    virtual void setEnabled(const QString& /*control*/, bool /*on*/) {}
    virtual void setInterval(const QString& /*timer*/, int /*ms*/) {}
    virtual void setBackColor(const QString& /*control*/, int /*paletteColour*/) {}  // QBColor number
    virtual bool optionValue(const QString& /*option*/, int /*index*/) const { return false; }
    virtual void focus(const QString& /*control*/) {}
    virtual void setWaitCursor(bool /*on*/) {}
    // The run of the application; a window without one answers a NoRun.
    virtual RunHooks& run() { return idleRun_; }

private:
    NoRun idleRun_;
};

// What a generator command tells its caller.
enum class [[nodiscard]] Outcome{
    Done,      // the command ran (it may have been refused, as by the interlock, without ending the run)
    RunEnded,  // the communication-error routine (or the power limit) ended the run: the step stops here
};


struct LinkServices {
    std::function<void(double ms)> wait;  // fixed delay, never processes events
    std::function<void()> yield;          // let the event loop run once
    std::function<qint64()> nowMs;        // monotonic
    std::function<int(const QString& text, int flags, const QString& title)> msgBox;  // title "" = default
    std::function<void(const QString& line)> debugLog;                                // \Temp\Log4Debug.txt
    std::function<double()> random;                                                   // uniform in [0, 1)
    std::function<QString()> programFolder;
    std::function<QStringList()> ownArguments;  // the test program's own arguments
    // Starts a driver program; `started` receives the handle that can end that very process.
    std::function<bool(const QString& program, const QStringList& args, exchange::StartedProcess* started)>
        startProgram;
    int driverStartTimeoutMs = 10000;  // a started driver's time to come up
    // The time a driver has to answer a link, poke or request of a client box before it fails with 286
    // (50 s; a test of a silent driver shortens it). A box given its own time-out keeps that one.
    int linkTimeoutMs = 50000;
    // The running test's event log, which adds its entries to the report: a fault a resend cured is noted
    // there in one line. By default the event log registered with setEventLog (the shell's, where the
    // program has one); a test records the lines itself.
    std::function<void(const QString& line)> eventLog;
};

// The process-wide services (defaults: real clock, event loop, program folder, process start; message
// boxes and the debug log go nowhere until the program wires them).
LinkServices& services();
// Back to the defaults.
void resetServices();

// The event log the default service writes to. The shell registers its own (shell/eventlog.h); it is kept
// across resetServices, as it belongs to the program, not to a run.
void setEventLog(std::function<void(const QString& line)> log);

}  // namespace tarvo::driverlink
