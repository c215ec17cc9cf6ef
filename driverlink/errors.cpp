// Telling the drivers "EXIT", the exit with RF off, and the communication-error routine that ends a run.
#include "driverlink/driverlink_p.h"

namespace tarvo::driverlink {

namespace {

struct ExitStep {
    const char* box;
    qint16 GlobalStore::*flag;
};

// Added to the communication-error message when the generator did not acknowledge RF off.
const QString RfOffNotConfirmedText =
    QStringLiteral("RF OFF was not confirmed by the generator: switch its RF output off.");

// The order in which each application tells its drivers to exit.
const std::vector<ExitStep>& exitSteps(App app) {
    static const std::vector<ExitStep> cond{{"TxtPMExpander", &GlobalStore::PmDriverOk},
                                            {"TxtExpander", &GlobalStore::GenDriverOk}};
    static const std::vector<ExitStep> autom{{"TxtPMExpander", &GlobalStore::MeterDriverOk},
                                             {"TxtPM2Expander", &GlobalStore::PmDriverOk},
                                             {"TxtExpander", &GlobalStore::GenDriverOk}};
    static const std::vector<ExitStep> rad{{"TxtPMExpander", &GlobalStore::MeterDriverOk},
                                           {"TxtExpander", &GlobalStore::GenDriverOk},
                                           {"TxtPM2Expander", &GlobalStore::Pm2DriverOk}};
    switch (app) {
        case App::Conducted: return cond;
        case App::Automotive: return autom;
        case App::Radiated: return rad;
    }
    return cond;
}

}  // namespace

void DriverLink::exitDrivers() {
    ++exitsTold_;
    for (const ExitStep& step : exitSteps(app_)) {
        ClientBox& box = boxes_.box(QString::fromLatin1(step.box));
        box.setText(QStringLiteral("EXIT"));
        qint16& flag = store().*(step.flag);
        if (isSet(flag)) {
            box.poke();  // a driver already gone is simply skipped
            services().yield();
        }
        flag = 0;
    }
    if (app_ == App::Radiated) window_->setEnabled(QStringLiteral("TimerProbe"), false);
}

bool DriverLink::passEvents() {
    const int exits = exitsTold_;
    services().yield();
    if (exitsTold_ == exits) return true;
    ++runEndings_;
    return false;
}

void DriverLink::exitWithRfOff() {
    endRunWithRfOff();
    exitDrivers();
}

void DriverLink::endRunWithRfOff() {
    RunHooks& run = window_->run();
    if (run.isRunOn()) run.abortForExit();
    // Whatever the run's end did, RF that is on as far as the link knows goes off, confirmed by its
    // status (a failure takes the communication-error path, which tells the operator).
    // The exit goes on either way: a failure has taken the communication-error path.
    if (isSet(rfState()) && isSet(store().GenDriverOk)) (void)rfOff();
}

void DriverLink::communicationError(const QString& title, const QString& message) {
    // One routine at a time: a failure met while it runs (its own RF off, a timer under its message
    // box) is already being handled; the command that met it still tells its caller the run has ended.
    ++runEndings_;
    if (inErrorRoutine_) return;
    inErrorRoutine_ = true;
    const QString timer = QStringLiteral("TimerLoggin");
    const bool loggingWasOn = window_->isEnabled(timer);
    if (loggingWasOn) window_->setEnabled(timer, false);
    const QString text = message.isEmpty()
                             ? QStringLiteral("Instruments comunication error is occurred.\r\nTest will be aborted")
                             : message;
    rfOffUnconfirmed_ = false;
    (void)rfOff();  // this routine is the failure path: an RF off it cannot confirm is told below
    services().msgBox(rfOffUnconfirmed_ ? text + QStringLiteral("\r\n") + RfOffNotConfirmedText : text,
                      vbCritical | vbOKOnly, title);
    if (loggingWasOn) window_->setEnabled(timer, true);
    GlobalStore& g = store();
    switch (app_) {
        case App::Conducted:
            if (isSet(g.MeasureActive)) {
                if (!isSet(g.ManualMeasure)) {
                    window_->run().unlockControls();
                    if (g.TestMethod == 0 || g.TestMethod == 4) {
                        window_->setEnabled(QStringLiteral("cmdLimitsSetup"), false);
                        window_->run().setDWell2StepEnabled(false);
                    }
                    window_->run().endRun();
                }
                exitDrivers();
            }
            break;
        case App::Automotive:
            if (isSet(g.MeasureActive)) {
                if (!isSet(g.ManualMeasure)) window_->run().endRun();
                exitDrivers();  // the end of the run has told them already when it ran; this sends nothing twice
            }
            break;
        case App::Radiated:
            if (isSet(g.SatTestRunning)) {
                g.SatTestRunning = kFalse;
            } else if (isSet(g.SweepActive)) {
                if (!isSet(g.ManualMeasure)) {
                    window_->run().unlockControls();
                    if (isSet(g.MakingTable) &&
                        services().msgBox(QStringLiteral("Make a table anyway?"), vbQuestion | vbOKCancel,
                                          QStringLiteral("ABORT Calibrate")) == vbOK)
                        window_->run().makeTableAnyway();
                    window_->run().endRun();
                }
                exitDrivers();
            }
            break;
    }
    inErrorRoutine_ = false;
}

}  // namespace tarvo::driverlink
