// The computed levelling against the stepped one, sweep by sweep, over a table of bench responses (flat,
// sloped, a resonance between two points, an amplifier compressing 1 dB before the target, a reading
// that jumps, the simulated bench as it is, an amplifier that cannot reach the target) and the levellings
// of the three applications. For every point both must end the same way (in the band, on the ceiling,
// at the power limit, out of range), the computed one's readings in the band its rule has, its levels
// within the generator's and the forward-power limits, its table within a tenth of a dB of the stepped
// one's; over a sweep it sends fewer levels, and it gives a point back where it must. Each case prints
// its counts.
#include "levellingsim.h"

#include "testbench/benchmodel/benchfile.h"
#include "testbench/benchmodel/benchmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>

using namespace tarvo;
using namespace tarvo::levellingsim;
using testbench::BenchModel;
using testbench::Quantity;

namespace {

// ---- the responses ------------------------------------------------------------------------------------------

enum class Shape { Flat, Sloped, Resonance, Compressing, Jump, Bench, Saturated };

const char* shapeName(Shape s) {
    switch (s) {
        case Shape::Flat: return "flat";
        case Shape::Sloped: return "sloped";
        case Shape::Resonance: return "resonance";
        case Shape::Compressing: return "compressing";
        case Shape::Jump: return "jump";
        case Shape::Bench: return "bench";
        case Shape::Saturated: return "saturated";
    }
    return "";
}

constexpr float SlopePerPointDb = 0.25f;  // the sloped bench: the gain falls this much from point to point
constexpr float ResonanceDb = 6.0f;       // the resonance: the gain this much higher at one point
constexpr float JumpFactor = 1.26f;       // the reading that jumps: 2 dB high, once

// One application's levelling: the runs' setup and what its readings are on a bench.
struct Application {
    const char* name;
    Stepped stepped;
    model::Levelled levelled;
    float target;
    float tolerance;
    float startMhz;
    float stopMhz;
    int positions;
    Quantity quantity;
    float readingScale;  // reading = the bench's quantity x this
};

const Application kApplications[] = {
    {"RadiatedCalibration", Stepped::Radiated, model::Levelled::RadiatedField, 18.0f, 0.6f, 80, 1000, 4,
     Quantity::RadiatedField, 1},
    {"RadiatedClosedLoop", Stepped::Radiated, model::Levelled::RadiatedField, 10.0f, 1.0f, 80, 1000, 1,
     Quantity::RadiatedField, 1},
    {"ConductedCalibration", Stepped::ConductedCal, model::Levelled::ConductedVoltage, 10.0f, 2.5f, 0.15f, 80, 1,
     Quantity::ConductedVoltage, 1},
    {"ConductedProbe", Stepped::ConductedProbe, model::Levelled::ConductedProbeCurrent, 10.0f, 0, 0.15f, 80, 1,
     Quantity::ConductedCurrent, 150},
    {"AutomotiveCalibration", Stepped::AutomotiveCal, model::Levelled::AutomotiveCurrent, 5.0f, 10.0f, 1, 180, 1,
     Quantity::BciCurrent, 50},
    {"AutomotiveClosedLoop", Stepped::AutomotiveClosedLoop, model::Levelled::AutomotiveCurrent, 5.0f, 10.0f, 1, 180, 1,
     Quantity::BciCurrent, 50},
    {"StriplineCalibration", Stepped::Stripline, model::Levelled::StriplineField, 100.0f, 10.0f, 10, 400, 1,
     Quantity::StriplineField, 1},
};

std::vector<float> grid(const Application& a) {
    std::vector<float> f{a.startMhz};
    while (f.back() < a.stopMhz) f.push_back(std::min(a.stopMhz, float(double(f.back()) * 1.05)));
    return f;
}

QString withValue(const QString& text, const char* key, const QString& value) {
    QString error;
    const std::optional<QString> t = testbench::withBenchValue(text, QString::fromLatin1(key), value, &error);
    EXPECT_TRUE(t.has_value()) << key << ": " << error.toStdString();
    return t.value_or(text);
}

QString number(double v) { return QString::number(v, 'f', 4); }

// The amplifier's compression points, set in the order the bench file takes them (p1db below psat at
// every step).
QString withAmplifier(const QString& text, double p1db, double psat) {
    const BenchModel now(*testbench::parseBench(text));
    if (psat > now.config().psatDbm)
        return withValue(withValue(text, "amplifier.psat", number(psat)), "amplifier.p1db", number(p1db));
    return withValue(withValue(text, "amplifier.p1db", number(p1db)), "amplifier.psat", number(psat));
}

// A bench of flat numbers (a linear amplifier, flat couplings and losses), the base of every shape but
// the simulated bench as it is.
QString flatBench() {
    QString t = testbench::defaultBenchText();
    const char* const flat[][2] = {
        {"amplifier.gain", "46"},          {"coupler.return-loss", "20"},       {"radiated.antenna-gain", "4"},
        {"conducted.insertion-loss", "7"}, {"automotive.injection-loss", "12"},
    };
    for (const auto& [key, value] : flat) t = withValue(t, key, QString::fromLatin1(value));
    return withAmplifier(t, 70, 73);
}

// The output the amplifier gives where the levelled quantity reaches the target, on the flat bench.
double outputAtTarget(const Application& a) {
    const BenchModel flat(*testbench::parseBench(flatBench()));
    const double mhz = std::sqrt(double(a.startMhz) * a.stopMhz);
    const double level = *flat.levelFor(a.quantity, a.target / a.readingScale, mhz, 1);
    return flat.amplifierOutDbm(mhz, level);
}

QString benchText(const Application& a, Shape shape) {
    const std::vector<float> f = grid(a);
    const float middle = f[f.size() / 2];
    QString t = shape == Shape::Bench ? testbench::defaultBenchText() : flatBench();
    switch (shape) {
        case Shape::Sloped: {
            const double half = SlopePerPointDb * double(f.size() - 1) / 2;
            t = withValue(
                t, "amplifier.gain",
                number(f.front()) + ":" + number(46 + half) + ", " + number(f.back()) + ":" + number(46 - half));
            break;
        }
        case Shape::Resonance:
            t = withValue(t, "amplifier.gain",
                          number(middle / 1.01) + ":46, " + number(middle) + ":" + number(46 + ResonanceDb) + ", " +
                              number(middle * 1.01) + ":46");
            break;
        case Shape::Compressing: {
            const double p1db = outputAtTarget(a) - 1;  // compressing 1 dB before the target
            t = withAmplifier(t, p1db, p1db + 3);
            break;
        }
        case Shape::Saturated: {
            const double psat = outputAtTarget(a) - 1;  // saturated 1 dB under what the target needs
            t = withAmplifier(t, psat - 3, psat);
            break;
        }
        case Shape::Flat:
        case Shape::Jump:
        case Shape::Bench: break;
    }
    return t;
}

// The bench a closed loop runs on, against the calibration bench its table was made on: the clamp's loop
// through a 50 ohm auxiliary equipment and a 50 ohm EUT; a harness that takes 1.5 dB more power.
QString closedLoopBench(const Application& a, const QString& calibration) {
    if (a.stepped == Stepped::ConductedProbe) {
        QString t = withValue(calibration, "conducted.source-impedance", "50");
        return withValue(t, "conducted.eut-impedance", "50");
    }
    if (a.stepped == Stepped::AutomotiveClosedLoop) {
        const BenchModel m(*testbench::parseBench(calibration));
        QString loss;
        for (float f : grid(a))
            loss += (loss.isEmpty() ? "" : ", ") + number(f) + ":" + number(m.config().injectionLoss.at(f) + 1.5);
        return withValue(calibration, "automotive.injection-loss", loss);
    }
    return calibration;
}

struct Case {
    const Application* app;
    Shape shape;
    std::string name() const { return std::string(app->name) + "_" + shapeName(shape); }
};

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const Application& a : kApplications)
        for (Shape s : {Shape::Flat, Shape::Sloped, Shape::Resonance, Shape::Compressing, Shape::Jump, Shape::Bench,
                        Shape::Saturated})
            cases.push_back({&a, s});
    return cases;
}

// The sweep of a case: its setup and its response.
struct Bench {
    Setup setup;
    Response response;
    int jumpPoint = -1;
};

Bench benchOf(const Case& c) {
    const Application& a = *c.app;
    const std::vector<float> f = grid(a);
    const QString calibrationText = benchText(a, c.shape);
    auto calibration = std::make_shared<BenchModel>(*testbench::parseBench(calibrationText));
    auto model = std::make_shared<BenchModel>(*testbench::parseBench(closedLoopBench(a, calibrationText)));
    Bench b;
    Setup& s = b.setup;
    s.stepped = a.stepped;
    s.levelled = a.levelled;
    s.target = a.target;
    s.tolerance = a.tolerance;
    s.toleranceOption = -1;
    s.genMinDbm = -60;
    s.genMaxDbm = 10;
    s.positions = a.positions;
    s.points = int(f.size());
    // the table a closed loop starts from: the level its calibration found on the calibration bench
    auto tableLevels = std::make_shared<std::vector<float>>();
    auto forwardLimits = std::make_shared<std::vector<float>>();
    for (float mhz : f) {
        const Quantity calQ = a.stepped == Stepped::ConductedProbe ? Quantity::ConductedVoltage : a.quantity;
        const float calTarget = a.stepped == Stepped::ConductedProbe ? a.target : a.target / a.readingScale;
        const float table =
            model::wholeTenths(float(calibration->levelFor(calQ, calTarget, mhz, 1).value_or(s.genMaxDbm)));
        tableLevels->push_back(std::min(table, s.genMaxDbm));
        // a forward-power limit of twice the table's forward power
        forwardLimits->push_back(float(calibration->forwardDbm(mhz, table) + 10 * std::log10(2.0)));
    }
    s.tableLevel = [tableLevels](int i) { return (*tableLevels)[std::size_t(i)]; };
    s.forwardLimitDbm = [forwardLimits](int i) { return (*forwardLimits)[std::size_t(i)]; };
    b.jumpPoint = c.shape == Shape::Jump ? s.points / 2 : -1;
    const int jumpPoint = b.jumpPoint;
    const float scale = a.readingScale;
    const Quantity q = a.quantity;
    b.response = [model, f, scale, q, jumpPoint](int position, int point, float level, int readingNo) {
        const double mhz = f[std::size_t(point)];
        Reading r;
        r.value = float(model->quantity(q, mhz, level, position) * scale);
        r.forwardDbm = float(model->forwardDbm(mhz, level));
        if (point == jumpPoint && readingNo == 2) r.value *= JumpFactor;
        // a reading keeps the meter's resolution: four figures
        r.value = float(std::round(double(r.value) * 1000.0) / 1000.0);
        return r;
    };
    return b;
}

// A response that is a straight line in dB around the target at every point but the jump's.
bool straight(Shape s) { return s == Shape::Flat || s == Shape::Sloped || s == Shape::Jump; }

bool accepted(Ending e) { return e == Ending::InBand || e == Ending::HigherOfPair; }

// The kind of end both modes must share.
int endingKind(Ending e) { return accepted(e) ? 0 : int(e); }

class ComputedLevelling : public ::testing::TestWithParam<Case> {};

INSTANTIATE_TEST_SUITE_P(levelling, ComputedLevelling, ::testing::ValuesIn(allCases()),
                         [](const auto& info) { return info.param.name(); });

TEST_P(ComputedLevelling, AcceptsTheSameBandWithinTheLimitsInFewerSettings) {
    const Case& c = GetParam();
    const Bench b = benchOf(c);
    const levellingsim::Setup& s = b.setup;
    const SweepResult stepped = steppedSweep(s, b.response);
    const SweepResult computed = computedSweep(s, b.response);
    const model::AcceptanceRule rule = s.rule();

    int fellBack = 0, outOfRange = 0;
    float widest = 0;
    std::map<std::string, int> reasons;
    for (int pos = 0; pos < s.positions; ++pos) {
        for (int i = 0; i < s.points; ++i) {
            const PointResult& st = stepped.points[std::size_t(pos)][std::size_t(i)];
            const PointResult& co = computed.points[std::size_t(pos)][std::size_t(i)];
            const std::string at = "position " + std::to_string(pos + 1) + " point " + std::to_string(i) +
                                   ": stepped " + endingName(st.ending) + " at " + std::to_string(st.level) +
                                   ", computed " + endingName(co.ending) + " at " + std::to_string(co.level);
            if (co.fellBack) {
                ++fellBack;
                ++reasons[model::reasonName(co.reason)];
            }
            if (co.ending == Ending::OutOfRange) ++outOfRange;
            // never past the generator's range or the forward-power limit
            EXPECT_LE(co.highestLevel, s.genMaxDbm + 1e-3f) << at;
            if (s.stepped == Stepped::AutomotiveClosedLoop) {
                EXPECT_LE(co.highestForward, s.forwardLimitDbm(i) + 1e-3f) << at;
            }
            if (s.stepped == Stepped::ConductedProbe) {
                EXPECT_LE(co.highestLevel, s.tableLevel(i) + 1e-3f) << at;
            }
            ASSERT_NE(co.ending, Ending::Stuck) << at;
            if (i == b.jumpPoint) {
                // the meter's jump may end either the same way or in the band at another level
                EXPECT_TRUE(endingKind(co.ending) == endingKind(st.ending) || accepted(co.ending)) << at;
                continue;
            }
            EXPECT_EQ(endingKind(co.ending), endingKind(st.ending)) << at;
            if (co.ending == Ending::InBand) {
                EXPECT_TRUE(rule.at(co.overshoots).holds(co.reading)) << at;
            }
            if (accepted(co.ending) && accepted(st.ending)) {
                // the table keeps whole tenths
                const float d = std::fabs(co.level - model::wholeTenths(st.level));
                widest = std::max(widest, d);
                // where the response is straight both end at the same edge of the band; where it bends
                // (a resonance, compression) both lie in the band, which may be wider in level
                if (straight(c.shape)) {
                    EXPECT_LE(d, 0.1f + 1e-3f) << at;
                }
            }
        }
    }
    if (c.shape == Shape::Saturated) {
        // the target cannot be reached: the points go back to the steps, which end out of range (a
        // closed loop: at its ceiling or power limit, as the stepped one, checked above)
        if (s.stepped != Stepped::ConductedProbe && s.stepped != Stepped::AutomotiveClosedLoop) {
            EXPECT_GT(fellBack, 0);
            EXPECT_EQ(outOfRange, s.positions * s.points);
        }
    } else {
        // a point costs its settings and its readings; the conducted probe starts at its table level
        // as the stepped one, where a point is most often levelled at once
        EXPECT_LE(computed.settings() + computed.readings(), stepped.settings() + stepped.readings());
        if (s.stepped != Stepped::ConductedProbe) {
            EXPECT_LE(computed.settings(), stepped.settings());
        }
    }
    std::string why;
    for (const auto& [reason, n] : reasons) why += " " + reason + " " + std::to_string(n);
    std::printf(
        "%-22s %-11s points %4d  stepped %5d settings %5d readings  computed %5d settings %5d readings"
        "  fell back %3d%s  tables within %.2f dB\n",
        c.app->name, shapeName(c.shape), s.positions * s.points, stepped.settings(), stepped.readings(),
        computed.settings(), computed.readings(), fellBack, why.c_str(), widest);
}

// A quantity levelled under a limit (the automotive current, the conducted probe's current: a band that
// is the limit alone until a reading passes it) is protected by it: the stepped levelling passes it by its
// 0.1 dB step at most, and no level the computed one sends may put the quantity further over. A point
// whose frequency change alone carried the quantity over (the level held from the point before, the
// stepped levelling's own first reading over the limit) is left out: no sent level did that.
class UnderALimit : public ::testing::TestWithParam<Case> {};

// The cases of the levellings held under a limit.
std::vector<Case> limitCases() {
    std::vector<Case> cases;
    for (const Case& c : allCases())
        if (c.app->stepped == Stepped::ConductedProbe || c.app->stepped == Stepped::AutomotiveCal ||
            c.app->stepped == Stepped::AutomotiveClosedLoop)
            cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(levelling, UnderALimit, ::testing::ValuesIn(limitCases()),
                         [](const auto& info) { return info.param.name(); });

TEST_P(UnderALimit, TheComputedLevellingNeverSendsALevelPuttingTheQuantityMoreThanAStepOverIt) {
    const Case& c = GetParam();
    const Bench b = benchOf(c);
    const levellingsim::Setup& s = b.setup;
    const model::AcceptanceRule rule = s.rule();
    const model::Band limitBand = rule.at(0);
    ASSERT_TRUE(limitBand.upper <= limitBand.lower && !(rule.at(1) == limitBand)) << "a band that is the limit alone";
    const float limit = limitBand.upper;
    const float oneStepOver = limit * std::pow(10.0f, 0.1f / 20) * 1.0005f;  // and the meter's last digit
    const SweepResult stepped = steppedSweep(s, b.response);
    const SweepResult computed = computedSweep(s, b.response);
    int carriedOver = 0;
    float worstDb = -99;
    for (int i = 0; i < s.points; ++i) {
        const PointResult& st = stepped.points[0][std::size_t(i)];
        const PointResult& co = computed.points[0][std::size_t(i)];
        if (i == b.jumpPoint) continue;  // the meter's jump is no level's
        if (st.firstReading > oneStepOver) {
            ++carriedOver;
            continue;
        }
        worstDb = std::max(worstDb, model::readingDb(co.highestSentReading) - model::readingDb(limit));
        EXPECT_LE(co.highestSentReading, oneStepOver)
            << "point " << i << ": the computed levelling sent a level reading " << co.highestSentReading
            << " over the limit " << limit << " (" << model::readingDb(co.highestSentReading) - model::readingDb(limit)
            << " dB; the stepped levelling's highest " << st.highestSentReading << ")";
    }
    std::printf("%-22s %-11s highest over the limit %+.3f dB, %d points carried over by the frequency\n", c.app->name,
                shapeName(c.shape), double(worstDb), carriedOver);
}

// The first point of a run has nothing to predict from and starts at the generator's low start level,
// where the probe reads nothing: the computed levelling climbs in the large no-value rises until the probe
// reads, then computes on (it never spends its settings on the climb and falls back to the steps).
struct FirstPointCase {
    const Application* app;
    float genMinDbm;
    float floorDb;  // the meter reads no value this far and more under the target
};

class FirstPoint : public ::testing::TestWithParam<FirstPointCase> {};

TEST_P(FirstPoint, ClimbsUntilTheProbeReadsThenComputes) {
    const FirstPointCase& fp = GetParam();
    Bench b = benchOf({fp.app, Shape::Flat});
    b.setup.genMinDbm = fp.genMinDbm;
    b.setup.positions = 1;
    b.setup.points = 3;
    const float floor = fp.app->target * std::pow(10.0f, -fp.floorDb / 20);
    const Response bare = b.response;
    b.response = [bare, floor](int position, int point, float level, int readingNo) {
        Reading r = bare(position, point, level, readingNo);
        if (r.value < floor) r.value = 0;  // under the meter's range: "0.00"
        return r;
    };
    const SweepResult stepped = steppedSweep(b.setup, b.response);
    const SweepResult computed = computedSweep(b.setup, b.response);
    const PointResult& st = stepped.points[0][0];
    const PointResult& co = computed.points[0][0];
    EXPECT_FALSE(co.fellBack) << "gave the first point back: " << model::reasonName(co.reason);
    EXPECT_EQ(endingKind(co.ending), endingKind(st.ending));
    EXPECT_LE(std::fabs(co.level - model::wholeTenths(st.level)), 0.1f + 1e-3f);
    EXPECT_LT(co.settings + co.readings, (st.settings + st.readings) / 2);
    std::printf("%-22s first point from %.0f dBm: stepped %d settings %d readings, computed %d settings %d readings\n",
                fp.app->name, double(fp.genMinDbm), st.settings, st.readings, co.settings, co.readings);
}

INSTANTIATE_TEST_SUITE_P(levelling, FirstPoint,
                         ::testing::Values(FirstPointCase{&kApplications[0], -110, 25},
                                           FirstPointCase{&kApplications[4], -110, 20}),
                         [](const auto& info) { return std::string(info.param.app->name); });

}  // namespace

namespace {

// A probe slower than the settle time: each reading comes one settle time after the one before, and the
// probe has moved only part of the way to what the level held gives (a first-order response with the
// time constant `tauMs`; a probe that turns slow partway through settles in 20 ms for its first
// `quickReadings` readings). The computed levelling confirming its points' settling reads a point that
// missed its prediction once more, finds the probe still moving, and asks for a doubled settle time, so its
// table stays within a tenth of a dB of the stepped table of a settled probe; without it the table is
// off, silently.
struct SlowProbe {
    std::shared_ptr<int> settleMs = std::make_shared<int>(100);
    std::shared_ptr<int> slower = std::make_shared<int>(0);
    Bench bench;
};

SlowProbe slowProbe(double tauMs, bool confirm, const Application& app = kApplications[0], bool paced = false,
                    int quickReadings = 0) {
    SlowProbe sp;
    sp.bench = benchOf({&app, Shape::Sloped});
    sp.bench.setup.positions = 1;
    sp.bench.setup.points = 12;
    sp.bench.setup.confirmSettling = confirm;
    sp.bench.setup.paced = paced;
    auto settle = sp.settleMs;
    auto slower = sp.slower;
    sp.bench.setup.slowerSettling = [settle, slower] {
        *settle *= 2;
        ++*slower;
    };
    auto probe = std::make_shared<std::optional<float>>();
    auto readings = std::make_shared<int>(0);
    const Response bare = sp.bench.response;
    sp.bench.response = [bare, probe, settle, tauMs, quickReadings, readings](int position, int point, float level,
                                                                              int readingNo) {
        Reading r = bare(position, point, level, readingNo);
        if (readingNo == 0) return r;  // the settled value the test compares with
        const float settled = r.value;
        const double tau = ++*readings > quickReadings ? tauMs : 20.0;
        if (*probe && tau > 0) r.value = settled + (**probe - settled) * float(std::exp(-*settle / tau));
        *probe = r.value;
        r.value = float(std::round(double(r.value) * 1000.0) / 1000.0);
        return r;
    };
    return sp;
}

float widestTableDifference(const Bench& steady, const SweepResult& computed) {
    const SweepResult stepped = steppedSweep(steady.setup, steady.response);
    float widest = 0;
    for (int i = 0; i < steady.setup.points; ++i) {
        widest = std::max(widest, std::fabs(computed.points[0][std::size_t(i)].level -
                                            model::wholeTenths(stepped.points[0][std::size_t(i)].level)));
    }
    return widest;
}

}  // namespace

TEST(SlowProbe, APointThatMissedItsPredictionIsReadAgainAndTheSettleTimeDoubled) {
    Bench steady = benchOf({&kApplications[0], Shape::Sloped});
    steady.setup.positions = 1;
    steady.setup.points = 12;

    SlowProbe unconfirmed = slowProbe(1000, false);
    const float silent =
        widestTableDifference(steady, computedSweep(unconfirmed.bench.setup, unconfirmed.bench.response));
    SlowProbe confirmed = slowProbe(1000, true);
    const float found = widestTableDifference(steady, computedSweep(confirmed.bench.setup, confirmed.bench.response));
    std::printf(
        "a 1 s probe at a 100 ms settle time: table off by %.2f dB unconfirmed, %.2f dB confirmed "
        "(settle time %d ms after %d doublings)\n",
        double(silent), double(found), *confirmed.settleMs, *confirmed.slower);
    EXPECT_GT(silent, 0.1f + 1e-3f) << "the slow probe makes no wrong table: the case shows nothing";
    EXPECT_EQ(*unconfirmed.slower, 0);
    EXPECT_GT(*confirmed.slower, 0);
    EXPECT_LE(found, 0.1f + 1e-3f);

    // a probe that settles within the settle time is never read again for it
    SlowProbe quick = slowProbe(10, true);
    computedSweep(quick.bench.setup, quick.bench.response);
    EXPECT_EQ(*quick.slower, 0);
}

// A probe slower than the settle time, at the prescribed pace and at the instruments': the computed levelling
// on the confirmed settling finds it (the settle time doubled until a reading a settle time on moves no
// more), accepts no point on a reading the probe has not finished (each point's reading within a tenth of a
// dB of the settled one), sends no level from readings still rising beyond the one the point is accepted
// at, and makes the stepped table of a probe that settles at once. A probe settling well inside the settle
// time is never found slower.
constexpr int kSettleMs = 100;  // slowProbe's settle time to begin with

struct SlowCase {
    const Application* app;
    bool paced;
    double tauMs;
    int quickReadings = 0;  // a probe that turns slow after this many readings
    std::string name() const {
        return std::string(app->name) + (paced ? "Paced" : "Prescribed") + std::to_string(int(tauMs)) + "ms" +
               (quickReadings > 0 ? "After" + std::to_string(quickReadings) : std::string());
    }
};

void PrintTo(const SlowCase& c, std::ostream* os) { *os << c.name(); }

class SlowProbes : public ::testing::TestWithParam<SlowCase> {};

TEST_P(SlowProbes, AreFoundAndNoPointIsAcceptedOnAReadingStillMoving) {
    const SlowCase& c = GetParam();
    Bench steady = benchOf({c.app, Shape::Sloped});
    steady.setup.positions = 1;
    steady.setup.points = 12;
    const SweepResult stepped = steppedSweep(steady.setup, steady.response);
    SlowProbe sp = slowProbe(c.tauMs, true, *c.app, c.paced, c.quickReadings);
    const SweepResult computed = computedSweep(sp.bench.setup, sp.bench.response);
    for (int i = 0; i < steady.setup.points; ++i) {
        const PointResult& p = computed.points[0][std::size_t(i)];
        SCOPED_TRACE(testing::Message() << "point " << i);
        EXPECT_LE(std::fabs(p.level - model::wholeTenths(stepped.points[0][std::size_t(i)].level)), 0.1f + 1e-3f);
        const float settled = steady.response(1, i, model::wholeTenths(p.level), 0).value;
        EXPECT_LE(std::fabs(model::readingDb(p.reading) - model::readingDb(settled)), 0.1f);
        EXPECT_LE(p.highestLevel, model::wholeTenths(p.level) + 0.1f + 1e-3f);
    }
    if (c.tauMs > kSettleMs)
        EXPECT_GT(*sp.slower, 0) << "the slow probe was not found";
    else
        EXPECT_EQ(*sp.slower, 0) << "a quick probe was found slower";
}

std::vector<SlowCase> slowCases() {
    std::vector<SlowCase> out;
    for (const Application* app : {&kApplications[0], &kApplications[2], &kApplications[6]})
        for (const bool paced : {false, true})
            for (const SlowCase& c : {SlowCase{app, paced, 10.0}, SlowCase{app, paced, 300.0},
                                      SlowCase{app, paced, 1500.0}, SlowCase{app, paced, 800.0, 12}})
                out.push_back(c);
    return out;
}

INSTANTIATE_TEST_SUITE_P(levelling, SlowProbes, ::testing::ValuesIn(slowCases()),
                         [](const auto& info) { return info.param.name(); });
