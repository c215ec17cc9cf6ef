#pragma once
// What the driver link needs of the test windows, the runs and the platform. The main windows and
// their runs implement LinkWindow; the program wires LinkServices to the clock, the dialog service and
// the debug log. Tests use recording stand-ins.

#include "platform/forms/vbconstants.h"

#include <QString>
#include <QStringList>

#include <functional>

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

// The application's main window and its run, as the driver link addresses them (controls by name):
//   captions read      cmdExec ("Abort" = a run is on), cmdPause ("Pause" = not paused), lbMonitorMeas
//   captions written   lbCurrFreq lbCurrLevel lbFwdMeas lbRevMeas lbMonitorMeas cmdRF cmdMod
//   texts written      tbMakeFreq tbMakeLevel tbMakeMonitor tbMakePM(0/1) tbMakeForward tbMakeReverse
//   enabled            TimerDwell TimerContinue TimerProbe TimerLoggin cmdPause cmdLimitsSetup lbMonitorMeas
//   others             TimerProbe interval, lbRevMeas back colour, optdBm(1), focus to cmdPause
class LinkWindow {
public:
    virtual ~LinkWindow() = default;
    virtual LinkSettings settings() const { return {}; }
    virtual void setStatus(const QString& /*text*/) {}  // SetStatus (both status labels)
    virtual void setPause() {}                          // the window's public setPause
    virtual QString caption(const QString& /*control*/) const { return {}; }
    virtual void setCaption(const QString& /*control*/, const QString& /*text*/) {}
    virtual void setText(const QString& /*control*/, int /*index*/, const QString& /*text*/) {}
    virtual void setPressed(const QString& /*button*/, bool /*pressed*/) {}
    virtual bool isEnabled(const QString& /*control*/) const { return false; }  // timers too
    virtual void setEnabled(const QString& /*control*/, bool /*on*/) {}
    virtual void setInterval(const QString& /*timer*/, int /*ms*/) {}
    virtual void setBackColor(const QString& /*control*/, int /*paletteColour*/) {}
    virtual bool optionValue(const QString& /*option*/, int /*index*/) const { return false; }
    virtual void focus(const QString& /*control*/) {}
    virtual void setWaitCursor(bool /*on*/) {}
    virtual void showReverseFrame(bool /*shown*/) {}
    // Read-out texts and the chosen current probe (the instrument model's helpers).
    virtual QString formatVoltage(double volts) const;
    virtual QString formatCurrent(double amperes) const;
    virtual double probeFactorDb(double /*mhz*/) const { return 0; }
    // Run hooks.
    virtual bool isTableLevelRun() const { return false; }
    virtual void resetLevelWindow() {}
    virtual void endRun() {}          // CondEndRun, AutoEndRun, RadEndRun(True)
    virtual void unlockControls() {}  // LockFormControls restoring, KeepEnabledNames
    virtual void setDWell2StepEnabled(bool /*on*/) {}
    virtual void makeTableAnyway() {}  // radiated calibration: save the vector, make the table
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
    std::function<bool(const QString& program, const QStringList& args, qint64* pid)> startProgram;
    int driverStartTimeoutMs = 10000;  // a started driver's time to come up
};

// The process-wide services (defaults: real clock, event loop, program folder, process start; message
// boxes and the debug log go nowhere until the program wires them).
LinkServices& services();
// Back to the defaults.
void resetServices();

}  // namespace tarvo::driverlink
