#pragma once
// The generator's state as the simulator holds it, published to a small file that the meter programs
// read. The simulator writes a new file and renames it over the old one, so a reader sees the whole old
// state or the whole new one, never a half-written one.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo::testbench {

struct GeneratorState {
    double freqMhz = 0;
    double levelDbm = -107;
    bool rfOn = false;
    bool modOn = false;
    int modType = 1;  // the generator's type number (0 external, 1-4 AM, 5-11 pulse)
    int modDepth = 80;
    bool interlock = false;  // tripped: RF stays off
    quint64 sequence = 0;    // counts the changes

    bool hasSignal() const { return rfOn && !interlock && freqMhz > 0; }
    bool operator==(const GeneratorState&) const = default;
};

QByteArray stateText(const GeneratorState& state);
std::optional<GeneratorState> parseState(const QByteArray& text);
// The state as the words of a log line ("freq=80.5", "level=-10", "rf=1" ...), and back.
QStringList stateWords(const GeneratorState& state);
std::optional<GeneratorState> stateOfWords(const QStringList& words);

// Writes the state whole (a temporary file renamed over `path`). False when it cannot be written.
bool publishState(const QString& path, const GeneratorState& state);
// The published state; nullopt when there is none (no simulator: no signal).
std::optional<GeneratorState> readState(const QString& path);

}  // namespace tarvo::testbench
