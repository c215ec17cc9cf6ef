#include "monitor/commandchannel.h"


#include <cmath>
#include <cstring>

#include "platform/files/programfolder.h"

namespace tarvo::monitor {

namespace {

QByteArray appWord(model::App app) {
    switch (app) {
        case model::App::Radiated: return "radiated";
        case model::App::Conducted: return "conducted";
        case model::App::Automotive: return "automotive";
    }
    return {};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

QByteArray firstLine(const QByteArray& output) {
    const qsizetype end = output.indexOf('\n');
    return end < 0 ? output : output.left(end);
}

// The first line of what the program wrote that holds more than blanks: its output's, else its errors'.
QString firstWords(const ProgramRun& run) {
    for (const QByteArray* text : {&run.output, &run.errorOutput})
        for (const QByteArray& line : text->split('\n'))
            if (!line.trimmed().isEmpty()) return oneLine(QString::fromUtf8(line));
    return {};
}

// Where the decimal number at the start of `t` ends (0: it holds none): "12.03 V" 5, "12e" 2, "1E+2x" 4.
qsizetype numberEnd(const QByteArray& t) {
    qsizetype i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    qsizetype digits = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        const qsizetype first = j;
        while (j < t.size() && isDigit(t[j])) ++j;
        if (j > first) i = j;  // else "12e" is 12 and a word
    }
    return i;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A piece of the program's line as a reason quotes it: on one line, at most 24 characters.
QString quoted(const QByteArray& piece) {
    constexpr qsizetype Most = 24;
    const QString text = oneLine(QString::fromUtf8(piece));
    return QLatin1Char('"') + (text.size() > Most ? text.left(Most - 3) + QStringLiteral("...") : text) +
           QLatin1Char('"');
}


QString statusText(const ProgramRun& run, int timeLimitMs) {
    switch (run.end) {
        case ProgramRun::End::NotStarted: return run.problem;
        case ProgramRun::End::TimeLimit: return QStringLiteral("no end within %1 ms").arg(timeLimitMs);
        case ProgramRun::End::Signalled:
            return QStringLiteral("ended by signal %1 (%2)")
                .arg(run.code)
                .arg(QString::fromLocal8Bit(strsignal(run.code)));
        case ProgramRun::End::Exited:
            // 0 and 1 are its verdicts; any other status says the program itself could not check
            return (run.code == 0 || run.code == 1 ? QStringLiteral("exit status %1")
                                                   : QStringLiteral("the check program ended with exit status %1"))
                .arg(run.code);
    }
    return {};
}

}  // namespace

QList<QPair<QByteArray, QByteArray>> checkEnvironment(const CheckPoint& point) {
    return {{"TARVO_FREQ_MHZ", QByteArray::number(double(point.freqMhz), 'f', 3)},
            {"TARVO_LEVEL_DBM", QByteArray::number(double(point.levelDbm), 'f', 1)},
            {"TARVO_APP", appWord(point.app)}};
}


std::optional<double> leadingNumber(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    bool ok = false;
    const double value = t.left(numberEnd(t)).toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

WrittenValue writtenValue(const QByteArray& line, const QString& channelUnit) {
    const QByteArray t = line.trimmed();
    const qsizetype end = numberEnd(t);
    WrittenValue w;
    w.number = leadingNumber(t);
    if (!w.number) return w;
    // "13,900": a decimal comma, never read as 13
    if (end + 1 < t.size() && t[end] == ',' && isDigit(t[end + 1])) {
        qsizetype last = end + 1;
        while (last < t.size() && isDigit(t[last])) ++last;
        w.problem = QStringLiteral("its number %1 has a decimal comma, not a decimal point").arg(quoted(t.left(last)));
        return w;
    }
    // its unit: the word right after the number
    qsizetype from = end;
    while (from < t.size() && isBlank(t[from])) ++from;
    qsizetype to = from;
    while (to < t.size() && !isBlank(t[to])) ++to;
    const QByteArray unit = t.mid(from, to - from);
    if (unit.isEmpty() || channelUnit.isEmpty()) {
        w.value = w.number;
        return w;
    }
    w.value = valueInUnit(*w.number, QString::fromUtf8(unit), channelUnit);
    if (!w.value) w.problem = QStringLiteral("its unit %1 is not the channel's %2").arg(quoted(unit), channelUnit);
    return w;
}

ChannelResult commandResult(const model::MonitorChannel& channel, const ProgramRun& run) {
    ChannelResult r;
    const WrittenValue written = writtenValue(firstLine(run.output), channel.unit);
    r.value = written.value;
    r.said = statusText(run, channel.timeLimitMs);
    if (run.end == ProgramRun::End::Exited || run.end == ProgramRun::End::Signalled) {
        const QString words = firstWords(run);
        if (!words.isEmpty()) r.said += QStringLiteral(": ") + words;
    }
    r.said = oneLine(r.said);
    if (run.end != ProgramRun::End::Exited || (run.code != 0 && run.code != 1)) {
        r.verdict = Verdict::Failed;
        if (r.value && !finiteValue(*r.value)) r.value.reset();  // a number no result can hold is none
    } else if (!written.problem.isEmpty()) {
        // a value the channel cannot take: the program's NOGO stands, its GO does not
        r.verdict = run.code == 1 ? Verdict::NoGo : Verdict::Failed;
        r.said = oneLineWith(r.said, QStringLiteral(" (") + written.problem + QLatin1Char(')'));
    } else if (r.value && !finiteValue(*r.value)) {
        r = judgedValue(channel, *r.value, r.said);  // NOGO, whatever the exit status said
    } else if (run.code == 1) {
        r.verdict = Verdict::NoGo;
    } else {
        r.verdict = verdictOf(channel, r.value);
        if (r.verdict == Verdict::Failed)
            r.said = oneLineWith(r.said, QStringLiteral(" (no number on the first line of its output)"));
    }
    return r;
}

CommandChecker::CommandChecker(model::MonitorChannel channel, QString programFolder)
    : channel_(std::move(channel)), programFolder_(std::move(programFolder)) {}

QString CommandChecker::programPath() const {
    const QString program = files::pathFrom(channel_.program, programFolder_);
    return program.isEmpty() ? QString() : files::resolveNoCase(program);
}

ChannelResult CommandChecker::check(const CheckPoint& point) {
    if (const QString why = files::labPathProblem(channel_.program); !why.isEmpty()) {
        ProgramRun none;  // not started: nothing of the working folder's or of the program's own is run
        none.problem = QStringLiteral("The program ") + why;
        return commandResult(channel_, none);
    }
    return commandResult(
        channel_, runProgram({programPath(), channel_.arguments, checkEnvironment(point), channel_.timeLimitMs}));
}

}  // namespace tarvo::monitor
