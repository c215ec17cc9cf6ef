#include "testbench/scpisim/scpisim.h"

#include <QFile>

#include <cmath>
#include <vector>

#include "testbench/benchmodel/benchmodel.h"

namespace tarvo::scpisim {

namespace {

constexpr int MaxErrors = 10;
const QByteArray Garbage = "#?*@!";

struct Node {
    QString shortForm, longForm;
    bool optional;
};

// "[SOURce]:FREQuency[:CW]": nodes, their short form the capitals, optional ones in brackets.
std::vector<Node> nodesOf(const char* pattern) {
    std::vector<Node> nodes;
    const QString text = QString::fromLatin1(pattern);
    qsizetype i = 0;
    while (i < text.size()) {
        bool optional = false;
        if (text[i] == QLatin1Char('[')) {
            optional = true;
            ++i;
        }
        if (i < text.size() && text[i] == QLatin1Char(':')) ++i;
        QString name;
        while (i < text.size() && text[i] != QLatin1Char(':') && text[i] != QLatin1Char('[') && text[i] != QLatin1Char(']'))
            name += text[i++];
        if (i < text.size() && text[i] == QLatin1Char(']')) ++i;
        QString shortForm;
        for (QChar c : name)
            if (!c.isLower()) shortForm += c;
        nodes.push_back({shortForm, name.toUpper(), optional});
    }
    return nodes;
}

bool matchFrom(const QStringList& tokens, qsizetype t, const std::vector<Node>& nodes, size_t n) {
    if (n == nodes.size()) return t == tokens.size();
    if (t < tokens.size() && (tokens[t] == nodes[n].shortForm || tokens[t] == nodes[n].longForm) &&
        matchFrom(tokens, t + 1, nodes, n + 1))
        return true;
    return nodes[n].optional && matchFrom(tokens, t, nodes, n + 1);
}

std::optional<bool> onOff(const QByteArray& argument) {
    const QByteArray a = argument.trimmed().toUpper();
    if (a == "ON" || a == "1") return true;
    if (a == "OFF" || a == "0") return false;
    return std::nullopt;
}

QByteArray nr3(double v) { return QString::asprintf("%.6E", v).toLatin1(); }

}  // namespace

std::optional<double> valueIn(const QByteArray& argument, const QByteArray& base) {
    const QByteArray a = argument.trimmed().toUpper();
    qsizetype i = 0;
    while (i < a.size() && (QChar::fromLatin1(a[i]).isDigit() || a[i] == '.' || a[i] == '+' || a[i] == '-' ||
                            (a[i] == 'E' && i + 1 < a.size() && (QChar::fromLatin1(a[i + 1]).isDigit() ||
                                                                  a[i + 1] == '+' || a[i + 1] == '-'))))
        ++i;
    bool ok = false;
    const double v = a.left(i).toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    const QByteArray unit = a.mid(i).trimmed();
    if (unit.isEmpty() || unit == base) return v;
    struct Prefixed {
        const char* unit;
        const char* base;
        double factor;
    };
    static const Prefixed units[] = {{"KHZ", "HZ", 1e3}, {"MHZ", "HZ", 1e6}, {"GHZ", "HZ", 1e9},
                                     {"MS", "S", 1e-3},  {"US", "S", 1e-6},  {"NS", "S", 1e-9}};
    for (const Prefixed& p : units)
        if (unit == p.unit && base == p.base) return v * p.factor;
    return std::nullopt;
}

ScpiSim::ScpiSim(SimOptions options) : options_(std::move(options)) {
    if (options_.role == Role::Generator) publish();
}

void ScpiSim::pushError(int code, const char* text) {
    if (errors_.size() >= MaxErrors) return;
    errors_.push_back(QByteArray::number(code) + ",\"" + text + '"');
}

bool ScpiSim::matches(const Header& h, const char* pattern) const {
    return matchFrom(h.nodes, 0, nodesOf(pattern), 0);
}

void ScpiSim::publish() {
    if (!options_.statePath.isEmpty()) testbench::publishState(options_.statePath, state_);
}

QList<QByteArray> ScpiSim::feed(const QByteArray& message) {
    QList<QByteArray> replies;
    bool changed = false;
    lastPath_.clear();  // every message starts at the root
    for (const QByteArray& unitText : message.split(';')) {
        const QByteArray u = unitText.trimmed();
        if (u.isEmpty()) continue;
        qsizetype blank = 0;
        while (blank < u.size() && u[blank] != ' ' && u[blank] != '\t') ++blank;
        QByteArray headerText = u.left(blank).toUpper();
        const QByteArray argument = u.mid(blank).trimmed();
        Header h;
        h.query = headerText.endsWith('?');
        if (h.query) headerText.chop(1);
        const bool common = headerText.startsWith('*');
        const bool absolute = headerText.startsWith(':');
        QStringList tokens = QString::fromLatin1(headerText).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (!common && !absolute && !lastPath_.isEmpty()) tokens = lastPath_ + tokens;
        bool suffixTaken = false;
        for (QString& t : tokens) {
            qsizetype end = t.size();
            while (end > 0 && t[end - 1].isDigit()) --end;
            if (end < t.size() && end > 0) {
                if (!suffixTaken) h.suffix = t.mid(end).toInt();
                suffixTaken = true;
                t.truncate(end);
            }
        }
        h.nodes = tokens;
        if (!common) lastPath_ = tokens.mid(0, tokens.size() - 1);
        if (h.query) {
            if (const std::optional<QByteArray> reply = answer(h)) replies << *reply;
        } else {
            changed = setting(h, argument) || changed;
        }
    }
    if (changed) {
        ++state_.sequence;
        publish();
    }
    // the faults on the way out
    QList<QByteArray> out;
    for (const QByteArray& r : replies) {
        if (options_.silentAfter >= 0 && queriesAnswered_ >= options_.silentAfter) continue;
        out << (options_.garbageAfter >= 0 && queriesAnswered_ >= options_.garbageAfter ? Garbage : r);
        ++queriesAnswered_;
    }
    return out;
}

// A query's reply; nothing (and an error in the queue) for one the instrument does not know.
std::optional<QByteArray> ScpiSim::answer(const Header& h) {
    if (matches(h, "*IDN")) return options_.identity;
    if (matches(h, "*OPC")) return QByteArray("1");
    if (matches(h, "SYSTem:ERRor[:NEXT]")) {
        if (errors_.empty()) return QByteArray("0,\"No error\"");
        const QByteArray e = errors_.front();
        errors_.pop_front();
        return e;
    }
    if (options_.role == Role::Generator) {
        if (auto r = generatorQuery(h)) return r;
    } else if (matches(h, "MEASure[:SCALar][:POWer]") || matches(h, "READ[:SCALar][:POWer]") ||
               matches(h, "FETCh[:SCALar][:POWer]") || matches(h, "MEASure:FIELd") || matches(h, "READ:FIELd")) {
        if (auto r = reading(h.suffix)) return r;
        return std::nullopt;
    }
    pushError(-113, "Undefined header");
    return std::nullopt;
}

std::optional<QByteArray> ScpiSim::generatorQuery(const Header& h) {
    if (matches(h, "[SOURce]:FREQuency[:CW]")) return nr3(state_.freqMhz * 1e6);
    if (matches(h, "[SOURce]:POWer[:LEVel][:IMMediate][:AMPLitude]")) return nr3(state_.levelDbm);
    if (matches(h, "OUTPut[:STATe]")) return QByteArray(state_.rfOn ? "1" : "0");
    if (matches(h, "OUTPut:PROTection:TRIPped")) return QByteArray(options_.interlock ? "1" : "0");
    return std::nullopt;
}

// A setting; true when the generator's state changed.
bool ScpiSim::setting(const Header& h, const QByteArray& argument) {
    const testbench::GeneratorState before = state_;
    auto outOfRange = [&] { pushError(-222, "Data out of range"); };
    auto badValue = [&] { pushError(-224, "Illegal parameter value"); };
    if (matches(h, "*RST")) {
        state_ = testbench::GeneratorState{};
        state_.sequence = before.sequence;
        amOn_ = pulseOn_ = false;
        for (bool& w : watts_) w = false;
    } else if (matches(h, "*CLS")) {
        errors_.clear();
    } else if (options_.role != Role::Generator) {
        if (matches(h, "SENSe[:CORRection]:FREQuency")) {
            const auto hz = valueIn(argument, "HZ");
            if (!hz) badValue();
            else if (*hz < 1e3 || *hz > 100e9) outOfRange();
        } else if (matches(h, "UNIT:POWer")) {
            const QByteArray a = argument.trimmed().toUpper();
            if ((a != "DBM" && a != "W") || h.suffix < 1 || h.suffix > 3) badValue();
            else watts_[h.suffix] = a == "W";
        } else {
            pushError(-113, "Undefined header");
        }
        return false;
    } else if (matches(h, "[SOURce]:FREQuency[:CW]")) {
        const auto hz = valueIn(argument, "HZ");
        if (!hz) badValue();
        else if (*hz / 1e6 < options_.minMhz || *hz / 1e6 > options_.maxMhz) outOfRange();
        else state_.freqMhz = *hz / 1e6;
    } else if (matches(h, "[SOURce]:POWer[:LEVel][:IMMediate][:AMPLitude]")) {
        const auto dbm = valueIn(argument, "DBM");
        if (!dbm) badValue();
        else if (*dbm < options_.minDbm || *dbm > options_.maxDbm) outOfRange();
        else state_.levelDbm = *dbm;
    } else if (matches(h, "OUTPut[:STATe]")) {
        const auto on = onOff(argument);
        if (!on) badValue();
        else if (*on && options_.interlock) pushError(-221, "Settings conflict;interlock open");
        else state_.rfOn = *on;
    } else if (matches(h, "[SOURce]:AM:SOURce") || matches(h, "[SOURce]:PULM:SOURce")) {
        const QByteArray a = argument.trimmed().toUpper();
        if (a != "INT" && a != "INTERNAL" && a != "EXT" && a != "EXTERNAL") badValue();
    } else if (matches(h, "[SOURce]:AM:INTernal:FREQuency")) {
        const auto hz = valueIn(argument, "HZ");
        if (!hz) badValue();
        else if (*hz < 0.1 || *hz > 100e3) outOfRange();
        else amRateHz_ = *hz;
    } else if (matches(h, "[SOURce]:AM[:DEPTh]")) {
        const auto depth = valueIn(argument, "PCT");
        if (!depth) badValue();
        else if (*depth < 0 || *depth > 100) outOfRange();
        else state_.modDepth = int(std::lround(*depth));
    } else if (matches(h, "[SOURce]:AM:STATe") || matches(h, "[SOURce]:PULM:STATe")) {
        const auto on = onOff(argument);
        if (!on) badValue();
        else (h.nodes.contains(QLatin1String("AM")) ? amOn_ : pulseOn_) = *on;
    } else if (matches(h, "[SOURce]:PULM:INTernal:PERiod")) {
        const auto s = valueIn(argument, "S");
        if (!s) badValue();
        else if (*s <= 0 || *s > 10) outOfRange();
        else pulsePeriodS_ = *s;
    } else if (matches(h, "[SOURce]:PULM:INTernal:PWIDth")) {
        const auto s = valueIn(argument, "S");
        if (!s) badValue();
        else if (*s <= 0 || *s > pulsePeriodS_) outOfRange();
        else pulseWidthS_ = *s;
    } else {
        pushError(-113, "Undefined header");
    }
    state_.modOn = amOn_ || pulseOn_;
    if (amOn_) state_.modType = amRateHz_ >= 1000 ? 1 : amRateHz_ >= 400 ? 2 : amRateHz_ >= 50 ? 3 : 4;
    else if (pulseOn_) state_.modType = 5;
    return !(state_ == before);
}

std::optional<QByteArray> ScpiSim::reading(int channel) {
    if (!options_.readingText.isEmpty()) return options_.readingText;
    // the bench file is read again when its bytes change: a run's changes take effect at once
    QFile file(options_.benchFile);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!bench_ || bytes != benchBytes_) {
        benchBytes_ = bytes;
        if (auto fresh = testbench::parseBench(QString::fromUtf8(bytes))) bench_ = std::move(fresh);
        if (!bench_) bench_ = testbench::parseBench(QString());
    }
    const testbench::BenchModel model(*bench_);
    const testbench::GeneratorState state = testbench::readState(options_.statePath).value_or(testbench::GeneratorState{});
    if (options_.role == Role::FieldMeter) return nr3(model.probeField(options_.bench, state).value_or(0));
    if (channel < 1 || channel > options_.channels.size()) {
        pushError(-114, "Header suffix out of range");
        return std::nullopt;
    }
    const double dbm = std::max(model.portDbm(options_.bench, options_.channels[channel - 1], state).value_or(options_.floorDbm),
                                options_.floorDbm);
    return nr3(watts_[channel] ? testbench::dbmToWatts(dbm) : dbm);
}

}  // namespace tarvo::scpisim
