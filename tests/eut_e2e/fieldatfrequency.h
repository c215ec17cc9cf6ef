#pragma once
// What the generator was told at one frequency, read from the simulator's commands ("#SCFR 88.2*",
// "#SCLV -10.0 ...", "#SRFO OFF*"): the commands from the frequency's command up to the next command of
// another frequency (a frequency sent again goes on with it). A test asks what the field there did after
// the EUT failed: the level it was left at, and whether RF went off before anything else; and what the
// generator held there with RF on, whenever it held it.
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace tarvo::eut {

// The number of a "#SCFR" or "#SCLV" command.
inline std::optional<double> commandNumber(const QString& command) {
    static const QRegularExpression number(QStringLiteral("^#SC(FR|LV) (-?[0-9.]+)"));
    const QRegularExpressionMatch m = number.match(command);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(2).toDouble();
}

inline bool sameFrequencyAsSent(double sent, double mhz) { return std::abs(sent - mhz) < 0.0006 * std::max(1.0, mhz); }

// The commands the generator took while it held `mhz` the last time (from its frequency command on).
inline QStringList commandsAt(const QStringList& commands, double mhz) {
    QStringList at;
    bool holding = false;
    for (const QString& c : commands) {
        if (c.startsWith(QLatin1String("#SCFR"))) {
            const std::optional<double> f = commandNumber(c);
            const bool here = f && sameFrequencyAsSent(*f, mhz);
            if (here && !holding) at.clear();
            holding = here;
        }
        if (holding) at << c;
    }
    return at;
}

// The last level the generator was sent while it held `mhz` (none: none sent there).
inline std::optional<double> lastLevelAt(const QStringList& commands, double mhz) {
    std::optional<double> level;
    for (const QString& c : commandsAt(commands, mhz))
        if (c.startsWith(QLatin1String("#SCLV"))) level = commandNumber(c);
    return level;
}

// The commands from the `from`-th on, led by the frequency and the level the generator held then (the last
// sent before), so that what it held there is read from them alone.
inline QStringList commandsFrom(const QStringList& commands, qsizetype from) {
    QStringList led;
    for (const char* kind : {"#SCFR", "#SCLV"})
        for (qsizetype i = std::min(from, commands.size()) - 1; i >= 0; --i)
            if (commands[i].startsWith(QLatin1String(kind))) {
                led << commands[i];
                break;
            }
    return led + commands.mid(from);
}

// What the generator held at `mhz` with RF on, over every time it held it: the level it had each time it
// came to hold it (the frequency sent with RF on, or RF on there) and the first level sent to it after that
// while it held it, the highest, and the last before it left (or holds still).
struct HeldThere {
    struct Arrival {
        double level;
        std::optional<double> nextSent;
    };
    std::vector<Arrival> arrivals;
    std::optional<double> highest, leaving;
};

inline HeldThere heldThere(const QStringList& commands, double mhz) {
    HeldThere held;
    std::optional<double> freq, level;
    bool rf = false, holding = false;
    for (const QString& c : commands) {
        const std::optional<double> n = commandNumber(c);
        const bool levelSent = c.startsWith(QLatin1String("#SCLV")) && n;
        if (c.startsWith(QLatin1String("#SCFR")) && n) freq = n;
        if (levelSent) level = n;
        if (c.startsWith(QLatin1String("#SRFO"))) rf = c.startsWith(QLatin1String("#SRFO ON"));
        const bool now = rf && level && freq && sameFrequencyAsSent(*freq, mhz);
        if (now && !holding) {
            held.arrivals.push_back({*level, std::nullopt});
        } else if (now && levelSent && !held.arrivals.back().nextSent) {
            held.arrivals.back().nextSent = level;
        }
        if (now) {
            held.highest = std::max(held.highest.value_or(*level), *level);
            held.leaving = level;
        }
        holding = now;
    }
    return held;
}

}  // namespace tarvo::eut
