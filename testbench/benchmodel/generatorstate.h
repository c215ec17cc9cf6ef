#pragma once
// The generator's state as the simulator holds it, published to a small file that the meter programs
// read. The simulator writes a new file and renames it over the old one, so a reader sees the whole old
// state or the whole new one, never a half-written one.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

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

// The clock of the published time stamps: milliseconds of CLOCK_MONOTONIC, one clock for every process of
// the machine, so a reader can set its own "now" against a simulator's time stamps.
qint64 monotonicMs();

// A state the generator took, and when.
struct StateChange {
    qint64 timeMs = 0;
    GeneratorState state;
    bool operator==(const StateChange&) const = default;
};

// A simulator's publisher: each state is written with its time stamp and, after it, the changes before it
// (the last `HistorySize`, oldest first, the state itself the last), so a reader that comes by now and then
// (the simulated EUT) still sees every level the generator held in between. The meters read the first
// lines only, as before.
class StatePublisher {
public:
    static constexpr int HistorySize = 64;
    explicit StatePublisher(QString path) : path_(std::move(path)) {}
    // False when the file cannot be written (the change is kept for the next one).
    bool publish(const GeneratorState& state, qint64 timeMs);
    bool publish(const GeneratorState& state) { return publish(state, monotonicMs()); }
    const QString& path() const { return path_; }

private:
    QString path_;
    std::deque<StateChange> history_;
};

// The published text of a state with its changes ("change time=... freq=... seq=..." lines after the state).
QByteArray publishedText(const std::deque<StateChange>& changes);
// The changes a published file holds, oldest first, the state it publishes the last. A file without
// them (publishState's) is one change at time 0; no file or an unreadable one: none.
std::vector<StateChange> parseStateChanges(const QByteArray& text);
std::vector<StateChange> readStateChanges(const QString& path);

// The changes a sensor had seen at `ms` (one that holds its output between updates, at its last update):
// those at or before it; the first alone where every change came after it (the sensor stood at its value).
std::vector<StateChange> changesUntil(std::vector<StateChange> changes, qint64 ms);

// What a sensor with the time constant `tauMs` reads at `nowMs` after the generator's `changes` (oldest
// first): each state's value (`valueOf`, in a quantity that adds linearly: volts per metre, watts) is
// approached exponentially from where the sensor stood when the state began; before the first change the
// sensor stood at the first state's value. A time constant of 0, or no change, reads the last state's value.
double settledValue(const std::vector<StateChange>& changes, qint64 nowMs, double tauMs,
                    const std::function<double(const GeneratorState&)>& valueOf);
// The same for a sensor whose time constant depends on the value it moves toward (a probe slower in one of
// its ranges) or on when it began to (a probe that turns slow): each state is approached with the time
// constant `tauMsToward` gives for its value and the time it began.
double settledValue(const std::vector<StateChange>& changes, qint64 nowMs,
                    const std::function<double(double toward, qint64 sinceMs)>& tauMsToward,
                    const std::function<double(const GeneratorState&)>& valueOf);

}  // namespace tarvo::testbench
