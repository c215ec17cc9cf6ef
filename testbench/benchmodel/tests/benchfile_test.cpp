// The bench file and the generator's published state.
#include "testbench/benchmodel/benchfile.h"
#include "testbench/benchmodel/benchmodel.h"
#include "testbench/benchmodel/generatorstate.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace tarvo::testbench;

TEST(testbench_BenchFile, AFileHoldsOnlyWhatDiffersFromTheDefaultBench) {
    const auto defaults = parseBench(QString());
    ASSERT_TRUE(defaults);
    const auto c =
        parseBench(QStringLiteral("[radiated]\nprobe-position = 4   # between positions\n"
                                  "[tarvohx75]\nform = over-range\n"
                                  "[NewMeter]\nrole = automotive power\n"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->probePosition, 4);
    EXPECT_EQ(c->spreadDb, defaults->spreadDb);
    EXPECT_EQ(c->meter(QStringLiteral("TarvoHx75"))->form, ReplyForm::OverRange);
    EXPECT_EQ(c->meter(QStringLiteral("TarvoHx75"))->bench, BenchKind::Radiated);  // kept
    ASSERT_TRUE(c->meter(QStringLiteral("newmeter")));
    EXPECT_TRUE(c->meter(QStringLiteral("newmeter"))->answersDbm());
    EXPECT_EQ(c->sensors.value(QStringLiteral("AF302")), Port::Forward);
    EXPECT_DOUBLE_EQ(c->ampGain.at(80), 46);
}

// The demo's bench: the default with the coupler the windows' set-ups name and the clamp's loop; the model
// then gives 1.5 times the current of the 150 ohm system at every frequency.
TEST(testbench_BenchFile, TheDemoBenchIsTheDefaultWithItsCouplerAndClampLoop) {
    const auto demo = parseBench(demoBenchText());
    const auto standard = parseBench(defaultBenchText());
    ASSERT_TRUE(demo && standard);
    for (double mhz : {0.15, 80.0, 1000.0, 6000.0}) {
        EXPECT_DOUBLE_EQ(demo->fwdCoupling.at(mhz), 40) << mhz;
        EXPECT_DOUBLE_EQ(demo->revCoupling.at(mhz), 40) << mhz;
        EXPECT_DOUBLE_EQ(demo->returnLoss.at(mhz), standard->returnLoss.at(mhz)) << mhz;
    }
    EXPECT_DOUBLE_EQ(standard->sourceImpedance, 150);
    const BenchModel demoModel(*demo), standardModel(*standard);
    for (double mhz : {10.0, 30.0}) {
        EXPECT_NEAR(demoModel.conductedCurrent(mhz, -20) / standardModel.conductedCurrent(mhz, -20), 3.0, 1e-9);
        const double u0 = demoModel.conductedVoltage(mhz, -20);
        EXPECT_NEAR(demoModel.conductedCurrent(mhz, -20), 1.5 * u0 / 150, 1e-12) << "1.5 times U0 / 150 ohm";
    }
    EXPECT_EQ(demo->meters.size(), standard->meters.size());
}

// An EUT whose impedance falls over frequency (a cable's resonance): the loop takes the current its
// impedance there gives, and a single number is the same at every frequency.
TEST(testbench_BenchFile, TheEutsImpedanceMayChangeOverFrequency) {
    const auto flat = parseBench(QStringLiteral("[conducted]\nsource-impedance = 25\neut-impedance = 125\n"));
    const auto falling =
        parseBench(QStringLiteral("[conducted]\nsource-impedance = 25\neut-impedance = 10:125, 10.5:125, 10.6:50\n"));
    ASSERT_TRUE(flat && falling);
    const BenchModel flatModel(*flat), fallingModel(*falling);
    EXPECT_NEAR(fallingModel.conductedCurrent(10.2, -20), flatModel.conductedCurrent(10.2, -20), 1e-12);
    EXPECT_NEAR(fallingModel.conductedCurrent(20, -20), fallingModel.conductedVoltage(20, -20) / 75, 1e-12);
    EXPECT_NEAR(flatModel.conductedCurrent(20, -20), flatModel.conductedVoltage(20, -20) / 150, 1e-12);
}

TEST(testbench_BenchFile, ALineItCannotReadIsNamedAndNothingIsTaken) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"[amplifier]\ngain = 10:40, 5:41\n", "line 2: bad value"},  // frequencies must rise
        {"[amplifier]\np1db = 55\n", "p1db must lie below its psat"},
        {"[radiated]\nprobe-position = 0\n", "line 2: bad value"},
        {"[radiated]\nspread = 0, x\n", "line 2: bad value"},
        {"[coupler]\nfoward = 30\n", "line 2: unknown key \"foward\""},
        {"[sensors]\nRF101 = sideways\n", "line 2: a sensor's port"},
        {"probe-position = 3\n", "line 1: not \"key = value\" in a section"},
        {"[TarvoHx75]\nrole = conducted field\n", "line 2: bad value"},
        {"[TarvoHx75]\nform = loud\n", "line 2: bad value"},
        {"[TarvoHx75]\n\n# note\nrange = 5, 1\n", "line 4: bad value"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(parseBench(QString::fromLatin1(c.text), &error)) << c.text;
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.text << " -> " << qPrintable(error);
    }
}

TEST(testbench_BenchFile, SettingAValueKeepsEveryOtherLineAndRefusesWhatTheBenchWouldNotRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bench.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray original = "# my bench\n[radiated]\n# where the probe is\nprobe-position = 2\ndistance = 1\n";
    file.write(original);
    file.close();
    auto content = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    };

    QString error;
    ASSERT_TRUE(setBenchValue(path, QStringLiteral("radiated.probe-position"), QStringLiteral("5"), &error));
    EXPECT_EQ(content(), "# my bench\n[radiated]\n# where the probe is\nprobe-position = 5\ndistance = 1\n");
    ASSERT_TRUE(setBenchValue(path, QStringLiteral("Radiated.spread"), QStringLiteral("0, 1"), &error));
    ASSERT_TRUE(setBenchValue(path, QStringLiteral("TarvoHx75.silent-after"), QStringLiteral("3"), &error));
    ASSERT_TRUE(setBenchValue(path, QStringLiteral("generator.front-panel-rf"), QStringLiteral("on"), &error));
    const auto c = readBenchFile(path, &error);
    ASSERT_TRUE(c) << qPrintable(error);
    EXPECT_EQ(c->probePosition, 5);
    EXPECT_EQ(c->spreadDb, (QList<double>{0, 1}));
    EXPECT_DOUBLE_EQ(c->distanceM, 1);
    EXPECT_EQ(c->meter(QStringLiteral("TarvoHx75"))->silentAfter, 3);
    EXPECT_EQ(c->generator.frontPanelRf, std::optional<bool>(true));

    const QString before = content();
    for (const auto& [key, value] : {std::pair{"amplifier.p1db", "abc"},
                                     {"radiated.probe-position", "-2"},
                                     {"noplace", "1"},
                                     {"generator.front-panel-rf", "pressed"},
                                     {"coupler.forward", "30\n[x]"}}) {
        error.clear();
        EXPECT_FALSE(setBenchValue(path, QString::fromLatin1(key), QString::fromLatin1(value), &error)) << key;
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(content(), before);
}

TEST(testbench_BenchFile, SerialNumbersComeFromTheStartLineInOrder) {
    EXPECT_EQ(startLineSerials(QStringLiteral(" /BUS=RS232;/sn=am301|AF302|AR303 ")),
              (QStringList{"AM301", "AF302", "AR303"}));
    EXPECT_EQ(startLineSerials(QStringLiteral(" /BUS=USB  ; /sn=F1")), QStringList{"F1"});
    EXPECT_TRUE(startLineSerials(QStringLiteral(" /BUS=RS232; COM=3 ")).isEmpty());
    EXPECT_TRUE(startLineSerials(QStringLiteral(" /BUS=RS232;/sn= ")).isEmpty());
}

TEST(testbench_GeneratorState, TextRoundTrips) {
    GeneratorState s{80.5, -10.25, true, true, 6, 80, false, 42};
    EXPECT_EQ(parseState(stateText(s)), s);
    EXPECT_FALSE(parseState("freq abc\n"));
    EXPECT_FALSE(parseState(""));
    // as the words of a meter's log line, and back
    EXPECT_EQ(stateWords(s).first(), "freq=80.5");
    EXPECT_EQ(stateOfWords(stateWords(s)), s);
    EXPECT_FALSE(stateOfWords({"freq=80", "level=x", "rf=1"}));
}

// A number that does not fit its field makes the state unreadable instead of being converted blindly.
TEST(testbench_GeneratorState, NumbersThatDoNotFitTheirFieldAreRefused) {
    const QByteArray whole = "freq 80\nlevel -10\nrf 1\n";
    const char* refused[] = {"seq -1",       "seq 1e30",        "seq 18446744073709551616",
                             "seq 2.5",      "type 3000000000", "type -3000000000",
                             "depth 1e300",  "depth nan",       "rf 2",
                             "interlock -1", "mod 0.5",         "level nan",
                             "freq inf",     "level 1e999"};
    for (const char* line : refused) EXPECT_FALSE(parseState(whole + line + "\n")) << line;
    const auto s = parseState(whole + "seq 18446744073709551615\ntype -2\ndepth 0\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sequence, std::numeric_limits<quint64>::max());
    EXPECT_EQ(s->modType, -2);
    EXPECT_EQ(s->modDepth, 0);
    EXPECT_TRUE(s->rfOn);
}

// The meters read the state while the simulator publishes it: a reader sees one whole state or the
// next, never a mixture or a half-written file.
TEST(testbench_GeneratorState, ReadersNeverSeeAHalfWrittenState) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("generator.state"));
    ASSERT_TRUE(publishState(path, GeneratorState{0, 0}));
    std::atomic<bool> done{false};
    std::atomic<int> bad{0}, reads{0};
    std::thread reader([&] {
        while (!done) {
            const auto s = readState(path);
            ++reads;
            // Every state written has level = -freq and a sequence equal to freq.
            if (!s || s->levelDbm != -s->freqMhz || double(s->sequence) != s->freqMhz) ++bad;
        }
    });
    for (int i = 1; i <= 1000; ++i)
        ASSERT_TRUE(publishState(path, GeneratorState{double(i), -double(i), true, false, 1, 80, false, quint64(i)}));
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    EXPECT_EQ(readState(path)->freqMhz, 1000);
    EXPECT_FALSE(readState(dir.filePath(QStringLiteral("none"))));
}

// A meter that settles (its section's "settle-ms") reads the first-order response to the generator's
// changes: a step reaches 63 % of the way in one time constant, a change after a partial settling starts
// from where the sensor stood, and with no time constant a reading is the last state's value.
TEST(testbench_GeneratorState, ASensorThatSettlesFollowsTheChangesWithItsTimeConstant) {
    auto at = [](double level) {
        GeneratorState s;
        s.levelDbm = level;
        return s;
    };
    const auto value = [](const GeneratorState& s) { return s.levelDbm; };
    const std::vector<StateChange> step{{1000, at(0)}, {2000, at(10)}};
    EXPECT_DOUBLE_EQ(settledValue(step, 2000, 500, value), 0);
    EXPECT_NEAR(settledValue(step, 2500, 500, value), 10 * (1 - std::exp(-1.0)), 1e-9);
    EXPECT_NEAR(settledValue(step, 7000, 500, value), 10, 1e-3);
    EXPECT_DOUBLE_EQ(settledValue(step, 2000, 0, value), 10);
    // back down after half a time constant: from 10 (1 - e^-0.5) toward 4
    const std::vector<StateChange> twice{{1000, at(0)}, {2000, at(10)}, {2250, at(4)}};
    const double reached = 10 * (1 - std::exp(-0.5));
    EXPECT_NEAR(settledValue(twice, 2750, 500, value), 4 + (reached - 4) * std::exp(-1.0), 1e-9);
    EXPECT_DOUBLE_EQ(settledValue({}, 2000, 500, value), 0);
    // slower in its upper range (above 5): up to 10 with the time constant, back down to 4 at once
    const auto slowAbove5 = [](double toward, qint64) { return toward > 5 ? 500.0 : 0.0; };
    EXPECT_NEAR(settledValue(step, 2500, slowAbove5, value), 10 * (1 - std::exp(-1.0)), 1e-9);
    EXPECT_DOUBLE_EQ(settledValue(twice, 2251, slowAbove5, value), 4);
    // turning slow at 2100: the step at 2000 was taken at once, the one at 2250 with the time constant
    const auto slowFrom2100 = [](double, qint64 since) { return since >= 2100 ? 500.0 : 0.0; };
    EXPECT_DOUBLE_EQ(settledValue(step, 2500, slowFrom2100, value), 10);
    EXPECT_NEAR(settledValue(twice, 2750, slowFrom2100, value), 4 + 6 * std::exp(-1.0), 1e-9);

    const std::optional<BenchConfig> bench =
        parseBench(QStringLiteral("[TarvoHx75]\nrole = radiated field\nsettle-ms = 1000\n"));
    ASSERT_TRUE(bench);
    ASSERT_TRUE(bench->meter(QStringLiteral("TarvoHx75")));
    EXPECT_EQ(bench->meter(QStringLiteral("TarvoHx75"))->settleMs, 1000);
    EXPECT_FALSE(parseBench(QStringLiteral("[TarvoHx75]\nrole = radiated field\nsettle-ms = -5\n")));
    EXPECT_FALSE(bench->meter(QStringLiteral("TarvoHx75"))->settleAbove);
    EXPECT_EQ(bench->meter(QStringLiteral("TarvoHx75"))->settleAfter, -1);
    const std::optional<BenchConfig> turning =
        parseBench(QStringLiteral("[TarvoHx75]\nrole = radiated field\nsettle-ms = 800\nsettle-after = 75\n"));
    ASSERT_TRUE(turning && turning->meter(QStringLiteral("TarvoHx75")));
    EXPECT_EQ(turning->meter(QStringLiteral("TarvoHx75"))->settleAfter, 75);
    const std::optional<BenchConfig> ranged =
        parseBench(QStringLiteral("[TarvoHx75]\nrole = radiated field\nsettle-ms = 800\nsettle-above = 18.5\n"));
    ASSERT_TRUE(ranged);
    EXPECT_EQ(ranged->meter(QStringLiteral("TarvoHx75"))->settleAbove, 18.5);
    EXPECT_FALSE(parseBench(QStringLiteral("[TarvoHx75]\nrole = radiated field\nsettle-above = high\n")));
}

// A meter that holds its output between updates (its section's "update-ms") sees the changes up to its last
// update: those at or before it, or the first alone where all came after it.
TEST(testbench_GeneratorState, ASensorThatHoldsItsOutputSeesTheChangesUpToItsLastUpdate) {
    auto at = [](qint64 ms) {
        GeneratorState s;
        s.sequence = quint64(ms);
        return StateChange{ms, s};
    };
    const std::vector<StateChange> changes{at(1000), at(2000), at(2500)};
    EXPECT_EQ(changesUntil(changes, 2499), (std::vector<StateChange>{at(1000), at(2000)}));
    EXPECT_EQ(changesUntil(changes, 2500), changes);
    EXPECT_EQ(changesUntil(changes, 999), std::vector<StateChange>{at(1000)});
    EXPECT_TRUE(changesUntil({}, 999).empty());
    const std::optional<BenchConfig> bench =
        parseBench(QStringLiteral("[TarvoHx75]\nrole = radiated field\nupdate-ms = 500\n"));
    ASSERT_TRUE(bench && bench->meter(QStringLiteral("TarvoHx75")));
    EXPECT_EQ(bench->meter(QStringLiteral("TarvoHx75"))->updateMs, 500);
    EXPECT_EQ(bench->meter(QStringLiteral("TarvoHx75"))->settleMs, 0);
    EXPECT_FALSE(parseBench(QStringLiteral("[TarvoHx75]\nrole = radiated field\nupdate-ms = 70000\n")));
}
