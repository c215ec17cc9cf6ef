#include "monitor/channelchecker.h"

#include "monitor/commandchannel.h"
#include "monitor/instrumentchannel.h"
#include "platform/files/programfolder.h"

namespace tarvo::monitor {

namespace {
constexpr qsizetype SaidLength = 160;
}

std::unique_ptr<ChannelChecker> makeChecker(const model::MonitorChannel& channel) {
    switch (channel.kind) {
        case model::ChannelKind::Instrument:
            return std::make_unique<InstrumentChecker>(channel, files::programFolder());
        case model::ChannelKind::Command: return std::make_unique<CommandChecker>(channel, files::programFolder());
        case model::ChannelKind::Operator: return nullptr;
    }
    return nullptr;
}

Verdict verdictOf(const model::MonitorChannel& channel, std::optional<double> value) {
    if (channel.criterion == model::Criterion::None) return Verdict::Go;
    if (!value) return Verdict::Failed;
    return model::valueIsGo(channel, *value) ? Verdict::Go : Verdict::NoGo;
}

QString oneLine(const QString& text) {
    QString line = text.section(QLatin1Char('\n'), 0, 0);
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
    line = line.trimmed();
    if (line.size() > SaidLength) line = line.left(SaidLength - 3) + QStringLiteral("...");
    return line;
}

}  // namespace tarvo::monitor
