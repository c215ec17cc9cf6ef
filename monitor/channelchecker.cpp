#include "monitor/channelchecker.h"

#include "monitor/commandchannel.h"
#include "monitor/instrumentchannel.h"
#include "platform/files/programfolder.h"

#include <cmath>
#include <limits>
#include <vector>

namespace tarvo::monitor {

namespace {

constexpr qsizetype SaidLength = 160;

// The SI prefixes a unit may carry, each by its case.
struct Prefix {
    const char* text;  // UTF-8
    double factor;
};
const Prefix Prefixes[] = {{"", 1},     {"G", 1e9},       {"M", 1e6},       {"k", 1e3},  {"K", 1e3},  {"m", 1e-3},
                           {"u", 1e-6}, {"\u00b5", 1e-6}, {"\u03bc", 1e-6}, {"n", 1e-9}, {"p", 1e-12}};

// A unit read as a prefix and the unit after it.
struct PrefixedUnit {
    double factor;
    QString base;
};

// Every way `unit` reads as a prefix (or none) and a unit after it: "mV" is "mV" or milli "V".
std::vector<PrefixedUnit> readingsOf(const QString& unit) {
    std::vector<PrefixedUnit> out;
    for (const Prefix& p : Prefixes) {
        const QString prefix = QString::fromUtf8(p.text);
        if (unit.size() > prefix.size() && unit.startsWith(prefix)) out.push_back({p.factor, unit.mid(prefix.size())});
    }
    return out;
}

// The first line of `text` that holds more than blanks, its control characters as blanks, cut to `most`
// characters ("..." at its end when cut).
QString firstLine(const QString& text, qsizetype most) {
    for (QString line : text.split(QLatin1Char('\n'))) {
        for (QChar& c : line)
            if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
        line = line.trimmed();
        if (line.isEmpty()) continue;
        if (line.size() > most) line = line.left(most - 3) + QStringLiteral("...");
        return line;
    }
    return {};
}

}  // namespace

std::unique_ptr<ChannelChecker> makeChecker(const model::MonitorChannel& channel) {
    switch (channel.kind) {
        case model::ChannelKind::Instrument:
            return std::make_unique<InstrumentChecker>(channel, files::programFolder());
        case model::ChannelKind::Command: return std::make_unique<CommandChecker>(channel, files::programFolder());
        case model::ChannelKind::Operator: return nullptr;
    }
    return nullptr;
}

bool finiteValue(double value) {
    return std::isfinite(value) && std::abs(value) <= double(std::numeric_limits<float>::max());
}

Verdict verdictOf(const model::MonitorChannel& channel, std::optional<double> value) {
    if (value && !finiteValue(*value)) return Verdict::NoGo;
    if (channel.criterion == model::Criterion::None) return Verdict::Go;
    if (!value) return Verdict::Failed;
    return model::valueIsGo(channel, *value) ? Verdict::Go : Verdict::NoGo;
}

ChannelResult judgedValue(const model::MonitorChannel& channel, double value, const QString& said) {
    if (finiteValue(value)) return {verdictOf(channel, value), value, said};
    const QString reason = QStringLiteral(": no finite number") +
                           (channel.unit.isEmpty() ? QString() : QStringLiteral(" in ") + channel.unit);
    return {Verdict::NoGo, std::nullopt, oneLineWith(said, reason)};
}

std::optional<double> valueInUnit(double value, const QString& unit, const QString& channelUnit) {
    if (channelUnit.isEmpty() || unit == channelUnit) return value;
    // the two read with the same unit after their prefixes; the shortest such unit, so that a prefix is
    // read as one wherever it can be ("MV" and "mV" are mega and milli volt, not one unit in two cases)
    std::optional<PrefixedUnit> written, channels;
    for (const PrefixedUnit& w : readingsOf(unit))
        for (const PrefixedUnit& c : readingsOf(channelUnit))
            if (w.base.compare(c.base, Qt::CaseInsensitive) == 0 && (!written || w.base.size() < written->base.size()))
                written = w, channels = c;
    if (!written) return std::nullopt;
    return value * written->factor / channels->factor;
}

QString oneLine(const QString& text) { return firstLine(text, SaidLength); }

QString oneLineWith(const QString& text, const QString& reason) {
    return firstLine(text, SaidLength - reason.size()) + reason;
}

}  // namespace tarvo::monitor
