// Meter readings: the reading exchange, power meters, field meters.
#include "driverlink/driverlink_p.h"

#include <cmath>

#include "driverlink/replies.h"
#include "model/conversions.h"
#include "model/numtext.h"
#include "platform/exchange/errors.h"
#include "platform/files/vbnum.h"

namespace tarvo::driverlink {

namespace {

const QString kBlanks20 = QString(20, QLatin1Char(' '));

double wattToDbm(double watts) { return model::RadWattToDbm(watts); }
double dbmToWatt(double dbm) { return model::DbmToWatt(static_cast<float>(dbm)); }

QString dbmText(double dbm, const char* pattern) {
    return model::fixedDecimal(vb::Format(dbm, pattern)) + QStringLiteral(" dBm");
}

}  // namespace

std::optional<float> DriverLink::prepareReading(Meter meter, const QString& readingCommand) {
    const MeterRole role = meterRole(meter);
    qint16& flag = meterFlag(meter);
    if (isSet(flag)) return tellMeterFrequency(meter, readingCommand);
    window_->setStatus(QStringLiteral("Running DDE "));
    const int errorsBefore = runEndings_;
    if (!isSet(static_cast<qint16>(chkMeterDriver(meter)))) {
        if (runEndings_ != errorsBefore) return ReadFailed;  // the link has reported it already
        // The power meters' "Driver not running" box is the error routine's own box; the routine also
        // switches RF off and ends the run, where the driver could not be reached.
        const bool notRunningBox = role.isPowerMeter && app_ != App::Radiated;
        driverFault({.driver = role.record.driverName,
                     .title = notRunningBox ? role.record.instrName : role.record.driverName,
                     .message = notRunningBox ? QStringLiteral("Driver not running") : QString(),
                     .err = exchange::ErrNoServer});
        return ReadFailed;
    }
    ClientBox& cmd = boxes_.box(role.command);
    ClientBox& status = boxes_.box(role.status);
    cmd.setText(QStringLiteral("CHKDEVICE"));
    int err = cmd.poke();
    if (err == 0) {
        if (!passEvents()) return ReadFailed;
        err = status.request();
    }
    if (err != 0) return exchangeFailure(meter, err);
    flag = meterStatusGood(status.text()) ? 1 : 0;
    if (!isSet(flag)) return failReading(meter, status.text());
    return tellMeterFrequency(meter, readingCommand);
}

// Every reading is made at the frequency in use: a meter is told it ("FREQ f") when it changed since the
// meter last heard one, unless the reading command itself carries it ("GETVALUE 80.000"). A frequency the
// meter does not take (a status of 300 or more, as any meter command) is the meter's fault.
std::optional<float> DriverLink::tellMeterFrequency(Meter meter, const QString& readingCommand) {
    const float mhz = lastSentFrequency();
    const MeterRole role = meterRole(meter);
    float& told = frequencyTold_[static_cast<size_t>(role.group)];
    if (!(mhz > 0) || told == mhz || readingCommand != QLatin1String("GETVALUE")) return std::nullopt;
    ClientBox& cmd = boxes_.box(role.command);
    ClientBox& status = boxes_.box(role.status);
    cmd.setText(meterFrequencyCommand(mhz));
    int err = cmd.poke();
    if (err == 0) {
        if (!passEvents()) return ReadFailed;
        err = status.request();
    }
    if (err != 0) return exchangeFailure(meter, err);
    if (commandStatusFails(status.text())) return failReading(meter, status.text());
    told = mhz;
    return std::nullopt;
}

float DriverLink::frequencyToldTo(Meter meter) const {
    return frequencyTold_[static_cast<size_t>(meter == Meter::One ? BoxGroup::Meter1 : BoxGroup::Meter2)];
}

void DriverLink::noteReading(Meter meter) {
    const MeterRole role = meterRole(meter);
    lastReadings_[static_cast<size_t>(role.group)] = readingLine(role.record.driverName, store().MeterReplyText);
}

QString DriverLink::withReadings(const QString& text) const {
    QString out = text;
    for (const QString& line : lastReadings_)
        if (!line.isEmpty()) out += QStringLiteral("\r\n") + line;
    return out;
}

void DriverLink::meterFault(Meter meter, int err, const QString& status) {
    const QString& driver = meterRole(meter).record.driverName;
    driverFault({.driver = driver, .title = driver, .err = err, .status = status});
}

// One reading command: poke it, request the reading and then the status; the flag follows the status.
int DriverLink::readOnce(Meter meter, const QString& command) {
    const MeterRole role = meterRole(meter);
    ClientBox& cmd = boxes_.box(role.command);
    cmd.setText(command);
    int err = cmd.poke();
    if (err != 0) return err;
    if (!passEvents()) return CutByExit;
    err = boxes_.box(role.reading).request();
    if (err != 0) return err;
    ClientBox& status = boxes_.box(role.status);
    err = status.request();
    if (err != 0) return err;
    meterFlag(meter) = meterStatusGood(status.text()) ? 1 : 0;
    return 0;
}

float DriverLink::failReading(Meter meter, const QString& statusText) {
    window_->setStatus(QStringLiteral("DDE Link failed - Err: ") + statusText);
    // The driver still answers, only not with a good status: the end of the run tells it "EXIT" too.
    qint16& flag = meterFlag(meter);
    flag = 1;
    meterFault(meter, 0, statusText);
    flag = 0;
    return ReadFailed;
}

// A driver that stopped answering in the middle of a reading (gone, timed out, refused).
float DriverLink::exchangeFailure(Meter meter, int err) {
    meterFlag(meter) = 0;
    meterFault(meter, err);
    return ReadFailed;
}

// The reading exchange of the power meters and of the automotive field meter.
std::optional<float> DriverLink::exchangeReading(Meter meter, const QString& command) {
    window_->setStatus(QStringLiteral("Linking to DDE "));
    if (auto early = prepareReading(meter, command)) return early;
    if (const int err = readOnce(meter, command); err != 0)
        return err == CutByExit ? std::optional<float>(ReadFailed) : exchangeFailure(meter, err);
    const MeterRole role = meterRole(meter);
    if (!isSet(meterFlag(meter))) return failReading(meter, boxes_.box(role.status).text());
    store().MeterReplyText = model::fixedDecimal(boxes_.box(role.reading).text());
    noteReading(meter);
    return std::nullopt;
}

double DriverLink::channelWatts(const QString& text, bool radiatedMock) {
    const LinkSettings s = window_->settings();
    const PowerText p = parsePowerText(text);
    if (p.unit == PowerUnit::Dummy) {
        if (!radiatedMock) return s.testLevel + services().random() * s.tolerance;
        const double e =
            (isSet(store().MakingTable) ? 1.8 * s.testLevel : s.testLevel) + services().random() * s.tolerance;
        return e * e / 50.0 * s.distance / pmAttFactor();
    }
    if (p.unit == PowerUnit::Unknown) {
        window_->setStatus(QStringLiteral("Unit is not correct"));
        return 0;
    }
    return p.watts;
}

double DriverLink::pmAttFactor() const {
    const float f = store().PmAttFactor;
    return f > 0 ? f : 1.0;
}

float DriverLink::readPowerMeter(bool wantForwardDbm) {
    if (app_ == App::Automotive) return readAutomotivePowerMeter();
    const Meter meter = Meter::One;
    if (auto early = exchangeReading(meter, QStringLiteral("GETVALUE"))) return *early;
    const LinkSettings s = window_->settings();
    const CondChannels ch = splitCondReply(store().MeterReplyText, store().CalMeterKind);
    if (ch.tooMany) return NoValue;
    const double monitor = ch.monitor.isEmpty() ? 0 : channelWatts(ch.monitor, false);
    const double forward = ch.forward.isEmpty() ? 0 : channelWatts(ch.forward, false);
    const double reverse = ch.reverse.isEmpty() ? 0 : channelWatts(ch.reverse, false);
    if (reverse > 0) {
        const QString t = dbmText(wattToDbm(reverse) + s.revCouplingDb, "##0.0");
        window_->setCaption(QStringLiteral("lbRevMeas"), t);
        window_->setText(QStringLiteral("tbMakePM"), 1, t);
    }
    if (forward > 0) {
        const double dbm = wattToDbm(forward) + s.fwdCouplingDb;
        const QString t = dbmText(dbm, "##0.0");
        window_->setCaption(QStringLiteral("lbFwdMeas"), t);
        window_->setText(QStringLiteral("tbMakePM"), 0, t);
        if (wantForwardDbm) return static_cast<float>(dbm);
    }
    if (monitor <= 0) {
        const QString t =
            window_->isEnabled(QStringLiteral("lbMonitorMeas")) ? QStringLiteral("000 V") : QStringLiteral("------");
        window_->setCaption(QStringLiteral("lbMonitorMeas"), t);
        window_->setText(QStringLiteral("tbMakeMonitor"), -1, t);
        return NoValue;
    }
    if (wantForwardDbm && !ch.hadBar) {
        const double dbm = wattToDbm(monitor);
        const QString t = dbmText(dbm, "##0.0");
        window_->setCaption(QStringLiteral("lbFwdMeas"), t);
        window_->setText(QStringLiteral("tbMakePM"), 0, t);
        return static_cast<float>(dbm);
    }
    double result = monitor;
    if (isSet(store().MakingTable)) {
        const double v = std::sqrt(50.0 * monitor * pmAttFactor()) * (s.envImp150 ? 6.0 : 2.0);
        showMonitor(model::CondFormatVoltage(static_cast<float>(v)));
        result = v;
    } else if (isSet(store().CurrentProbeRun)) {
        const double v = std::sqrt(50.0 * monitor * pmAttFactor());
        const double x =
            150.0 * v / std::pow(10.0, model::CondProbeFactorAt(store().ProbeData, store().CurFreq) / 20.0);
        showMonitor(model::CondFormatCurrent(static_cast<float>(x / 150.0)));
        result = x;
    }
    window_->setStatus(kBlanks20);
    return static_cast<float>(result);
}

void DriverLink::showMonitor(const QString& text) {
    window_->setCaption(QStringLiteral("lbMonitorMeas"), text);
    window_->setText(QStringLiteral("tbMakeMonitor"), -1, text);
}

float DriverLink::readAutomotivePowerMeter() {
    if (!isSet(store().MeasureActive)) return NoValue;
    if (auto early = exchangeReading(Meter::Two, QStringLiteral("GETVALUE"))) return *early;
    const LinkSettings s = window_->settings();
    const AutoChannels ch = splitAutoReply(store().MeterReplyText);
    float result = NoValue;
    if (ch.hasMonitor && store().TestMethod != 2) {
        const double monitor = dbmToWatt(ch.monitorDbm);
        if (monitor > 0) {
            const double v = std::sqrt(50.0 * monitor * pmAttFactor());
            double current = v / 50.0;
            result = static_cast<float>(v);
            if (isSet(store().CurrentProbeRun)) {
                const double x =
                    50.0 * v / std::pow(10.0, model::AutoProbeFactorAt(store().ProbeData, store().CurFreq) / 20.0);
                current = x / 50.0;
                result = static_cast<float>(x);
            }
            showMonitor(model::AutoFormatCurrent(static_cast<float>(current)));
            window_->setStatus(kBlanks20);
        } else {
            showMonitor(QStringLiteral("000 A"));
        }
    }
    if (ch.forwardDbm > -199 && ch.reverseDbm > -199) {
        autoFwdDbm_ = static_cast<float>(ch.forwardDbm + s.fwdCouplingDb);
        autoRevDbm_ = static_cast<float>(ch.reverseDbm + s.revCouplingDb);
        const QString fwd = dbmText(autoFwdDbm_, "###0.0");
        const QString rev = dbmText(autoRevDbm_, "###0.0");
        window_->setCaption(QStringLiteral("lbFwdMeas"), fwd);
        window_->setCaption(QStringLiteral("lbRevMeas"), rev);
        window_->setText(QStringLiteral("tbMakeForward"), -1, fwd);
        window_->setText(QStringLiteral("tbMakeReverse"), -1, rev);
    } else {
        autoFwdDbm_ = autoRevDbm_ = -199;
        window_->setCaption(QStringLiteral("lbFwdMeas"), QStringLiteral("-199 dBm"));
        window_->setCaption(QStringLiteral("lbRevMeas"), QStringLiteral("-199 dBm"));
        window_->setText(QStringLiteral("tbMakeForward"), -1, QStringLiteral("-199.0 dBm"));
        window_->setText(QStringLiteral("tbMakeReverse"), -1, QStringLiteral("-199.0 dBm"));
    }
    return result;
}

float DriverLink::readFieldMeter() { return app_ == App::Radiated ? readRadiatedMeter1() : readAutomotiveFieldMeter(); }

// The field shown and returned for a field-meter reply.
float DriverLink::fieldResult(const FieldReply& reply, bool radiated) {
    const LinkSettings s = window_->settings();
    auto showField = [this](double e) {
        showMonitor(model::fixedDecimal(vb::Format(e, "0.00 ")) + QStringLiteral("V/m"));
        window_->setStatus(kBlanks20);
    };
    switch (reply.kind) {
        case FieldKind::Field:
            if (radiated) {
                showMonitor(reply.shown);
                window_->setStatus(kBlanks20);
            } else {
                showField(reply.vpm);
            }
            return static_cast<float>(reply.vpm);
        case FieldKind::Dummy: {
            const double level = radiated && isSet(store().MakingTable) ? 1.8 * s.testLevel : s.testLevel;
            const double e = level + services().random() * s.tolerance;
            showField(e);
            return static_cast<float>(e);
        }
        case FieldKind::UnitWrong:
            window_->setStatus(QStringLiteral("Unit is not correct"));
            showMonitor(QStringLiteral("000 V"));
            return NoValue;
        case FieldKind::OverRange:
            window_->setStatus(QStringLiteral("Over Range"));
            showMonitor(reply.shown);
            return OverRange;
    }
    return NoValue;
}

float DriverLink::readAutomotiveFieldMeter() {
    const LinkSettings s = window_->settings();
    window_->setStatus(QStringLiteral("Linking to DDE "));
    window_->setBackColor(QStringLiteral("lbRevMeas"), 15);
    store().FwdRevTooLow = kFalse;
    const QString command = getValueCommand(s.meter1.driverName, lastSentFrequency());
    if (auto early = exchangeReading(Meter::One, command)) return *early;
    return fieldResult(parseFieldReply(store().MeterReplyText, false), false);
}

// Radiated meter 1: a field meter, or a power meter on a coupler whose forward power gives the field.
float DriverLink::readRadiatedMeter1() {
    if (!isSet(store().SweepActive)) return NoValue;
    const LinkSettings s = window_->settings();
    const Meter meter = Meter::One;
    const MeterRole role = meterRole(meter);
    window_->setStatus(QStringLiteral("Linking to DDE "));
    window_->setBackColor(QStringLiteral("lbRevMeas"), 15);
    store().FwdRevTooLow = kFalse;
    const QString command = getValueCommand(role.record.driverName, lastSentFrequency());
    if (auto early = prepareReading(meter, command)) return *early;

    // Pulse modulations are read for a while and their peaks kept.
    qint64 windowEnd = 0;
    const int mod = s.modIndex;
    if (mod == 6 || mod == 8)
        windowEnd = services().nowMs() + 2000;
    else if (mod == 5 || mod == 7 || mod == 9 || mod == 10)
        windowEnd = services().nowMs() + 1000;
    double fwdPeak = -999, revPeak = -999;
    bool twoChannel = false;
    int repeats = 0;  // a failed status is repeated twice per reading, not per poll of the window
    std::optional<DriverReply> refused;
    for (;;) {
        for (;;) {
            if (const int err = readOnce(meter, command); err != 0)
                return err == CutByExit ? ReadFailed : exchangeFailure(meter, err);
            if (isSet(meterFlag(meter))) break;
            const QString failed = boxes_.box(role.status).text();
            if (++repeats > 2) return failReading(meter, failed);
            refused = driverReply(role.record.driverName, 0, failed);
        }
        if (refused) {
            noteCuredResend(role.record.driverName, *refused);
            refused.reset();
        }
        waitMs(settle_.replyWaitMs(100, driverConfirmsSettings(role.record.driverName)));
        store().MeterReplyText = model::fixedDecimal(boxes_.box(role.reading).text());
        noteReading(meter);
        if (!role.isPowerMeter) {
            // A field probe is polled through the whole pulse window too; its last reply counts.
            if (windowEnd == 0 || services().nowMs() >= windowEnd) break;
            continue;
        }
        const QString& reply = store().MeterReplyText;
        double fwd = 0, rev = 0;
        if (reply.contains(QLatin1Char('|'))) {
            const QStringList parts = replyPieces(reply);
            if (parts.size() != 2) return NoValue;
            twoChannel = true;
            fwd = channelWatts(parts[0], true);
            rev = channelWatts(parts[1], true);
        } else {
            fwd = channelWatts(reply, true);
        }
        if (windowEnd == 0) {
            fwdPeak = fwd;
            if (twoChannel) revPeak = rev;
            break;
        }
        fwdPeak = std::max(fwdPeak, fwd);
        if (twoChannel) revPeak = std::max(revPeak, rev);
        if (services().nowMs() >= windowEnd) break;
    }
    if (!role.isPowerMeter) {
        const float result = fieldResult(parseFieldReply(store().MeterReplyText, true), true);
        window_->run().showReverseFrame(false);
        return result;
    }
    return showRadiatedPower(fwdPeak, revPeak, twoChannel);
}

float DriverLink::showRadiatedPower(double fwdPeak, double revPeak, bool twoChannel) {
    const LinkSettings s = window_->settings();
    const bool showVpm = window_->optionValue(QStringLiteral("optdBm"), 1);
    float result = NoValue;
    if (fwdPeak > 0) {
        const double field = std::sqrt(fwdPeak * pmAttFactor() * 50.0) / (s.distance > 0 ? s.distance : 1.0);
        window_->setCaption(QStringLiteral("lbFwdMeas"),
                            showVpm ? model::fixedDecimal(vb::Format(field, "0.00 ")) + QStringLiteral("V/m")
                                    : dbmText(wattToDbm(fwdPeak) + s.pmAttenuationDb, "0.0"));
        result = static_cast<float>(field);
        window_->setStatus(kBlanks20);
    } else {
        window_->setCaption(QStringLiteral("lbFwdMeas"),
                            s.modIndex != 0 ? QStringLiteral("000 V/m") : QStringLiteral("LOW"));
    }
    if (!twoChannel) {
        window_->run().showReverseFrame(false);
        return result;
    }
    if (revPeak > 0) {
        const double revDbm = wattToDbm(revPeak);
        const bool tooClose = fwdPeak > 0 ? std::fabs(wattToDbm(fwdPeak) - revDbm) < 6.0 : true;
        if (tooClose) {
            window_->setBackColor(QStringLiteral("lbRevMeas"), 12);
            if (!isSet(store().RadInterlockTripped)) store().FwdRevTooLow = kTrue;
        } else {
            window_->setBackColor(QStringLiteral("lbRevMeas"), 15);
        }
        window_->setCaption(QStringLiteral("lbRevMeas"), dbmText(revDbm + s.pmAttenuationDb, "0.0"));
    } else {
        window_->setCaption(QStringLiteral("lbRevMeas"), QStringLiteral("LOW"));
    }
    window_->run().showReverseFrame(true);
    return result;
}

// The radiated second power meter: two good polls half a second apart, then the forward power in dBm.
float DriverLink::readPowerMeter2() {
    if (!isSet(store().SweepActive)) return NoValue;
    const LinkSettings s = window_->settings();
    const Meter meter = Meter::Two;
    const MeterRole role = meterRole(meter);
    window_->setStatus(QStringLiteral("Linking to DDE "));
    const QString command = getValueCommand(role.record.driverName, lastSentFrequency());
    if (auto early = prepareReading(meter, command)) return *early;
    for (int good = 0; good < 2;) {
        ClientBox& cmd = boxes_.box(role.command);
        cmd.setText(command);
        int err = cmd.poke();
        if (err == 0) {
            if (!passEvents()) return ReadFailed;
            waitMs(500);
            err = boxes_.box(role.reading).request();
        }
        ClientBox& status = boxes_.box(role.status);
        if (err == 0) err = status.request();
        if (err != 0) return exchangeFailure(meter, err);
        if (!meterStatusGood(status.text())) {
            meterFlag(meter) = 0;
            return failReading(meter, status.text());
        }
        ++good;
    }
    meterFlag(meter) = 1;
    store().MeterReplyText = model::fixedDecimal(boxes_.box(role.reading).text());
    noteReading(meter);
    const QString& reply = store().MeterReplyText;
    const qsizetype bar = reply.indexOf(QLatin1Char('|'));
    const double power = channelWatts(bar >= 0 ? reply.left(bar + 1) : reply, true);
    if (power <= 0) {
        window_->setCaption(QStringLiteral("lbFwdMeas"),
                            s.meter2ModIndex != 0 ? QStringLiteral("000 V/m") : QStringLiteral("LOW"));
        return NoValue;
    }
    const double field = std::sqrt(power * pmAttFactor() * 50.0) / (s.meter2Distance > 0 ? s.meter2Distance : 1.0);
    window_->setCaption(QStringLiteral("lbFwdMeas"),
                        window_->optionValue(QStringLiteral("optdBm"), 1)
                            ? model::fixedDecimal(vb::Format(field, "0.00 ")) + QStringLiteral("V/m")
                            : dbmText(wattToDbm(power) + s.meter2AttenuationDb, "0.0"));
    window_->setStatus(kBlanks20);
    return static_cast<float>(wattToDbm(power));
}

}  // namespace tarvo::driverlink
