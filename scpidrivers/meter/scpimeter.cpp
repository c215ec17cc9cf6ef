#include "scpidrivers/meter/scpimeter.h"

#include <cmath>

#include "scpidrivers/common/driverstart.h"

namespace tarvo::scpi {

namespace {

double wattsOf(double value, ReplyUnit unit) {
    switch (unit) {
        case ReplyUnit::Dbm: return std::pow(10.0, (value - 30) / 10);
        case ReplyUnit::MilliWatt: return value * 1e-3;
        case ReplyUnit::MicroWatt: return value * 1e-6;
        default: return value;
    }
}

}  // namespace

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
        const int channel = model_->sensors.isEmpty() ? i + 1 : int(model_->sensors.indexOf(serials_[i])) + 1;
        if (channel < 1 || channel > model_->channels) return std::nullopt;
        out << channel;
    }
    return out;
}

meterside::Answer ScpiMeter::failed(const Result& r) {
    lastFailure_ = r.failure;
    return {errorText(r.status), QString::number(r.status)};
}

meterside::Answer ScpiMeter::checkDevice() {
    if (!session_) return failed(Result::failed(status::NoConnection, problem_));
    if (!channels()) {
        lastFailure_ = QStringLiteral("a serial number of \"%1\" is not a sensor of %2")
                           .arg(serials_.join(QLatin1Char('|')), model_->path);
        return {meterside::SensorNotFoundText, QStringLiteral("2")};
    }
    const Result r = session_->checkIdentity();
    if (!r.ok()) return failed(r);
    lastFailure_.clear();
    return {QString::fromLatin1(r.reply).left(60), QStringLiteral("1")};
}

meterside::Answer ScpiMeter::setFrequency(double mhz) {
    if (!session_) return failed(Result::failed(status::NoConnection, problem_));
    const auto served = channels();
    if (!served) return {meterside::SensorNotFoundText, QStringLiteral("2")};
    if (mhz < model_->minMhz || mhz > model_->maxMhz)
        return failed(Result::failed(status::Refused, QStringLiteral("frequency %1 MHz is outside %2-%3 MHz: nothing sent")
                                                          .arg(mhz)
                                                          .arg(model_->minMhz)
                                                          .arg(model_->maxMhz)));
    if (model_->meterFrequency.isSet()) {
        for (int channel : *served) {
            Values v;
            v.channel = channel;
            v.mhz = mhz;
            if (const Result r = session_->setting(fill(model_->meterFrequency, v)); !r.ok()) {
                frequencySet_.reset();
                return failed(r);
            }
        }
    }
    frequencySet_ = mhz;
    lastFailure_.clear();
    return {QStringLiteral("OK"), QStringLiteral("1")};
}

// One channel's reading as the test program reads it; nothing with *failure on a failed reading.
std::optional<QString> ScpiMeter::channelText(int channel, QString* failure, int* code) {
    Values v;
    v.channel = channel;
    Number n;
    const Result r = session_->queryNumber(fill(model_->read, v), model_->readUnit, &n);
    if (!r.ok()) {
        *failure = r.failure;
        *code = r.status;
        return std::nullopt;
    }
    if (n.overRange) return meterside::OverRangeText;
    switch (model_->answer) {
        case AnswerForm::Field: return meterside::fieldText(*n.value);
        case AnswerForm::Dbm: {
            const double watts = wattsOf(*n.value, model_->readUnit);
            return meterside::dbmText(model_->readUnit == ReplyUnit::Dbm ? *n.value
                                      : watts > 0                        ? 10 * std::log10(watts) + 30
                                                                         : -199);
        }
        case AnswerForm::Watts: return meterside::powerText(wattsOf(*n.value, model_->readUnit));
    }
    return std::nullopt;
}

meterside::Reading ScpiMeter::reading(std::optional<double> mhz) {
    if (!session_) {
        const meterside::Answer a = failed(Result::failed(status::NoConnection, problem_));
        return {a.text, a.status};
    }
    const auto served = channels();
    if (!served) return {meterside::SensorNotFoundText, QStringLiteral("2")};
    if (mhz && mhz != frequencySet_ && model_->meterFrequency.isSet()) {
        const meterside::Answer a = setFrequency(*mhz);
        if (a.status != QLatin1String("1")) return {a.text, a.status};
    }
    QStringList pieces;
    for (int channel : *served) {
        QString failure;
        int code = status::Refused;
        const std::optional<QString> text = channelText(channel, &failure, &code);
        if (!text) {
            const meterside::Answer a = this->failed(Result::failed(code, failure));
            return {a.text, a.status};
        }
        if (*text == meterside::OverRangeText) return {meterside::OverRangeText, QStringLiteral("1")};
        pieces << *text;
    }
    lastFailure_.clear();
    return {meterside::joinChannels(pieces), QStringLiteral("1")};
}

QString ScpiMeter::capabilityReply() {
    if (!model_) return {};
    return meterside::capabilityText(model_->buses, model_->minMhz, model_->maxMhz, model_->minLevel, model_->maxLevel);
}

void ScpiMeter::exiting() {
    if (session_) session_->close();
}

}  // namespace tarvo::scpi
