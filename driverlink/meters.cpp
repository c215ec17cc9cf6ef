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
const QString kDbm = QStringLiteral("dBm");
const QString kVpm = QStringLiteral("V/m");

const QString kOverRange = QStringLiteral("OVER RANGE");

double wattToDbm(double watts) { return model::RadWattToDbm(watts); }

// A power meter over its range says so for the whole reply, or for a channel of it.
bool saysOverRange(const QString& reply) { return reply.toUpper().contains(kOverRange); }

// A channel's text is a power in a unit the link knows (nothing else stands for a reading).
bool readsPower(const QString& channel) {
    const PowerUnit unit = parsePowerText(channel).unit;
    return unit != PowerUnit::Unknown && unit != PowerUnit::Dummy;
}
double dbmToWatt(double dbm) { return model::DbmToWatt(static_cast<float>(dbm)); }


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

// The meter's driver answered the reading with a status that refuses it (a reply in a form it cannot read,
// a reading outside its instrument's range). A test takes it itself (it pauses, as for a reply it cannot
// take); otherwise it is the meter's fault, as any failed status.
float DriverLink::refuseReading(Meter meter, const QString& statusText) {
    if (!window_->run().takesRefusedReading()) return failReading(meter, statusText);
    window_->setStatus(QStringLiteral("DDE Link failed - Err: ") + statusText);
    meterFlag(meter) = 1;  // the driver answers: only this reading was refused
    // what the driver says of it: its status text (why), else the status itself
    const DriverReply why = driverReply(meterRole(meter).record.driverName, 0, statusText);
    refusedStatus_ = why.kind == DriverReply::Kind::Text ? why.text : statusText.trimmed();
    return ReadRefused;
}

// The meter by the name its instrument list gives it (the settings record keeps only its first 20
// characters), else the record's name, else its driver's.
QString DriverLink::meterName(Meter meter) const {
    const LinkSettings s = window_->settings();
    const InstrumentView* chosen = nullptr;
    switch (app_) {
        case App::Conducted: chosen = meter == Meter::One ? &s.selPowerMeter : nullptr; break;
        case App::Automotive: chosen = meter == Meter::One ? &s.selFieldMeter : &s.selPowerMeter; break;
        case App::Radiated:
            if (meter == Meter::One) chosen = s.meter1IsPowerMeter ? &s.selPowerMeter : &s.selFieldMeter;
            break;
    }
    if (chosen && chosen->chosen && !chosen->instrName.trimmed().isEmpty()) return chosen->instrName.trimmed();
    const DriverRecord record = meterRole(meter).record;
    const QString name = record.instrName.trimmed();
    return name.isEmpty() ? record.driverName.trimmed() : name;
}

MeterReading DriverLink::endedReading(float result) const {
    MeterReading r = MeterReading::endedWith(result);
    if (r.result == MeterReading::Result::Refused) r.reply = refusedStatus_;
    return r;
}

MeterReading DriverLink::named(Meter meter, MeterReading reading) const {
    reading.meter = meterName(meter);
    return reading;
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
    if (!isSet(meterFlag(meter))) return refuseReading(meter, boxes_.box(role.status).text());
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

// A power meter read over its range: no value, the status line and the read-out that shows the meter's
// levelled quantity say so.
MeterReading DriverLink::overRangeReading(const QString& reply, ReadoutRole shownOn) {
    MeterReading r;
    r.reply = reply;
    r.result = MeterReading::Result::OverRange;
    window_->setStatus(QStringLiteral("Over Range"));
    const Readout words = Readout::words(kOverRange);
    if (shownOn == ReadoutRole::Forward) {
        r.forward = words;
        showForward(words);
    } else {
        r.monitor = words;
        showMonitor(words);
    }
    return r;
}

double DriverLink::pmAttFactor() const {
    const float f = store().PmAttFactor;
    return f > 0 ? f : 1.0;
}

MeterReading DriverLink::powerMeterReading(bool wantForwardDbm) {
    if (app_ == App::Automotive) return named(Meter::Two, automotivePowerReading());
    return named(Meter::One, conductedPowerReading(wantForwardDbm));
}

MeterReading DriverLink::conductedPowerReading(bool wantForwardDbm) {
    const Meter meter = Meter::One;
    if (auto early = exchangeReading(meter, QStringLiteral("GETVALUE"))) return endedReading(*early);
    const LinkSettings s = window_->settings();
    MeterReading r;
    r.reply = store().MeterReplyText;
    if (saysOverRange(r.reply)) return overRangeReading(r.reply, ReadoutRole::Monitor);
    const CondChannels ch = splitCondReply(r.reply, store().CalMeterKind);
    if (ch.tooMany) return r;
    const double monitor = ch.monitor.isEmpty() ? 0 : channelWatts(ch.monitor, false);
    const double forward = ch.forward.isEmpty() ? 0 : channelWatts(ch.forward, false);
    const double reverse = ch.reverse.isEmpty() ? 0 : channelWatts(ch.reverse, false);
    if (reverse > 0) r.reverse = Readout::number(wattToDbm(reverse) + s.revCouplingDb, QStringLiteral("##0.0"), kDbm);
    auto valued = [&](double value) {
        r.result = MeterReading::Result::Value;
        r.value = value;
        show(r);
        return r;
    };
    if (forward > 0) {
        r.forward = Readout::number(wattToDbm(forward) + s.fwdCouplingDb, QStringLiteral("##0.0"), kDbm);
        if (wantForwardDbm) return valued(static_cast<float>(r.forward.value));
    }
    if (monitor <= 0) {
        // no monitor reading: "000 V" on a monitor in use (a voltage, as a run reads it), else dashes
        r.monitor = window_->isEnabled(QStringLiteral("lbMonitorMeas"))
                        ? Readout::words(QStringLiteral("000 V"), QStringLiteral("V"))
                        : Readout::words(QStringLiteral("------"));
        show(r);
        // a power the meter read as nothing ("0.000 mW") is a reading of 0; a reply with no power in it
        // is none
        if (!ch.monitor.isEmpty() && readsPower(ch.monitor)) {
            r.result = MeterReading::Result::Value;
            r.value = 0;
        }
        return r;
    }
    if (wantForwardDbm && !ch.hadBar) {
        r.forward = Readout::number(wattToDbm(monitor), QStringLiteral("##0.0"), kDbm);
        return valued(static_cast<float>(r.forward.value));
    }
    double result = monitor;
    if (isSet(store().MakingTable)) {
        const double v = std::sqrt(50.0 * monitor * pmAttFactor()) * (s.envImp150 ? 6.0 : 2.0);
        r.monitor = Readout::words(model::CondFormatVoltage(static_cast<float>(v)), v, QStringLiteral("V"));
        result = v;
    } else if (isSet(store().CurrentProbeRun) || (isSet(store().SecondSweep) && isSet(store().MeasureActive))) {
        // a test on the current probe, in its levelled sweep and in the second from its corrected table:
        // the monitor reads the probe
        const double v = std::sqrt(50.0 * monitor * pmAttFactor());
        const double x =
            150.0 * v / std::pow(10.0, model::CondProbeFactorAt(store().ProbeData, store().CurFreq) / 20.0);
        r.monitor =
            Readout::words(model::CondFormatCurrent(static_cast<float>(x / 150.0)), x / 150.0, QStringLiteral("A"));
        result = x;
    }
    valued(static_cast<float>(result));
    window_->setStatus(kBlanks20);
    return r;
}

// ---- the read-outs ---------------------------------------------------------------------------------------------

namespace {

// The table-making box beside a read-out, by application (an empty name: none).
struct ReadoutBox {
    const char* name;
    int index;
};
ReadoutBox readoutBox(App app, bool reverse) {
    switch (app) {
        case App::Conducted: return {"tbMakePM", reverse ? 1 : 0};
        case App::Automotive: return {reverse ? "tbMakeReverse" : "tbMakeForward", -1};
        case App::Radiated: return {"", -1};
    }
    return {"", -1};
}

}  // namespace

void DriverLink::show(const MeterReading& reading) {
    if (reading.reverse.isShown()) showReverse(reading.reverse);
    if (reading.forward.isShown()) showForward(reading.forward);
    if (reading.monitor.isShown()) showMonitor(reading.monitor);
}

void DriverLink::showForward(const Readout& readout) {
    readouts_.forward = readout;
    window_->setCaption(QStringLiteral("lbFwdMeas"), readout.text);
    if (const ReadoutBox box = readoutBox(app_, false); *box.name)
        window_->setText(QLatin1String(box.name), box.index, readout.boxText);
}

void DriverLink::showReverse(const Readout& readout) {
    readouts_.reverse = readout;
    window_->setCaption(QStringLiteral("lbRevMeas"), readout.text);
    if (const ReadoutBox box = readoutBox(app_, true); *box.name)
        window_->setText(QLatin1String(box.name), box.index, readout.boxText);
}

void DriverLink::showMonitor(const Readout& readout) {
    readouts_.monitor = readout;
    window_->setCaption(QStringLiteral("lbMonitorMeas"), readout.text);
    window_->setText(QStringLiteral("tbMakeMonitor"), -1, readout.boxText);
}

MeterReading DriverLink::automotivePowerReading() {
    if (!isSet(store().MeasureActive)) return {};
    if (auto early = exchangeReading(Meter::Two, QStringLiteral("GETVALUE"))) return endedReading(*early);
    const LinkSettings s = window_->settings();
    MeterReading r;
    r.reply = store().MeterReplyText;
    if (saysOverRange(r.reply)) return overRangeReading(r.reply, ReadoutRole::Monitor);
    const AutoChannels ch = splitAutoReply(r.reply);
    if (ch.hasMonitor && store().TestMethod != 2) {
        const double monitor = dbmToWatt(ch.monitorDbm);
        if (monitor > 0) {
            const double v = std::sqrt(50.0 * monitor * pmAttFactor());
            double current = v / 50.0;
            r.result = MeterReading::Result::Value;
            r.value = static_cast<float>(v);
            if (isSet(store().CurrentProbeRun)) {
                const double x =
                    50.0 * v / std::pow(10.0, model::AutoProbeFactorAt(store().ProbeData, store().CurFreq) / 20.0);
                current = x / 50.0;
                r.value = static_cast<float>(x);
            }
            r.monitor =
                Readout::words(model::AutoFormatCurrent(static_cast<float>(current)), current, QStringLiteral("A"));
            showMonitor(r.monitor);
            window_->setStatus(kBlanks20);
        } else {
            r.monitor = Readout::words(QStringLiteral("000 A"), QStringLiteral("A"));
            showMonitor(r.monitor);
        }
    }
    if (ch.count < 2) {
        // a reply without forward and reverse powers: nothing read on their read-outs
        autoFwdDbm_ = autoRevDbm_ = -199;
        r.forward = Readout::words(QStringLiteral("-----"), -199, kDbm);
        r.reverse = r.forward;
    } else if (ch.forwardDbm > -199 && ch.reverseDbm > -199) {
        autoFwdDbm_ = static_cast<float>(ch.forwardDbm + s.fwdCouplingDb);
        autoRevDbm_ = static_cast<float>(ch.reverseDbm + s.revCouplingDb);
        r.forward = Readout::number(autoFwdDbm_, QStringLiteral("###0.0"), kDbm);
        r.reverse = Readout::number(autoRevDbm_, QStringLiteral("###0.0"), kDbm);
    } else {
        autoFwdDbm_ = autoRevDbm_ = -199;
        // the read-outs say "-199 dBm", their boxes the number in their format
        r.forward = Readout::words(QStringLiteral("-199 dBm"), kDbm);
        r.forward.boxText = QStringLiteral("-199.0 dBm");
        r.reverse = r.forward;
    }
    showForward(r.forward);
    showReverse(r.reverse);
    return r;
}

MeterReading DriverLink::fieldMeterReading() {
    return named(Meter::One, app_ == App::Radiated ? radiatedMeter1Reading() : automotiveFieldReading());
}

// The field shown and returned for a field-meter reply.
MeterReading DriverLink::fieldReading(const FieldReply& reply, bool radiated) {
    const LinkSettings s = window_->settings();
    MeterReading r;
    r.reply = store().MeterReplyText;
    auto field = [&](const Readout& readout, double vpm) {
        r.result = MeterReading::Result::Value;
        r.value = static_cast<float>(vpm);
        r.monitor = readout;
        showMonitor(r.monitor);
        window_->setStatus(kBlanks20);
        return r;
    };
    switch (reply.kind) {
        case FieldKind::Field:
            if (radiated) return field(Readout::words(reply.shown, reply.vpm, kVpm), reply.vpm);
            return field(Readout::number(reply.vpm, QStringLiteral("0.00"), kVpm), reply.vpm);
        case FieldKind::Dummy: {
            const double level = radiated && isSet(store().MakingTable) ? 1.8 * s.testLevel : s.testLevel;
            const double e = level + services().random() * s.tolerance;
            return field(Readout::number(e, QStringLiteral("0.00"), kVpm), e);
        }
        case FieldKind::UnitWrong:
            window_->setStatus(QStringLiteral("Unit is not correct"));
            r.monitor = Readout::words(QStringLiteral("000 V"));
            showMonitor(r.monitor);
            return r;
        case FieldKind::OverRange:
            window_->setStatus(QStringLiteral("Over Range"));
            r.result = MeterReading::Result::OverRange;
            r.monitor = Readout::words(reply.shown, kVpm);
            showMonitor(r.monitor);
            return r;
    }
    return r;
}

MeterReading DriverLink::automotiveFieldReading() {
    const LinkSettings s = window_->settings();
    window_->setStatus(QStringLiteral("Linking to DDE "));
    window_->setBackColor(QStringLiteral("lbRevMeas"), 15);
    store().FwdRevTooLow = kFalse;
    const QString command = getValueCommand(s.meter1.driverName, lastSentFrequency());
    if (auto early = exchangeReading(Meter::One, command)) return endedReading(*early);
    return fieldReading(parseFieldReply(store().MeterReplyText, false), false);
}

// Radiated meter 1: a field meter, or a power meter on a coupler whose forward power gives the field.
MeterReading DriverLink::radiatedMeter1Reading() {
    if (!isSet(store().SweepActive)) return {};
    const LinkSettings s = window_->settings();
    const Meter meter = Meter::One;
    const MeterRole role = meterRole(meter);
    window_->setStatus(QStringLiteral("Linking to DDE "));
    window_->setBackColor(QStringLiteral("lbRevMeas"), 15);
    store().FwdRevTooLow = kFalse;
    const QString command = getValueCommand(role.record.driverName, lastSentFrequency());
    if (auto early = prepareReading(meter, command)) return endedReading(*early);

    // Pulse modulations are read for a while and their peaks kept.
    qint64 windowEnd = 0;
    const int mod = s.modIndex;
    if (mod == 6 || mod == 8)
        windowEnd = services().nowMs() + 2000;
    else if (mod == 5 || mod == 7 || mod == 9 || mod == 10)
        windowEnd = services().nowMs() + 1000;
    double fwdPeak = -999, revPeak = -999;
    bool twoChannel = false;
    bool forwardRead = false;  // the forward channel held a power (of nothing, maybe)
    int repeats = 0;           // a failed status is repeated twice per reading, not per poll of the window
    std::optional<DriverReply> refused;
    for (;;) {
        for (;;) {
            if (const int err = readOnce(meter, command); err != 0)
                return endedReading(err == CutByExit ? ReadFailed : exchangeFailure(meter, err));
            if (isSet(meterFlag(meter))) break;
            const QString failed = boxes_.box(role.status).text();
            if (++repeats > 2) return endedReading(refuseReading(meter, failed));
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
        if (saysOverRange(reply)) return overRangeReading(reply, ReadoutRole::Forward);
        double fwd = 0, rev = 0;
        if (reply.contains(QLatin1Char('|'))) {
            const QStringList parts = replyPieces(reply);
            if (parts.size() != 2) return {};
            twoChannel = true;
            fwd = channelWatts(parts[0], true);
            rev = channelWatts(parts[1], true);
            forwardRead = readsPower(parts[0]);
        } else {
            fwd = channelWatts(reply, true);
            forwardRead = readsPower(reply);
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
        const MeterReading r = fieldReading(parseFieldReply(store().MeterReplyText, true), true);
        window_->run().showReverseFrame(false);
        return r;
    }
    return radiatedPowerReading(fwdPeak, revPeak, twoChannel, forwardRead);
}

// The forward power as the field it makes at the distance (or in dBm, as the window's option shows it),
// the reverse in dBm, and the reverse watched: too close to the forward stops the run at its step.
MeterReading DriverLink::radiatedPowerReading(double fwdPeak, double revPeak, bool twoChannel, bool forwardRead) {
    const LinkSettings s = window_->settings();
    const bool showVpm = window_->optionValue(QStringLiteral("optdBm"), 1);
    MeterReading r;
    r.reply = store().MeterReplyText;
    if (fwdPeak > 0) {
        const double field = std::sqrt(fwdPeak * pmAttFactor() * 50.0) / (s.distance > 0 ? s.distance : 1.0);
        r.forward = showVpm ? Readout::number(field, QStringLiteral("0.00"), kVpm)
                            : Readout::number(wattToDbm(fwdPeak) + s.pmAttenuationDb, QStringLiteral("0.0"), kDbm);
        r.result = MeterReading::Result::Value;
        r.value = static_cast<float>(field);
        showForward(r.forward);
        window_->setStatus(kBlanks20);
    } else {
        r.forward = Readout::words(s.modIndex != 0 ? QStringLiteral("000 V/m") : QStringLiteral("LOW"));
        showForward(r.forward);
        if (forwardRead) r.result = MeterReading::Result::Value;  // a power of nothing: no field, read
    }
    if (!twoChannel) {
        window_->run().showReverseFrame(false);
        return r;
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
        r.reverse = Readout::number(revDbm + s.pmAttenuationDb, QStringLiteral("0.0"), kDbm);
    } else {
        r.reverse = Readout::words(QStringLiteral("LOW"));
    }
    showReverse(r.reverse);
    window_->run().showReverseFrame(true);
    return r;
}

MeterReading DriverLink::powerMeter2Reading() { return named(Meter::Two, radiatedPowerMeter2Reading()); }

// The radiated second power meter: two good polls half a second apart, then the forward power in dBm.
MeterReading DriverLink::radiatedPowerMeter2Reading() {
    if (!isSet(store().SweepActive)) return {};
    const LinkSettings s = window_->settings();
    const Meter meter = Meter::Two;
    const MeterRole role = meterRole(meter);
    window_->setStatus(QStringLiteral("Linking to DDE "));
    const QString command = getValueCommand(role.record.driverName, lastSentFrequency());
    if (auto early = prepareReading(meter, command)) return endedReading(*early);
    for (int good = 0; good < 2;) {
        ClientBox& cmd = boxes_.box(role.command);
        cmd.setText(command);
        int err = cmd.poke();
        if (err == 0) {
            if (!passEvents()) return endedReading(ReadFailed);
            waitMs(500);
            err = boxes_.box(role.reading).request();
        }
        ClientBox& status = boxes_.box(role.status);
        if (err == 0) err = status.request();
        if (err != 0) return endedReading(exchangeFailure(meter, err));
        if (!meterStatusGood(status.text())) {
            meterFlag(meter) = 0;
            return endedReading(refuseReading(meter, status.text()));
        }
        ++good;
    }
    meterFlag(meter) = 1;
    store().MeterReplyText = model::fixedDecimal(boxes_.box(role.reading).text());
    noteReading(meter);
    if (saysOverRange(store().MeterReplyText)) return overRangeReading(store().MeterReplyText, ReadoutRole::Forward);
    MeterReading r;
    r.reply = store().MeterReplyText;
    const qsizetype bar = r.reply.indexOf(QLatin1Char('|'));
    const double power = channelWatts(bar >= 0 ? r.reply.left(bar + 1) : r.reply, true);
    if (power <= 0) {
        r.forward = Readout::words(s.meter2ModIndex != 0 ? QStringLiteral("000 V/m") : QStringLiteral("LOW"));
        showForward(r.forward);
        return r;
    }
    const double field = std::sqrt(power * pmAttFactor() * 50.0) / (s.meter2Distance > 0 ? s.meter2Distance : 1.0);
    r.forward = window_->optionValue(QStringLiteral("optdBm"), 1)
                    ? Readout::number(field, QStringLiteral("0.00"), kVpm)
                    : Readout::number(wattToDbm(power) + s.meter2AttenuationDb, QStringLiteral("0.0"), kDbm);
    r.result = MeterReading::Result::Value;
    r.value = static_cast<float>(wattToDbm(power));
    showForward(r.forward);
    window_->setStatus(kBlanks20);
    return r;
}

// ---- the reading as a value -------------------------------------------------------------------------------------

Readout Readout::number(double value, const QString& format, const QString& unit) {
    Readout r;
    r.kind = Kind::Number;
    r.value = value;
    r.unit = unit;
    r.format = format;
    r.text = model::fixedDecimal(vb::Format(value, format)) + QLatin1Char(' ') + unit;
    r.boxText = r.text;
    r.shown = model::asShown(value, format);
    return r;
}

Readout Readout::words(const QString& text, const QString& unit) {
    return words(text, model::numberShown(text, unit), unit);
}

Readout Readout::words(const QString& text, double value, const QString& unit) {
    Readout r;
    r.kind = Kind::Text;
    r.value = value;
    r.unit = unit;
    r.text = text;
    r.boxText = text;
    r.shown = model::numberShown(text, unit);
    return r;
}

float MeterReading::legacy() const {
    switch (result) {
        case Result::Value: return static_cast<float>(value);
        case Result::NoValue: return NoValue;
        case Result::OverRange: return OverRange;
        case Result::Refused: return ReadRefused;
        case Result::Failed: return ReadFailed;
    }
    return NoValue;
}

MeterReading MeterReading::endedWith(float result) {
    MeterReading r;
    if (result == ReadFailed)
        r.result = Result::Failed;
    else if (result == OverRange)
        r.result = Result::OverRange;
    else if (result == ReadRefused)
        r.result = Result::Refused;
    else if (result != NoValue) {
        r.result = Result::Value;
        r.value = result;
    }
    return r;
}

}  // namespace tarvo::driverlink
