#pragma once
// The SCPI meter driver's instrument: power meters of one to three channels, field probes, and the
// multimeters and counters of the EUT monitoring (one reading with its unit, no frequency), read through
// the model file's commands. Serves the channels the start line's "/sn=" serial numbers name,
// in their order (by the model file's sensors, else channel 1, 2, ... in turn); without "/sn=" all of
// the model's channels. Each reading is checked: a reply that is no number in the model's unit, or a
// number outside the model file's range, fails the reading (status 300), never reads as 0. Every answer
// carries its status text: the instrument's reply, or why the command failed.

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

#include "scpidrivers/link/session.h"
#include "scpidrivers/meterside/meterside.h"
#include "scpidrivers/model/modelfile.h"

namespace tarvo::scpi {

class ScpiMeter : public meterside::MeterInstrument {
public:
    // `session` is null when the driver cannot work (`problem` says why).
    ScpiMeter(const ModelFile* model, Session* session, const QString& problem, const QStringList& serials);

    meterside::Answer checkDevice() override;
    meterside::Answer setFrequency(double mhz) override;
    meterside::Reading reading(std::optional<double> mhz) override;
    QString capabilityReply() override;
    void exiting() override;

    // The channels served (1-based), nothing when a serial number names no channel of the model.
    std::optional<QList<int>> channels() const;
    // Told why each command failed (the driver's standard error).
    void setFailureLog(std::function<void(const QString&)> log) { failureLog_ = std::move(log); }

private:
    meterside::Answer failed(const Result& r);
    meterside::Answer sensorNotFound();
    // One channel's reading as the test program reads it, its reply into *reply; a failure's status and why.
    std::optional<QString> channelText(int channel, QByteArray* reply, Result* failure);
    std::optional<QString> levelProblem(double value) const;

    const ModelFile* model_;
    Session* session_;
    QString problem_;
    QStringList serials_;
    std::optional<double> frequencySet_;
    std::function<void(const QString&)> failureLog_;
};

}  // namespace tarvo::scpi
