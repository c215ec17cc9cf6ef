#pragma once
// What the simulated bench gives for a generator frequency and level: the amplifier with its soft
// compression, the coupler and the load, and the three benches (radiated field at the calibration
// positions, the conducted 150 ohm system with its current probe, bulk current injection and the
// stripline). Pure functions of the bench file's numbers; the meter programs read through it and the
// command-line tool prints it, so a test can check a table the program made against it.

#include <optional>

#include "testbench/benchmodel/benchfile.h"
#include "testbench/benchmodel/generatorstate.h"

namespace tarvo::testbench {

// Quantities the model gives and can solve the generator level for.
enum class Quantity {
    ForwardPower,      // dBm, the forward wave at the amplifier's output
    RadiatedField,     // V/m at a calibration position
    ConductedVoltage,  // V, the open-circuit voltage of the 150 ohm system (6 x the jig's voltage)
    ConductedCurrent,  // A, in the loop through the equipment under test
    BciCurrent,        // A, in the harness (the 50 ohm jig)
    StriplineField,    // V/m between the stripline's plates
};

class BenchModel {
public:
    explicit BenchModel(BenchConfig config);
    const BenchConfig& config() const { return config_; }

    // Amplifier: small-signal gain, and the output with its compression (Rapp's model; the output is
    // 1 dB below the linear output at the compression point).
    double gainDb(double mhz) const { return config_.ampGain.at(mhz); }
    double amplifierOutDbm(double mhz, double genDbm) const;
    double compressionSmoothness() const { return smoothness_; }

    // Coupler and load (dBm).
    double forwardDbm(double mhz, double genDbm) const { return amplifierOutDbm(mhz, genDbm); }
    double reverseDbm(double mhz, double genDbm) const;
    double netDbm(double mhz, double genDbm) const;  // forward less what the load reflects
    double forwardPortDbm(double mhz, double genDbm) const;
    double reversePortDbm(double mhz, double genDbm) const;

    // Radiated: the field at a calibration position (1..16); 0 = the probe position of the file.
    double radiatedField(double mhz, double genDbm, int position = 0) const;

    // Conducted: the power the 50 ohm jig takes, the voltage the run reads back from it (150 ohm: 6 x,
    // 50 ohm: 2 x the jig's voltage), the loop current and what the current probe gives.
    double conductedJigDbm(double mhz, double genDbm) const;
    double conductedVoltage(double mhz, double genDbm, bool env150 = true) const;
    double conductedCurrent(double mhz, double genDbm) const;
    double conductedProbeDbm(double mhz, double genDbm) const;

    // Automotive: the power injected into the harness (read on the jig), its current, what the
    // monitoring probe gives, and the stripline's field.
    double bciInjectedDbm(double mhz, double genDbm) const;
    double bciCurrent(double mhz, double genDbm) const;
    double bciProbeDbm(double mhz, double genDbm) const;
    double striplineField(double mhz, double genDbm) const;

    // A current probe's factor (dB ohm) as its factor file gives it: whole tenths of a dB at the points,
    // interpolated over the logarithm of frequency and rounded to tenths; 0 outside the table.
    static double probeFactorDb(const FreqTable& table, double mhz);

    double quantity(Quantity q, double mhz, double genDbm, int position = 0) const;
    // The generator level that gives `target`; nullopt when the bench cannot reach it.
    std::optional<double> levelFor(Quantity q, double target, double mhz, int position = 0) const;

    // What a meter reads from the generator's state: a power sensor on a port (dBm), a field probe
    // (V/m); nullopt when there is no signal.
    std::optional<double> portDbm(BenchKind bench, Port port, const GeneratorState& state) const;
    std::optional<double> probeField(BenchKind bench, const GeneratorState& state) const;

private:
    BenchConfig config_;
    double smoothness_ = 2;
};

// dBm <-> W.
double dbmToWatts(double dbm);
double wattsToDbm(double watts);

}  // namespace tarvo::testbench
