/*
 * Answers the test program's meter commands by filling the model file's command templates, sending
 * them through the session and checking what comes back. reading() is the main path: channels()
 * picks the channels, setFrequency() runs first when another frequency is asked for, then
 * channelText() queries one channel, range-checks the number and formats it. frequencySet_ links
 * the two commands, so a frequency already set is not sent again. Failures end in failed() or
 * sensorNotFound(), which log the reason and turn it into an answer.
 */
#include "scpidrivers/meter/scpimeter.h"

#include <cmath>

#include "scpidrivers/common/driverstart.h"

namespace tarvo::scpi {

namespace {

// A reading may lie this far outside the model file's range (the instrument's rounding of a bound).
constexpr double RangeSlack = 0.001;

// dBm counts from 1 mW, hence the 30: 30 dBm gives 1 W and 0 dBm gives 0.001 W. Units without a
// case pass through unchanged.
double wattsOf(double value, ReplyUnit unit) {
    switch (unit) {
        case ReplyUnit::Dbm: return std::pow(10.0, (value - 30) / 10);
        case ReplyUnit::MilliWatt: return value * 1e-3;
        case ReplyUnit::MicroWatt: return value * 1e-6;
        default: return value;
    }
}

// dBm is left out on purpose: it already is the level unit, so levelOf() must not convert it.
bool isPower(ReplyUnit unit) {
    return unit == ReplyUnit::Watt || unit == ReplyUnit::MilliWatt || unit == ReplyUnit::MicroWatt;
}

// A reading in the unit of the model file's range: dBm for a power meter, V/m for a field meter, the
// read-unit of a multimeter or a counter. Not finite for a power of 0 W or less.
double levelOf(double value, ReplyUnit unit) {
    if (!isPower(unit)) return value;
    const double watts = wattsOf(value, unit);
    // 0.001 W gives 10 * -3 + 30 = 0 dBm. Zero or negative power has no logarithm; the infinity
    // makes levelProblem() refuse it.
    return watts > 0 ? 10 * std::log10(watts) + 30 : -HUGE_VAL;
}

}  // namespace

// Keeps the pointers without owning them, so both must outlive the meter. A session needs a model
// with it: the commands test session_ and then use model_ unchecked.
ScpiMeter::ScpiMeter(const ModelFile* model, Session* session, const QString& problem, const QStringList& serials)
    : model_(model), session_(session), problem_(problem), serials_(serials) {}

std::optional<QList<int>> ScpiMeter::channels() const {
    QList<int> out;
    if (!model_) return out;
    if (serials_.isEmpty()) {
        for (int c = 1; c <= model_->channels; ++c) out << c;
        return out;
    }
    for (int i = 0; i < serials_.size(); ++i) {
        // An unknown serial gives indexOf -1 and so channel 0, which the next line refuses. With
        // sensors A, B, C the serials C, A serve channels 3, 1. The comparison is exact, and
        // parseStartSwitches() has upper-cased the serials.
        const int channel = model_->sensors.isEmpty() ? i + 1 : int(model_->sensors.indexOf(serials_[i])) + 1;
        if (channel < 1 || channel > model_->channels) return std::nullopt;
        out << channel;
    }
    return out;
}

meterside::Answer ScpiMeter::failed(const Result& r) {
    if (failureLog_) failureLog_(r.failure);
    return {errorText(r.status), QString::number(r.status), r.failure};
}

// Uses model_ unchecked: channels() gives nothing only after it has found a model.
meterside::Answer ScpiMeter::sensorNotFound() {
    const QString why = QStringLiteral("a serial number of \"%1\" is not a sensor of %2")
                            .arg(serials_.join(QLatin1Char('|')), model_->path);
    if (failureLog_) failureLog_(why);
    return {meterside::SensorNotFoundText, QStringLiteral("2"), why};
}

meterside::Answer ScpiMeter::checkDevice() {
    if (!session_) return failed(Result::failed(status::NoConnection, problem_));
    if (!channels()) return sensorNotFound();
    const Result r = session_->checkIdentity();
    if (!r.ok()) return failed(r);
    const QString identity = QString::fromLatin1(r.reply);
    // The answer's text is cut to 60 characters; the status text keeps the whole identity.
    return {identity.left(60), QStringLiteral("1"), identity};
}

meterside::Answer ScpiMeter::setFrequency(double mhz) {
    if (!session_) return failed(Result::failed(status::NoConnection, problem_));
    const auto served = channels();
    if (!served) return sensorNotFound();
    if (model_->isMonitored()) return {QStringLiteral("OK"), QStringLiteral("1"), QString()};  // no frequency
    if (mhz < model_->minMhz || mhz > model_->maxMhz)
        return failed(
            Result::failed(status::Refused, QStringLiteral("frequency %1 MHz is outside %2-%3 MHz: nothing sent")
                                                .arg(mhz)
                                                .arg(model_->minMhz)
                                                .arg(model_->maxMhz)));
    if (model_->meterFrequency.isSet()) {
        for (int channel : *served) {
            Values v;
            v.channel = channel;
            v.mhz = mhz;
            if (const Result r = session_->setting(fill(model_->meterFrequency, v)); !r.ok()) {
                // Earlier channels may already have the new frequency and later ones not.
                // Forgetting the value makes the next reading that names a frequency send it to
                // all served channels again.
                frequencySet_.reset();
                return failed(r);
            }
        }
    }
    // Remembered even when the model has no frequency command and nothing was sent.
    frequencySet_ = mhz;
    return {QStringLiteral("OK"), QStringLiteral("1"), QString()};
}

// Why a reading (in the model file's level unit) cannot be a reading of this meter; nothing when it can.
std::optional<QString> ScpiMeter::levelProblem(double level) const {
    const QString unit =
        model_->kind == InstrumentKind::PowerMeter ? QStringLiteral("dBm") : unitWord(model_->readUnit);
    // Both bounds are inclusive and widened by the slack: with a maximum of 20, a level of 20.0005
    // passes and 20.002 does not.
    if (std::isfinite(level) && level >= model_->minLevel - RangeSlack && level <= model_->maxLevel + RangeSlack)
        return std::nullopt;
    return QStringLiteral("lies outside the model file's range %1 to %2 %3")
        .arg(model_->minLevel)
        .arg(model_->maxLevel)
        .arg(unit);
}

std::optional<QString> ScpiMeter::channelText(int channel, QByteArray* reply, Result* failure) {
    Values v;
    v.channel = channel;
    Number n;
    const QByteArray command = fill(model_->read, v);
    const Result r = session_->queryNumber(command, model_->readUnit, &n);
    *reply = r.reply.trimmed();
    if (!r.ok()) {
        *failure = r;
        return std::nullopt;
    }
    // Over range is an answer, not a failure, so it leaves before the value is used or
    // range-checked.
    if (n.overRange) return meterside::OverRangeText;
    // The level serves the range check and the dBm answer; the other answer forms start again from
    // the instrument's own value.
    const double level = levelOf(*n.value, model_->readUnit);
    if (const std::optional<QString> problem = levelProblem(level)) {
        *failure = Result::failed(status::Refused,
                                  QStringLiteral("%1: the reading \"%2\" %3")
                                      .arg(QString::fromLatin1(command), QString::fromLatin1(*reply), *problem));
        return std::nullopt;
    }
    switch (model_->answer) {
        case AnswerForm::Field: return meterside::fieldText(*n.value);
        case AnswerForm::Dbm: return meterside::dbmText(level);
        case AnswerForm::Watts: return meterside::powerText(wattsOf(*n.value, model_->readUnit));
        case AnswerForm::Reading: return meterside::readingText(*n.value, unitWord(model_->readUnit));
    }
    return std::nullopt;
}

meterside::Reading ScpiMeter::reading(std::optional<double> mhz) {
    auto refused = [](const meterside::Answer& a) { return meterside::Reading{a.text, a.status, a.statusText}; };
    if (!session_) return refused(failed(Result::failed(status::NoConnection, problem_)));
    const auto served = channels();
    if (!served) return refused(sensorNotFound());
    // An unset frequencySet_ differs from any number, so the first frequency is sent. Repeating
    // the same one goes straight to the query.
    if (mhz && mhz != frequencySet_ && model_->meterFrequency.isSet()) {
        const meterside::Answer a = setFrequency(*mhz);
        if (a.status != QLatin1String("1")) return refused(a);
    }
    QStringList pieces, replies;
    for (int channel : *served) {
        QByteArray reply;
        Result failure;
        const std::optional<QString> text = channelText(channel, &reply, &failure);
        // One failed channel fails the whole reading; the pieces of the channels before it are
        // dropped.
        if (!text) return refused(failed(failure));
        replies << QString::fromLatin1(reply);
        // One channel over range makes the whole answer over range and leaves later channels
        // unread; the status text holds the replies so far.
        if (*text == meterside::OverRangeText)
            return {meterside::OverRangeText, QStringLiteral("1"), replies.join(QLatin1Char('|'))};
        pieces << *text;
    }
    return {meterside::joinChannels(pieces), QStringLiteral("1"), replies.join(QLatin1Char('|'))};
}

QString ScpiMeter::capabilityReply() {
    if (!model_) return {};
    return meterside::capabilityText(model_->buses, model_->minMhz, model_->maxMhz, model_->minLevel, model_->maxLevel);
}

void ScpiMeter::exiting() {
    if (session_) session_->close();
}

}  // namespace tarvo::scpi
