#pragma once
// What the EUT monitor makes of a channel's reply, whatever its bytes: a check program's end, exit
// status and output, an instrument driver's status and reading. Every reply gets a verdict and one line
// saying what the channel said (a failure says why); a value is a finite number the results hold, or
// none; a value that is no such number in the channel's unit is NOGO without it, saying so. The check
// gives the property an input broke, empty when all hold; the fuzz target stops on it, and the monitor's
// tests run it over the seed corpus.
//
// An input, byte by byte:
//   0     bit 0: a command channel, else an instrument channel; bits 1-2: the criterion; bits 3-7: the
//         channel's unit and the unit its instrument reads in (Units)
//   1     bit 0: the reply carries a number the input gives; bits 1-2: the criterion's bounds (Bounds);
//         bits 3-4: how the program ended (exited, by a signal, over its time limit, not started)
//   2     the program's exit status or signal
//   3-10  with bit 0 of byte 1: the number (a double as it lies in memory)
//   rest  split at the first NUL: the driver's status and text, or the program's output and error
//         output; with a number, the driver's status is "1" and its text the number in the unit read,
//         the program's output the number followed by the first part.
#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "monitor/commandchannel.h"
#include "monitor/instrumentchannel.h"

namespace tarvo::fuzzing {

// A channel's unit and the unit its instrument reads in, and what a reading is in the channel's unit.
struct ChannelUnit {
    const char* channel;
    const char* reading;
    double factor;
};
inline constexpr ChannelUnit Units[] = {
    {"", "V", 1},        {"V", "V", 1},       {"mV", "V", 1e3},    {"kV", "V", 1e-3}, {"A", "a", 1},
    {"mA", "A", 1e3},    {"uA", "A", 1e6},    {"nA", "A", 1e9},    {"Hz", "Hz", 1},   {"kHz", "Hz", 1e-3},
    {"MHz", "Hz", 1e-6}, {"GHz", "Hz", 1e-9}, {"dBuV", "dBuV", 1},
};
struct CriterionBounds {
    double low, high;
};
inline constexpr CriterionBounds Bounds[] = {{0, 0}, {10, 14}, {-1e30, 1e30}, {-5, -1}};

// The most a value may be: what a float holds.
inline constexpr double MostValue = double(std::numeric_limits<float>::max());

struct ReplyInput {
    model::MonitorChannel channel;
    const ChannelUnit* unit = nullptr;
    std::optional<double> number;  // the number the reply carries, when the input gives one
    monitor::ProgramRun run;       // a command channel's
    QString status, text;          // an instrument channel's
};

inline ReplyInput replyInput(const QByteArray& input) {
    ReplyInput in;
    const auto byte = [&input](qsizetype i) { return i < input.size() ? quint8(input[i]) : quint8(0); };
    const bool command = byte(0) & 1;
    in.unit = &Units[(byte(0) >> 3) % std::size(Units)];
    in.channel.name = QStringLiteral("Supply");
    in.channel.kind = command ? model::ChannelKind::Command : model::ChannelKind::Instrument;
    in.channel.criterion = model::Criterion((byte(0) >> 1) & 3);
    in.channel.low = Bounds[(byte(1) >> 1) & 3].low;
    in.channel.high = Bounds[(byte(1) >> 1) & 3].high;
    in.channel.unit = QLatin1String(in.unit->channel);
    qsizetype at = 3;
    if ((byte(1) & 1) && input.size() >= 11) {
        double number = 0;
        std::memcpy(&number, input.constData() + 3, sizeof number);
        in.number = number;
        at = 11;
    }
    const QByteArray rest = input.mid(at);
    const qsizetype nul = rest.indexOf('\0');
    const QByteArray first = nul < 0 ? rest : rest.left(nul), second = nul < 0 ? QByteArray() : rest.mid(nul + 1);
    const QByteArray numberText = in.number ? QByteArray::number(*in.number, 'g', 17) : QByteArray();
    in.run.end = monitor::ProgramRun::End((byte(1) >> 3) & 3);
    in.run.code = byte(2);
    in.run.output = in.number ? numberText + ' ' + first : first;
    in.run.errorOutput = second;
    in.run.problem = QStringLiteral("Program not found: /opt/lab/check");  // the program's own words: not outside bytes
    in.status = in.number ? QStringLiteral("1") : QString::fromUtf8(first);
    in.text = in.number ? QString::fromLatin1(numberText + ' ' + in.unit->reading) : QString::fromUtf8(second);
    return in;
}

inline bool finiteForResults(double v) { return !std::isnan(v) && v >= -MostValue && v <= MostValue; }

// One line: no control character, nothing to trim, at most 160 characters.
inline bool oneLine(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) return false;
    return text == text.trimmed() && text.size() <= 160;
}

inline bool nearBound(double v, const model::MonitorChannel& c) {
    const auto near = [v](double bound) { return std::abs(v - bound) <= 1e-9 * std::max(1.0, std::abs(bound)); };
    return near(c.low) || near(c.high);
}

inline bool insideCriterion(double v, const model::MonitorChannel& c) {
    switch (c.criterion) {
        case model::Criterion::None: return true;
        case model::Criterion::Window: return c.low <= v && v <= c.high;
        case model::Criterion::Above: return v >= c.low;
        case model::Criterion::Below: return v <= c.high;
    }
    return false;
}

// What any reply gives: a verdict, one line said (a failure saying why), a value finite or none.
inline QString anyReplyBroken(const monitor::ChannelResult& r) {
    using monitor::Verdict;
    if (r.verdict != Verdict::Go && r.verdict != Verdict::NoGo && r.verdict != Verdict::Failed)
        return QStringLiteral("no verdict");
    if (r.value && !finiteForResults(*r.value))
        return QStringLiteral("the value %1 is no finite number the results hold").arg(*r.value);
    if (!oneLine(r.said)) return QStringLiteral("what it said is not one line: \"%1\"").arg(r.said);
    if (r.verdict == Verdict::Failed && r.said.isEmpty()) return QStringLiteral("it failed without saying why");
    return {};
}

// A reply whose number is `value` in the channel's unit, judged as the channel's value: none and NOGO,
// saying so, when no result can hold it; else that value and the criterion's verdict (a program's exit
// status 1 NOGO whatever it is).
inline QString numberBroken(const monitor::ChannelResult& r, double value, const model::MonitorChannel& c,
                            bool exitOne) {
    using monitor::Verdict;
    const QString reason =
        QStringLiteral("no finite number") + (c.unit.isEmpty() ? QString() : QStringLiteral(" in ") + c.unit);
    if (std::abs(value) > MostValue * (1 + 1e-9) || std::isnan(value)) {
        if (r.verdict != Verdict::NoGo || r.value) return QStringLiteral("%1 is not NOGO without a value").arg(value);
        if (!r.said.endsWith(reason))
            return QStringLiteral("NOGO for %1 without its reason: \"%2\"").arg(value).arg(r.said);
        return {};
    }
    if (std::abs(value) >= MostValue * (1 - 1e-9)) return {};  // a float's bound: either may hold
    if (!r.value || std::abs(*r.value - value) > 1e-9 * std::abs(value))
        return QStringLiteral("the value %1 is not %2").arg(r.value.value_or(qQNaN())).arg(value);
    if (exitOne) return r.verdict == Verdict::NoGo ? QString() : QStringLiteral("exit status 1 is not NOGO");
    if (nearBound(value, c)) return r.verdict == Verdict::Failed ? QStringLiteral("%1 failed").arg(value) : QString();
    const Verdict want = insideCriterion(value, c) ? Verdict::Go : Verdict::NoGo;
    return r.verdict == want ? QString() : QStringLiteral("%1 got the wrong verdict").arg(value);
}

// A number the reply carries can be read back exactly: not too small to be written as it is.
inline bool readable(double number) { return number == 0 || (std::isfinite(number) && std::abs(number) >= 1e-290); }

inline QString instrumentBroken(const ReplyInput& in) {
    const monitor::ChannelResult r = monitor::driverAnswer(in.channel, in.status, in.text);
    if (QString broken = anyReplyBroken(r); !broken.isEmpty()) return broken;
    if (in.status.trimmed() != QLatin1String("1") && (r.verdict != monitor::Verdict::Failed || r.value))
        return QStringLiteral("status \"%1\" did not fail the check").arg(in.status);
    if (!in.number || !readable(*in.number)) return {};
    return numberBroken(r, *in.number * in.unit->factor, in.channel, false);
}

inline QString commandBroken(const ReplyInput& in) {
    const monitor::ChannelResult r = monitor::commandResult(in.channel, in.run);
    if (QString broken = anyReplyBroken(r); !broken.isEmpty()) return broken;
    const bool exited = in.run.end == monitor::ProgramRun::End::Exited && (in.run.code == 0 || in.run.code == 1);
    if (!exited) return r.verdict == monitor::Verdict::Failed ? QString() : QStringLiteral("a failed program passed");
    if (!in.number || !readable(*in.number)) return {};
    return numberBroken(r, *in.number, in.channel, in.run.code == 1);
}

inline QString replyBroken(const QByteArray& input) {
    const ReplyInput in = replyInput(input);
    return in.channel.kind == model::ChannelKind::Command ? commandBroken(in) : instrumentBroken(in);
}

}  // namespace tarvo::fuzzing
