// Telling the drivers "EXIT", the exit with RF off, the communication-error routine that ends a run, and
// the notes of faults a resend cured.
#include "driverlink/driverlink_p.h"

#include "platform/exchange/errors.h"

#include <QScopedValueRollback>
#include <QTime>

#include <algorithm>

namespace tarvo::driverlink {

namespace {

// RF off that the generator does not confirm is sent again this many times, none begun when it could not
// end within the window (counted from the first RF off).
constexpr int kRfOffRetries = 3;
constexpr qint64 kRfOffWindowMs = 3000;

// The longest wait for a driver's reply to the question what its instrument said.
constexpr int kDriverReplyWaitMs = 2000;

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

int DriverLink::tellExit(ClientBox& box) {
    box.setText(QStringLiteral("EXIT"));
    const QString driver = box.linkTopic().section(QLatin1Char('|'), 0, 0);
    if (box.isLinked() && driverHeldElsewhere(driver)) return exchange::ErrNoChannel;
    return box.poke();
}

void DriverLink::exitDrivers() {
    ++exitsTold_;
    toldExit_ = true;
    for (const ExitStep& step : exitSteps(app_)) {
        ClientBox& box = boxes_.box(QString::fromLatin1(step.box));
        box.setText(QStringLiteral("EXIT"));
        qint16& flag = store().*(step.flag);
        // unlinked before it hears "EXIT": nothing that runs while it goes sends it another command
        const bool linked = isSet(flag);
        flag = 0;
        if (linked) {
            tellExit(box);  // a driver already gone is simply skipped
            services().yield();
        }
    }
    letGoOfDrivers();        // the bench is free for another program
    frequencyTold_.fill(0);  // a meter driver that comes back is a new program
    lastReadings_.fill(QString());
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

void DriverLink::holdRunForExitQuestion() {
    RunHooks& run = window_->run();
    if (run.isRunOn()) run.holdForExitQuestion();
}

void DriverLink::endRunUnattended(const QString& why) {
    const QScopedValueRollback<std::optional<QString>> ending(unattendedEnding_, why);
    RunHooks& run = window_->run();
    if (run.isRunOn()) run.abortForExit();
}

void DriverLink::communicationError(const QString& title, const QString& message) {
    if (message.isEmpty())
        driverFault({.driver = genName(), .title = title});
    else
        errorRoutine(title, message, nullptr);
}

void DriverLink::driverFault(const Fault& fault) { errorRoutine(fault.title, fault.message, &fault); }

DriverReply DriverLink::driverReply(const QString& driver, int err, const QString& status) const {
    DriverReply reply;
    if (!exchangeErrorTellsReply(err, &reply))
        reply = askDriverStatus(driver.trimmed() + QStringLiteral("|FORM1"),
                                std::min(services().linkTimeoutMs, kDriverReplyWaitMs));
    reply.status = status;
    return reply;
}

void DriverLink::noteCuredResend(const QString& driver, const DriverReply& fault) {
    const QString line = curedResendLine(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), driver, fault);
    window_->setStatus(line);
    services().eventLog(line);
}

// RF off, and while the generator answers without confirming it, RF off again: the driver connects anew
// to its instrument on its next command. A try is begun only when it can end within the window, judged
// by the one before.
void DriverLink::switchRfOffForTheBox() {
    const qint64 start = services().nowMs();
    const int exits = exitsTold_;
    rfOffUnconfirmed_ = false;
    (void)rfOff();  // this routine is the failure path: an RF off it cannot confirm is told in its box
    qint64 lastTryMs = services().nowMs() - start;
    for (int retry = 0; retry < kRfOffRetries; ++retry) {
        if (!rfOffUnconfirmed_ || !isSet(store().GenDriverOk) || exitsTold_ != exits) return;
        const qint64 begun = services().nowMs();
        if (begun - start + lastTryMs > kRfOffWindowMs) return;
        const DriverReply refused = driverReply(genName());
        rfOffUnconfirmed_ = false;
        (void)rfOff();
        lastTryMs = services().nowMs() - begun;
        if (!rfOffUnconfirmed_) noteCuredResend(genName(), refused);
    }
}

// Modulation off after RF off, as at every end of a run; a generator that did not take RF off is not
// asked again.
void DriverLink::switchModulationOffForTheBox() {
    if (rfOffUnconfirmed_ || !isSet(store().GenDriverOk)) return;
    (void)modOff();
}

void DriverLink::errorRoutine(const QString& title, const QString& message, const Fault* fault) {
    // One routine at a time: a failure met while it runs (its own RF off, a timer under its message
    // box) is already being handled; the command that met it still tells its caller the run has ended.
    ++runEndings_;
    if (inErrorRoutine_) return;
    // The drivers were told "EXIT" (the run's end, an exit) and none linked since: a driver that fails now is
    // one going as told, and the end under way is the run's one end (no box, no second end, no table again).
    if (toldExit_) {
        debugLine(traits_.prefix + QStringLiteral("after EXIT: ") + title);
        return;
    }
    inErrorRoutine_ = true;
    // The driver's reply is asked first: RF off replaces what the generator's driver holds.
    const QString driverLine =
        fault ? faultLine(fault->driver, driverReply(fault->driver, fault->err, fault->status)) : QString();
    const QString timer = QStringLiteral("TimerLoggin");
    const bool loggingWasOn = window_->isEnabled(timer);
    if (loggingWasOn) window_->setEnabled(timer, false);
    QString text = message.isEmpty()
                       ? QStringLiteral("Instruments comunication error is occurred.\r\nTest will be aborted")
                       : message;
    switchRfOffForTheBox();
    switchModulationOffForTheBox();
    if (!driverLine.isEmpty()) text += QStringLiteral("\r\n") + driverLine;
    // A generator whose device check never got through to it cannot have been switched on since: its
    // unconfirmed RF off says nothing of its output.
    if (rfOffUnconfirmed_ && !generatorUnreached_) text += QStringLiteral("\r\n") + RfOffNotConfirmedText;
    const QScopedValueRollback<QString> telling(failureEndingRun_, text);
    services().msgBox(text, vbCritical | vbOKOnly, title);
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
