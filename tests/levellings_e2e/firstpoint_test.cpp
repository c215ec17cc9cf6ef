// A test's first frequency in the three windows, judged on the generator simulator's log: its frequency,
// its level and its modulation are set before RF goes on, so that the field never comes on with the
// modulation the generator held before (another test's AM 1 kHz on a CW test, a pulse test's first
// moments in AM) nor with RF on before the level. Whatever the generator held, the modulation it holds
// while RF is on at the first frequency is the test's own.
#include "levellingbench.h"

#include "store/store.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarvo::levellings {
namespace {

// The modulation part of the generator's state, as its commands set it.
struct Modulation {
    bool on = false;
    int type = 0;
    int depth = 0;
    bool operator==(const Modulation& o) const { return on == o.on && (!on || (type == o.type && depth == o.depth)); }
};

std::string describe(const Modulation& m) {
    return m.on ? "type " + std::to_string(m.type) + " at " + std::to_string(m.depth) + " %" : std::string("off");
}

// The generator as its log's commands leave it, from an earlier modulation on.
struct Replay {
    Modulation modulation;
    bool rf = false;
    bool frequencySent = false;
    bool levelSent = false;

    void take(const QString& c) {
        const QString argument = c.mid(6).chopped(1).trimmed();
        if (c.startsWith(QLatin1String("#SMON "))) modulation.on = argument == QLatin1String("ON");
        if (c.startsWith(QLatin1String("#SMTY "))) modulation.type = argument.toInt();
        if (c.startsWith(QLatin1String("#SMDE "))) modulation.depth = int(argument.toDouble());
        if (c.startsWith(QLatin1String("#SRFO "))) rf = argument == QLatin1String("ON");
        if (c.startsWith(QLatin1String("#SCFR "))) frequencySent = true;
        if (c.startsWith(QLatin1String("#SCLV "))) levelSent = true;
    }
};

// The commands of the run's first frequency: from the run's first command to the next frequency.
QStringList firstFrequencyCommands(const QStringList& commands) {
    QStringList out;
    std::optional<QString> first;
    for (const QString& c : commands) {
        if (c.startsWith(QLatin1String("#SCFR "))) {
            if (first && c != *first) break;
            first = c;
        }
        out << c;
    }
    return out;
}

struct FirstPointCase {
    const char* name;
    App app;
    Kind kind;
    qint16 modulation;  // the settings' index: 0 none (CW), 1 AM 1 kHz, 3 AM 2 Hz, 4 AM 400 Hz, 5 pulse
};

const FirstPointCase kCases[] = {
    {"AutomotiveCw", App::Automotive, Kind::TableTest, 0},
    {"AutomotiveAm1kHz", App::Automotive, Kind::TableTest, 1},
    {"AutomotiveAm2Hz", App::Automotive, Kind::TableTest, 3},
    {"AutomotiveAm400Hz", App::Automotive, Kind::TableTest, 4},
    {"AutomotivePulse", App::Automotive, Kind::TableTest, 5},
    {"ConductedCw", App::Conducted, Kind::TableTest, 0},
    {"ConductedPulse", App::Conducted, Kind::TableTest, 5},
    {"RadiatedCw", App::Radiated, Kind::TableTest, 0},
    {"RadiatedPulse", App::Radiated, Kind::TableTest, 5},
};

class FirstPoint : public OnBench<FirstPointCase> {};

TEST_P(FirstPoint, ItsFrequencyLevelAndModulationAreSetBeforeRfOn) {
    const FirstPointCase& c = GetParam();
    bench->modulation = c.modulation;
    ASSERT_TRUE(bench->start(c.kind, {})) << boxes();
    // the run at its second frequency (or at rest)
    const auto frequencies = [&] {
        return firstFrequencyCommands(bench->testBench().simulatorCommands().mid(bench->commandsBeforeRun)).size() <
               bench->testBench().simulatorCommands().mid(bench->commandsBeforeRun).size();
    };
    ASSERT_TRUE(bench->runUntil([&] { return frequencies() || atRest(); })) << boxes();
    const QStringList commands =
        firstFrequencyCommands(bench->testBench().simulatorCommands().mid(bench->commandsBeforeRun));
    ASSERT_FALSE(commands.filter(QStringLiteral("#SRFO ON")).isEmpty()) << commands.join(", ").toStdString();

    // the test's modulation: as the first frequency's commands leave it
    Replay whole;
    for (const QString& command : commands) whole.take(command);
    EXPECT_EQ(whole.modulation.on, c.modulation != 0)
        << describe(whole.modulation) << ": " << commands.join(", ").toStdString();

    // whatever the generator held before: off, or another modulation than the test's
    const Modulation earlier[] = {{false, 1, 80},
                                  {true, whole.modulation.type == 1 ? 2 : 1, whole.modulation.depth == 80 ? 50 : 80}};
    for (const Modulation& before : earlier) {
        Replay g{before};
        for (int i = 0; i < commands.size(); ++i) {
            g.take(commands[i]);
            if (!g.rf) continue;
            const bool set = g.frequencySent && g.levelSent && g.modulation == whole.modulation;
            EXPECT_TRUE(set) << "RF on at command " << i << " with " << (g.frequencySent ? "" : "no frequency, ")
                             << (g.levelSent ? "" : "no level, ") << "the modulation " << describe(g.modulation)
                             << " (held before: " << describe(before) << "): " << commands.join(", ").toStdString();
            if (!set) break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tests, FirstPoint, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FirstPointCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tarvo::levellings
