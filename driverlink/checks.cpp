// Device checks, driver checks and the windows' driver and device tests.
#include "driverlink/driverlink_p.h"

#include "driverlink/replies.h"
#include "platform/exchange/errors.h"

namespace tarvo::driverlink {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Non-yielding waits of one device-test attempt.
struct DeviceTestWaits {
    int beforePoke;     // after relinking the status box
    int beforeRequest;  // after the event-loop pass that follows the poke
    int afterRequest;
};

// All values are milliseconds. A conducted or automotive meter waits 500 + 500 = 1000 ms per
// attempt, so four refused attempts take 4 s of waiting on top of the exchange itself.
DeviceTestWaits deviceTestWaits(App app, TestKind kind) {
    const bool gen = kind == TestKind::Generator;
    switch (app) {
        case App::Conducted: return gen ? DeviceTestWaits{500, 0, 500} : DeviceTestWaits{500, 500, 0};
        case App::Automotive: return gen ? DeviceTestWaits{1000, 0, 0} : DeviceTestWaits{500, 500, 0};
        case App::Radiated: return gen ? DeviceTestWaits{0, 0, 0} : DeviceTestWaits{0, 200, 0};
    }
    return {0, 0, 0};
}

}  // namespace

// Pokes "CHKDEVICE", requests the status box and lets deviceAnswered() judge the text. The result
// is returned and also kept in GenDriverOk, with generatorUnreached_ as its opposite on each path.
int DriverLink::chkDev() {
    ClientBox& cmd = boxes_.box(QStringLiteral("TxtExpander"));
    ClientBox& status = boxes_.box(QStringLiteral("TxtOk"));
    cmd.setText(QStringLiteral("CHKDEVICE"));
    int err = cmd.poke();
    if (err == 0) {
        services().yield();
        err = status.request();
    }
    if (err != 0) {
        debugLine(traits_.prefix + QStringLiteral("ChkDev: Err=") + QString::number(err));
        store().GenDriverOk = 0;
        generatorUnreached_ = true;
        // Only a timeout or a driver that has quit is reported as a fault. Other codes, such as
        // the ErrNoChannel of an unlinked box, just leave the generator marked as not reached.
        if (err == exchange::ErrTimeout || err == exchange::ErrPeerQuit) generatorFault(err);
        return 0;
    }
    const bool answered = deviceAnswered(status.text());
    generatorUnreached_ = !answered;
    store().GenDriverOk = answered ? 1 : 0;
    return store().GenDriverOk;
}

// Restarts a meter's driver: the present one is told to exit, then linkMeter() starts over, and
// its result becomes both the meter's flag and the return value.
int DriverLink::chkMeterDriver(Meter meter) {
    const MeterRole role = meterRole(meter);
    // Taken before the first exchange, so that a run ended by anything in between shows up below
    // as a changed count.
    const int errorsBefore = runEndings_;
    ClientBox& cmd = boxes_.box(role.command);
    const int err = tellExit(cmd);
    if (err != 0) {
        debugLine(traits_.prefix + QStringLiteral("ChkPmDRV: Err=") + QString::number(err));
        // Any other error, and in the radiated application a timeout too, goes no further than the
        // debug line, and the driver is linked again all the same.
        if (err == exchange::ErrTimeout && app_ != App::Radiated) {
            meterFault(meter, err);
            tellExit(cmd);  // "EXIT" is tried once more, never again
        }
    }
    services().yield();
    if (app_ == App::Radiated) waitMs(100);
    services().yield();
    qint16& flag = meterFlag(meter);
    // A communication error has ended the run: the driver is not started again.
    if (runEndings_ != errorsBefore) {
        flag = 0;
        return 0;
    }
    flag = static_cast<qint16>(linkMeter(meter, role.record.driverName));
    return flag;
}

// inst counts only in the radiated application. The other two link the generator without it and
// take the meters' driver names from the window's settings.
int DriverLink::relinkFor(TestKind kind, const InstrumentView& inst) {
    if (app_ == App::Radiated) {
        switch (kind) {
            case TestKind::Generator: return linkGeneratorInstrument(inst);
            case TestKind::Meter1: return linkMeterInstrument(inst);
            case TestKind::Meter2: return linkMeter(Meter::Two, inst.fileName);
        }
    }
    switch (kind) {
        case TestKind::Generator: return linkGenerator();
        case TestKind::Meter1: return linkMeter(Meter::One, window_->settings().meter1.driverName);
        case TestKind::Meter2: return linkMeter(Meter::Two, window_->settings().meter2.driverName);
    }
    return 0;
}

// Gives a reference to the flag itself: testDriver() sets it through this call and testDevice()
// reads the outcome the same way.
qint16& DriverLink::testFlag(TestKind kind) const {
    if (kind == TestKind::Generator) return store().GenDriverOk;
    return meterFlag(kind == TestKind::Meter1 ? Meter::One : Meter::Two);
}

// Ends the driver, gives the event loop its passes and links afresh, so the test shows whether the
// driver can be started and not just whether an old link still stands. The text returned is for
// the report; the outcome to act on is the flag.
QString DriverLink::testDriver(TestKind kind, const InstrumentView& inst) {
    const bool gen = kind == TestKind::Generator;
    if (gen) window_->setWaitCursor(true);
    tellExit(boxes_.box(commandBoxOf(kind)));  // a driver that is not linked yet is simply started afresh below
    services().yield();
    qint16& flag = testFlag(kind);
    // Cleared before the passes and the link below, so that code running meanwhile does not find
    // an earlier success.
    flag = 0;
    if (!gen) waitMs(100);
    services().yield();
    flag = static_cast<qint16>(relinkFor(kind, inst));
    if (gen) window_->setWaitCursor(false);
    return isSet(flag) ? QStringLiteral("Driver works correctly") : QStringLiteral("Driver not installed");
}

// These are the three boxes whose driver item is "TxtExpander"; each group needs a box name of its
// own for it.
QString DriverLink::commandBoxOf(TestKind kind) {
    switch (kind) {
        case TestKind::Generator: return QStringLiteral("TxtExpander");
        case TestKind::Meter1: return QStringLiteral("TxtPMExpander");
        case TestKind::Meter2: return QStringLiteral("TxtPM2Expander");
    }
    return QStringLiteral("TxtExpander");
}

// Runs the driver test and, if the driver came up, as many as four device attempts. An empty
// return means the device passed; a failure returns a text that starts with the instrument's name.
// With show false no report comes up, and a driver that passed is left running.
QString DriverLink::testDevice(TestKind kind, const InstrumentView& inst, bool show) {
    const bool gen = kind == TestKind::Generator;
    const QString name = inst.instrName;
    if (gen) window_->setWaitCursor(true);
    const QString head = QStringLiteral("Driver test.....") + testDriver(kind, inst);
    if (!isSet(testFlag(kind))) {
        // The link has told why the driver did not come up; a driver another program holds is no fault.
        window_->setWaitCursor(false);
        if (show && !refusedInUse_) driverFault({.driver = inst.fileName, .title = name});
        return name + QStringLiteral(":") + kCrLf;
    }
    // A device test that failed: its report, and under it what the driver says of its instrument (the
    // connection's or the instrument's answer), as the communication-error box names a driver.
    auto failed = [&](const QString& report, const DriverReply& reply) {
        window_->setWaitCursor(false);
        if (gen) generatorUnreached_ = true;
        const QString told = report + kCrLf + faultLine(inst.fileName, reply);
        if (show) errorRoutine(name, told, nullptr);
        return name + QStringLiteral(":") + kCrLf + told;
    };

    ClientBox& cmd = boxes_.box(commandBoxOf(kind));
    const QString statusName = gen                        ? QStringLiteral("TxtOk")
                               : kind == TestKind::Meter1 ? QStringLiteral("TxtPMOk")
                                                          : QStringLiteral("TxtPM2Ok");
    ClientBox& status = boxes_.box(statusName);
    // Trailing blanks are cut from the file name: "gen1  " becomes "gen1|Form1", the form in which
    // ClientBox::setLinkMode() expects application and topic.
    const QString topic = trimRight(inst.fileName) + QStringLiteral("|Form1");
    const DeviceTestWaits w = deviceTestWaits(app_, kind);
    QString report;
    QString lastStatus;
    std::optional<DriverReply> refused;  // the driver's reply to the attempt that failed
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Begun anew on each attempt, so the report tells of the last one only.
        report = head + kCrLf + QStringLiteral("Device test.....");
        int err = linkOneBox(statusName, QStringLiteral("TxtOk"), topic);
        if (err == 0) {
            waitMs(w.beforePoke);
            cmd.setText(QStringLiteral("CHKDEVICE"));
            err = cmd.poke();
        }
        if (err == 0) {
            services().yield();
            waitMs(w.beforeRequest);
            err = status.request();
        }
        // An exchange error ends the test at once; only an answer other than "1" or "10" leads to
        // another attempt. lastStatus is still the answer of the attempt before, or empty on the
        // first.
        if (err != 0)
            return failed(report + QStringLiteral("Error during Device test"),
                          driverReply(inst.fileName, err, lastStatus));
        waitMs(w.afterRequest);
        lastStatus = status.text().trimmed();
        if (lastStatus == QLatin1String("1") || lastStatus == QLatin1String("10")) {
            // Meter 1 of the radiated application gets no "Device OK" here; deviceTestPassed()
            // adds the text of setSwitchOffTime() to its report.
            const bool radMeter1 = app_ == App::Radiated && kind == TestKind::Meter1;
            if (lastStatus == QLatin1String("10"))
                report += QStringLiteral("Mock Device OK");
            else if (!radMeter1)
                report += QStringLiteral("Device OK");
            cmd.request();  // the driver's answer to "CHKDEVICE"
            // An earlier attempt was refused and this one passed, so the refusal is noted and not
            // reported as a failure.
            if (refused) noteCuredResend(inst.fileName, *refused);
            if (gen) generatorUnreached_ = false;
            return deviceTestPassed(kind, inst, report, show);
        }
        // Error code 0, because the exchange itself worked and only the answer was not a pass.
        refused = driverReply(inst.fileName, 0, lastStatus);
        services().yield();
    }
    report += gen ? QStringLiteral("LINK failed") : QStringLiteral("LINK failed - Err: ") + lastStatus;
    // refused holds a value here: a round of the loop either returns or sets it.
    return failed(report, *refused);
}

// Returns an empty string on every path, which testDevice() passes on as its sign of success.
QString DriverLink::deviceTestPassed(TestKind kind, const InstrumentView& inst, QString report, bool show) {
    window_->setWaitCursor(false);
    const bool fieldProbe = kind == TestKind::Meter1 && app_ != App::Conducted;
    // Stands before the return for show, so the switch-off time is set in silent tests as well.
    if (fieldProbe) report += setSwitchOffTime();
    if (!show) return QString();
    services().msgBox(report, vbInformation, inst.instrName);
    // The radiated application's second meter keeps its driver running after the test.
    if (app_ == App::Radiated && kind == TestKind::Meter2) return QString();
    // A check the operator asked for ends the driver program, which this program then holds no more; the
    // next run starts it again.
    tellExit(boxes_.box(commandBoxOf(kind)));
    letGoOfDriver(inst.fileName);
    services().yield();
    return QString();
}

std::optional<DriverLink::InstrumentInUse> DriverLink::chosenInstrumentInUse() const {
    // Kept in a local because the loop takes the addresses of its members.
    const LinkSettings s = window_->settings();
    // Goes through generator, power meter and field meter in that order and reports the first one
    // held elsewhere. An instrument not chosen, or with a blank file name, is passed over.
    for (const InstrumentView* inst : {&s.selGenerator, &s.selPowerMeter, &s.selFieldMeter}) {
        if (!inst->chosen || inst->fileName.trimmed().isEmpty()) continue;
        if (const std::optional<DriverHolder> other = driverHeldElsewhere(inst->fileName))
            return InstrumentInUse{inUseText(inst->fileName, *other, inst->instrName), *other};
    }
    return std::nullopt;
}

// Automotive matches the three type names letter for letter and gives no kind for anything else.
// The other applications ignore case, take whatever is not a generator as meter 1 and so always
// return a kind.
std::optional<TestKind> DriverLink::kindOf(const InstrumentView& inst) const {
    if (app_ == App::Automotive) {
        if (inst.instrType == QLatin1String("generator")) return TestKind::Generator;
        if (inst.instrType == QLatin1String("power meter")) return TestKind::Meter2;
        if (inst.instrType == QLatin1String("field meter")) return TestKind::Meter1;
        return std::nullopt;
    }
    return inst.instrType.toLower() == QLatin1String("generator") ? TestKind::Generator : TestKind::Meter1;
}

// The message for a missing choice comes up even with show false. An empty return therefore means
// a pass, no instrument chosen or a type without a kind.
QString DriverLink::checkChosenInstrument(const InstrumentView* inst, bool show) {
    if (!inst || !inst->chosen) {
        services().msgBox(QStringLiteral("No instrument chosen."), vbExclamation, QStringLiteral("Tarvo Fendra"));
        return QString();
    }
    const std::optional<TestKind> kind = kindOf(*inst);
    return kind ? testDevice(*kind, *inst, show) : QString();
}

// Tests the driver alone. Unlike checkChosenInstrument() it does not look at whether the
// instrument is chosen.
QString DriverLink::testDriverOf(const InstrumentView& inst) {
    const std::optional<TestKind> kind = kindOf(inst);
    return kind ? testDriver(*kind, inst) : QString();
}

}  // namespace tarvo::driverlink
