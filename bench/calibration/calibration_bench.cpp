// bench_calibration [radiated] [conducted] [automotive] [slow-probe]: the same calibration on the same simulated
// bench (the real TarvoQ51 on the generator simulator, the bench's meter programs, the real window) in
// four modes, one after the other, on the real clock:
//   stepped   the levelling and waits as the runs have them by default;
//   computed  "Levelling = computed" alone;
//   fast      "Levelling = computed" with "Settling = confirmed" and a settle time of kSettleMs;
//   paced     fast with "CalibrationPace = instruments" (each point waits the settle time in place of the
//             dwell, the first reading after a new frequency counts, confirmed by the next).
// Per application it prints the time, the points and the settings and readings a point of each mode,
// and the seconds a point of each kind (a position's first point; steady points with no, one or more
// level settings); then the projection of a lab's radiated calibration (16 positions, 80 MHz-6 GHz, 1 %)
// from those kinds (each position's first point, the rest at the steady points' time), the paced mode
// also at a settle time of 300 ms:
//
//   lab radiated calibration (16 positions, 80 MHz-6 GHz, 1 %): paced P.P h at 100 ms settle, Q.Q h at 300 ms
//
// the speed-up of the computed levelling alone; and as its last line
//
//   calibration speed-up: radiated R.Rx, conducted C.Cx, automotive A.Ax (tables within D.DD dB)
//
// (after the same line for the paced mode) the stepped time over the fast time, and the largest difference
// between the two modes' tables. Before it, a radiated fast and a paced calibration on a field probe slower
// than the settle time (its time constant kSlowProbeMs), a paced one on a probe slow only over 18.5 V/m
// (kRangeSlowProbe) and a paced one on a probe that turns slow partway through (kTurningSlowProbe): the
// settling each found slower than set, as its results record it, and its table against the stepped one.
// `slow-probe` alone runs the radiated stepped calibration and those four, nothing else.
// Run by hand (minutes of real time); it is not part of the test suite.
#include "model/levellingchoices.h"
#include "model/leveltables.h"
#include "model/radtable.h"
#include "model/results.h"
#include "model/runsteps.h"
#include "model/testsettings.h"
#include "platform/forms/clock.h"
#include "platform/forms/timers.h"
#include "tests/runbenches/runbench.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

using namespace tarvo;
using runbenches::RunBench;
using runbenches::RunKind;

namespace {

struct Application {
    model::App app;
    const char* name;
};

const Application kApplications[] = {
    {model::App::Radiated, "radiated"},
    {model::App::Conducted, "conducted"},
    {model::App::Automotive, "automotive"},
};

// The kinds of a calibration's points: the first of a position (a climb, or a prediction from the
// previous position), and the steady ones by the level settings they took.
enum PointKind { PositionFirst, SteadyNoSetting, SteadyOneSetting, SteadyMoreSettings, PointKinds };
const char* const kKindNames[PointKinds] = {"position-first", "steady 0 settings", "steady 1 setting",
                                            "steady more settings"};

// The seconds and the number of the points of each kind.
struct KindTimes {
    double seconds[PointKinds] = {};
    int count[PointKinds] = {};
    double secondsPerPoint(int kind) const { return count[kind] > 0 ? seconds[kind] / count[kind] : 0; }
    // The seconds a steady point takes, each kind weighed by its share of the steady points measured.
    double steadySecondsPerPoint() const {
        double s = 0;
        int n = 0;
        for (int k = SteadyNoSetting; k < PointKinds; ++k) s += seconds[k], n += count[k];
        return n > 0 ? s / n : 0;
    }
};

// Each point of the simulator's log ("<ms> CMD #SCFR <MHz>*" opens one, "#SCLV" is a level setting) with
// its time up to the next point's frequency; the last point ends at the last command.
KindTimes pointKinds(const QString& simulatorLog) {
    KindTimes k;
    std::optional<double> openedAt, lastFreq;
    double lastAt = 0;
    int settings = 0;
    bool first = true;
    auto close = [&](double at) {
        if (!openedAt) return;
        const int kind = first           ? PositionFirst
                         : settings == 0 ? SteadyNoSetting
                         : settings == 1 ? SteadyOneSetting
                                         : SteadyMoreSettings;
        k.seconds[kind] += (at - *openedAt) / 1000.0;
        ++k.count[kind];
    };
    for (const QString& line : simulatorLog.split(QLatin1Char('\n'))) {
        const QStringList w = line.split(QLatin1Char(' '));
        if (w.size() < 3 || w[1] != QLatin1String("CMD")) continue;
        const double at = w[0].toDouble();
        lastAt = at;
        if (w[2] == QLatin1String("#SCFR") && w.size() >= 4) {
            const double freq = QString(w[3]).remove(QLatin1Char('*')).toDouble();
            close(at);
            first = !lastFreq || freq <= *lastFreq;  // a sweep begins again: a new position
            lastFreq = freq;
            openedAt = at;
            settings = 0;
        } else if (w[2] == QLatin1String("#SCLV")) {
            ++settings;
        }
    }
    close(lastAt);
    return k;
}

// What one calibration took.
struct Measured {
    double seconds = 0;
    int points = 0;    // frequencies set
    int settings = 0;  // levels set
    int readings = 0;  // readings the meter program answered
    std::vector<double> tableDb;
    QStringList slowerSettling;  // the results' events "settling slower than set: ..."
    QString problem;             // empty when the calibration ran to its end and made its table
    KindTimes kinds;

    double perPoint(int n) const { return points > 0 ? double(n) / points : 0; }
    double secondsPerPoint() const { return points > 0 ? seconds / points : 0; }
};

// The levels of the table a calibration wrote, dB (none for an empty point).
std::vector<double> tableLevels(model::App app, RunBench& b) {
    std::vector<qint16> words;
    const QString file = b.testBench().path(b.writtenFile(RunKind::Calibration));
    const QString folder = b.testBench().path(QStringLiteral("Calibrations/"));
    const QString name = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
    if (app == model::App::Radiated) {
        model::RadTable t;
        if (model::RadReadTableFile(file, t)) words.assign(t.Words.begin(), t.Words.end());
    } else if (app == model::App::Conducted) {
        model::CondTable t;
        if (model::CondReadTableFile(folder, name, t)) words.assign(t.Levels.begin(), t.Levels.end());
    } else {
        model::AutoTable t;
        if (model::AutoReadTableFile(folder, name, t)) words.assign(t.Levels.begin(), t.Levels.end());
    }
    std::vector<double> levels;
    for (qint16 w : words) levels.push_back(model::tableWordEmpty(w) ? NAN : model::tableWordLevel(w) / 10.0);
    return levels;
}

int countStarting(const QStringList& lines, const QString& start) {
    return int(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); }));
}

// The levelling choice beside the settings file the window opens with.
bool chooseLevelling(model::App app, RunBench& b, const model::LevellingChoices& c) {
    QString settings = model::defaultSettingsFile(app);
    settings.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return model::writeLevellingChoices(model::levellingChoicesPath(b.testBench().path(settings.mid(1))), c);
}

// Runs the window's timers on the real clock until the run is at rest (idle or paused), at most two
// hours (the whole-run benches' own bound is that of a test).
bool runToRest(RunBench& b) {
    constexpr qint64 BoundMs = 2LL * 3600 * 1000;
    return forms::TimerScheduler::instance().runUntil([&b] { return b.idle() || b.paused(); }, BoundMs);
}

// A field probe slower than the settle time: its time constant, the reading over which it is slow (none: at
// every reading), and the readings it takes at once before it turns slow (none: it is slow from the first).
struct SlowProbe {
    int settleMs = 0;
    std::optional<double> slowAbove;
    std::optional<int> quickReadings;
};

// The probe's settling written into the bench file; false when it cannot be.
bool setProbeSettling(RunBench& b, const SlowProbe& probe) {
    const QString meter = b.meterProgram(RunKind::Calibration);
    if (probe.settleMs > 0 && !b.testBench().set(meter + QStringLiteral(".settle-ms"), QString::number(probe.settleMs)))
        return false;
    if (probe.quickReadings &&
        !b.testBench().set(meter + QStringLiteral(".settle-after"), QString::number(*probe.quickReadings)))
        return false;
    return !probe.slowAbove ||
           b.testBench().set(meter + QStringLiteral(".settle-above"), QString::number(*probe.slowAbove));
}

// One calibration of `app` on a fresh bench, on the real clock.
Measured calibrate(model::App app, const model::LevellingChoices& choices, const SlowProbe& probe = {}) {
    Measured m;
    std::unique_ptr<RunBench> b = runbenches::makeBench(app);
    b->setUp();
    setClock(nullptr);  // the real clock: the prescribed waits, the dwell and the answers take their time
    QElapsedTimer t;
    if (!setProbeSettling(*b, probe)) {
        m.problem = QStringLiteral("the probe's settling cannot be set");
    } else if (!chooseLevelling(app, *b, choices)) {
        m.problem = QStringLiteral("the levelling choice cannot be written");
    } else if (!b->open(RunKind::Calibration)) {
        m.problem = QStringLiteral("the window did not open");
    } else {
        t.start();
        if (!b->begin(RunKind::Calibration))
            m.problem = QStringLiteral("the calibration did not start: ") + b->messages().join(QStringLiteral(" / "));
        else if (!runToRest(*b) || !b->idle())
            m.problem = QStringLiteral("the calibration did not end: ") + b->messages().join(QStringLiteral(" / "));
        m.seconds = t.nsecsElapsed() / 1e9;
        const QStringList commands = b->testBench().simulatorCommands();
        m.points = countStarting(commands, QStringLiteral("#SCFR "));
        m.kinds = pointKinds(b->testBench().simulatorLog());
        m.settings = countStarting(commands, QStringLiteral("#SCLV "));
        for (const QStringList& line : b->testBench().meterLog(b->meterProgram(RunKind::Calibration)))
            if (line.value(0) == QLatin1String("READING")) ++m.readings;
        if (m.problem.isEmpty() && !b->calibrationTableWhole()) m.problem = QStringLiteral("the table is not whole");
        m.tableDb = tableLevels(app, *b);
        for (const model::ResultEvent& e : model::theResults().events())
            if (e.kind == QLatin1String("Settling")) m.slowerSettling << e.text;
    }
    b->tearDown();
    return m;
}

// The settle time of the fast mode after a setting the driver confirmed, ms. The simulated instruments
// answer when they have taken a setting; a lab sets the time its probe and amplifier need.
constexpr int kSettleMs = 100;

Measured steppedCalibration(model::App app) { return calibrate(app, model::LevellingChoices{}); }

// The computed levelling; with `confirmedMs` the waits also go by the driver's confirmation plus that
// settle time.
Measured computedCalibration(model::App app, std::optional<int> confirmedMs = std::nullopt,
                             const SlowProbe& probe = {}) {
    model::LevellingChoices c;
    c.levelling = model::LevellingMethod::Computed;
    if (confirmedMs) {
        c.settling = model::SettlingMethod::Confirmed;
        c.settleMs = confirmedMs;
    }
    return calibrate(app, c, probe);
}

// The fast choices at the instruments' pace.
Measured pacedCalibration(model::App app, int settleMs = kSettleMs, const SlowProbe& probe = {}) {
    model::LevellingChoices c;
    c.levelling = model::LevellingMethod::Computed;
    c.settling = model::SettlingMethod::Confirmed;
    c.settleMs = settleMs;
    c.pace = model::CalibrationPace::Instruments;
    return calibrate(app, c, probe);
}

// The lab projection's second settle time, for a probe and amplifier slower than kSettleMs.
constexpr int kLongerSettleMs = 300;

// The field probe's time constant of the slow-probe run: three times the settle time.
constexpr int kSlowProbeMs = 300;
// A probe slow only in its upper range: at once up to 18.5 V/m, inside the calibration's 18-19 V/m band,
// with 800 ms above.
const SlowProbe kRangeSlowProbe{800, 18.5, std::nullopt};
// A probe that turns slow partway through (one that slows as it warms): at once for its first 75 readings,
// inside the second position, with 800 ms after.
const SlowProbe kTurningSlowProbe{800, std::nullopt, 75};

// The largest difference of two tables at the points both have, dB.
double widestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double widest = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (!std::isnan(a[i]) && !std::isnan(b[i])) widest = std::max(widest, std::fabs(a[i] - b[i]));
    return widest;
}

void printMeasured(const char* name, const char* mode, const Measured& m) {
    std::printf("%-10s %-8s %5d points in %8.1f s, %6.2f s a point, %5.2f settings and %5.2f readings a point%s%s\n",
                name, mode, m.points, m.seconds, m.secondsPerPoint(), m.perPoint(m.settings), m.perPoint(m.readings),
                m.problem.isEmpty() ? "" : "; ", qPrintable(m.problem));
}

// The points of a lab's radiated calibration: 16 positions of 80 MHz-6 GHz in 1 % steps.
constexpr int kLabPositions = 16;
int labPoints() { return kLabPositions * int(model::CalGrid{80, 6000, 1, true}.points().size()); }

// A lab's radiated calibration from the measured kinds of points: each position's first point, and the
// rest at the steady points' measured time.
double labSeconds(const Measured& m) {
    return kLabPositions * m.kinds.secondsPerPoint(PositionFirst) +
           (labPoints() - kLabPositions) * m.kinds.steadySecondsPerPoint();
}

void printKinds(const char* name, const char* mode, const Measured& m) {
    QStringList parts;
    for (int k = 0; k < PointKinds; ++k)
        parts << QStringLiteral("%1 %2 s (%3)")
                     .arg(QLatin1String(kKindNames[k]))
                     .arg(m.kinds.secondsPerPoint(k), 0, 'f', 2)
                     .arg(m.kinds.count[k]);
    std::printf("%-10s %-8s a point by kind: %s\n", name, mode, qPrintable(parts.join(QStringLiteral(", "))));
}

// "radiated R.Rx, conducted C.Cx, automotive A.Ax (tables within D.DD dB)": the stepped time over the
// other mode's, and the largest difference of their tables.
QString speedUps(const std::vector<Application>& chosen, std::map<model::App, Measured>& stepped,
                 std::map<model::App, Measured>& other) {
    QStringList ratios;
    double widest = 0;
    for (const Application& a : chosen) {
        const Measured& o = other[a.app];
        const double ratio = o.seconds > 0 ? stepped[a.app].seconds / o.seconds : 0;
        ratios << QStringLiteral("%1 %2x").arg(QLatin1String(a.name)).arg(ratio, 0, 'f', 1);
        widest = std::max(widest, widestDifference(stepped[a.app].tableDb, o.tableDb));
    }
    return ratios.join(QStringLiteral(", ")) + QStringLiteral(" (tables within %1 dB)").arg(widest, 0, 'f', 2);
}

QString hours(double seconds) { return QString::number(seconds / 3600.0, 'f', 1) + QStringLiteral(" h"); }

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it is measured, also into a file
    testsupport::ensureApplication();
    std::vector<Application> chosen;
    bool slowProbeOnly = false;
    for (int i = 1; i < argc; ++i) {
        slowProbeOnly = slowProbeOnly || qstrcmp(argv[i], "slow-probe") == 0;
        for (const Application& a : kApplications)
            if (qstrcmp(argv[i], a.name) == 0) chosen.push_back(a);
    }
    if (slowProbeOnly) chosen = {kApplications[0]};
    if (chosen.empty()) chosen.assign(std::begin(kApplications), std::end(kApplications));

    // stepped: the Parts' levelling and waits; computed: the computed levelling alone; fast: the computed
    // levelling with the waits on the driver's confirmation plus the settle time
    std::map<model::App, Measured> stepped, computed, fast, paced, pacedSlowSettle;
    auto measured = [](const char* name, const char* mode, const Measured& m) {
        printMeasured(name, mode, m);
        printKinds(name, mode, m);
    };
    for (const Application& a : chosen) {
        stepped[a.app] = steppedCalibration(a.app);
        measured(a.name, "stepped", stepped[a.app]);
        if (slowProbeOnly) break;
        computed[a.app] = computedCalibration(a.app);
        measured(a.name, "computed", computed[a.app]);
        fast[a.app] = computedCalibration(a.app, kSettleMs);
        measured(a.name, "fast", fast[a.app]);
        paced[a.app] = pacedCalibration(a.app);
        measured(a.name, "paced", paced[a.app]);
    }

    if (stepped.count(model::App::Radiated) && !slowProbeOnly) {
        constexpr model::App R = model::App::Radiated;
        pacedSlowSettle[R] = pacedCalibration(R, kLongerSettleMs);
        measured("radiated", "paced300", pacedSlowSettle[R]);
        auto projected = [](const Measured& m) { return hours(labSeconds(m)); };
        std::printf(
            "lab radiated calibration (16 positions, 80 MHz-6 GHz, 1 %%: %d points), from the points' kinds: "
            "stepped %s, computed %s, fast %s\n",
            labPoints(), qPrintable(projected(stepped[R])), qPrintable(projected(computed[R])),
            qPrintable(projected(fast[R])));
        std::printf(
            "lab radiated calibration (16 positions, 80 MHz-6 GHz, 1 %%): paced %s at %d ms settle, %s at %d ms "
            "(tables within %.2f and %.2f dB of the stepped one)\n",
            qPrintable(projected(paced[R])), kSettleMs, qPrintable(projected(pacedSlowSettle[R])), kLongerSettleMs,
            widestDifference(stepped[R].tableDb, paced[R].tableDb),
            widestDifference(stepped[R].tableDb, pacedSlowSettle[R].tableDb));
    }

    if (stepped.count(model::App::Radiated)) {
        const SlowProbe slowProbe{kSlowProbeMs, std::nullopt, std::nullopt};
        struct SlowRun {
            const char* mode;
            const char* probe;
            Measured measured;
        };
        const SlowRun slowRuns[] = {
            {"fast", "a probe settling with 300 ms", computedCalibration(model::App::Radiated, kSettleMs, slowProbe)},
            {"paced", "a probe settling with 300 ms", pacedCalibration(model::App::Radiated, kSettleMs, slowProbe)},
            {"paced", "a probe settling at once up to 18.5 V/m and with 800 ms above",
             pacedCalibration(model::App::Radiated, kSettleMs, kRangeSlowProbe)},
            {"paced", "a probe settling at once for 75 readings and with 800 ms after",
             pacedCalibration(model::App::Radiated, kSettleMs, kTurningSlowProbe)},
        };
        for (const SlowRun& run : slowRuns) {
            const Measured& slow = run.measured;
            printMeasured("radiated", run.mode, slow);
            std::printf(
                "%s: %s at a settle time of %d ms: %lld events \"%s\", table within %.2f dB of the stepped one\n",
                run.mode, run.probe, kSettleMs, static_cast<long long>(slow.slowerSettling.size()),
                qPrintable(slow.slowerSettling.join(QStringLiteral("\", \""))),
                widestDifference(stepped[model::App::Radiated].tableDb, slow.tableDb));
        }
    }

    if (slowProbeOnly) return 0;
    std::printf("computed levelling alone: %s\n", qPrintable(speedUps(chosen, stepped, computed)));
    std::printf("paced calibration speed-up: %s\n", qPrintable(speedUps(chosen, stepped, paced)));
    std::printf("calibration speed-up: %s\n", qPrintable(speedUps(chosen, stepped, fast)));
    return 0;
}
