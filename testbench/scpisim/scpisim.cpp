/*
 * Plays one bench instrument, a generator, a power meter, a field meter or a multimeter, that
 * takes program messages and gives back reply lines. feed() parses a message unit by unit, find()
 * looks the header up in the command table and execute() calls the setting or query member of the
 * row found. These members signal failure by queuing an error and returning false or nothing,
 * which drops the rest of the message. A generator's settings gather in state_, which feed()
 * publishes when a message changed it; the power and field meters read a state back from statePath
 * and put it through the bench model.
 */
#include "testbench/scpisim/scpisim.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "testbench/benchmodel/benchmodel.h"
#include "testbench/benchmodel/eut.h"

namespace tarvo::scpisim {

namespace {

constexpr int MaxErrors = 10;
const QByteArray Garbage = "#?*@!";

// Which instruments have a command.
enum Roles : unsigned { Gen = 1, Power = 2, Field = 4, Dmm = 8, Meters = Power | Field, Every = Gen | Meters | Dmm };

unsigned roleBit(Role r) {
    switch (r) {
        case Role::Generator: return Gen;
        case Role::PowerMeter: return Power;
        case Role::FieldMeter: return Field;
        case Role::Multimeter: return Dmm;
    }
    return 0;
}

// A node of a header pattern: "FREQuency" (short form the capitals), "[:CW]" optional, "SENSe#" with a
// numeric suffix.
struct PatternNode {
    QByteArray name;
    bool optional = false;
    bool suffix = false;
    QByteArray shortForm, longForm;
    bool matches(const QByteArray& mnemonic) const { return mnemonic == shortForm || mnemonic == longForm; }
};

// Reads "[SOURce]:FREQuency[:CW]" as an optional SOURce, a required FREQuency and an optional CW.
// The colon is looked for after the bracket because an optional node has it inside, "[:CW]",
// unless it comes first.
std::vector<PatternNode> patternNodes(const char* pattern) {
    std::vector<PatternNode> nodes;
    const QByteArray text(pattern);
    qsizetype i = 0;
    while (i < text.size()) {
        PatternNode node;
        if (text[i] == '[') {
            node.optional = true;
            ++i;
        }
        if (i < text.size() && text[i] == ':') ++i;
        while (i < text.size() && text[i] != ':' && text[i] != '[' && text[i] != ']') node.name += text[i++];
        if (i < text.size() && text[i] == ']') ++i;
        // The # goes before the two forms are built; not being a small letter, it would stay in
        // both and no header could match.
        if (node.name.endsWith('#')) {
            node.suffix = true;
            node.name.chop(1);
        }
        for (const char c : node.name)
            if (!(c >= 'a' && c <= 'z')) node.shortForm += c;
        node.longForm = node.name.toUpper();
        nodes.push_back(node);
    }
    return nodes;
}

// Whether the header's nodes from `t` are the pattern's from `n`; the "#" node's suffix into *suffix.
// `anySuffix`: a suffix on a node without "#" is let pass (to tell -114 from -113).
bool matchFrom(const HeaderPath& header, qsizetype t, const std::vector<PatternNode>& nodes, size_t n, int* suffix,
               bool anySuffix) {
    // Header and pattern must run out together: a header with nodes left over does not match, and
    // pattern nodes left over must be skipped as optional first.
    if (n == nodes.size()) return t == header.size();
    const PatternNode& p = nodes[n];
    // Taking the node is tried before leaving it out, and a failure further on comes back here for
    // the second way. "AM" against "[SOURce]:AM[:DEPTh]" skips SOURce, takes AM, skips DEPTh and
    // ends with both used up.
    if (t < header.size() && p.matches(header[t].mnemonic) && (!header[t].suffix || p.suffix || anySuffix) &&
        matchFrom(header, t + 1, nodes, n + 1, suffix, anySuffix)) {
        // Written on the way back from a full match, so a failed attempt leaves the caller's
        // default in place.
        if (p.suffix && header[t].suffix) *suffix = *header[t].suffix;
        return true;
    }
    return p.optional && matchFrom(header, t, nodes, n + 1, suffix, anySuffix);
}

QByteArray nr3(double v) { return QString::asprintf("%+.9E", v).toLatin1(); }
QByteArray flag(bool on) { return on ? "1" : "0"; }

// A multimeter's DC voltage ranges, V; a reading beyond 120 % of a fixed range is an overload.
constexpr double VoltageRanges[] = {0.1, 1, 10, 100, 1000};
constexpr double OverRangeFactor = 1.2;
constexpr double Overload = 9.9e37;

// The pulse repetition rates and AM rates the bench's generator state knows as its type numbers.
int amTypeOf(double rateHz) { return rateHz >= 1000 ? 1 : rateHz >= 400 ? 2 : rateHz >= 50 ? 3 : 4; }

}  // namespace

// One row of the table. A header has the forms whose member is not null, so a row can be set,
// asked or both.
struct ScpiSim::Command {
    const char* pattern;
    unsigned roles;
    const char* option;  // the option the instrument needs for it; nullptr: every one of its roles
    Setting set;         // nullptr: no setting form
    Query query;         // nullptr: no query form
    std::vector<PatternNode> nodes;
    bool queryParameters = false;  // the query takes parameters ("MEAS:VOLT:DC? 10"); else -108
};

// The instrument's commands. A header matches a pattern when each node is the short or the long form of
// the pattern's node, optional nodes left out or given.
const std::vector<ScpiSim::Command>& ScpiSim::commands() {
    static const std::vector<Command> table = [] {
        std::vector<Command> t = {
            {"*IDN", Every, nullptr, nullptr, &ScpiSim::identityQuery, {}},
            {"*OPC", Every, nullptr, &ScpiSim::operationComplete, &ScpiSim::operationCompleteQuery, {}},
            {"*RST", Every, nullptr, &ScpiSim::reset, nullptr, {}},
            {"*CLS", Every, nullptr, &ScpiSim::clearStatus, nullptr, {}},
            {"*WAI", Every, nullptr, &ScpiSim::noOperation, nullptr, {}},
            {"*ESR", Every, nullptr, nullptr, &ScpiSim::eventStatusQuery, {}},
            {"*OPT", Every, nullptr, nullptr, &ScpiSim::optionsQuery, {}},
            {"*TST", Every, nullptr, nullptr, &ScpiSim::selfTestQuery, {}},
            {"SYSTem:ERRor[:NEXT]", Every, nullptr, nullptr, &ScpiSim::nextError, {}},
            {"SYSTem:ERRor:COUNt", Every, nullptr, nullptr, &ScpiSim::errorCount, {}},
            {"SYSTem:VERSion", Every, nullptr, nullptr, &ScpiSim::versionQuery, {}},

            {"[SOURce]:FREQuency[:CW]", Gen, nullptr, &ScpiSim::setFrequency, &ScpiSim::frequencyQuery, {}},
            {"[SOURce]:POWer[:LEVel][:IMMediate][:AMPLitude]",
             Gen,
             nullptr,
             &ScpiSim::setLevel,
             &ScpiSim::levelQuery,
             {}},
            {"OUTPut[:STATe]", Gen, nullptr, &ScpiSim::setOutput, &ScpiSim::outputQuery, {}},
            {"OUTPut:PROTection:TRIPped", Gen, nullptr, nullptr, &ScpiSim::trippedQuery, {}},
            {"[SOURce]:AM:SOURce", Gen, "AM", &ScpiSim::setAmSource, &ScpiSim::amSourceQuery, {}},
            {"[SOURce]:AM:INTernal:FREQuency", Gen, "AM", &ScpiSim::setAmRate, &ScpiSim::amRateQuery, {}},
            {"[SOURce]:AM[:DEPTh]", Gen, "AM", &ScpiSim::setAmDepth, &ScpiSim::amDepthQuery, {}},
            {"[SOURce]:AM:STATe", Gen, "AM", &ScpiSim::setAmState, &ScpiSim::amStateQuery, {}},
            {"[SOURce]:PULM:SOURce", Gen, "PULM", &ScpiSim::setPulseSource, &ScpiSim::pulseSourceQuery, {}},
            {"[SOURce]:PULM:INTernal:PERiod", Gen, "PULM", &ScpiSim::setPulsePeriod, &ScpiSim::pulsePeriodQuery, {}},
            {"[SOURce]:PULM:INTernal:FREQuency", Gen, "PULM", &ScpiSim::setPulseRate, &ScpiSim::pulseRateQuery, {}},
            {"[SOURce]:PULM:INTernal:PWIDth", Gen, "PULM", &ScpiSim::setPulseWidth, &ScpiSim::pulseWidthQuery, {}},
            {"[SOURce]:PULM:STATe", Gen, "PULM", &ScpiSim::setPulseState, &ScpiSim::pulseStateQuery, {}},

            {"[SENSe#][:CORRection]:FREQuency[:CW]",
             Meters,
             nullptr,
             &ScpiSim::setCorrectionFrequency,
             &ScpiSim::correctionFrequencyQuery,
             {}},
            {"UNIT#:POWer", Power, nullptr, &ScpiSim::setPowerUnit, &ScpiSim::powerUnitQuery, {}},
            {"MEASure#[:SCALar][:POWer][:AC]", Power, nullptr, nullptr, &ScpiSim::reading, {}},
            {"READ#[:SCALar][:POWer][:AC]", Power, nullptr, nullptr, &ScpiSim::reading, {}},
            {"FETCh#[:SCALar][:POWer][:AC]", Power, nullptr, nullptr, &ScpiSim::reading, {}},
            {"MEASure#[:SCALar][:FIELd]", Field, nullptr, nullptr, &ScpiSim::reading, {}},
            {"READ#[:SCALar][:FIELd]", Field, nullptr, nullptr, &ScpiSim::reading, {}},
            {"FETCh#[:SCALar][:FIELd]", Field, nullptr, nullptr, &ScpiSim::reading, {}},

            {"CONFigure[:SCALar]:VOLTage[:DC]", Dmm, nullptr, &ScpiSim::configureVoltage, nullptr, {}},
            {"CONFigure", Dmm, nullptr, nullptr, &ScpiSim::configurationQuery, {}},
            {"MEASure[:SCALar]:VOLTage[:DC]", Dmm, nullptr, nullptr, &ScpiSim::measureVoltage, {}, true},
            {"READ[:SCALar][:VOLTage][:DC]", Dmm, nullptr, nullptr, &ScpiSim::voltageReading, {}},
        };
        for (Command& c : t) c.nodes = patternNodes(c.pattern);
        return t;
    }();
    return table;
}

ScpiSim::ScpiSim(SimOptions options) : options_(std::move(options)) {
    // The publisher must exist before the first publish(), which does nothing without one. That
    // first call puts the starting state out before any message arrives.
    if (options_.role == Role::Generator && !options_.statePath.isEmpty()) publisher_.emplace(options_.statePath);
    if (options_.role == Role::Generator) publish();
}

qint64 ScpiSim::now() {
    // A clock given in the options wins; without a bench file monotonicMs() serves, and with one
    // the bench's own time, for which the file is checked for changes.
    if (options_.clock) return options_.clock();
    if (options_.benchFile.isEmpty()) return testbench::monotonicMs();
    return testbench::benchNowMs(bench(), testbench::programFolderOfBench(options_.benchFile));
}

bool ScpiSim::hasOption(const char* option) const {
    return !option || options_.options.contains(QLatin1String(option), Qt::CaseInsensitive);
}

// The standard's queue: when it is full, its last entry becomes "Queue overflow".
void ScpiSim::pushError(const ScpiError& e, const QByteArray& detail) {
    // The hundreds of the code choose the event status bit: -113 sets 0x20, -222 sets 0x10, -350
    // sets 0x08.
    const int bit = e.code <= -100 && e.code > -200   ? 0x20   // command error
                    : e.code <= -200 && e.code > -300 ? 0x10   // execution error
                    : e.code <= -300 && e.code > -400 ? 0x08   // device-specific error
                                                      : 0x04;  // query error
    // Set before the queue is looked at, so the bit is recorded even for an error the full queue
    // cannot hold.
    eventStatus_ |= bit;
    // An entry reads -221,"Settings conflict;interlock open"; the quotes belong to the reply, so
    // detail must hold no double quote.
    const QByteArray entry = QByteArray::number(e.code) + ",\"" + e.text + (detail.isEmpty() ? "" : ";" + detail) + '"';
    // Ten entries fit. The eleventh error overwrites the tenth entry with the overflow text, the
    // nine older ones stay, and later errors change nothing more until an entry is read or the
    // queue cleared.
    if (errors_.size() < MaxErrors)
        errors_.push_back(entry);
    else
        errors_.back() =
            QByteArray::number(scpierror::QueueOverflow.code) + ",\"" + scpierror::QueueOverflow.text + '"';
}

void ScpiSim::publish() {
    if (publisher_) publisher_->publish(state_, now());
}

QList<QByteArray> ScpiSim::feed(const QByteArray& message) {
    // Kept to tell at the end whether the message changed anything: several settings in one
    // message make one publication, and settings to the present values make none.
    const testbench::GeneratorState before = state_;
    QList<QByteArray> replies;
    HeaderPath path;    // every message starts at the root
    bool sets = false;  // the message sets the instrument (a command that is no query and no common one)
    for (const QByteArray& text : splitUnits(message)) {
        const auto unit = parseUnit(text, path);
        if (const ScpiError* e = std::get_if<ScpiError>(&unit)) {
            // Earlier units keep their effect, and their replies are still sent below.
            pushError(*e);
            break;  // an error drops the rest of the message
        }
        const ProgramUnit& u = std::get<ProgramUnit>(unit);
        // Noted before the unit is carried out, so a setting that is refused counts as well and
        // brings on the burst.
        sets = sets || (!u.query && !u.common);
        if (!execute(u, replies)) break;
    }
    for (int i = 0; sets && i < options_.errorBurst; ++i)
        pushError(scpierror::DeviceSpecific, "burst " + QByteArray::number(i + 1));
    // reset() keeps the sequence, so the number goes up by one from the last published state
    // rather than starting over.
    if (!(state_ == before)) {
        ++state_.sequence;
        publish();
    }
    if (replies.isEmpty()) return {};
    // the faults on the way out
    const int given = repliesGiven_;
    // given counts the replies before this one: with silentAfter 2 the first two go out and the
    // third is withheld; 0 withholds all, a negative value turns the fault off. Silence is tested
    // first and so wins over garbage.
    if (options_.silentAfter >= 0 && given >= options_.silentAfter) return {};
    ++repliesGiven_;
    if (options_.garbageAfter >= 0 && given >= options_.garbageAfter) return {Garbage};
    // One line answers the whole message: "*TST?;SYST:VERS?" gives "0;1999.0".
    return {replies.join(';')};
}

const ScpiSim::Command* ScpiSim::find(const ProgramUnit& unit, int* suffix, ScpiError* error) const {
    *error = scpierror::UndefinedHeader;
    for (const Command& c : commands()) {
        // A row for another role or a missing option is passed over, so its header counts as
        // undefined.
        if (!(c.roles & roleBit(options_.role)) || !hasOption(c.option)) continue;
        // A header without a suffix means channel 1.
        int s = 1;
        if (matchFrom(unit.header, 0, c.nodes, 0, &s, false)) {
            // The search goes on, as another row may have the form; if none does, the error stays
            // undefined header, as for "*RST?".
            if (unit.query ? !c.query : !c.set) continue;  // the header has no such form
            *suffix = s;
            return &c;
        }
        // A header that would match but for a suffix where the pattern has no # gets the suffix
        // error: "FREQ2?" on a generator gives -114, "FRQ?" gives -113.
        if (matchFrom(unit.header, 0, c.nodes, 0, &s, true)) *error = scpierror::HeaderSuffix;
    }
    return nullptr;
}

// A unit carried out; false when it queued an error.
bool ScpiSim::execute(const ProgramUnit& unit, QList<QByteArray>& replies) {
    Call call;
    ScpiError error;
    const Command* c = find(unit, &call.suffix, &error);
    if (!c) {
        pushError(error);
        return false;
    }
    call.parameters = unit.parameters;
    if (!unit.query) return (this->*c->set)(call);
    // Refused here for all queries but those marked in the table, so the other query members need
    // not look at their parameters.
    if (!call.parameters.isEmpty() && !c->queryParameters) {
        pushError(scpierror::ParameterNotAllowed);
        return false;
    }
    const std::optional<QByteArray> reply = (this->*c->query)(call);
    // Without answersOpc the query runs and its reply is dropped, yet the result below is still
    // true: no error is queued and the rest of the message goes on.
    const bool unanswered = c->query == &ScpiSim::operationCompleteQuery && !options_.answersOpc;
    if (reply && !unanswered) replies << *reply;
    return reply.has_value();
}

// ---- parameters ---------------------------------------------------------------------------------------

const QByteArray* ScpiSim::single(const Call& c) {
    if (c.parameters.isEmpty())
        pushError(scpierror::MissingParameter);
    else if (c.parameters.size() > 1)
        pushError(scpierror::ParameterNotAllowed);
    // Points into the Call, so it is good as long as that lives; null means the error is already
    // queued.
    return c.parameters.size() == 1 ? &c.parameters[0] : nullptr;
}

bool ScpiSim::noParameters(const Call& c) {
    if (c.parameters.isEmpty()) return true;
    pushError(scpierror::ParameterNotAllowed);
    return false;
}

std::optional<double> ScpiSim::number(const Call& c, const NumericRule& rule) {
    const QByteArray* p = single(c);
    if (!p) return std::nullopt;
    const auto v = numericValue(*p, rule);
    if (const ScpiError* e = std::get_if<ScpiError>(&v)) {
        pushError(*e);
        return std::nullopt;
    }
    const double value = std::get<double>(v);
    // the bounds as the instrument rounds them: a value written to the last digit of a bound is in
    const double slack = 1e-9 * std::max(std::fabs(rule.min), std::fabs(rule.max));
    // With 1000 as the larger bound the slack is 1e-6. Infinity from an overflowing exponent is
    // caught here, and MIN, MAX and DEF pass through the same check.
    if (!std::isfinite(value) || value < rule.min - slack || value > rule.max + slack) {
        pushError(scpierror::DataOutOfRange);
        return std::nullopt;
    }
    // A value let in by the slack is moved onto the bound, so callers never get one outside
    // min..max.
    return std::clamp(value, rule.min, rule.max);
}

std::optional<bool> ScpiSim::boolean(const Call& c) {
    const QByteArray* p = single(c);
    if (!p) return std::nullopt;
    const auto v = booleanValue(*p);
    if (const ScpiError* e = std::get_if<ScpiError>(&v)) {
        pushError(*e);
        return std::nullopt;
    }
    return std::get<bool>(v);
}

std::optional<int> ScpiSim::choice(const Call& c, std::initializer_list<const char*> choices) {
    const QByteArray* p = single(c);
    if (!p) return std::nullopt;
    const auto v = choiceValue(*p, choices);
    if (const ScpiError* e = std::get_if<ScpiError>(&v)) {
        pushError(*e);
        return std::nullopt;
    }
    return std::get<int>(v);
}

bool ScpiSim::channelInRange(int channel) {
    // A power meter has as many channels as configured, three at most; the other roles have
    // channel 1. The meter members have to call this first, since they index channels,
    // correctionHz_ and watts_ by the suffix directly.
    const int channels = options_.role == Role::PowerMeter ? int(std::min<qsizetype>(options_.channels.size(), 3)) : 1;
    if (channel >= 1 && channel <= channels) return true;
    pushError(scpierror::HeaderSuffix);
    return false;
}

// ---- common commands and the system ---------------------------------------------------------------------

bool ScpiSim::reset(const Call& c) {
    if (!noParameters(c)) return false;
    // The sequence survives the reset: readers of the published state would otherwise see it go
    // backwards.
    const quint64 sequence = state_.sequence;
    state_ = testbench::GeneratorState{};
    state_.sequence = sequence;
    amOn_ = pulseOn_ = amExternal_ = pulseExternal_ = false;
    amRateHz_ = 1000;
    amDepthPct_ = state_.modDepth;
    pulsePeriodS_ = 0.001;
    pulseWidthS_ = 0.0005;
    for (bool& w : watts_) w = false;
    for (double& hz : correctionHz_) hz = 50e6;
    // 0 stands for automatic ranging. The error queue and the event status are not touched; *CLS
    // is for those.
    voltageRangeV_ = 0;
    return true;
}

bool ScpiSim::clearStatus(const Call& c) {
    if (!noParameters(c)) return false;
    errors_.clear();
    eventStatus_ = 0;
    return true;
}

bool ScpiSim::operationComplete(const Call& c) {
    if (!noParameters(c)) return false;
    // Commands are carried out at once, so the operation complete bit can be set without waiting.
    eventStatus_ |= 0x01;
    return true;
}

bool ScpiSim::noOperation(const Call& c) { return noParameters(c); }

std::optional<QByteArray> ScpiSim::identityQuery(const Call&) { return options_.identity; }
std::optional<QByteArray> ScpiSim::operationCompleteQuery(const Call&) { return QByteArray("1"); }

std::optional<QByteArray> ScpiSim::eventStatusQuery(const Call&) {
    // Reading clears the register, so the value is copied out first.
    const int value = eventStatus_;
    eventStatus_ = 0;
    return QByteArray::number(value);
}

std::optional<QByteArray> ScpiSim::optionsQuery(const Call&) {
    if (options_.role != Role::Generator || options_.options.isEmpty()) return QByteArray("0");
    return options_.options.join(QLatin1Char(',')).toUpper().toLatin1();
}

std::optional<QByteArray> ScpiSim::selfTestQuery(const Call&) { return QByteArray("0"); }

std::optional<QByteArray> ScpiSim::nextError(const Call&) {
    // The oldest error goes out first and leaves the queue; an empty queue is an answer and no
    // failure.
    if (errors_.empty()) return QByteArray("0,\"No error\"");
    const QByteArray e = errors_.front();
    errors_.pop_front();
    return e;
}

std::optional<QByteArray> ScpiSim::errorCount(const Call&) { return QByteArray::number(qsizetype(errors_.size())); }
std::optional<QByteArray> ScpiSim::versionQuery(const Call&) { return QByteArray("1999.0"); }

// ---- a generator ----------------------------------------------------------------------------------------

bool ScpiSim::setFrequency(const Call& c) {
    // The rule is in hertz and the state in megahertz: "80 MHZ" comes back as 8e7 and is stored as
    // 80. DEF stands for the lowest frequency.
    const auto hz = number(c, {"HZ", true, options_.minMhz * 1e6, options_.maxMhz * 1e6, options_.minMhz * 1e6});
    if (hz) state_.freqMhz = *hz / 1e6;
    return hz.has_value();
}
std::optional<QByteArray> ScpiSim::frequencyQuery(const Call&) { return nr3(state_.freqMhz * 1e6); }

bool ScpiSim::setLevel(const Call& c) {
    const auto dbm = number(c, {"DBM", false, options_.minDbm, options_.maxDbm, options_.minDbm});
    if (dbm) state_.levelDbm = *dbm;
    return dbm.has_value();
}
std::optional<QByteArray> ScpiSim::levelQuery(const Call&) { return nr3(state_.levelDbm); }

bool ScpiSim::setOutput(const Call& c) {
    const auto on = boolean(c);
    if (!on) return false;
    // An open interlock stops switching on; switching off is not affected.
    if (*on && options_.interlock) {
        pushError(scpierror::SettingsConflict, "interlock open");
        return false;
    }
    state_.rfOn = *on;
    return true;
}
std::optional<QByteArray> ScpiSim::outputQuery(const Call&) { return flag(state_.rfOn); }
std::optional<QByteArray> ScpiSim::trippedQuery(const Call&) { return flag(options_.interlock); }

bool ScpiSim::setAmSource(const Call& c) {
    const auto source = choice(c, {"INTernal", "EXTernal"});
    // 1 is the index of EXTernal in the list above, so the order of the choices matters.
    if (source) amExternal_ = *source == 1;
    // The state is worked out anew even after a refused parameter; the fields are unchanged then,
    // so the result is too.
    updateModulation();
    return source.has_value();
}
std::optional<QByteArray> ScpiSim::amSourceQuery(const Call&) { return amExternal_ ? "EXT" : "INT"; }

bool ScpiSim::setAmRate(const Call& c) {
    const auto hz = number(c, {"HZ", true, 0.1, 100e3, 1000});
    if (hz) amRateHz_ = *hz;
    updateModulation();
    return hz.has_value();
}
std::optional<QByteArray> ScpiSim::amRateQuery(const Call&) { return nr3(amRateHz_); }

bool ScpiSim::setAmDepth(const Call& c) {
    const auto depth = number(c, {"PCT", false, 0, 100, 30});
    if (depth) amDepthPct_ = *depth;
    updateModulation();
    return depth.has_value();
}
std::optional<QByteArray> ScpiSim::amDepthQuery(const Call&) { return nr3(amDepthPct_); }

bool ScpiSim::setAmState(const Call& c) {
    const auto on = boolean(c);
    if (on) amOn_ = *on;
    updateModulation();
    return on.has_value();
}
std::optional<QByteArray> ScpiSim::amStateQuery(const Call&) { return flag(amOn_); }

bool ScpiSim::setPulseSource(const Call& c) {
    const auto source = choice(c, {"INTernal", "EXTernal"});
    if (source) pulseExternal_ = *source == 1;
    updateModulation();
    return source.has_value();
}
std::optional<QByteArray> ScpiSim::pulseSourceQuery(const Call&) { return pulseExternal_ ? "EXT" : "INT"; }

// A period is taken whatever the width; a width longer than the period is a settings conflict.
bool ScpiSim::setPulsePeriod(const Call& c) {
    const auto s = number(c, {"S", true, 1e-6, 100, 0.001});
    if (s) pulsePeriodS_ = *s;
    return s.has_value();
}
std::optional<QByteArray> ScpiSim::pulsePeriodQuery(const Call&) { return nr3(pulsePeriodS_); }

bool ScpiSim::setPulseRate(const Call& c) {
    const auto hz = number(c, {"HZ", true, 0.01, 1e6, 1000});
    // Rate and period are one setting, held as the period: 1 kHz is 0.001 s, and the bounds 0.01
    // Hz and 1 MHz give the 100 s and 1 us the period rule allows. The lower bound also keeps the
    // divisor above 0.
    if (hz) pulsePeriodS_ = 1 / *hz;
    return hz.has_value();
}
std::optional<QByteArray> ScpiSim::pulseRateQuery(const Call&) { return nr3(1 / pulsePeriodS_); }

bool ScpiSim::setPulseWidth(const Call& c) {
    const auto s = number(c, {"S", true, 1e-7, 100, 0.0005});
    if (!s) return false;
    // Compared with the present period, so a longer period has to be sent before the longer width.
    // The small allowance lets a width equal to the period pass when the period came out of a
    // division.
    if (*s > pulsePeriodS_ * (1 + 1e-9)) {
        pushError(scpierror::SettingsConflict, "pulse width above the period");
        return false;
    }
    pulseWidthS_ = *s;
    return true;
}
std::optional<QByteArray> ScpiSim::pulseWidthQuery(const Call&) { return nr3(pulseWidthS_); }

bool ScpiSim::setPulseState(const Call& c) {
    const auto on = boolean(c);
    if (on) pulseOn_ = *on;
    updateModulation();
    return on.has_value();
}
std::optional<QByteArray> ScpiSim::pulseStateQuery(const Call&) { return flag(pulseOn_); }

// What the bench's meters see of the modulation.
void ScpiSim::updateModulation() {
    state_.modOn = amOn_ || pulseOn_;
    state_.modDepth = int(std::lround(amDepthPct_));
    // AM decides the type when both are on. AM at 1000 Hz gives 1, at 400 Hz 2; an external source
    // gives 0 and internal pulse 5. With both off the last type stays and modOn tells that it does
    // not apply.
    if (amOn_)
        state_.modType = amExternal_ ? 0 : amTypeOf(amRateHz_);
    else if (pulseOn_)
        state_.modType = pulseExternal_ ? 0 : 5;
}

// ---- a meter ----------------------------------------------------------------------------------------------

bool ScpiSim::setCorrectionFrequency(const Call& c) {
    // The channel is checked before the parameter, so a wrong suffix queues one error whatever
    // follows.
    if (!channelInRange(c.suffix)) return false;
    const auto hz = number(c, {"HZ", true, 1e3, 100e9, 50e6});
    if (hz) correctionHz_[c.suffix] = *hz;
    return hz.has_value();
}
std::optional<QByteArray> ScpiSim::correctionFrequencyQuery(const Call& c) {
    if (!channelInRange(c.suffix)) return std::nullopt;
    return nr3(correctionHz_[c.suffix]);
}

bool ScpiSim::setPowerUnit(const Call& c) {
    if (!channelInRange(c.suffix)) return false;
    const auto unit = choice(c, {"DBM", "W"});
    if (unit) watts_[c.suffix] = *unit == 1;
    return unit.has_value();
}
std::optional<QByteArray> ScpiSim::powerUnitQuery(const Call& c) {
    if (!channelInRange(c.suffix)) return std::nullopt;
    return QByteArray(watts_[c.suffix] ? "W" : "DBM");
}

// The bench file is read again when its bytes change: a run's changes take effect at once.
const testbench::BenchConfig& ScpiSim::bench() {
    QFile file(options_.benchFile);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!bench_ || bytes != benchBytes_) {
        // The bytes are noted even when they fail to parse, so the same text is not tried again on
        // the next call and the last good bench stays in use.
        benchBytes_ = bytes;
        if (auto fresh = testbench::parseBench(QString::fromUtf8(bytes))) bench_ = std::move(fresh);
        // With no good bench yet, empty text supplies one; the return relies on that parse
        // succeeding.
        if (!bench_) bench_ = testbench::parseBench(QString());
    }
    return *bench_;
}

std::optional<QByteArray> ScpiSim::reading(const Call& c) {
    if (!channelInRange(c.suffix)) return std::nullopt;
    if (!options_.readingText.isEmpty()) return options_.readingText;
    const testbench::BenchModel model(bench());
    // Read anew for each reading, so a generator's change shows at once; without a readable state
    // the default one is measured.
    const testbench::GeneratorState state =
        testbench::readState(options_.statePath).value_or(testbench::GeneratorState{});
    if (options_.role == Role::FieldMeter) return nr3(model.probeField(options_.bench, state).value_or(0));
    // The floor serves twice: for a port the model gives no level for, and as the lower limit of a
    // level it does give.
    const double dbm =
        std::max(model.portDbm(options_.bench, options_.channels[c.suffix - 1], state).value_or(options_.floorDbm),
                 options_.floorDbm);
    return nr3(watts_[c.suffix] ? testbench::dbmToWatts(dbm) : dbm);
}

// ---- a multimeter ------------------------------------------------------------------------------------------

std::optional<double> ScpiSim::voltageRange(const Call& c) {
    if (c.parameters.size() > 2) {
        pushError(scpierror::ParameterNotAllowed);
        return std::nullopt;
    }
    double range = 0;  // left out, AUTO or DEF: automatic
    const QByteArray word = c.parameters.value(0).toUpper();
    // AUTO and DEF are sorted out before number(), which gets a Call of its own because it wants
    // exactly one parameter; MIN and MAX go to it and stand for 0 and 1000.
    if (!word.isEmpty() && word != "AUTO" && word != "DEF" && word != "DEFAULT") {
        // the smallest range that holds the value
        const auto v = number(Call{c.suffix, {c.parameters[0]}}, {"V", true, 0, std::end(VoltageRanges)[-1], 0});
        if (!v) return std::nullopt;
        // 5 picks 10 and 0.1 picks 0.1. number() has limited the value to 1000, the largest range,
        // so the search finds one and the result can be dereferenced.
        range = *std::find_if(std::begin(VoltageRanges), std::end(VoltageRanges),
                              [&](double r) { return r >= *v * (1 - 1e-9); });
    }
    // the resolution: taken, and nothing the simulation needs
    if (c.parameters.size() == 2 && !number(Call{c.suffix, {c.parameters[1]}}, {"V", true, 1e-9, 1000, 1e-6}))
        return std::nullopt;
    return range;
}

bool ScpiSim::configureVoltage(const Call& c) {
    const auto range = voltageRange(c);
    if (range) voltageRangeV_ = *range;
    return range.has_value();
}

std::optional<QByteArray> ScpiSim::configurationQuery(const Call&) {
    // A fixed 10 V range reads "VOLT:DC +1.000000000E+01", quotes included.
    return voltageRangeV_ > 0 ? "\"VOLT:DC " + nr3(voltageRangeV_) + '"' : QByteArray("\"VOLT:DC AUTO\"");
}

std::optional<QByteArray> ScpiSim::measureVoltage(const Call& c) {
    // The range stays set for later READ? queries; a refused parameter gives no reply and no
    // measurement.
    return configureVoltage(c) ? voltageReading(Call{c.suffix, {}}) : std::nullopt;
}

// The voltage on the EUT's supply: what it gives while it works, its failed supply while it fails (the
// EUT followed up to now); no EUT on the bench: nothing connected, 0 V.
std::optional<QByteArray> ScpiSim::voltageReading(const Call&) {
    if (!options_.readingText.isEmpty()) return options_.readingText;
    double volts = 0;
    if (bench().eut) {
        QString why;
        const auto eut = testbench::readEut(bench(), options_.statePath, now(), &why);
        if (!eut) {
            // The entry is itself in double quotes, so those of the reason become single ones.
            pushError(scpierror::DeviceSpecific, "EUT: " + why.toUtf8().replace('"', '\''));
            return std::nullopt;
        }
        volts = eut->supplyV;
    }
    // On the 10 V range 12 V is still read and 12.1 V gives the overload value, as does -12.1 V;
    // automatic ranging has no limit.
    if (voltageRangeV_ > 0 && std::fabs(volts) > voltageRangeV_ * OverRangeFactor) return nr3(Overload);
    return nr3(volts);
}

}  // namespace tarvo::scpisim
