#pragma once
// Power, level and current conversions, the current-probe factor and the
// current-limit look-up.
#include "model/limitrecord.h"
#include "model/recordio.h"

#include <array>

namespace tarvo::model {

float DbmToWatt(float levelDbm);      // 10^(L/10) / 1000
float DbmDiffWatt(float a, float b);  // DbmToWatt(a) - DbmToWatt(b)
// 20 log10(sqrt(P * 50) * 10^6) - 107: the whole-number 107 makes 1 W 29.9897 dBm.
double RadWattToDbm(double watts);
inline double CondWattToDbm(double watts) { return RadWattToDbm(watts); }
float CondDbToCurrent(float db);                         // 10^(x/20) / 150
float AutoDbToCurrent(float db);                         // 10^(x/20) / 50
float AutoCurrentFromPower(float watts, float divisor);  // sqrt(P * 50) / d
double Log10(double x);
// Lowers the level by about 20 log10(1 + p/100), with the roundings of the run.
float LevelDownByPercent(float levelDb, float percent);
inline float LevelMinus6dB(float levelDb) { return levelDb - 6.0f; }

// The larger (smaller) value; on equality the second argument.
template <class T>
const T& MaxOf(const T& a, const T& b) {
    return a > b ? a : b;
}
template <class T>
const T& MinOf(const T& a, const T& b) {
    return a < b ? a : b;
}

// A current probe's factor table (*.cpf, 606 bytes): frequencies in Hz and
// factors in tenths of a dB. The factor slot of point 100 holds the search
// hint of the look-up; the reader sets it to 0 after every load.
struct ProbeTable {
    static constexpr int Size = 606;
    static constexpr int Points = 101;
    std::array<float, Points> Freq{};
    std::array<qint16, Points> Factor{};

    template <class Io>
    void fields(Io& io) {
        f32Array(io, 0, Freq);
        i16Array(io, 404, Factor);
    }
    bool operator==(const ProbeTable&) const = default;
};

// Probe factor in dB at a frequency in MHz: interpolated over ln(frequency);
// 0 outside the table or when no table is loaded (first frequency below 1000).
float CondProbeFactorAt(ProbeTable& table, float freqMHz);
inline float AutoProbeFactorAt(ProbeTable& table, float freqMHz) { return CondProbeFactorAt(table, freqMHz); }

// The band holding a frequency (a border belongs to the upper band; the last
// band includes its stop), or -1.
int LimitBandIndex(const LimitRecord& limit, float freqMHz);
// The limit current in mA at a frequency; 999999 outside every band.
constexpr float NoLimit = 999999.0f;
float LimitAt(const LimitRecord& limit, float freqMHz);

}  // namespace tarvo::model
