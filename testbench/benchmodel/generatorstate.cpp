/*
 * Turns generator states into text and back, publishes them in a file that is replaced whole, and
 * computes from the list of changes what a slow sensor reads. A file from StatePublisher starts
 * with the newest state as plain lines, followed by one line per change; readState takes only the
 * start of it, readStateChanges the list. Both rely on parseState, also for the words of a change
 * line, so one set of checks covers them. changesUntil and settledValue work on such a list and
 * need it oldest first.
 */
#include "testbench/benchmodel/generatorstate.h"

#include <QFile>
#include <QList>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tarvo::testbench {

QByteArray stateText(const GeneratorState& s) {
    char text[256];
    // Nine significant digits are kept: 103.0351234 is written as 103.035123. Even the longest
    // numbers make only about 130 characters, so the buffer does not cut the text.
    std::snprintf(text, sizeof text,
                  "freq %.9g\nlevel %.9g\nrf %d\nmod %d\ntype %d\ndepth %d\ninterlock %d\nseq %llu\n", s.freqMhz,
                  s.levelDbm, s.rfOn ? 1 : 0, s.modOn ? 1 : 0, s.modType, s.modDepth, s.interlock ? 1 : 0,
                  static_cast<unsigned long long>(s.sequence));
    return QByteArray(text);
}

namespace {

// A whole number in [low, high] written as the simulator writes it (digits, an optional sign).
template <typename T>
bool wholeNumber(const QByteArray& word, qint64 low, quint64 high, T* value) {
    bool ok = false;
    // A negative number is checked against low alone, as it cannot exceed high. The others take
    // the unsigned conversion, which lets seq use the whole range of quint64; low is not looked at
    // there, so it must be 0 or less.
    if (word.startsWith('-')) {
        const qint64 v = word.toLongLong(&ok);
        if (!ok || v < low) return false;
        *value = T(v);
        return true;
    }
    const quint64 v = word.toULongLong(&ok);
    if (!ok || v > high) return false;
    *value = T(v);
    return true;
}

bool flag(const QByteArray& word, bool* value) {
    int v = 0;
    if (!wholeNumber(word, 0, 1, &v)) return false;
    *value = v != 0;
    return true;
}

bool finiteNumber(const QByteArray& word, double* value) {
    bool ok = false;
    const double v = word.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

}  // namespace

// Each value is checked before it is taken: a number that does not fit its field (a negative
// sequence, a type beyond an int, a flag other than 0 or 1, a level that is no finite number)
// makes the whole state unreadable, as an unreadable file does.
std::optional<GeneratorState> parseState(const QByteArray& text) {
    GeneratorState s;
    int seen = 0;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        // This passes over the change lines of a published file, which have more words. One that
        // readState's limit cuts down to two words has the unknown key "change" and is passed over
        // below.
        if (words.size() != 2) continue;
        const QByteArray& key = words[0];
        const QByteArray& word = words[1];
        constexpr qint64 intLow = std::numeric_limits<int>::min();
        constexpr quint64 intHigh = quint64(std::numeric_limits<int>::max());
        bool ok = true;
        if (key == "freq")
            ok = finiteNumber(word, &s.freqMhz);
        else if (key == "level")
            ok = finiteNumber(word, &s.levelDbm);
        else if (key == "rf")
            ok = flag(word, &s.rfOn);
        else if (key == "mod")
            ok = flag(word, &s.modOn);
        else if (key == "type")
            ok = wholeNumber(word, intLow, intHigh, &s.modType);
        else if (key == "depth")
            ok = wholeNumber(word, intLow, intHigh, &s.modDepth);
        else if (key == "interlock")
            ok = flag(word, &s.interlock);
        else if (key == "seq")
            ok = wholeNumber(word, 0, std::numeric_limits<quint64>::max(), &s.sequence);
        else
            continue;
        if (!ok) return std::nullopt;
        ++seen;
    }
    // Fewer than three recognised lines are no state, so empty or foreign text is refused. With
    // three or more, a field that is not given keeps its default, such as -107 for the level.
    if (seen < 3) return std::nullopt;
    return s;
}

QStringList stateWords(const GeneratorState& state) {
    QStringList words;
    // "freq 80.5" becomes "freq=80.5", so no word holds a space and the words can be joined into
    // one line. The empty piece after the last newline is dropped.
    for (const QByteArray& line : stateText(state).split('\n'))
        if (!line.isEmpty()) words << QString::fromLatin1(line).replace(QLatin1Char(' '), QLatin1Char('='));
    return words;
}

std::optional<GeneratorState> stateOfWords(const QStringList& words) {
    QByteArray text;
    for (const QString& w : words)
        if (w.contains(QLatin1Char('=')))
            text +=
                w.section(QLatin1Char('='), 0, 0).toLatin1() + ' ' + w.section(QLatin1Char('='), 1).toLatin1() + '\n';
    return parseState(text);
}

namespace {

// Written whole: a temporary file renamed over `path`, so a reader sees the old file or the new one.
bool writeWhole(const QString& path, const QByteArray& text) {
    const QByteArray target = QFile::encodeName(path);
    // The temporary file is in the target's folder, so the rename stays within one file system,
    // and the process number keeps two processes from writing into the same one.
    const QByteArray temporary = target + ".new" + QByteArray::number(::getpid());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // A short write counts as a failure; the target then keeps its old contents.
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
    ::close(fd);
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

// The meters read this much of the file: the state's own lines always fit.
constexpr int StateBytes = 512;
// A published file with its changes is never longer (64 lines of about 90 bytes).
constexpr qint64 PublishedBytesMost = 64 * 1024;

}  // namespace

bool publishState(const QString& path, const GeneratorState& state) { return writeWhole(path, stateText(state)); }

std::optional<GeneratorState> readState(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[StateBytes];
    // The state's lines come first in the file, so one read of the start is enough, however many
    // changes follow.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    return parseState(QByteArray(buffer, int(n)));
}

qint64 monotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Parts of a millisecond are dropped: 12 s and 345678901 ns give 12345.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QByteArray publishedText(const std::deque<StateChange>& changes) {
    if (changes.empty()) return {};
    QByteArray text = stateText(changes.back().state);
    for (const StateChange& c : changes)
        text += "change time=" + QByteArray::number(c.timeMs) + ' ' +
                stateWords(c.state).join(QLatin1Char(' ')).toLatin1() + '\n';
    return text;
}

bool StatePublisher::publish(const GeneratorState& state, qint64 timeMs) {
    // Added before the write, so a state whose write failed still appears among the changes of the
    // next one. The 65th change pushes the oldest out.
    history_.push_back({timeMs, state});
    while (history_.size() > size_t(HistorySize)) history_.pop_front();
    return writeWhole(path_, publishedText(history_));
}

std::vector<StateChange> parseStateChanges(const QByteArray& text) {
    std::vector<StateChange> changes;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("change ")) continue;
        QStringList words = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const qint64 time =
            words.value(1).startsWith(QLatin1String("time=")) ? words.value(1).mid(5).toLongLong(&ok) : 0;
        // Without a readable time the state is not even tried, and the line makes the whole list
        // empty.
        const std::optional<GeneratorState> state = ok ? stateOfWords(words.mid(2)) : std::nullopt;
        if (!state) return {};  // a file that is not whole is no history
        changes.push_back({time, *state});
    }
    if (!changes.empty()) return changes;
    const std::optional<GeneratorState> state = parseState(text);
    if (!state) return {};
    return {{0, *state}};
}

std::vector<StateChange> readStateChanges(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return parseStateChanges(file.read(PublishedBytesMost));
}

std::vector<StateChange> changesUntil(std::vector<StateChange> changes, qint64 ms) {
    const auto later =
        std::find_if(changes.begin(), changes.end(), [ms](const StateChange& c) { return c.timeMs > ms; });
    // For changes at 100, 200 and 300, ms 250 keeps the first two and ms 50 keeps the one at 100.
    // The test against end() keeps an empty list from stepping past its end.
    changes.erase(later == changes.begin() && later != changes.end() ? later + 1 : later, changes.end());
    return changes;
}

double settledValue(const std::vector<StateChange>& changes, qint64 nowMs, double tauMs,
                    const std::function<double(const GeneratorState&)>& valueOf) {
    return settledValue(
        changes, nowMs, [tauMs](double, qint64) { return tauMs; }, valueOf);
}

double settledValue(const std::vector<StateChange>& changes, qint64 nowMs,
                    const std::function<double(double toward, qint64 sinceMs)>& tauMsToward,
                    const std::function<double(const GeneratorState&)>& valueOf) {
    if (changes.empty()) return 0;
    // Starting at the first state's own value means the first round moves nothing, however long
    // that state lasted.
    double at = valueOf(changes.front().state);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const double toward = valueOf(changes[i].state);
        const double tauMs = tauMsToward(toward, changes[i].timeMs);
        // Taken as an immediate jump, which also keeps the division below from a time constant of
        // 0.
        if (tauMs <= 0) {
            at = toward;
            continue;
        }
        // nowMs bounds only the last state; the earlier ones run to the next change. The list
        // should therefore end at nowMs or before, which changesUntil can see to.
        const qint64 until = i + 1 < changes.size() ? changes[i + 1].timeMs : nowMs;
        const double lasted = double(std::max<qint64>(0, until - changes[i].timeMs));
        // The distance still to go shrinks by the factor exp(-lasted / tauMs). From 0 toward 10,
        // after 100 ms with a time constant of 100 ms, the sensor stands at 10 - 10 * 0.368 =
        // 6.32, and the next state starts from there.
        at = toward + (at - toward) * std::exp(-lasted / tauMs);
    }
    return at;
}

}  // namespace tarvo::testbench
