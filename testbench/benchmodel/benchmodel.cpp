/*
 * Computes what the simulated bench produces at a frequency in MHz and a generator level in dBm.
 * Net power, the forward power less the reflected part, drives the radiated, conducted, BCI and
 * stripline results, while the coupler's ports see forward or reverse power less their coupling.
 * All of it shares the configuration and the smoothness the constructor fits to it, and needs no
 * order of calls. levelFor runs the chain backwards by bisection, and portDbm and probeField pick
 * what a meter sees.
 */
#include "testbench/benchmodel/benchmodel.h"

#include <cfenv>
#include <cmath>

namespace tarvo::testbench {

namespace {

// Rapp's smoothness p for which the output is 1 dB below linear at the compression point: with r the
// compression point's amplitude over the saturated one, r^(2p) = 1 - 10^(-p/10).
double smoothnessFor(double p1dbDbm, double psatDbm) {
    const double r = std::pow(10.0, (p1dbDbm - psatDbm) / 20.0);
    // Falls from about 1 near p = 0 towards -1 while r is below 1, so a positive value means the
    // root lies higher. With r at 1 or above there is no root and the search ends at 200.
    auto h = [r](double p) { return std::pow(r, 2 * p) - 1 + std::pow(10.0, -p / 10); };
    double lo = 1e-4, hi = 200;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (h(mid) > 0 ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

// Share of forward power not reflected, in dB and never positive: 10 dB return loss gives 10
// log10(0.9), about -0.46 dB; 0 dB gives minus infinity, which dbmToWatts turns into 0 W.
double lossFactorDb(double returnLossDb) { return 10 * std::log10(1 - std::pow(10.0, -returnLossDb / 10)); }

double tenthsRounded(double db) {
    const int previous = std::fegetround();
    // Halves to even: 0.25 dB becomes 0.2, not 0.3. The caller's rounding mode is put back below,
    // as it holds for the whole thread.
    std::fesetround(FE_TONEAREST);  // halves to even, as the factor look-up rounds
    const double r = std::nearbyint(db * 10) / 10;
    std::fesetround(previous);
    return r;
}

}  // namespace

double dbmToWatts(double dbm) { return std::pow(10.0, dbm / 10) / 1000; }
double wattsToDbm(double watts) { return 10 * std::log10(watts * 1000); }

BenchModel::BenchModel(BenchConfig config) : config_(std::move(config)) {
    smoothness_ = smoothnessFor(config_.p1dbDbm, config_.psatDbm);
}

double BenchModel::amplifierOutDbm(double mhz, double genDbm) const {
    const double linear = genDbm + gainDb(mhz);
    // Derating lowers saturation but keeps the smoothness, so the compression point drops by the
    // same number of dB.
    const double psat = config_.psatDbm - config_.derateDb;
    const double p = smoothness_;
    // Pout = Plin - (10/p) log10(1 + a^(2p)), a the linear amplitude over the saturated one.
    return linear - 10 / p * std::log10(1 + std::pow(10.0, p * (linear - psat) / 10));
}

double BenchModel::reverseDbm(double mhz, double genDbm) const {
    return forwardDbm(mhz, genDbm) - config_.returnLoss.at(mhz);
}

double BenchModel::netDbm(double mhz, double genDbm) const {
    return forwardDbm(mhz, genDbm) + lossFactorDb(config_.returnLoss.at(mhz));
}

double BenchModel::forwardPortDbm(double mhz, double genDbm) const {
    return forwardDbm(mhz, genDbm) - config_.fwdCoupling.at(mhz);
}

double BenchModel::reversePortDbm(double mhz, double genDbm) const {
    return reverseDbm(mhz, genDbm) - config_.revCoupling.at(mhz);
}

double BenchModel::radiatedField(double mhz, double genDbm, int position) const {
    const double gain = std::pow(10.0, config_.antennaGain.at(mhz) / 10);
    // Far-field formula: 1 W net into 0 dBi at 3 m gives sqrt(30) / 3, about 1.83 V/m.
    const double far = std::sqrt(30 * dbmToWatts(netDbm(mhz, genDbm)) * gain) / config_.distanceM;
    // A position of 0 or less means the configured probe position. The spread applies to a field,
    // hence the 20.
    return far * std::pow(10.0, config_.spreadAt(position > 0 ? position : config_.probePosition) / 20);
}

double BenchModel::conductedJigDbm(double mhz, double genDbm) const {
    return netDbm(mhz, genDbm) - config_.condInsertionLoss.at(mhz);
}

double BenchModel::conductedVoltage(double mhz, double genDbm, bool env150) const {
    // The root is the voltage across the jig's 50 ohm. Open-circuit voltage is 6 times that in the
    // 150 ohm system, 2 times in a 50 ohm one: 0 dBm gives 0.224 V, so 1.34 V or 0.447 V.
    return (env150 ? 6.0 : 2.0) * std::sqrt(50 * dbmToWatts(conductedJigDbm(mhz, genDbm)));
}

double BenchModel::conductedCurrent(double mhz, double genDbm) const {
    // In amperes, whereas EutQuantity::LoopCurrent counts mA.
    return conductedVoltage(mhz, genDbm, true) / (config_.sourceImpedance + config_.eutImpedance.at(mhz));
}

double BenchModel::conductedProbeDbm(double mhz, double genDbm) const {
    // Transfer impedance in dB ohm turns current into voltage: 10 mA at 0 dB ohm is 10 mV, or -27
    // dBm in 50 ohm.
    const double volts = conductedCurrent(mhz, genDbm) * std::pow(10.0, probeFactorDb(config_.condProbe, mhz) / 20);
    return wattsToDbm(volts * volts / 50);
}

double BenchModel::bciInjectedDbm(double mhz, double genDbm) const {
    return netDbm(mhz, genDbm) - config_.injectionLoss.at(mhz);
}

double BenchModel::bciCurrent(double mhz, double genDbm) const {
    return std::sqrt(dbmToWatts(bciInjectedDbm(mhz, genDbm)) / 50);
}

double BenchModel::bciProbeDbm(double mhz, double genDbm) const {
    const double volts = bciCurrent(mhz, genDbm) * std::pow(10.0, probeFactorDb(config_.autoProbe, mhz) / 20);
    return wattsToDbm(volts * volts / 50);
}

double BenchModel::striplineField(double mhz, double genDbm) const {
    // Line voltage over height: 1 W in 50 ohm at 0.15 m gives about 47 V/m.
    return std::sqrt(dbmToWatts(netDbm(mhz, genDbm)) * config_.striplineImpedance) / config_.striplineHeightM;
}

double BenchModel::probeFactorDb(const FreqTable& table, double mhz) {
    const auto& p = table.points;
    // Outside its table the factor is 0 dB, unlike FreqTable::at, which holds the end values.
    if (p.empty() || mhz < p.front().first || mhz > p.back().first) return 0;
    if (mhz == p.front().first || p.size() == 1) return tenthsRounded(p.front().second);
    size_t i = 1;
    while (i + 1 < p.size() && mhz > p[i].first) ++i;
    // Here p[i - 1] lies strictly below mhz and p[i] at or above it, so the logarithm below is
    // never zero. Points of 20 dB at 10 MHz and 24 dB at 1000 MHz give 22 dB at 100 MHz.
    const double lower = tenthsRounded(p[i - 1].second) * 10, upper = tenthsRounded(p[i].second) * 10;
    const double slope = (upper - lower) / std::log(p[i].first / p[i - 1].first);
    return tenthsRounded((upper - slope * std::log(p[i].first / mhz)) / 10);
}

double BenchModel::quantity(Quantity q, double mhz, double genDbm, int position) const {
    switch (q) {
        case Quantity::ForwardPower: return forwardDbm(mhz, genDbm);
        case Quantity::RadiatedField: return radiatedField(mhz, genDbm, position);
        case Quantity::ConductedVoltage: return conductedVoltage(mhz, genDbm);
        case Quantity::ConductedCurrent: return conductedCurrent(mhz, genDbm);
        case Quantity::BciCurrent: return bciCurrent(mhz, genDbm);
        case Quantity::StriplineField: return striplineField(mhz, genDbm);
    }
    return 0;
}

std::optional<double> BenchModel::levelFor(Quantity q, double target, double mhz, int position) const {
    // Every quantity rises with the generator level; beyond +30 dBm the amplifier is saturated.
    double lo = -200, hi = 30;
    // A target outside what the range can reach, such as a field beyond saturation, has no level.
    if (quantity(q, mhz, hi, position) < target || quantity(q, mhz, lo, position) > target) return std::nullopt;
    for (int i = 0; i < 100; ++i) {
        const double mid = (lo + hi) / 2;
        (quantity(q, mhz, mid, position) < target ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

std::optional<double> BenchModel::portDbm(BenchKind bench, Port port, const GeneratorState& s) const {
    // No signal is told apart from a very low power by the empty result.
    if (!s.hasSignal()) return std::nullopt;
    const double f = s.freqMhz, g = s.levelDbm;
    switch (port) {
        case Port::Forward: return forwardPortDbm(f, g);
        case Port::Reverse: return reversePortDbm(f, g);
        case Port::Monitor:
            if (bench == BenchKind::Conducted)
                return config_.condMonitor == MonitorTap::Jig ? conductedJigDbm(f, g) : conductedProbeDbm(f, g);
            if (bench == BenchKind::Automotive)
                return config_.autoMonitor == MonitorTap::Jig ? bciInjectedDbm(f, g) : bciProbeDbm(f, g);
            return std::nullopt;  // the radiated bench has no monitor tap
    }
    return std::nullopt;
}

std::optional<double> BenchModel::probeField(BenchKind bench, const GeneratorState& s) const {
    if (!s.hasSignal()) return std::nullopt;
    if (bench == BenchKind::Automotive) return striplineField(s.freqMhz, s.levelDbm);
    // Position 0 selects the configured one; the conducted bench takes this path too.
    return radiatedField(s.freqMhz, s.levelDbm, 0);
}

}  // namespace tarvo::testbench
