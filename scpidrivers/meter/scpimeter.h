#pragma once
// The SCPI meter driver's instrument: power meters of one to three channels and field probes, read
// through the model file's commands. Serves the channels the start line's "/sn=" serial numbers name,
// in their order (by the model file's sensors, else channel 1, 2, ... in turn); without "/sn=" all of
// the model's channels. Each reading is checked: a reply that is no number in the model's unit fails
// the reading (status 300), never reads as 0.

#include <QList>
#include <QStringList>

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
    // Why the last command failed ("" after one that passed).
    const QString& lastFailure() const { return lastFailure_; }

private:
    meterside::Answer failed(const Result& r);
    std::optional<QString> channelText(int channel, QString* failure, int* status);

    const ModelFile* model_;
    Session* session_;
    QString problem_;
    QStringList serials_;
    std::optional<double> frequencySet_;
    QString lastFailure_;
};

}  // namespace tarvo::scpi
