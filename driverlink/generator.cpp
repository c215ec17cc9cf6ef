// Generator commands: frequency and level with their status, modulation, RF, interlock, clear.
#include "driverlink/driverlink_p.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QScopeGuard>
#include <QScopedValueRollback>

#include "driverlink/replies.h"
#include "model/levelling.h"
#include "model/numtext.h"
#include "platform/exchange/errors.h"

namespace tarvo::driverlink {

namespace {

const QString kBlanks20 = QString(20, QLatin1Char(' '));

QString seconds(qint64 ms) { return QString::number(static_cast<double>(ms) / 1000.0, 'f', 3); }

}  // namespace

// One transfer of a frequency or level: poke the value box, request the status box and test it,
// tried up to the application's number of attempts.
struct DriverLink::Transfer {
    QString box;          // value box poked ("TxtFreq", "TxtPMExpander" ...)
    QString status;       // status box requested
    QString tag;          // "Gen" or "PM" in the debug text
    bool pokeOnlyLinked;  // generator boxes are poked only while GenDriverOk is set
    qint16* flag;         // the link flag of the driver
    QString driver;       // the driver's name, for its reply
    int counter = 0;
    bool cut = false;        // the drivers were told "EXIT" while the transfer yielded
    int err = 0;             // the exchange error of the last attempt
    QString failedStatus{};  // the status of the last attempt, when it failed
};

QString DriverLink::genName() const { return window_->settings().generator.driverName; }

// A transfer of a generator value, tested on the generator's status.
DriverLink::Transfer DriverLink::generatorTransfer(const QString& box) const {
    return {box, QStringLiteral("TxtOk"), QStringLiteral("Gen"), true, &store().GenDriverOk, genName()};
}

void DriverLink::debugLine(const QString& line) const {
    if (traits_.debugLines) services().debugLog(line);
}

float DriverLink::lastSentFrequency() const { return haveSentFreq_ ? lastSentFreq_ : store().CurFreq; }

// Sends a text to a generator box: the text is set, poked only while the generator is linked, then
// the event loop runs once.
int DriverLink::sendGen(const QString& box, const QString& text, bool yieldAfter) {
    ClientBox& b = boxes_.box(box);
    b.setText(text);
    int err = 0;
    if (isSet(store().GenDriverOk)) err = b.poke();
    if (yieldAfter) passEvents();
    return err;
}

// The error rule of the short commands: a debug line (conducted); a driver that does not answer or has
// gone away ends the run through the communication-error routine. True when the command must stop.
bool DriverLink::commandFailed(const QString& proc, int err) {
    if (err == 0) return false;
    debugLine(traits_.prefix + proc + QStringLiteral(": Err=") + QString::number(err));
    if (err == exchange::ErrTimeout || err == exchange::ErrPeerQuit) {
        if (inErrorRoutine_) {
            store().GenDriverOk = 0;  // RF off inside the routine: nothing more is sent to that driver
        } else {
            const bool radiatedClear = app_ == App::Radiated && proc == QLatin1String("GENCLEAR");
            driverFault({.driver = genName(),
                         .title = radiatedClear ? window_->settings().selGenerator.instrName : genName(),
                         .err = err});
        }
    }
    return true;
}

void DriverLink::generatorFault(int err, const QString& status) {
    driverFault({.driver = genName(), .title = genName(), .err = err, .status = status});
}

// One attempt after another until the status passes or the attempts run out. The debug text grows as
// the conducted copy writes it. An attempt that passes after one that failed is noted with the driver's
// reply to the one that failed.
bool DriverLink::attemptTransfer(Transfer& t, QString& debug, const Transfer* other, bool withMeterCount) {
    std::optional<DriverReply> refused;
    for (;;) {
        ++t.counter;
        t.failedStatus.clear();
        ClientBox& box = boxes_.box(t.box);
        int err = 0;
        if (!t.pokeOnlyLinked || isSet(store().GenDriverOk)) {
            if (!t.pokeOnlyLinked && !isSet(*t.flag))
                err = exchange::ErrNoChannel;  // an unlinked meter box is not poked with its old text
            else
                err = box.poke();
        }
        if (err == 0) {
            if (!passEvents()) {
                t.cut = true;
                return false;
            }
            debug += t.tag + QStringLiteral(" LinkRequest\t");
            ClientBox& status = boxes_.box(t.status);
            err = status.request();
            if (err == 0) {
                if (!commandStatusFails(status.text())) {
                    if (t.flag == &store().GenDriverOk) generatorUnreached_ = false;
                    debug += QStringLiteral("ok\t");
                    t.counter = 0;
                    if (refused) noteCuredResend(t.driver, *refused);
                    return true;
                }
                t.failedStatus = status.text();
                debug += t.tag + QStringLiteral(" GoTo hell:") +
                         startNumber(leadingNumber(model::fixedDecimal(status.text()))) + QStringLiteral("\t");
            }
        }
        // A driver that has gone, or has not answered within the time-out, is not asked again.
        t.err = err;
        const bool driverLost = err == exchange::ErrTimeout || err == exchange::ErrPeerQuit;
        if (!driverLost && t.counter <= 3 && t.counter < traits_.freqAttempts) {
            refused = driverReply(t.driver, err, t.failedStatus);
            debug += QStringLiteral("Hell: iter") + t.tag + QStringLiteral("=") + QString::number(t.counter);
            continue;
        }
        if (traits_.debugLines) {
            const bool gen = t.tag == QLatin1String("Gen");
            debug += QStringLiteral("Hell: iterGen=") + QString::number(gen ? t.counter : (other ? other->counter : 0));
            if (withMeterCount)
                debug += QStringLiteral(", iterPM=") + QString::number(gen ? (other ? other->counter : 0) : t.counter) +
                         QStringLiteral(" e fermo tutto.");
        }
        return false;
    }
}

bool DriverLink::runStepsOn() const {
    RunHooks& run = window_->run();
    return run.isRunOn() && !run.isPaused();
}

// After a new frequency or level the run's timers take the next step, unless no run is on or it is
// paused (a continue sends its frequency and level before RF is on: no step of it runs before then).
void DriverLink::handStepBack(bool afterLevel) {
    if (!runStepsOn()) return;
    if (afterLevel) {
        if (!window_->run().isTableLevelRun()) window_->setEnabled(QStringLiteral("TimerProbe"), true);
        return;
    }
    if (window_->run().isTableLevelRun()) {
        window_->setEnabled(QStringLiteral("TimerDwell"), true);
        return;
    }
    store().CoarseStep = 1;
    window_->setInterval(QStringLiteral("TimerProbe"), 1000);
    window_->setEnabled(QStringLiteral("TimerProbe"), true);
}

bool DriverLink::meterTakesFrequency(Meter meter, bool second) const {
    const LinkSettings s = window_->settings();
    const QString& name = (meter == Meter::One ? s.meter1 : s.meter2).driverName;
    auto any = [&name](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(), [&name](const char* w) { return hasModelWord(name, w); });
    };
    switch (app_) {
        case App::Conducted:
            return meter == Meter::One && any({"RSNRP6A", "RSNRPZ92", "M42"}) && !window_->run().isTableLevelRun();
        case App::Automotive:
            if (meter == Meter::Two) return any({"M42"}) && !window_->run().isTableLevelRun();
            return store().testMethod() == model::TestMethod::MakeStriplineTable && any({"Lz", "K77"}) &&
                   !window_->run().isTableLevelRun();
        case App::Radiated:
            if (second) return meter == Meter::Two && any({"Hx75", "M42", "Lz", "K77"});
            return meter == Meter::One &&
                   ((s.selFieldMeter.chosen && isSet(store().MakingTable)) || s.selPowerMeter.chosen) &&
                   any({"Hx75", "M42", "Lz", "K77"});
    }
    return false;
}

Outcome DriverLink::setFreq(float mhz, bool force) {
    return watched([&] { sendFrequency(mhz, force, false); });
}

Outcome DriverLink::setFreq2(float mhz) {
    return watched([&] { sendFrequency(mhz, false, true); });
}

void DriverLink::sendFrequency(float mhz, bool force, bool second) {
    const qint64 t0 = services().nowMs();
    QString debug = traits_.prefix + QStringLiteral("SetFreq -> ");
    const bool running = window_->run().isRunOn();
    const bool radSat = app_ == App::Radiated && isSet(store().SatTestRunning);
    if (!running && !force && !radSat) {
        window_->setEnabled(QStringLiteral("TimerDwell"), false);
        if (app_ == App::Radiated) window_->setEnabled(QStringLiteral("TimerContinue"), false);
        return;
    }
    if (interlockHoldsSettingBack()) {
        handStepBack(false);  // the step's next tick stops it
        return;
    }
    if (app_ != App::Radiated && window_->isEnabled(QStringLiteral("cmdPause")))
        window_->focus(QStringLiteral("cmdPause"));
    const QString text = frequencyText(mhz);
    window_->setStatus(QStringLiteral("Sending Frequency "));
    window_->setCaption(QStringLiteral("lbCurrFreq"), text);
    window_->setText(QStringLiteral("tbMakeFreq"), -1, text);
    boxes_.box(QStringLiteral("TxtFreq")).setText(text);
    debug += QStringLiteral("Gen. freq.:") + text + QStringLiteral("\t");
    lastSentFreq_ = mhz;
    haveSentFreq_ = true;
    ++frequencySends_;

    Transfer gen = generatorTransfer(QStringLiteral("TxtFreq"));
    const bool sent = attemptTransfer(gen, debug, nullptr, true);
    noteSetting(sent);
    if (!sent) {
        debugLine(debug);
        if (!gen.cut) generatorFault(gen.err, gen.failedStatus);
        return;
    }
    // The meters that need the frequency, in the application's order.
    const std::vector<Meter> meters = app_ == App::Automotive ? std::vector<Meter>{Meter::Two, Meter::One}
                                      : second                ? std::vector<Meter>{Meter::Two}
                                                              : std::vector<Meter>{Meter::One};
    for (Meter m : meters) {
        if (!meterTakesFrequency(m, second)) continue;
        const MeterRole role = meterRole(m);
        qint16& flag = meterFlag(m);
        if (!isSet(flag)) {
            window_->setStatus(QStringLiteral("Running DDE "));
            const int errorsBefore = runEndings_;
            chkMeterDriver(m);
            if (runEndings_ != errorsBefore) return;  // reported and the run ended
        }
        const float told = lastSentFrequency();
        if (isSet(flag)) boxes_.box(role.command).setText(meterFrequencyCommand(told));
        Transfer pm{role.command, role.status, QStringLiteral("PM"), false, &flag, role.record.driverName};
        if (!attemptTransfer(pm, debug, &gen, true)) {
            debugLine(debug);
            if (!pm.cut) meterFault(m, pm.err, pm.failedStatus);
            return;
        }
        if (isSet(flag)) frequencyTold_[static_cast<size_t>(role.group)] = told;
    }
    if (!second && !askInterlockAhead()) return;
    handStepBack(false);
    if (traits_.resetWindowAfterFreq && runStepsOn() && !window_->run().isTableLevelRun() && !second)
        model::ResetLevelWindow();
    window_->setStatus(QStringLiteral("Frequency Sent"));
    if (traits_.debugLines) {
        debug += QStringLiteral(" Elapsed time = ") + seconds(services().nowMs() - t0) + QStringLiteral("s");
        debugLine(debug);
    }
}

Outcome DriverLink::setLevel(float dbm) {
    return watched([&] { sendLevel(dbm); });
}

Outcome DriverLink::setLevelInterlockAsked(float dbm) {
    return watched([&] { sendLevel(dbm, true); });
}

void DriverLink::sendLevel(float dbm, bool interlockAsked) {
    const LinkSettings s = window_->settings();
    QString debug = traits_.prefix + QStringLiteral("SetLevel -> ");
    if (traits_.powerLimit && dbm > static_cast<float>(s.genMaxLevel)) {
        stopAtPowerLimit();
        return;
    }
    if (!std::isfinite(dbm)) {
        // A level that is no number would reach the generator as "-1.#IND" or "-1.#INF", read there as
        // -1 dBm: it is never sent, and the run ends with RF off.
        generatorFault();
        return;
    }
    const int errorsBefore = runEndings_;
    if (interlockHoldsLevelBack(interlockAsked)) return;
    if (runEndings_ != errorsBefore) return;
    const QString readout = levelReadout(dbm);
    debug += QStringLiteral("Gen. Level:") + readout + QStringLiteral("\t");
    window_->setStatus(QStringLiteral("Sending Level "));
    window_->setCaption(QStringLiteral("lbCurrLevel"), readout);
    window_->setText(QStringLiteral("tbMakeLevel"), -1, readout);
    boxes_.box(QStringLiteral("TxtLevel")).setText(levelItemText(dbm));
    lastSentLevel_ = dbm;
    settleWait(traits_.waitBeforeLevelMs);
    Transfer gen = generatorTransfer(QStringLiteral("TxtLevel"));
    const bool ok = attemptTransfer(gen, debug, nullptr, false);
    noteSetting(ok);
    debugLine(debug);
    if (!ok) {
        if (!gen.cut) generatorFault(gen.err, gen.failedStatus);
        return;
    }
    // RF on after the level; with RF on already it would only ask the interlock the step has just asked
    // (or asks after the level, its answer taken at the step's next check)
    const bool askedAlready = interlockAsked || overlapInterlock_;
    if (traits_.rfOnAfterLevel && !(askedAlready && isSet(rfState()))) {
        if (rfOn() == Outcome::RunEnded) return;
    }
    if (!askInterlockAhead()) return;
    handStepBack(true);
    window_->setStatus(QStringLiteral("Level Sent"));
}

bool DriverLink::levelHeldBack(bool interlockOpen) {
    if (interlockOpen && (overlapInterlock_ || app_ == App::Radiated)) handStepBack(true);  // the next tick stops it
    return interlockOpen;
}

bool DriverLink::interlockHoldsLevelBack(bool askedAlready) {
    if (overlapInterlock_) return levelHeldBack(interlockHoldsSettingBack());
    return levelHeldBack(!askedAlready && app_ != App::Automotive && checkILok());
}

Outcome DriverLink::askInterlockAsLevel() {
    return watched([&] { (void)levelHeldBack(overlapInterlock_ ? interlockHoldsSettingBack() : checkILok()); });
}

// The automotive power limit: a level above the generator's upper limit stops the run unsent.
void DriverLink::stopAtPowerLimit() {
    ++runEndings_;
    (void)rfOff();  // the run stops here whatever the RF off met: a failure has told the operator itself
    const QScopedValueRollback<QString> telling(
        failureEndingRun_, withReadings(QStringLiteral("Power limit reached, the test will be stopped.")));
    services().msgBox(failureEndingRun_, vbCritical, QStringLiteral("Tarvo Fendra"));
    if (!isSet(store().MeasureActive)) return;
    if (!isSet(store().ManualMeasure)) window_->run().endRun();
    exitDrivers();
}

float DriverLink::startLevel() const {
    const LinkSettings s = window_->settings();
    const float minLevel = static_cast<float>(s.genMinLevel);
    if (s.selPowerMeter.chosen && s.selPowerMeter.fileName.toUpper().contains(QLatin1String("DUMMY")))
        return minLevel / 2;
    if (app_ == App::Automotive && (store().testMethod() == model::TestMethod::Stripline ||
                                    store().testMethod() == model::TestMethod::MakeStriplineTable))
        return std::max(minLevel + 1.0f, store().LastCalLevel - 20.0f);
    return minLevel;
}

QString DriverLink::setSwitchOffTime() {
    const LinkSettings s = window_->settings();
    const QString ok = QStringLiteral("Device OK");
    const QString failed = app_ == App::Radiated ? QStringLiteral("Switch OFF Time settings error")
                                                 : QStringLiteral(" Switch OFF Time settings error");
    const QString& name = app_ == App::Radiated ? s.selFieldMeter.fileName : s.meter1.driverName;
    if (!s.selFieldMeter.chosen || !hasModelWord(name, QStringLiteral("Hx75"))) return ok;
    ClientBox& cmd = boxes_.box(QStringLiteral("TxtPMExpander"));
    if (!isSet(store().MeterDriverOk)) return failed;  // never poke an unlinked box with its old text
    cmd.setText(switchOffCommand(s.selFieldMeter.switchOffTime));
    if (cmd.poke() != 0) return failed;
    services().yield();
    ClientBox& status = boxes_.box(QStringLiteral("TxtPMOk"));
    if (status.request() != 0 || commandStatusFails(status.text())) return failed;
    return ok;
}

// ---- interlock, RF, modulation

void DriverLink::reportInterlock(const QString& statusText, const QString& message, bool fromRfOn) {
    window_->setStatus(statusText + kBlanks20);
    // RF off, confirmed, before the operator is told: the box may stand a long time, and a door shut
    // meanwhile must not bring back a field nobody is levelling
    if ((isSet(store().MeasureActive) || isSet(rfState())) && rfOff() == Outcome::RunEnded) return;
    services().msgBox(message, vbExclamation, QStringLiteral("Tarvo Fendra"));
    qint16& tripped = interlockTripped();
    if (isSet(tripped)) return;
    tripped = kTrue;
    if (!isSet(store().MeasureActive)) return;
    const bool pauseAtOnce = isSet(store().MakingTable) && (fromRfOn || traits_.ilokCalPausesAtOnce);
    if (pauseAtOnce)
        window_->run().setPause();
    else
        store().PauseRequest = kTrue;
}

namespace {

QString interlockBox() { return QStringLiteral("TxtExpander"); }
QString interlockQuestion() { return QStringLiteral("IS_ILOK?"); }

}  // namespace

void DriverLink::setInterlockOverlap(bool on) {
    overlapInterlock_ = on;
    interlockAskedAtMs_.reset();
}

// A failed poke or request of the interlock question: a driver that does not answer (or has gone) ends
// the run; the result is "no interlock".
void DriverLink::interlockQuestionFailed(const QString& debug, int err) {
    if (traits_.debugLines) services().debugLog(debug + QStringLiteral("Err=") + QString::number(err));
    if (err == exchange::ErrTimeout || err == exchange::ErrPeerQuit) {
        if (inErrorRoutine_)
            store().GenDriverOk = 0;
        else
            generatorFault(err);
    }
}

bool DriverLink::askInterlockAhead() {
    if (!overlapInterlock_ || !isSet(store().GenDriverOk)) return true;
    ClientBox& cmd = boxes_.box(interlockBox());
    cmd.setText(interlockQuestion());
    const int err = cmd.poke();
    if (err != 0) {
        interlockQuestionFailed(traits_.prefix + QStringLiteral("CheckILok ahead -> "), err);
        return false;
    }
    if (!passEvents()) return false;
    interlockAskedAtMs_ = services().nowMs();
    return true;
}

bool DriverLink::interlockHoldsSettingBack() {
    if (!overlapInterlock_) return false;
    if (interlockAskedAtMs_) return askInterlock();
    return interlockReported();
}

namespace {

// The driver's box holds an answer to the interlock question ("ILOK", "NO_ILOK"), or the question while
// the driver has not answered yet; anything else is the answer of another command that took the box.
bool holdsInterlockAnswer(const QString& text) {
    return text == interlockQuestion() || text.contains(QLatin1String("ILOK"));
}

}  // namespace

// The answer to the interlock question. Asked ahead after a setting (at `askedAheadAtMs`; its box read
// already), it is taken at once, the settle time having passed since; a driver that has not answered yet
// (its box still holds the question) gets what is left of the prescribed wait. Asked now, it comes after
// the prescribed wait.
int DriverLink::interlockAnswer(ClientBox& cmd, std::optional<qint64> askedAheadAtMs) {
    if (askedAheadAtMs && cmd.text() != interlockQuestion()) return 0;
    const qint64 waited = askedAheadAtMs ? services().nowMs() - *askedAheadAtMs : 0;
    waitMs(int(std::max<qint64>(0, traits_.ilokWaitMs - waited)));
    return cmd.request();
}

bool DriverLink::checkILok() {
    const bool active = askInterlock();
    // overlapped, a question is always out: the next check takes its answer without the wait
    if (!active && overlapInterlock_ && !inErrorRoutine_) (void)askInterlockAhead();
    return active;
}

bool DriverLink::askInterlock() {
    const qint64 t0 = services().nowMs();
    QString debug = traits_.prefix + QStringLiteral("CheckILok -> ");
    ClientBox& cmd = boxes_.box(interlockBox());
    std::optional<qint64> askedAhead = std::exchange(interlockAskedAtMs_, std::nullopt);
    bool active = false;
    if (isSet(store().GenDriverOk)) {
        int err = 0;
        if (askedAhead) {
            // an answer asked ahead that another command's answer took the box from is asked again now
            err = cmd.request();
            if (err == 0 && !holdsInterlockAnswer(cmd.text())) askedAhead.reset();
        }
        if (err == 0 && !askedAhead) {
            cmd.setText(interlockQuestion());
            err = cmd.poke();
            if (err == 0 && !passEvents()) return false;
        }
        if (err == 0) {
            debug += askedAhead ? QStringLiteral("\tLinkPoke ahead") : QStringLiteral("\tLinkPoke ok");
            err = interlockAnswer(cmd, askedAhead);
        }
        if (err != 0) {
            interlockQuestionFailed(debug, err);
            return false;
        }
        debug += QStringLiteral("\tLinkRequest ok");
        const QString answer = cmd.text();
        if (answer.contains(QLatin1String("NO_ILOK"))) {
            interlockTripped() = 0;
        } else if (answer.contains(QLatin1String("ILOK"))) {
            active = true;
            reportInterlock(QStringLiteral("     Interlok event! "), QStringLiteral("The Interlock was activated"),
                            false);
        }
    }
    debugLine(traits_.prefix + QStringLiteral("CheckILok -> Elapsed time = ") + seconds(services().nowMs() - t0) +
              QStringLiteral("s"));
    return active;
}

Outcome DriverLink::rfOn() {
    return watched([&] { switchRfOn(); });
}

void DriverLink::switchRfOn() {
    // The communication-error routine has switched RF off: a run timer that ticks under its message box
    // does not switch it on again.
    if (inErrorRoutine_) return;
    // An RF on met while another one waits (for the driver, or on the interlock's message, with the RF
    // button or a manual meter timer) does nothing: the operator is told once.
    if (switchingRfOn_) return;
    switchingRfOn_ = true;
    auto done = qScopeGuard([this] { switchingRfOn_ = false; });
    const int errorsBefore = runEndings_;
    interlockAskedAtMs_.reset();  // RF goes on only on an answer asked now
    if (askInterlock()) {
        // RF is off while the interlock is open: the RF button comes up, so a manual meter timer that
        // follows the button does not ask (and tell the operator) again at every tick.
        setRfButton(false);
        return;
    }
    if (runEndings_ != errorsBefore) return;
    if (isSet(rfState())) return;
    if (!isSet(store().GenDriverOk)) return;  // nothing would be sent: the RF button stays as it is
    settleWait(traits_.rfOnBeforeMs);
    generatorUnreached_ = false;  // whatever it answers, RF may be on from here
    if (commandFailed(QStringLiteral("RFON"), sendGen(QStringLiteral("TxtRFOnOFF"), QStringLiteral("ON")))) return;
    if (runEndings_ != errorsBefore) return;
    settleAfterPoke(traits_.rfOnAfterMs);
    ClientBox& cmd = boxes_.box(QStringLiteral("TxtExpander"));
    if (commandFailed(QStringLiteral("RFON"), cmd.request())) return;
    const QString answer = cmd.text();
    // "NO_ILOK" is the answer of the question asked before RF on, still in the box when the driver took
    // no new command (its RF item read "ON" already): no refusal
    if (answer.contains(QLatin1String("ILOK")) && !answer.contains(QLatin1String("NO_ILOK"))) {
        reportInterlock(QStringLiteral("Interlok event "), QStringLiteral("The Interlock was activated."), true);
        setRfButton(false);
        return;
    }
    if (answer.startsWith(QLatin1String("Error - "))) {
        // The driver says the generator did not take the command: RF is not on.
        setRfButton(false);
        generatorFault();
        return;
    }
    interlockTripped() = 0;
    setRfButton(true);
    (void)askInterlockAhead();  // overlapped: the step's next check takes its answer
}

void DriverLink::setRfButton(bool on) {
    window_->setPressed(QStringLiteral("cmdRF"), on);
    window_->setCaption(QStringLiteral("cmdRF"), on ? QStringLiteral("RF ON") : QStringLiteral("RF OFF"));
    rfState() = on ? kTrue : kFalse;
}

Outcome DriverLink::rfOff() {
    return watched([&] { switchRfOff(); });
}

void DriverLink::switchRfOff() {
    const int exits = exitsTold_;
    ++rfOffs_;
    interlockAskedAtMs_.reset();  // an answer asked before RF off says nothing of the interlock after it
    waitMs(traits_.rfOffBeforeMs);
    const bool sent = isSet(store().GenDriverOk);
    const int err = sendGen(QStringLiteral("TxtRFOnOFF"), QStringLiteral("OFF"));
    if (err != 0) {
        if (inErrorRoutine_) {
            store().GenDriverOk = 0;  // inside the error routine: swallowed, nothing more goes to that driver
            rfOffUnconfirmed_ = true;
        } else if (commandFailed(QStringLiteral("RFOFF"), err)) {
            return;
        }
    }
    const QString dashes = QStringLiteral("-----");
    window_->setCaption(QStringLiteral("lbMonitorMeas"), dashes);
    window_->setCaption(QStringLiteral("lbFwdMeas"), dashes);
    window_->setCaption(QStringLiteral("lbRevMeas"), dashes);
    window_->setText(
        QStringLiteral("tbMakeMonitor"), -1,
        app_ == App::Radiated ? model::fixedDecimal(window_->caption(QStringLiteral("lbMonitorMeas"))) : QString());
    waitMs(traits_.rfOffAfterMs);
    setRfButton(false);
    if (err == 0 && sent && exitsTold_ == exits && !generatorAcknowledged()) {
        // The generator did not take "OFF": RF may still be on. Inside the error routine this is told
        // with its message; elsewhere it is a communication error of its own, which ends the run.
        debugLine(traits_.prefix + QStringLiteral("RFOFF: not acknowledged"));
        if (inErrorRoutine_)
            rfOffUnconfirmed_ = true;
        else
            generatorFault();
    }
}

Outcome DriverLink::rfOffAnew() {
    return watched([&] {
        if (commandFailed(QStringLiteral("RFOFF"), sendGen(QStringLiteral("TxtRFOnOFF"), QString()))) return;
        switchRfOff();
    });
}

// The status of the last generator command, by the rule of every generator command.
bool DriverLink::generatorAcknowledged() {
    ClientBox& status = boxes_.box(QStringLiteral("TxtOk"));
    if (status.request() != 0) return false;
    if (commandStatusFails(status.text())) return false;
    generatorUnreached_ = false;
    return true;
}

void DriverLink::switchModulation(bool on) {
    const QString proc = on ? QStringLiteral("MODON") : QStringLiteral("MODOFF");
    settleWait(traits_.modOnOffWaitMs);
    if (commandFailed(proc, sendGen(QStringLiteral("TxtModOnOff"), QString()))) return;
    if (commandFailed(proc, sendGen(QStringLiteral("TxtModOnOff"), on ? QStringLiteral("ON") : QStringLiteral("OFF"))))
        return;
    settleAfterPoke(traits_.modOnOffWaitMs);
    window_->setPressed(QStringLiteral("cmdMod"), on);
    window_->setCaption(QStringLiteral("cmdMod"), on ? QStringLiteral("MOD ON") : QStringLiteral("MOD OFF"));
}

Outcome DriverLink::modOn() {
    return watched([&] { switchModulation(true); });
}

Outcome DriverLink::modOff() {
    return watched([&] { switchModulation(false); });
}

Outcome DriverLink::sendModulationWord(int index) {
    return watched([&] { sendModWord(index); });
}

void DriverLink::sendModWord(int index) {
    const QString word = modulationWord(index);
    if (word.isEmpty()) return;
    const QString proc = QStringLiteral("MOD") + word;
    if (index == 6) {
        send1HzPulse();
        return;
    }
    const ModWordWaits& w = traits_.modWordWaits[static_cast<size_t>(index)];
    settleWait(w.beforeMs);
    if (commandFailed(proc, sendGen(QStringLiteral("TxtModIntExt"), word, w.yield))) return;
    settleAfterPoke(w.afterMs);
}

// "1HZPULSE", then the question whether the driver offers it.
void DriverLink::send1HzPulse() {
    const QString proc = QStringLiteral("MOD1HZPULSE");
    waitMs(traits_.pulse1HzBeforeSendMs);
    ClientBox& type = boxes_.box(QStringLiteral("TxtModIntExt"));
    type.setText(QStringLiteral("1HZPULSE"));
    if (!isSet(store().GenDriverOk)) return;
    if (commandFailed(proc, type.poke())) return;
    if (!passEvents()) return;
    waitMs(traits_.pulse1HzBeforeRequestMs);
    ClientBox& cmd = boxes_.box(QStringLiteral("TxtExpander"));
    if (commandFailed(proc, cmd.request())) return;
    if (!cmd.text().contains(QLatin1String("1HZPULSE")))
        services().msgBox(QStringLiteral("       This Driver Does NOT\rSUPPORT 1Hz PULSE Modulation!"), vbExclamation,
                          QString());
}

Outcome DriverLink::setModul(int resend) {
    return watched([&] { sendModul(resend); });
}

void DriverLink::sendModul(int resend) {
    const LinkSettings s = window_->settings();
    if (resend != 0) {
        lastModIndex_ = -1000;
        lastModDepth_ = -1000.0f;
    }
    if (lastModIndex_ != s.modIndex) {
        lastModIndex_ = s.modIndex;
        window_->setStatus(QStringLiteral("Setting Modulation "));
        if (traits_.emptyTypeWordFirst &&
            commandFailed(QStringLiteral("setmodul"), sendGen(QStringLiteral("TxtModIntExt"), QString())))
            return;
        if (s.modIndex == 0) {
            if (modOff() == Outcome::RunEnded) return;
        } else if (s.modIndex >= 1 && s.modIndex <= 12) {
            if (modOn() == Outcome::RunEnded) return;
            if (sendModulationWord(s.modIndex) == Outcome::RunEnded) return;
        }
    }
    const float depth = static_cast<float>(s.modDepth);
    if (s.modIndex != 0 && depth != lastModDepth_) {
        lastModDepth_ = depth;
        window_->setStatus(QStringLiteral("Sending Modulation "));
        boxes_.box(QStringLiteral("TxtModPer")).setText(depthText(depth));
        waitMs(traits_.modOnOffWaitMs);  // the same 200 ms (none in the radiated copy)
        if (commandFailed(QStringLiteral("setmodul"), sendGen(QStringLiteral("TxtModPer"), depthText(depth)))) return;
        window_->setStatus(QStringLiteral("Modulation Sent"));
        waitMs(traits_.modOnOffWaitMs);
    }
}

Outcome DriverLink::genClear() {
    return watched([&] {
        commandFailed(QStringLiteral("GENCLEAR"), sendGen(QStringLiteral("TxtExpander"), QStringLiteral("CLEAR")));
    });
}

bool DriverLink::rfIsOn() const { return isSet(rfState()); }

qint16& DriverLink::rfState() const {
    switch (app_) {
        case App::Radiated: return store().RadRfState;
        case App::Automotive: return store().AutoRfState;
        case App::Conducted: break;
    }
    return store().CondRfState;
}

bool DriverLink::interlockReported() const { return isSet(interlockTripped()); }

qint16& DriverLink::interlockTripped() const {
    switch (app_) {
        case App::Radiated: return store().RadInterlockTripped;
        case App::Automotive: return store().AutoInterlockTripped;
        case App::Conducted: break;
    }
    return store().CondInterlockTripped;
}

}  // namespace tarvo::driverlink
