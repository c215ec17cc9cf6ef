/*
 * Turns the text of a bench file into a BenchConfig and writes single values back into such a
 * text. The text is split into numbered lines, and each line is handed to a setter found by
 * section and key; a section that is neither "sensors" nor in the table of fixed sections names a
 * meter. Parsing starts from a copy of the built-in default bench, so a file need only hold what
 * differs. Edits are parsed as a whole before they are returned or written, which keeps a refused
 * value out of the file. The rest looks up values in a parsed bench and reads its clock.
 */
#include "testbench/benchmodel/benchfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/files/fileio.h"
#include "testbench/benchmodel/generatorstate.h"

namespace tarvo::testbench {

namespace {

// This text serves twice: defaultConfig parses it into the values that every other bench starts
// from, and defaultBenchText hands it out as it stands. Changing a value here therefore also
// changes benches whose files leave that key out. The entries behind "#" set nothing; their
// settings keep the initial values of the config types. The text is read as Latin-1, so keep it to
// plain ASCII.
const char* const DefaultBench =
    R"(# The simulated bench of this program folder (see testbench/README.md in the sources).
# Values over frequency are "MHz:value" points, interpolated over log frequency and held beyond the ends.
# Change a value by hand or with: tarvo-bench set SECTION.KEY VALUE

[generator]
state = Temp/generator.state
# faults: silent = yes | silent-after = N (commands) | interlock-at-step = N (the N-th frequency)
#         interlock-at-level = N (the N-th level)
#         interlock-after-query = N (right after the N-th interlock query was answered shut)
#         refuse = CFR,CLV (answered SERR) | reply-delay-ms = N (every answer N ms late)
# front-panel-rf = on | off   # RF switched at the generator's front panel, without the driver (a new value)
# clock = Temp/bench.clock   # the bench's time from a test's clock written there (none: the real clock)

[amplifier]
gain = 0.01:44, 1:45, 80:46, 200:47.5, 500:45.5, 1000:44, 3000:41, 6000:38
p1db = 50
psat = 53
# an amplifier failing: its compression point and saturated output this many dB down
derate = 0

[coupler]
forward = 0.01:40, 100:40.3, 1000:40.8, 6000:41.5
reverse = 0.01:40, 100:40.4, 1000:41, 6000:42
# the load's mismatch: reverse power = forward power - return loss
return-loss = 0.01:18, 100:16, 1000:14, 6000:12

[radiated]
antenna-gain = 26:-8, 80:1, 200:5.5, 1000:7, 3000:9, 6000:10
distance = 3
# the field at calibration positions 1..16 against the field the antenna gives, dB
spread = 0, -0.6, 0.9, -1.2, 0.4, 1.5, -0.3, -1.8, 0.7, -0.9, 1.1, 0.2, -1.5, 1.8, -0.5, 0.6
probe-position = 1

[conducted]
# coupling device (or clamp) into the 150 ohm system, measured on the 50 ohm calibration jig
insertion-loss = 0.15:7, 1:6.2, 10:5.8, 80:6.4, 230:7.2
# the loop the current probe sits in: loop current = U0 / (source-impedance + eut-impedance); the source
# is a CDN's 150 ohm, or through a clamp the auxiliary equipment on the other side of the cable; the EUT's
# impedance may change over frequency (MHz:ohm points)
source-impedance = 150
eut-impedance = 150
# the current probe's transfer impedance (dB ohm); Current Probes/benchcp.cpf holds the same
current-probe = 0.15:-6, 1:-1, 10:0.5, 100:0.8, 230:-0.5
# what the monitor sensor is connected to: jig or probe
monitor = jig

[automotive]
# BCI injection probe into the harness; 190-250 MHz: out of reach of the amplifier
injection-loss = 1:11, 10:12, 100:15, 180:15.5, 190:27, 250:27, 260:16, 400:20
# the monitoring probe's transfer impedance (dB ohm); Current Probes/benchbci.cpf holds the same
current-probe = 1:-4, 10:0, 100:1.5, 400:-1
monitor = jig
stripline-height = 0.15
stripline-impedance = 50

[noise]
# rms in dB of the noise on every reading (0: none); the same seed gives the same readings
sigma = 0
seed = 1

[sensors]
# power-sensor serial number = the port it is connected to
RF101 = forward
RR102 = reverse
CM201 = monitor
CF202 = forward
CR203 = reverse
AM301 = monitor
AF302 = forward
AR303 = reverse
AF312 = forward
AR313 = reverse

# The meter programs by name. role: radiated|automotive field, radiated|conducted|automotive power.
# range: V/m or dBm; below it a probe reads 0.00 V/m and a sensor its floor, above it "OVER RANGE".
# faults: form = normal|dummy|over-range|garbage|unitless|comma|exponent|no-blank;
#         unit = auto|nW|uW|mW|W; status = 1; reading-status = N (a refused reading: its status);
#         silent-after = N; die-after = N (readings)
# settle-ms = N: the sensor's time constant after each change of the generator (0: it reads at once)
# settle-above = X: settle-ms only toward a reading above X (V/m, dBm), at once toward one at or under it
# settle-after = N: at once for its first N readings, settle-ms from the next on (a probe turning slow)
# update-ms = N: the sensor's output is updated every N ms and held in between (0: it follows at once)
[TarvoHx75]
role = radiated field
range = 0.1, 200
frequencies = 0.08, 6000

[TarvoM42Pair]
role = radiated power
channels = forward, reverse
range = -70, 44

[TarvoM42CdnTER]
role = conducted power
channels = monitor, forward, reverse
range = -70, 44

[TarvoM42TER]
role = automotive power
channels = monitor, forward, reverse
range = -70, 44

[TarvoM42DUAL]
role = automotive power
channels = forward, reverse
range = -70, 44

[TarvoK81Strip]
role = automotive field
range = 0.1, 300
frequencies = 0.01, 1000

# An EUT on the bench (none here): it fails while what reaches it exceeds its susceptibility curve.
# [eut]
# quantity = field            # field (V/m at the probe position), voltage (U0, V), current (the harness's
#                             # injected current, mA) or loop-current (the conducted loop's current, mA)
# susceptibility = 80:30, 150:8, 1000:30   # MHz:threshold in the quantity's unit
# recovery-ms = 500           # works again this long after the disturbance fell below the curve
# latch-up = no               # yes: stays failed until reset
# reset = 0                   # a new value resets it (tarvo-bench reset-eut)
# supply = 12.0               # volts on its supply while it works
# failed-supply = 0.4         # ... while it fails
)";

// The demo's EUT: in the automotive harness, weak at three frequencies, each a point of a walkthrough's
// sweep: 19.61 MHz (automotive 1-180 MHz in 5 % steps, conducted 10-30 MHz in 2 %), 102.1-103.0 MHz and
// 150.9-152.2 MHz (automotive, and the radiated 80-200 MHz in 5 %). Its curve lies far over the demos'
// levels elsewhere and at half the automotive one (50 mA under 100 mA) in the weak bands.
const char* const DemoEut = R"(
# The EUT of the demo (testbench/README.md): in the automotive harness, it fails where the injected current
# exceeds its curve (mA): three weak bands, each holding one point of the walkthroughs' sweeps.
[eut]
quantity = current
susceptibility = 19.4:1000, 19.5:50, 19.72:50, 19.82:1000, 101.2:1000, 101.7:50, 103.4:50, 103.9:1000, 149.6:1000, 150.3:50, 152.8:50, 153.6:1000
recovery-ms = 500
latch-up = no
reset = 0
supply = 12.0
failed-supply = 0.4
)";

// One "key = value" entry, kept with its one-based line number so that apply can name the line
// when a setter refuses the value.
struct Line {
    int number = 0;
    QString section;  // as written
    QString key;      // lower case
    QString value;
};

// Blank lines and whole-line comments both come back empty, which callers take as "nothing here".
// The trim also removes the carriage return of a file with Windows line ends.
QString withoutComment(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char(';'))) return {};
    // A comment after a value starts with a blank and "#".
    const qsizetype hash = t.indexOf(QLatin1String(" #"));
    // "gain = 45 # note" becomes "gain = 45", while "a#b" stays whole because no blank stands
    // before the "#". A ";" starts a comment only at the beginning of a line, so it may occur
    // inside a value.
    return hash >= 0 ? t.left(hash).trimmed() : t;
}

// Expects text that withoutComment has already trimmed; with a blank or a comment after the
// bracket the test would fail.
bool isSectionLine(const QString& t) { return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')); }

std::optional<double> number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Reads a number of events, where -1 stands for "never": an empty value, "never" and "no" all give
// it, as does a written -1. Zero stays a count of its own. Callers that cannot use -1 have to
// refuse it themselves, as takeSensorMs and the probe position do.
std::optional<int> count(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("never") || t == QLatin1String("no")) return -1;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok || v < -1) return std::nullopt;
    return v;
}

// A time of a meter's sensor (its time constant, its update period): 0 to 60000 ms.
bool takeSensorMs(const QString& text, int& ms) {
    const std::optional<int> n = count(text);
    // The test for negative values also catches an empty text, "never" and "no", which count turns
    // into -1. On a refusal ms keeps its former value.
    if (!n || *n < 0 || *n > 60000) return false;
    ms = *n;
    return true;
}

// An unknown word is no value rather than "no", so a misspelt switch is reported as a bad value
// instead of quietly turning the setting off.
std::optional<bool> yesNo(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("yes") || t == QLatin1String("on") || t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("no") || t == QLatin1String("off") || t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// Empty pieces are skipped, so "1,,2" gives two numbers, and an empty text gives an empty list,
// not a refusal. One piece that is no number refuses the whole list.
std::optional<QList<double>> numberList(const QString& text) {
    QList<double> out;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto v = number(piece);
        if (!v) return std::nullopt;
        out << *v;
    }
    return out;
}

// Reads "MHz:value" points, or one bare number for a value that holds at every frequency.
std::optional<FreqTable> freqTable(const QString& text) {
    FreqTable table;
    const QStringList pieces = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pieces.size() == 1 && !pieces[0].contains(QLatin1Char(':'))) {
        const auto v = number(pieces[0]);
        if (!v) return std::nullopt;
        // The 1 MHz is only a place to put the value: FreqTable::at returns a single point's value
        // whatever the frequency. So "40" gives 40 at 0.01 MHz and at 6000 MHz alike.
        table.points.push_back({1.0, *v});
        return table;
    }
    for (const QString& piece : pieces) {
        const QStringList pair = piece.split(QLatin1Char(':'));
        if (pair.size() != 2) return std::nullopt;
        const auto mhz = number(pair[0]);
        const auto value = number(pair[1]);
        // Frequencies must be above zero because the interpolation takes the logarithm of their
        // ratios.
        if (!mhz || !value || *mhz <= 0) return std::nullopt;
        // Strictly rising order is what FreqTable::at relies on for its binary search. Two equal
        // frequencies would also make it divide by log(1), which is zero.
        if (!table.points.empty() && *mhz <= table.points.back().first) return std::nullopt;
        table.points.push_back({*mhz, *value});
    }
    // An empty text has no pieces and ends up here, so a curve cannot be erased by leaving its
    // value blank.
    if (table.points.empty()) return std::nullopt;
    return table;
}

// The first number must be strictly below the second: "0.1, 200" passes, while "200, 0.1" and "5,
// 5" are refused. Negative limits are allowed, as dBm ranges need them.
std::optional<std::pair<double, double>> range(const QString& text) {
    const auto list = numberList(text);
    if (!list || list->size() != 2 || (*list)[0] >= (*list)[1]) return std::nullopt;
    return std::pair<double, double>{(*list)[0], (*list)[1]};
}

// Shared by the sensors section and the channels of a meter, so both accept the same three words
// in upper or lower case.
std::optional<Port> port(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("forward")) return Port::Forward;
    if (t == QLatin1String("reverse")) return Port::Reverse;
    if (t == QLatin1String("monitor")) return Port::Monitor;
    return std::nullopt;
}

std::optional<MonitorTap> monitorTap(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("jig")) return MonitorTap::Jig;
    if (t == QLatin1String("probe")) return MonitorTap::Probe;
    return std::nullopt;
}

// The word table is the only link between the file's spelling and the enum. A new quantity without
// an entry here would be refused as a bad value. The reply forms and power units below are looked
// up in the same way.
std::optional<EutQuantity> eutQuantity(const QString& text) {
    static const std::pair<const char*, EutQuantity> quantities[] = {
        {"field", EutQuantity::Field},
        {"voltage", EutQuantity::Voltage},
        {"current", EutQuantity::Current},
        {"loop-current", EutQuantity::LoopCurrent},
    };
    for (const auto& [word, quantity] : quantities)
        if (text.trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return quantity;
    return std::nullopt;
}

// A susceptibility curve: thresholds are no negative numbers.
std::optional<FreqTable> thresholds(const QString& text) {
    // The syntax and the order of frequencies are checked by freqTable; only the sign is added
    // here. A threshold of zero is accepted.
    auto table = freqTable(text);
    if (!table) return std::nullopt;
    for (const auto& point : table->points)
        if (point.second < 0) return std::nullopt;
    return table;
}

// Stricter than count: an empty text and the words "never" and "no" are refused, and so is -1. The
// upper limit of 3600000 ms is one hour.
std::optional<int> milliseconds(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 0 || v > 3600000) return std::nullopt;
    return v;
}

// The bench's EUT, made when its section gives the first value.
EutConfig& eutOf(BenchConfig& c) {
    // The optional stays empty until a line of the eut section is applied, and that is how a bench
    // without an EUT is told from one with it. Even a single key creates the EUT, with the initial
    // values of EutConfig for the others.
    if (!c.eut) c.eut.emplace();
    return *c.eut;
}

std::optional<ReplyForm> replyForm(const QString& text) {
    static const std::pair<const char*, ReplyForm> forms[] = {
        {"normal", ReplyForm::Normal},     {"dummy", ReplyForm::Dummy},       {"over-range", ReplyForm::OverRange},
        {"garbage", ReplyForm::Garbage},   {"unitless", ReplyForm::Unitless}, {"comma", ReplyForm::Comma},
        {"exponent", ReplyForm::Exponent}, {"no-blank", ReplyForm::NoBlank},
    };
    for (const auto& [word, form] : forms)
        if (text.trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return form;
    return std::nullopt;
}

// The table holds lower-case words and the comparison ignores case, so "nW", "NW" and "nw" all
// select nanowatts.
std::optional<PowerUnit> powerUnit(const QString& text) {
    static const std::pair<const char*, PowerUnit> units[] = {
        {"auto", PowerUnit::Auto},    {"nw", PowerUnit::NanoWatt}, {"uw", PowerUnit::MicroWatt},
        {"mw", PowerUnit::MilliWatt}, {"w", PowerUnit::Watt},
    };
    for (const auto& [word, unit] : units)
        if (text.trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return unit;
    return std::nullopt;
}

// Takes exactly two words, the bench and then the kind: "radiated field" sets Radiated and Field.
// The bench is stored before the second word is checked, so after a refusal m may be half changed;
// parsing stops there and the config is dropped.
bool role(const QString& text, MeterConfig& m) {
    const QStringList words = text.simplified().toLower().split(QLatin1Char(' '));
    if (words.size() != 2) return false;
    if (words[0] == QLatin1String("radiated"))
        m.bench = BenchKind::Radiated;
    else if (words[0] == QLatin1String("conducted"))
        m.bench = BenchKind::Conducted;
    else if (words[0] == QLatin1String("automotive"))
        m.bench = BenchKind::Automotive;
    else
        return false;
    if (words[1] == QLatin1String("field"))
        m.kind = MeterKind::Field;
    else if (words[1] == QLatin1String("power"))
        m.kind = MeterKind::Power;
    else
        return false;
    // Both words can be valid and the pair still refused: a conducted bench has no field to
    // measure, so "conducted field" is a bad value.
    return !(m.kind == MeterKind::Field && m.bench == BenchKind::Conducted);
}

// Stores `value` when the parser took it; false otherwise.
template <class T>
bool take(std::optional<T> parsed, T& target) {
    // The target keeps its value on a refusal. Both parameters deduce the same T, so a setting
    // that is itself an optional cannot go through here and is assigned directly in its setter.
    if (!parsed) return false;
    target = *parsed;
    return true;
}

using Setter = std::function<bool(BenchConfig&, const QString&)>;

// Maps section, then key, to the function that parses and stores the value; a setter returns false
// to refuse it. Section names and keys must be written in lower case here, since apply looks them
// up that way. Adding a section also reserves its name, so no meter can be called that any more.
const QMap<QString, QMap<QString, Setter>>& sectionSetters() {
    static const QMap<QString, QMap<QString, Setter>> setters{
        {"generator",
         {
             {"state", [](BenchConfig& c, const QString& v) { return !(c.statePath = v.trimmed()).isEmpty(); }},
             {"clock",
              [](BenchConfig& c, const QString& v) {
                  // An empty value is accepted on purpose of the lookup in benchNowMs: an empty
                  // path there means the real clock.
                  c.clockPath = v.trimmed();
                  return true;
              }},
             {"silent", [](BenchConfig& c, const QString& v) { return take(yesNo(v), c.generator.silent); }},
             {"silent-after", [](BenchConfig& c, const QString& v) { return take(count(v), c.generator.silentAfter); }},
             {"interlock-at-step",
              [](BenchConfig& c, const QString& v) { return take(count(v), c.generator.interlockAtStep); }},
             {"interlock-at-level",
              [](BenchConfig& c, const QString& v) { return take(count(v), c.generator.interlockAtLevel); }},
             {"interlock-after-query",
              [](BenchConfig& c, const QString& v) { return take(count(v), c.generator.interlockAfterQuery); }},
             {"reply-delay-ms",
              [](BenchConfig& c, const QString& v) { return take(count(v), c.generator.replyDelayMs); }},
             {"front-panel-rf",
              [](BenchConfig& c, const QString& v) {
                  // The setting is an optional because "off" differs from not being given at all.
                  // An unreadable word empties it, and the check on the next line then refuses the
                  // line.
                  c.generator.frontPanelRf = yesNo(v);
                  return c.generator.frontPanelRf.has_value();
              }},
             {"refuse",
              [](BenchConfig& c, const QString& v) {
                  // Each line replaces the whole set instead of adding to it, so an empty value
                  // refuses nothing. The words are trimmed and upper-cased: "cfr, clv" gives CFR
                  // and CLV.
                  c.generator.refuse.clear();
                  for (const QString& k : v.split(QLatin1Char(','), Qt::SkipEmptyParts))
                      c.generator.refuse.insert(k.trimmed().toUpper().toLatin1());
                  return true;
              }},
         }},
        {"amplifier",
         {
             {"gain", [](BenchConfig& c, const QString& v) { return take(freqTable(v), c.ampGain); }},
             {"p1db", [](BenchConfig& c, const QString& v) { return take(number(v), c.p1dbDbm); }},
             {"psat", [](BenchConfig& c, const QString& v) { return take(number(v), c.psatDbm); }},
             {"derate", [](BenchConfig& c, const QString& v) { return take(number(v), c.derateDb); }},
         }},
        {"coupler",
         {
             {"forward", [](BenchConfig& c, const QString& v) { return take(freqTable(v), c.fwdCoupling); }},
             {"reverse", [](BenchConfig& c, const QString& v) { return take(freqTable(v), c.revCoupling); }},
             {"return-loss", [](BenchConfig& c, const QString& v) { return take(freqTable(v), c.returnLoss); }},
         }},
        {"radiated",
         {
             {"antenna-gain", [](BenchConfig& c, const QString& v) { return take(freqTable(v), c.antennaGain); }},
             {"distance", [](BenchConfig& c, const QString& v) { return take(number(v), c.distanceM); }},
             {"spread", [](BenchConfig& c, const QString& v) { return take(numberList(v), c.spreadDb); }},
             {"probe-position",
              [](BenchConfig& c, const QString& v) {
                  // Positions count from 1, and the comparison also shuts out the -1 that count
                  // gives for an empty value or "never". There is no upper limit here; spreadAt
                  // gives 0 dB for a position past the end of the list.
                  const auto p = count(v);
                  return p && *p >= 1 && take(p, c.probePosition);
              }},
         }},
        {"conducted",
         {
             {"insertion-loss",
              [](BenchConfig& c, const QString& v) { return take(freqTable(v), c.condInsertionLoss); }},
             {"source-impedance", [](BenchConfig& c, const QString& v) { return take(number(v), c.sourceImpedance); }},
             {"eut-impedance", [](BenchConfig& c, const QString& v) { return take(freqTable(v), c.eutImpedance); }},
             {"current-probe", [](BenchConfig& c, const QString& v) { return take(freqTable(v), c.condProbe); }},
             {"monitor", [](BenchConfig& c, const QString& v) { return take(monitorTap(v), c.condMonitor); }},
         }},
        {"automotive",
         {
             {"injection-loss", [](BenchConfig& c, const QString& v) { return take(freqTable(v), c.injectionLoss); }},
             {"current-probe", [](BenchConfig& c, const QString& v) { return take(freqTable(v), c.autoProbe); }},
             {"monitor", [](BenchConfig& c, const QString& v) { return take(monitorTap(v), c.autoMonitor); }},
             {"stripline-height", [](BenchConfig& c, const QString& v) { return take(number(v), c.striplineHeightM); }},
             {"stripline-impedance",
              [](BenchConfig& c, const QString& v) { return take(number(v), c.striplineImpedance); }},
         }},
        {"eut",
         {
             {"quantity", [](BenchConfig& c, const QString& v) { return take(eutQuantity(v), eutOf(c).quantity); }},
             {"susceptibility",
              [](BenchConfig& c, const QString& v) { return take(thresholds(v), eutOf(c).susceptibility); }},
             {"recovery-ms",
              [](BenchConfig& c, const QString& v) { return take(milliseconds(v), eutOf(c).recoveryMs); }},
             {"latch-up", [](BenchConfig& c, const QString& v) { return take(yesNo(v), eutOf(c).latchUp); }},
             {"reset",
              [](BenchConfig& c, const QString& v) {
                  // Kept as text without a check, so numbers and words, and even an empty value,
                  // are all accepted.
                  eutOf(c).reset = v.trimmed();
                  return true;
              }},
             {"supply", [](BenchConfig& c, const QString& v) { return take(number(v), eutOf(c).supplyV); }},
             {"failed-supply",
              [](BenchConfig& c, const QString& v) { return take(number(v), eutOf(c).failedSupplyV); }},
         }},
        {"noise",
         {
             {"sigma", [](BenchConfig& c, const QString& v) { return take(number(v), c.noiseDb); }},
             {"seed",
              [](BenchConfig& c, const QString& v) {
                  // toUInt refuses negative numbers and those beyond 32 bits, and the old seed
                  // then stays in place.
                  bool ok = false;
                  const uint s = v.trimmed().toUInt(&ok);
                  if (ok) c.seed = s;
                  return ok;
              }},
         }},
    };
    return setters;
}

using MeterSetter = std::function<bool(MeterConfig&, const QString&)>;

// The keys that a meter's section may hold. They are looked up for a section name that
// sectionSetters does not know, whatever that name is.
const QMap<QString, MeterSetter>& meterSetters() {
    static const QMap<QString, MeterSetter> setters{
        {"role", [](MeterConfig& m, const QString& v) { return role(v, m); }},
        {"channels",
         [](MeterConfig& m, const QString& v) {
             // The ports are gathered in a list of their own, so an unknown word leaves the
             // meter's channels untouched. Their order is kept as written, and an empty list is
             // refused.
             QList<Port> ports;
             for (const QString& word : v.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                 const auto p = port(word);
                 if (!p) return false;
                 ports << *p;
             }
             m.channels = ports;
             return !ports.isEmpty();
         }},
        {"range",
         [](MeterConfig& m, const QString& v) {
             // Both limits are stored together or not at all, so a refused range cannot leave a
             // new lower limit beside an old upper one.
             const auto r = range(v);
             if (r) std::tie(m.rangeLow, m.rangeHigh) = *r;
             return r.has_value();
         }},
        {"frequencies",
         [](MeterConfig& m, const QString& v) {
             const auto r = range(v);
             if (r) std::tie(m.freqLow, m.freqHigh) = *r;
             return r.has_value();
         }},
        {"buses",
         [](MeterConfig& m, const QString& v) {
             // The list is replaced, not extended. The names are not checked against known buses;
             // only an empty list is refused.
             m.buses.clear();
             for (const QString& b : v.split(QLatin1Char(','), Qt::SkipEmptyParts)) m.buses << b.trimmed();
             return !m.buses.isEmpty();
         }},
        {"form", [](MeterConfig& m, const QString& v) { return take(replyForm(v), m.form); }},
        {"unit", [](MeterConfig& m, const QString& v) { return take(powerUnit(v), m.unit); }},
        {"status",
         [](MeterConfig& m, const QString& v) {
             // Any text passes, because the status is an answer to send back and not a number to
             // reckon with.
             m.status = v.trimmed();
             return true;
         }},
        {"reading-status",
         [](MeterConfig& m, const QString& v) {
             m.readingStatus = v.trimmed();
             return true;
         }},
        {"silent-after", [](MeterConfig& m, const QString& v) { return take(count(v), m.silentAfter); }},
        {"die-after", [](MeterConfig& m, const QString& v) { return take(count(v), m.dieAfter); }},
        {"settle-ms", [](MeterConfig& m, const QString& v) { return takeSensorMs(v, m.settleMs); }},
        {"settle-above",
         [](MeterConfig& m, const QString& v) {
             // Assigned directly since the limit is an optional: without the key there is no
             // threshold, which is different from a threshold of 0, a valid level in dBm.
             m.settleAbove = number(v);
             return m.settleAbove.has_value();
         }},
        {"settle-after", [](MeterConfig& m, const QString& v) { return take(count(v), m.settleAfter); }},
        {"update-ms", [](MeterConfig& m, const QString& v) { return takeSensorMs(v, m.updateMs); }},
    };
    return setters;
}

// Cuts the text into entries without judging keys or values. Section lines produce no entry; they
// only set the section for the entries after them. The first malformed line ends the work, so the
// caller gets all the entries or none.
std::optional<QList<Line>> splitLines(const QString& text, QString* error) {
    QList<Line> lines;
    QString section;
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (int i = 0; i < raw.size(); ++i) {
        const QString t = withoutComment(raw[i]);
        if (t.isEmpty()) continue;
        if (isSectionLine(t)) {
            section = t.mid(1, t.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        // A missing "=" gives -1 and a line that starts with "=" gives 0, and both are refused. An
        // empty value passes here and is left to the setter. Only the first "=" separates, so a
        // value may contain more of them.
        if (eq <= 0 || section.isEmpty()) {
            if (error) *error = QStringLiteral("line %1: not \"key = value\" in a section").arg(i + 1);
            return std::nullopt;
        }
        // Serial numbers are stored in upper case because startLineSerials returns them so; the
        // two have to agree for a sensor to be found. Elsewhere keys become lower case to match
        // the setter tables.
        if (section.compare(QLatin1String("sensors"), Qt::CaseInsensitive) == 0)
            lines << Line{i + 1, section, t.left(eq).trimmed().toUpper(), t.mid(eq + 1).trimmed()};
        else
            lines << Line{i + 1, section, t.left(eq).trimmed().toLower(), t.mid(eq + 1).trimmed()};
    }
    return lines;
}

// Finds the meter regardless of case, or adds one with the initial values of MeterConfig, so a new
// section is enough to define a meter. The name keeps the spelling it was first given. The
// reference points into c.meters and must not be held across a call that may add another meter.
MeterConfig& meterNamed(BenchConfig& c, const QString& name) {
    for (MeterConfig& m : c.meters)
        if (m.name.compare(name, Qt::CaseInsensitive) == 0) return m;
    MeterConfig fresh;
    fresh.name = name;
    c.meters << fresh;
    return c.meters.last();
}

// Changes c line by line, so a later line overrides an earlier one and a failure leaves c partly
// changed. For that reason the callers pass a config of their own, which parseBench discards on
// failure.
bool apply(BenchConfig& c, const QString& text, QString* error) {
    const auto lines = splitLines(text, error);
    if (!lines) return false;
    // Returns false in every case, so a refusal can set the message and leave apply in one
    // statement.
    auto fail = [error](const Line& l, const QString& why) {
        if (error) *error = QStringLiteral("line %1: %2").arg(l.number).arg(why);
        return false;
    };
    for (const Line& l : *lines) {
        const QString section = l.section.toLower();
        if (section == QLatin1String("sensors")) {
            const auto p = port(l.value);
            if (!p) return fail(l, QStringLiteral("a sensor's port is forward, reverse or monitor"));
            // Entries are added to those already in c: a known serial number gets a new port, a
            // new one is added, and the others of the default bench remain.
            c.sensors[l.key] = *p;
            continue;
        }
        const auto known = sectionSetters().constFind(section);
        // A misspelt section name is not noticed here. With "[amplifer]" the lines are taken for
        // those of a meter, and "gain = 45" then fails as an unknown key, because meters have no
        // such key.
        if (known != sectionSetters().constEnd()) {
            const auto setter = known->constFind(l.key);
            if (setter == known->constEnd()) return fail(l, QStringLiteral("unknown key \"%1\"").arg(l.key));
            if (!(*setter)(c, l.value)) return fail(l, QStringLiteral("bad value \"%1\"").arg(l.value));
            continue;
        }
        const auto setter = meterSetters().constFind(l.key);
        if (setter == meterSetters().constEnd()) return fail(l, QStringLiteral("unknown key \"%1\"").arg(l.key));
        if (!(*setter)(meterNamed(c, l.section), l.value))
            return fail(l, QStringLiteral("bad value \"%1\"").arg(l.value));
    }
    // Checked after the last line, since the two keys may come in either order and one may be
    // missing. Against the default psat of 53, a file that only says "p1db = 53" is refused. When
    // both are moved up one at a time, say from 50 and 53 to 55 and 58, psat has to go first.
    if (c.p1dbDbm >= c.psatDbm) {
        if (error) *error = QStringLiteral("the amplifier's p1db must lie below its psat");
        return false;
    }
    return true;
}

// Parsed once, on the first call, and shared from then on; callers that want to change it take a
// copy. The assertion reports a mistake made while editing DefaultBench, but only in builds with
// assertions enabled. In other builds the values read before the failing line would be used.
const BenchConfig& defaultConfig() {
    static const BenchConfig config = [] {
        BenchConfig c;
        QString error;
        const bool ok = apply(c, QString::fromLatin1(DefaultBench), &error);
        Q_ASSERT_X(ok, "defaultConfig", qPrintable(error));
        return c;
    }();
    return config;
}

}  // namespace

// Interpolates linearly over the logarithm of the frequency and holds the end values outside the
// table. With 80:46 and 200:47.5, the value at 126.5 MHz, the geometric middle, is 46.75. An empty
// table gives 0.
double FreqTable::at(double mhz) const {
    if (points.empty()) return 0;
    if (points.size() == 1 || mhz <= points.front().first) return points.front().second;
    if (mhz >= points.back().first) return points.back().second;
    // The search returns the first point above mhz. The two checks before it ensure that such a
    // point exists and is not the first one, so stepping back by one stays inside the table.
    const auto upper = std::upper_bound(points.begin(), points.end(), mhz,
                                        [](double f, const std::pair<double, double>& p) { return f < p.first; });
    const auto lower = upper - 1;
    const double t = std::log(mhz / lower->first) / std::log(upper->first / lower->first);
    return lower->second + t * (upper->second - lower->second);
}

// The pointer refers to an element of this config, so it must not outlive the config or a change
// to its list of meters. An unknown name gives a null pointer.
const MeterConfig* BenchConfig::meter(const QString& name) const {
    for (const MeterConfig& m : meters)
        if (m.name.compare(name, Qt::CaseInsensitive) == 0) return &m;
    return nullptr;
}

// Positions start at 1 while the list starts at 0: position 2 of the default bench gives -0.6 dB.
// A position outside the list gives 0 dB, no deviation.
double BenchConfig::spreadAt(int position) const {
    return position >= 1 && position <= spreadDb.size() ? spreadDb[position - 1] : 0.0;
}

// The bench file lies one folder below the program folder: "/prog/sub/bench" gives "/prog". Paths
// in the bench, such as that of its clock, are taken relative to this folder.
QString programFolderOfBench(const QString& benchFile) {
    return QDir::cleanPath(QFileInfo(benchFile).absoluteDir().absoluteFilePath(QStringLiteral("..")));
}

// Without a clock path the bench runs on the monotonic clock. With one, time moves only when the
// file is rewritten, which lets a test choose the instant.
qint64 benchNowMs(const BenchConfig& bench, const QString& programFolder) {
    if (bench.clockPath.isEmpty()) return monotonicMs();
    QFile file(QDir(programFolder).filePath(bench.clockPath));
    // A clock file that cannot be read, or holds no number, stands at 0. Falling back to the real
    // clock would mix two unrelated time scales.
    if (!file.open(QIODevice::ReadOnly)) return 0;
    bool ok = false;
    const qint64 ms = file.readAll().trimmed().toLongLong(&ok);
    return ok ? ms : 0;
}

// A bench file that cannot be read or parsed gives the real clock. A missing one does too, as
// readBenchFile then returns the default bench, which names no clock.
qint64 benchNowMs(const QString& benchFile) {
    const std::optional<BenchConfig> bench = readBenchFile(benchFile);
    return bench ? benchNowMs(*bench, programFolderOfBench(benchFile)) : monotonicMs();
}

// Writes the decimal milliseconds that benchNowMs reads back; the line end is trimmed off there.
// The file must be the one the bench's clock key names, or the bench does not see the new time.
bool publishBenchClock(const QString& clockFile, qint64 ms) {
    return files::writeFileWhole(clockFile, QByteArray::number(ms) + '\n');
}

QString defaultBenchText() { return QString::fromLatin1(DefaultBench); }

QString demoBenchText() {
    // What the demo's bench differs in from the default bench.
    static const char* const DemoValues[][2] = {
        // the coupler the three windows' set-ups name: 40 dB on both ports at every frequency
        {"coupler.forward", "40"},
        {"coupler.reverse", "40"},
        // the closed-loop test through the clamp: a 50 ohm auxiliary equipment and a 50 ohm EUT carry 1.5
        // times the current of the 150 ohm calibration, so the probe reaches the test level 3.5 dB under the
        // table
        {"conducted.source-impedance", "50"},
        {"conducted.eut-impedance", "50"},
    };
    QString text = defaultBenchText();
    // Each value is set in the text left by the one before. Should withBenchValue refuse one,
    // value_or keeps the text as it was, so a mistyped key in DemoValues shows only as a default
    // value in the demo.
    for (const auto& [key, value] : DemoValues)
        text = withBenchValue(text, QString::fromLatin1(key), QString::fromLatin1(value)).value_or(text);
    // Appending is enough because DemoEut opens its own section and the default text has its eut
    // section only as comments. The text from the loop ends with a line end, so the new section
    // begins on a line of its own.
    return text + QString::fromLatin1(DemoEut);
}

// Because the text is laid over a copy of the default bench, deleting a line from a file restores
// the default value, and deleting a meter's section does not remove that meter if the default
// bench has it.
std::optional<BenchConfig> parseBench(const QString& text, QString* error) {
    BenchConfig c = defaultConfig();
    if (!apply(c, text, error)) return std::nullopt;
    return c;
}

std::optional<BenchConfig> readBenchFile(const QString& path, QString* error) {
    QFile file(path);
    // A missing file is no error and gives the default bench, just as an empty one would. A file
    // that exists but cannot be opened is an error, so its settings are not silently replaced by
    // defaults.
    if (!file.exists()) return defaultConfig();
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    QString why;
    auto c = parseBench(QString::fromUtf8(file.readAll()), &why);
    // The message from apply knows only the line number, so the path is put in front of it here.
    if (!c && error) *error = path + QStringLiteral(": ") + why;
    return c;
}

// Changes one value in the text and leaves the other lines, their order and their comments as they
// are. An existing entry is replaced; otherwise the key is added to its section, or the section is
// added at the end.
std::optional<QString> withBenchValue(const QString& text, const QString& key, const QString& value, QString* error) {
    // The last dot separates, so a section name may itself contain dots: "A.B.form" means key
    // "form" in section "A.B".
    const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
    // Refuses a key without a dot, or with nothing before or after it. A line break in the value
    // would put further lines into the file, so it is refused as well.
    if (dot <= 0 || dot == key.size() - 1 || value.contains(QLatin1Char('\n'))) {
        if (error) *error = QStringLiteral("a key is SECTION.KEY and a value one line");
        return std::nullopt;
    }
    const QString section = key.left(dot);
    const QString name = key.mid(dot + 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting a text that ends with a line end leaves an empty last piece. Without its removal,
    // the line end added below would make the file one blank line longer at every change.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    const QString newLine = name + QStringLiteral(" = ") + value;
    // lastEntry follows the last real entry of the section, starting at its header. A new key thus
    // goes right after the entries and not below trailing comments or blank lines.
    qsizetype sectionStart = -1, lastEntry = -1;
    bool replaced = false;
    QString current;
    for (qsizetype i = 0; i < lines.size() && !replaced; ++i) {
        const QString t = withoutComment(lines[i]);
        if (isSectionLine(t)) {
            current = t.mid(1, t.size() - 2).trimmed();
            if (current.compare(section, Qt::CaseInsensitive) == 0) sectionStart = lastEntry = i;
            continue;
        }
        // Commented-out keys are empty here and never match. Setting generator.clock in the
        // default text therefore leaves the "# clock" example alone and inserts the new line below
        // "state".
        if (current.compare(section, Qt::CaseInsensitive) != 0 || t.isEmpty()) continue;
        lastEntry = i;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq > 0 && t.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            // The whole line is replaced, including a comment that followed the old value.
            lines[i] = newLine;
            replaced = true;
        }
    }
    if (!replaced) {
        if (sectionStart < 0)
            lines << QString() << QLatin1Char('[') + section + QLatin1Char(']') << newLine;
        else
            lines.insert(lastEntry + 1, newLine);
    }
    QString out = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    QString why;
    // Parsing the complete result catches an unknown key, a bad value and a conflict between
    // values, such as p1db at or above psat. It also means that an error already present elsewhere
    // in the text makes the change fail.
    if (!parseBench(out, &why)) {
        if (error) *error = QStringLiteral("%1 = %2 refused: %3").arg(key, value, why);
        return std::nullopt;
    }
    return out;
}

// A missing file counts as an empty text, so the new file holds only the one section and key; the
// default bench supplies the rest when it is read.
bool setBenchValue(const QString& path, const QString& key, const QString& value, QString* error) {
    QString text;
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            if (error) *error = QStringLiteral("cannot read %1").arg(path);
            return false;
        }
        text = QString::fromUtf8(file.readAll());
        // Closed before the same path is written again, since an open handle can prevent a file
        // from being replaced on Windows.
        file.close();
    }
    const auto out = withBenchValue(text, key, value, error);
    // Leaving before the write keeps the file on disk unchanged when the value is refused;
    // withBenchValue has set the message.
    if (!out) return false;
    files::FileError fileError;
    if (!files::writeFileWhole(path, out->toUtf8(), &fileError)) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, fileError.text());
        return false;
    }
    return true;
}

// Returns the serial numbers in the order of the start line: " /BUS=RS232;/sn=AR303|AF302 " gives
// AR303, then AF302. A missing switch and one without numbers both give an empty list.
QStringList startLineSerials(const QString& switches) {
    // The value runs to the next blank, so a ";" directly after the last serial number would
    // become part of it. Case is ignored, and only the first "/sn=" in the line is used.
    static const QRegularExpression sn(QStringLiteral("/sn=(\\S*)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = sn.match(switches);
    if (!m.hasMatch()) return {};
    QStringList serials;
    for (const QString& s : m.captured(1).split(QLatin1Char('|'), Qt::SkipEmptyParts)) serials << s.toUpper();
    return serials;
}

}  // namespace tarvo::testbench
