#include "monitor/channelchecker.h"

#include "monitor/commandchannel.h"
#include "monitor/instrumentchannel.h"
#include "platform/files/programfolder.h"

#include <cmath>
#include <limits>

namespace tarvo::monitor {

namespace {

constexpr qsizetype SaidLength = 160;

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

QString oneLine(const QString& text) { return firstLine(text, SaidLength); }

QString oneLineWith(const QString& text, const QString& reason) {
    return firstLine(text, SaidLength - reason.size()) + reason;
}

}  // namespace tarvo::monitor
