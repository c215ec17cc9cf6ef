#pragma once
// A simulated meter: the instrument behind the meter side of the exchange (scpidrivers/meterside, the
// items and commands every meter driver serves). It reads the bench: the generator's published state
// through the bench model, in the role, channels, reply form and faults the bench file gives for its name.

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <random>

#include "scpidrivers/meterside/meterside.h"
#include "testbench/benchmodel/benchmodel.h"
#include "testbench/benchmodel/generatorstate.h"

namespace tarvo::testbench {

struct MeterStart {
    QString programPath;  // the program as started (its name is the meter's name)
    QString switches;     // the start line's switches, joined as the driver link sent them
    QString benchFile;    // empty: Var/Bench.ini of the program folder
};

class BenchMeter : public meterside::MeterInstrument {
public:
    explicit BenchMeter(const MeterStart& start);

    QString name() const { return name_; }
    QString programFolder() const { return programFolder_; }
    const meterside::StartSwitches& startSwitches() const { return start_; }
    // One line in the meter's log (<program>.log): what it was told and what it answered.
    void log(const QString& line) const;
    // An event of the exchange with its words, quoted as the log writes texts. A READING is followed by
    // the generator state the reading was made from (stateWords: "freq=80.5 level=-10 rf=1 ..."), so a
    // test can tell the level and RF each reading saw.
    void logEvent(const QString& event, const QStringList& words) const;

    meterside::Answer checkDevice() override;
    meterside::Answer setFrequency(double mhz) override;
    meterside::Reading reading(std::optional<double> mhz) override;
    meterside::Answer setSwitchOff(double seconds) override;
    QString capabilityReply() override;

private:
    const BenchConfig& bench();
    const MeterConfig& config();
    meterside::Reading measure();
    std::optional<QList<Port>> channels();
    double noiseDb();
    [[noreturn]] void hang() const;
    void setText(const QString& item, const QString& text);

    QString name_, programFolder_, benchPath_;
    meterside::StartSwitches start_;
    QStringList serials_;
    mutable QFile log_;

    std::optional<BenchConfig> bench_;
    std::optional<BenchModel> model_;
    MeterConfig fallback_;
    QByteArray benchBytes_;
    int readings_ = 0;
    std::optional<qint64> slowSinceMs_;  // a sensor that turned slow (settle-after): since its reading then
    GeneratorState measuredFrom_;        // the generator of the last reading
    std::mt19937 noise_;
};

}  // namespace tarvo::testbench
