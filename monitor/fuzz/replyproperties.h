#pragma once
// What the EUT monitor makes of a channel's reply, whatever its bytes: a check program's end, exit
// status and output, an instrument driver's status and reading. Every reply gets a verdict and one line
// saying what the channel said (a failure says why); a value is a finite number the results hold, or
// none; a value that is no such number in the channel's unit is NOGO without it, saying so. No value is
// ever taken in another unit than the channel's: a number written in the channel's unit with another
// prefix is converted (a prefix's case is its meaning: "MV" is never "mV"), one in another unit or with
// a decimal comma ("13,900") gives no value and no GO. The check gives the property an input broke, empty
// when all hold; the fuzz target stops on it, and the monitor's tests run it over the seed corpus.
//
// An input, byte by byte:
//   0     bit 0: a command channel, else an instrument channel; bits 1-2: the criterion; bits 3-7: the
//         channel's unit and the unit its instrument reads in (Units)
//   1     bit 0: the reply carries a number the input gives; bits 1-2: the criterion's bounds (Bounds);
//         bits 3-4: how the program ended (exited, by a signal, over its time limit, not started)
//   2     the program's exit status or signal
//   3-10  with bit 0 of byte 1: the number (a double as it lies in memory)
//   rest  split at the first NUL: the driver's status and text, or the program's output and error
//         output; with a number, the driver's status is "1" and its text the number in the unit written,
//         the program's output the number, the unit written and the first part.
#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "monitor/commandchannel.h"
#include "monitor/instrumentchannel.h"

namespace tarvo::fuzzing {

// A channel's unit and the unit a reply writes its number in, and what that number is in the channel's
// unit (0: nothing, another unit).
struct ChannelUnit {
    const char* channel;
    const char* reading;  // UTF-8
    double factor;
};
inline constexpr ChannelUnit Units[] = {
    {"", "V", 1},        {"V", "V", 1},       {"mV", "V", 1e3},     {"kV", "V", 1e-3},       {"A", "a", 1},
    {"mA", "A", 1e3},    {"uA", "A", 1e6},    {"nA", "A", 1e9},     {"Hz", "Hz", 1},         {"kHz", "Hz", 1e-3},
    {"MHz", "Hz", 1e-6}, {"GHz", "Hz", 1e-9}, {"dBuV", "dBuV", 1},  {"V", "mV", 1e-3},       {"mV", "MV", 1e9},
    {"V", "V/m", 0},     {"V", "A", 0},       {"uA", "\u03bcA", 1}, {"mA", "\u00b5A", 1e-3}, {"MHz", "mHz", 1e-9},
    {"kHz", "KHZ", 1},   {"mV", "mv", 1},     {"V", "dBuV", 0},
};

// The SI prefixes, each by its case.
inline constexpr std::pair<const char*, double> Prefixes[] = {
    {"G", 1e9},  {"M", 1e6},       {"k", 1e3},       {"K", 1e3},  {"m", 1e-3},
    {"u", 1e-6}, {"\u00b5", 1e-6}, {"\u03bc", 1e-6}, {"n", 1e-9}, {"p", 1e-12}};

// A unit's prefix and what follows it; none when it does not begin with one (a prefix alone is a unit).
inline std::optional<std::pair<double, QString>> withoutPrefix(const QString& unit) {
    for (const auto& [prefix, factor] : Prefixes) {
        const QString p = QString::fromUtf8(prefix);
        if (unit.size() > p.size() && unit.startsWith(p)) return std::make_pair(factor, unit.mid(p.size()));
    }
    return std::nullopt;
}

// What a number written in `written` is in a channel's `unit`: the same unit 1; else, the prefixes taken
// off both where they can be, one unit whatever the case of its letters: their prefixes' ratio; none for
// another unit.
inline std::optional<double> factorInto(const QString& written, const QString& unit) {
    if (written == unit) return 1;
    const std::pair<double, QString> whole[] = {{1, written}, {1, unit}};
    const auto w = withoutPrefix(written), u = withoutPrefix(unit);
    const std::pair<double, QString> pairs[][2] = {{w.value_or(whole[0]), u.value_or(whole[1])},
                                                   {w.value_or(whole[0]), whole[1]},
                                                   {whole[0], u.value_or(whole[1])},
                                                   {whole[0], whole[1]}};
    for (const auto& [a, b] : pairs)
        if (a.second.compare(b.second, Qt::CaseInsensitive) == 0) return a.first / b.first;
    return std::nullopt;
}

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
    in.run.output = in.number ? numberText + ' ' + QByteArray(in.unit->reading) + ' ' + first : first;
    in.run.errorOutput = second;
    in.run.problem = QStringLiteral("Program not found: /opt/lab/check");  // the program's own words: not outside bytes
    in.status = in.number ? QStringLiteral("1") : QString::fromUtf8(first);
    in.text = in.number ? QString::fromUtf8(numberText + ' ' + in.unit->reading) : QString::fromUtf8(second);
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

// A number written in another unit than the channel's: no value, and no GO (a program's exit status 1
// keeps its NOGO, anything else fails).
inline QString otherUnitBroken(const monitor::ChannelResult& r, const QString& what) {
    if (r.value) return QStringLiteral("%1 gave the value %2").arg(what).arg(*r.value);
    if (r.verdict == monitor::Verdict::Go) return QStringLiteral("%1 passed").arg(what);
    return {};
}

// Whatever a reply's text: a value it gives is its number in the channel's unit, the unit written after
// it converted (factorInto), never one in another unit; a number written without a unit is in the
// channel's unit when `bareIsChannels` (a check program's), else gives none (a driver's reading).
inline QString writtenUnitBroken(const monitor::ChannelResult& r, double number, const QString& unit,
                                 const model::MonitorChannel& c, bool bareIsChannels) {
    if (!r.value) return {};
    std::optional<double> factor;
    if (c.unit.isEmpty())
        factor = 1;
    else if (unit.isEmpty())
        factor = bareIsChannels ? std::optional<double>(1) : std::nullopt;
    else
        factor = factorInto(unit, c.unit);
    if (!factor)
        return QStringLiteral("the value %1 taken from \"%2\" in another unit than %3").arg(*r.value).arg(unit, c.unit);
    const double want = number * *factor;
    if (!std::isfinite(want) || std::abs(*r.value - want) > 1e-9 * std::abs(want) + 1e-300)
        return QStringLiteral("%1 %2 taken as %3 %4").arg(number).arg(unit).arg(*r.value).arg(c.unit);
    return {};
}

// A driver's reading "<number> <unit>", whatever it is.
inline QString readingUnitBroken(const monitor::ChannelResult& r, const QString& text, const model::MonitorChannel& c) {
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    bool ok = false;
    const double number = t.left(blank < 0 ? t.size() : blank).toDouble(&ok);
    if (!ok) return r.value ? QStringLiteral("a value from \"%1\", no number").arg(t) : QString();
    return writtenUnitBroken(r, number, blank < 0 ? QString() : t.mid(blank + 1).trimmed(), c, false);
}

inline bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A check program's first line, whatever it is: the number at its start, a decimal comma after it, and the
// word after it, its unit.
inline QString firstLineUnitBroken(const monitor::ChannelResult& r, const QByteArray& output,
                                   const model::MonitorChannel& c) {
    const qsizetype lineEnd = output.indexOf('\n');
    const QByteArray line = (lineEnd < 0 ? output : output.left(lineEnd)).trimmed();
    static const QRegularExpression numberAtStart(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = numberAtStart.match(QString::fromLatin1(line));
    if (!m.hasMatch())
        return r.value ? QStringLiteral("a value from \"%1\", no number").arg(QString::fromUtf8(line)) : QString();
    const qsizetype end = m.capturedLength();
    bool read = false;
    const double number = m.captured().toDouble(&read);
    if (!read || !std::isfinite(number))
        return r.value ? QStringLiteral("a value from \"%1\", no finite number").arg(m.captured()) : QString();
    if (end + 1 < line.size() && line[end] == ',' && line[end + 1] >= '0' && line[end + 1] <= '9')
        return otherUnitBroken(r, QStringLiteral("a decimal comma"));
    qsizetype from = end;
    while (from < line.size() && blank(line[from])) ++from;
    qsizetype to = from;
    while (to < line.size() && !blank(line[to])) ++to;
    return writtenUnitBroken(r, number, QString::fromUtf8(line.mid(from, to - from)), c, true);
}

inline QString instrumentBroken(const ReplyInput& in) {
    const monitor::ChannelResult r = monitor::driverAnswer(in.channel, in.status, in.text);
    if (QString broken = anyReplyBroken(r); !broken.isEmpty()) return broken;
    if (in.status.trimmed() != QLatin1String("1") && (r.verdict != monitor::Verdict::Failed || r.value))
        return QStringLiteral("status \"%1\" did not fail the check").arg(in.status);
    if (in.status.trimmed() == QLatin1String("1"))
        if (QString broken = readingUnitBroken(r, in.text, in.channel); !broken.isEmpty()) return broken;
    if (!in.number || !readable(*in.number)) return {};
    if (in.unit->factor == 0) {
        if (r.verdict != monitor::Verdict::Failed) return QStringLiteral("a reading in another unit did not fail");
        return otherUnitBroken(r, QStringLiteral("a reading in another unit"));
    }
    return numberBroken(r, *in.number * in.unit->factor, in.channel, false);
}

inline QString commandBroken(const ReplyInput& in) {
    const monitor::ChannelResult r = monitor::commandResult(in.channel, in.run);
    if (QString broken = anyReplyBroken(r); !broken.isEmpty()) return broken;
    if (QString broken = firstLineUnitBroken(r, in.run.output, in.channel); !broken.isEmpty()) return broken;
    const bool exited = in.run.end == monitor::ProgramRun::End::Exited && (in.run.code == 0 || in.run.code == 1);
    if (!exited) return r.verdict == monitor::Verdict::Failed ? QString() : QStringLiteral("a failed program passed");
    if (!in.number || !readable(*in.number)) return {};
    if (in.unit->factor == 0) {
        if (in.run.code == 1 && r.verdict != monitor::Verdict::NoGo) return QStringLiteral("exit status 1 is not NOGO");
        return otherUnitBroken(r, QStringLiteral("a number in another unit"));
    }
    return numberBroken(r, *in.number * in.unit->factor, in.channel, in.run.code == 1);
}

inline QString replyBroken(const QByteArray& input) {
    const ReplyInput in = replyInput(input);
    return in.channel.kind == model::ChannelKind::Command ? commandBroken(in) : instrumentBroken(in);
}

}  // namespace tarvo::fuzzing
