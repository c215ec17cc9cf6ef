/*
 * Reads, checks and writes the EUT monitoring settings, a text of "key = value" lines with a top
 * part followed by numbered channel sections. Two key tables drive both directions, so a key's
 * reader and writer sit in one row. Parsing feeds the lines in order to a Reader, which stops at
 * the first bad line; its end step then applies the rules that need the whole record and traces a
 * broken one back to a line. A refused text gives a default record together with the reason, not a
 * partly filled one. The remaining functions judge a measured value and word criteria and numbers.
 */
#include "model/eutmonitoring.h"

#include "model/keyedtext.h"
#include "model/numtext.h"
#include "platform/files/programfolder.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace tarvo::model {

namespace {

const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
// The leading ";" makes Reader::line skip this line as a comment when a written file is read
// again.
const QString kHeader = QStringLiteral("; Tarvo Fendra EUT monitoring");

// ---- the ranges the record takes --------------------------------------------------------------------------

struct WholeRange {
    int least, most;
    bool holds(int v) const { return v >= least && v <= most; }
};
struct RealRange {
    double least, most;
    bool holds(double v) const { return std::isfinite(v) && v >= least && v <= most; }
};

// Both ends of these ranges are allowed. They are applied by topProblem and channelProblem after
// reading, so readWhole and readReal take values outside them.
constexpr WholeRange kTimeLimitMs{100, 60000};
constexpr WholeRange kEveryMs{100, 60000};
constexpr WholeRange kRecoveryMs{0, 60000};
constexpr RealRange kSearchStepDb{0.1, 20};
constexpr RealRange kFineStepDb{0.1, 5};
constexpr RealRange kFloorDb{1, 60};

// ---- the words of the file ---------------------------------------------------------------------------------

template <class E>
struct Word {
    // One table per enum serves reading and writing, so a word changed here also changes which
    // existing files can still be read.
    E value;
    const char* text;
};
constexpr Word<ChannelKind> kKinds[] = {
    {ChannelKind::Instrument, "instrument"}, {ChannelKind::Command, "command"}, {ChannelKind::Operator, "operator"}};
constexpr Word<Criterion> kCriteria[] = {
    {Criterion::None, "none"}, {Criterion::Window, "window"}, {Criterion::Above, "above"}, {Criterion::Below, "below"}};
constexpr Word<OnNogo> kOnNogo[] = {
    {OnNogo::Record, "record"}, {OnNogo::Pause, "pause"}, {OnNogo::ThresholdSearch, "threshold search"}};

// A value without a row gives an empty text, so a new enum value needs a row before it can be
// written and read back.
template <class E, std::size_t N>
QString textOf(const Word<E> (&words)[N], E value) {
    for (const Word<E>& w : words)
        if (w.value == value) return QLatin1String(w.text);
    return {};
}

// Case is ignored but the rest must match in full: "Threshold Search" is taken, "threshold" is
// not.
template <class E, std::size_t N>
std::optional<E> valueOf(const Word<E> (&words)[N], const QString& text) {
    for (const Word<E>& w : words)
        if (text.compare(QLatin1String(w.text), Qt::CaseInsensitive) == 0) return w.value;
    return std::nullopt;
}

// A value's form the file refuses ("\"abc\" is not a number"); none when it was taken.
using Refusal = std::optional<QString>;

// On refusal the target keeps its earlier value, and the message lists the table's words, as in
// "\"maybe\" is not one of record | pause | threshold search".
template <class E, std::size_t N>
Refusal readWord(const Word<E> (&words)[N], const QString& text, E& into) {
    const std::optional<E> v = valueOf(words, text);
    if (!v) {
        QStringList listed;
        for (const Word<E>& w : words) listed << QLatin1String(w.text);
        return QStringLiteral("\"%1\" is not one of %2").arg(text, listed.join(QStringLiteral(" | ")));
    }
    into = *v;
    return std::nullopt;
}

// Only the form is checked here: "100.5" is refused as not whole, while "-5" is taken and left to
// the range rules.
Refusal readWhole(const QString& text, int& into) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok) return QStringLiteral("\"%1\" is not a whole number").arg(text);
    into = v;
    return std::nullopt;
}

Refusal readReal(const QString& text, double& into) {
    const std::optional<double> v = finiteNumber(text);
    if (!v) return QStringLiteral("\"%1\" is not a number").arg(text);
    into = *v;
    return std::nullopt;
}

// ---- the keys ------------------------------------------------------------------------------------------------

struct TopKey {
    // One row per key of the top part. The order of the rows is the order in which
    // eutMonitoringLines writes them; reading accepts the keys in any order.
    const char* name;
    std::function<Refusal(const QString&, EutMonitoring&)> read;
    std::function<QString(const EutMonitoring&)> write;
};

const TopKey kTopKeys[] = {
    {"DuringDwell", [](const QString& v, EutMonitoring& m) { return readWhole(v, m.duringDwellEveryMs); },
     [](const EutMonitoring& m) { return QString::number(m.duringDwellEveryMs); }},
    {"OnNogo", [](const QString& v, EutMonitoring& m) { return readWord(kOnNogo, v, m.onNogo); },
     [](const EutMonitoring& m) { return onNogoText(m.onNogo); }},
    {"SearchStep", [](const QString& v, EutMonitoring& m) { return readReal(v, m.searchStepDb); },
     [](const EutMonitoring& m) { return monitoringNumber(m.searchStepDb); }},
    {"FineStep", [](const QString& v, EutMonitoring& m) { return readReal(v, m.fineStepDb); },
     [](const EutMonitoring& m) { return monitoringNumber(m.fineStepDb); }},
    {"Recovery", [](const QString& v, EutMonitoring& m) { return readWhole(v, m.recoveryMs); },
     [](const EutMonitoring& m) { return QString::number(m.recoveryMs); }},
    {"Floor", [](const QString& v, EutMonitoring& m) { return readReal(v, m.floorDb); },
     [](const EutMonitoring& m) { return monitoringNumber(m.floorDb); }},
};

// Which channels a key means something for.
enum class UsedBy { Every, WithValue, Instrument, Command, LowBound, HighBound };

// Decides both which keys are written and which a file may give. A window uses both bounds,
// "above" only Low and "below" only High; a channel without a value uses neither, whatever its
// criterion.
bool uses(const MonitorChannel& c, UsedBy u) {
    switch (u) {
        case UsedBy::Every: return true;
        case UsedBy::WithValue: return c.hasValue();
        case UsedBy::Instrument: return c.kind == ChannelKind::Instrument;
        case UsedBy::Command: return c.kind == ChannelKind::Command;
        case UsedBy::LowBound:
            return c.hasValue() && (c.criterion == Criterion::Window || c.criterion == Criterion::Above);
        case UsedBy::HighBound:
            return c.hasValue() && (c.criterion == Criterion::Window || c.criterion == Criterion::Below);
    }
    return false;
}

// Names the property of the channel that rules the key out. High on an "above" channel gives
// "criterion above", while Driver on a command channel gives "a channel of kind command".
QString usedByText(const MonitorChannel& c, UsedBy u) {
    switch (u) {
        case UsedBy::LowBound:
        case UsedBy::HighBound:
            return c.hasValue() ? QStringLiteral("criterion ") + criterionKeyword(c.criterion)
                                : QStringLiteral("an operator channel");
        default: return QStringLiteral("a channel of kind ") + channelKindText(c.kind);
    }
}

// Unlike a top key, a channel key carries the condition under which it has a meaning and may
// produce several lines or none.
struct ChannelKey {
    const char* name;
    UsedBy usedBy;
    bool repeats;  // given once per value (Argument), in order
    std::function<Refusal(const QString&, MonitorChannel&)> read;
    std::function<QStringList(const MonitorChannel&)> write;  // one line per value; none: not written
};

// Builds a reader for a plain text field from its member pointer. It never refuses; length and
// characters are judged later by channelProblem.
std::function<Refusal(const QString&, MonitorChannel&)> text(QString MonitorChannel::*field) {
    return [field](const QString& v, MonitorChannel& c) {
        c.*field = v;
        return Refusal();
    };
}
// Gives one line even when the field is empty, unlike the Unit row below, which then leaves its
// line out.
std::function<QStringList(const MonitorChannel&)> written(QString MonitorChannel::*field) {
    return [field](const MonitorChannel& c) { return QStringList{c.*field}; };
}

const ChannelKey kChannelKeys[] = {
    {"Name", UsedBy::Every, false, text(&MonitorChannel::name), written(&MonitorChannel::name)},
    {"Kind", UsedBy::Every, false, [](const QString& v, MonitorChannel& c) { return readWord(kKinds, v, c.kind); },
     [](const MonitorChannel& c) { return QStringList{channelKindText(c.kind)}; }},
    {"Driver", UsedBy::Instrument, false, text(&MonitorChannel::driver), written(&MonitorChannel::driver)},
    {"Model", UsedBy::Instrument, false, text(&MonitorChannel::model), written(&MonitorChannel::model)},
    {"Program", UsedBy::Command, false, text(&MonitorChannel::program), written(&MonitorChannel::program)},
    {"Argument", UsedBy::Command, true,
     [](const QString& v, MonitorChannel& c) {
         // Appends where the other readers assign, so the order of the lines becomes the order of
         // the arguments.
         c.arguments << v;
         return Refusal();
     },
     [](const MonitorChannel& c) { return c.arguments; }},
    {"TimeLimit", UsedBy::WithValue, false,
     [](const QString& v, MonitorChannel& c) { return readWhole(v, c.timeLimitMs); },
     [](const MonitorChannel& c) { return QStringList{QString::number(c.timeLimitMs)}; }},
    {"Criterion", UsedBy::WithValue, false,
     [](const QString& v, MonitorChannel& c) { return readWord(kCriteria, v, c.criterion); },
     [](const MonitorChannel& c) { return QStringList{criterionKeyword(c.criterion)}; }},
    {"Low", UsedBy::LowBound, false, [](const QString& v, MonitorChannel& c) { return readReal(v, c.low); },
     [](const MonitorChannel& c) { return QStringList{monitoringNumber(c.low)}; }},
    {"High", UsedBy::HighBound, false, [](const QString& v, MonitorChannel& c) { return readReal(v, c.high); },
     [](const MonitorChannel& c) { return QStringList{monitoringNumber(c.high)}; }},
    {"Unit", UsedBy::WithValue, false, text(&MonitorChannel::unit),
     [](const MonitorChannel& c) { return c.unit.isEmpty() ? QStringList() : QStringList{c.unit}; }},
};

// The pointer returned points into the static table, so Given can keep it for the whole parse.
// Null means the name is not in that table.
template <class K, std::size_t N>
const K* keyNamed(const K (&keys)[N], const QString& name) {
    for (const K& k : keys)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

// ---- the record's own rules --------------------------------------------------------------------------------

bool hasParenthesis(const QString& s) { return s.contains(QLatin1Char('(')) || s.contains(QLatin1Char(')')); }

// A program or file name in a folder of the program, not a path.
bool isPlainFileName(const QString& s) {
    // The separators and the two dot names are refused so that the name cannot lead to another
    // folder. An empty name is not caught here; channelProblem tests for that first, to give its
    // own message.
    return !s.contains(QLatin1Char('/')) && !s.contains(QLatin1Char('\\')) && s != QLatin1String(".") &&
           s != QLatin1String("..") && isPlainText(s) && s.size() <= MonitorChannel::MostFileNameChars;
}

// The texts are put in by one call and the numbers by later ones, which fill the lowest place
// marks left. For the recovery time this gives "the recovery time is a whole number of ms from 0
// to 60000".
QString rangeText(const char* what, WholeRange r, const char* unit) {
    return QStringLiteral("%1 is a whole number of %2 from %3 to %4")
        .arg(QLatin1String(what), QLatin1String(unit))
        .arg(r.least)
        .arg(r.most);
}

// The limits go through monitoringNumber, so they read as they would in the file: "the fine step
// is from 0.1 to 5 dB".
QString rangeText(const char* what, RealRange r, const char* unit) {
    return QStringLiteral("%1 is from %2 to %3 %4")
        .arg(QLatin1String(what), monitoringNumber(r.least), monitoringNumber(r.most), QLatin1String(unit));
}

using Found = std::optional<MonitoringProblem>;

// Checks what belongs to no single channel, reported as channel -1. The keys listed with a problem
// let Reader::end find the line to blame.
Found topProblem(const EutMonitoring& m) {
    auto problem = [](QStringList keys, QString why) { return Found(MonitoringProblem{-1, std::move(keys), why}); };
    // 0 lies outside kEveryMs but is the setting for no check during the dwell, so it is let
    // through before the range is tried: 0 and 100 pass, 50 does not.
    if (m.duringDwellEveryMs != 0 && !kEveryMs.holds(m.duringDwellEveryMs))
        return problem({"DuringDwell"}, QStringLiteral("the check during the dwell is 0 (none) or every %1 to %2 ms")
                                            .arg(kEveryMs.least)
                                            .arg(kEveryMs.most));
    if (!kSearchStepDb.holds(m.searchStepDb))
        return problem({"SearchStep"}, rangeText("the search step", kSearchStepDb, "dB"));
    if (!kFineStepDb.holds(m.fineStepDb)) return problem({"FineStep"}, rangeText("the fine step", kFineStepDb, "dB"));
    // Equal steps are allowed. Both values have passed their ranges by now, so the comparison is
    // between finite numbers; a search step of 0.5 with a fine step of 1 fails here.
    if (m.fineStepDb > m.searchStepDb)
        return problem({"SearchStep", "FineStep"}, QStringLiteral("the fine step is larger than the search step"));
    if (!kRecoveryMs.holds(m.recoveryMs))
        return problem({"Recovery"}, rangeText("the recovery time", kRecoveryMs, "ms"));
    if (!kFloorDb.holds(m.floorDb))
        return problem({"Floor"}, rangeText("the floor", kFloorDb, "dB under the test level"));
    // Reader::section already stops a file at this count, so the test matters for records put
    // together elsewhere. No key is named because no single line is at fault.
    if (m.channels.size() > std::size_t(EutMonitoring::MostChannels))
        return problem({}, QStringLiteral("there are at most %1 channels").arg(EutMonitoring::MostChannels));
    return std::nullopt;
}

// Returns the first broken rule of channel i, which must be a valid index. The name comes first,
// then the fields of the channel's kind, then those of channels that deliver a value.
Found channelProblem(const EutMonitoring& m, int i) {
    const MonitorChannel& c = m.channels[std::size_t(i)];
    auto problem = [i](QStringList keys, QString why) { return Found(MonitoringProblem{i, std::move(keys), why}); };
    if (c.name.isEmpty()) return problem({"Name"}, QStringLiteral("it has no name"));
    if (c.name.size() > MonitorChannel::MostNameChars)
        return problem({"Name"},
                       QStringLiteral("the name is longer than %1 characters").arg(MonitorChannel::MostNameChars));
    if (!isPlainText(c.name)) return problem({"Name"}, QStringLiteral("the name holds a control character"));
    if (hasParenthesis(c.name))
        return problem({"Name"},
                       QStringLiteral("the name holds \"(\" or \")\" (the results file puts the unit there)"));
    if (c.name != c.name.trimmed()) return problem({"Name"}, QStringLiteral("the name begins or ends with a space"));
    // Only earlier channels are compared, so of two equal names the later one is blamed. Case is
    // ignored: "Supply" in channel 1 rules out "supply" in channel 2.
    for (int j = 0; j < i; ++j)
        if (m.channels[std::size_t(j)].name.compare(c.name, Qt::CaseInsensitive) == 0)
            return problem({"Name"}, QStringLiteral("the name is that of an earlier channel"));
    if (c.kind == ChannelKind::Instrument) {
        if (c.driver.isEmpty()) return problem({"Driver"}, QStringLiteral("it names no driver program"));
        if (!isPlainFileName(c.driver))
            return problem({"Driver"}, QStringLiteral("the driver is a program name in \"Monitors\" of at most %1 "
                                                      "characters, not a path")
                                           .arg(MonitorChannel::MostFileNameChars));
        if (c.model.isEmpty()) return problem({"Model"}, QStringLiteral("it names no model file"));
        if (!isPlainFileName(c.model))
            return problem({"Model"}, QStringLiteral("the model is a file name beside the driver of at most %1 "
                                                     "characters, not a path")
                                          .arg(MonitorChannel::MostFileNameChars));
    }
    if (c.kind == ChannelKind::Command) {
        if (c.program.trimmed().isEmpty()) return problem({"Program"}, QStringLiteral("it names no program"));
        if (!isPlainText(c.program))
            return problem({"Program"}, QStringLiteral("the program holds a control character"));
        // A non-empty answer is the rest of a sentence, which is why "the program " is put before
        // it.
        if (const QString why = files::labPathProblem(c.program); !why.isEmpty())
            return problem({"Program"}, QStringLiteral("the program ") + why);
        if (c.program.size() > MonitorChannel::MostPathChars)
            return problem(
                {"Program"},
                QStringLiteral("the program is longer than %1 characters").arg(MonitorChannel::MostPathChars));
        // A command without arguments passes, as the loop then has nothing to check. The messages
        // count arguments from 1.
        for (qsizetype a = 0; a < c.arguments.size(); ++a) {
            if (!isPlainText(c.arguments[a]))
                return problem({"Argument"}, QStringLiteral("argument %1 holds a control character").arg(a + 1));
            if (c.arguments[a].size() > MonitorChannel::MostPathChars)
                return problem({"Argument"}, QStringLiteral("argument %1 is longer than %2 characters")
                                                 .arg(a + 1)
                                                 .arg(MonitorChannel::MostPathChars));
        }
    }
    // An operator channel ends here: it may have no criterion, and its time limit, unit and bounds
    // are not looked at because nothing uses them.
    if (!c.hasValue()) {
        if (c.criterion != Criterion::None)
            return problem({"Criterion"}, QStringLiteral("an operator channel has no criterion"));
        return std::nullopt;
    }
    if (!kTimeLimitMs.holds(c.timeLimitMs))
        return problem({"TimeLimit"}, rangeText("the time limit", kTimeLimitMs, "ms"));
    if (c.unit.size() > MonitorChannel::MostUnitChars || !isPlainText(c.unit) || hasParenthesis(c.unit) ||
        c.unit != c.unit.trimmed())
        return problem({"Unit"}, QStringLiteral("the unit is up to %1 characters, without \"(\", \")\" or spaces "
                                                "around it")
                                     .arg(MonitorChannel::MostUnitChars));
    // Both bounds must be finite even if the criterion uses one or none. This also has to precede
    // the window test, where a comparison with NaN would be false and let the record through.
    if (!std::isfinite(c.low) || !std::isfinite(c.high))
        return problem({"Low", "High"}, QStringLiteral("low and high are numbers"));
    // Equal bounds are allowed; a window from 5 to 5 accepts exactly 5.
    if (c.criterion == Criterion::Window && c.low > c.high)
        return problem({"Low", "High"}, QStringLiteral("the window's low is above its high"));
    return std::nullopt;
}

// ---- reading -------------------------------------------------------------------------------------------------

// Where each key of a part of the file was given (line numbers from 1).
struct Given {
    int sectionLine = 0;                          // the "[Channel n]" line; 0 for the top part
    QHash<QString, int> lineOfKey;                // lower-case key -> its (last) line
    std::map<int, const ChannelKey*> keysByLine;  // a channel's keys in file order
    int lineOf(const QStringList& keys) const {
        int line = 0;
        for (const QString& k : keys) line = std::max(line, lineOfKey.value(k.toLower(), 0));
        return line ? line : sectionLine;
    }
};

MonitoringRead refused(const QString& source, int line, const QString& why) {
    const QString where = line > 0 ? QStringLiteral("%1 line %2").arg(source).arg(line) : source;
    return {EutMonitoring{}, QStringLiteral("%1: %2; EUT monitoring is off").arg(where, why)};
}

// The text after "=" as it stands, one space after "=" left out (an argument keeps its own spaces).
QString literalValue(const QString& line) {
    // Splits at the first "=", so later ones belong to the value. "Argument =  -v" has two spaces
    // after the sign and keeps one of them.
    QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1);
    if (v.startsWith(QLatin1Char(' '))) v.remove(0, 1);
    return v;
}

// Takes the lines in file order through line() and is finished by one call of end(). Once line()
// has returned a problem, the parse is over and end() should not be called. Element 0 of given_
// describes the top part and element i + 1 the channel with index i, so channels and given_ must
// grow together.
class Reader {
public:
    explicit Reader(const QString& source) : source_(source) {}

    // The problem of one line, if any.
    std::optional<MonitoringRead> line(int number, const QString& raw) {
        const QString t = raw.trimmed();
        // Only a whole line can be a comment; a ";" or "#" after a value stays part of the value.
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) return std::nullopt;
        if (t.startsWith(QLatin1Char('['))) return section(number, t);
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        // An "=" in first place is refused too, since it would leave an empty key name.
        if (eq <= 0) return refused(source_, number, QStringLiteral("\"%1\" is not \"key = value\"").arg(t));
        const QString name = t.left(eq).trimmed();
        const QString value = t.mid(eq + 1).trimmed();
        // The literal value is taken from the untrimmed line because spaces at the end of an
        // argument count as well. Only repeating keys use it.
        return inChannel() ? channelKey(number, name, value, literalValue(raw)) : topKey(number, name, value);
    }

    // Whether a key is used depends on Kind and Criterion, which may stand below it in the
    // section, so this can only be judged once all lines are in. Unused keys are looked for before
    // the record's rules.
    MonitoringRead end() {
        for (std::size_t i = 0; i < m_.channels.size(); ++i) {
            const MonitorChannel& c = m_.channels[i];
            // The map is ordered by line number, so the first misplaced key of the channel is the
            // one reported.
            for (const auto& [number, key] : given_[i + 1].keysByLine)
                if (!uses(c, key->usedBy))
                    return refused(source_, number,
                                   QStringLiteral("\"%1\" is not used by %2")
                                       .arg(QLatin1String(key->name), usedByText(c, key->usedBy)));
        }
        if (const Found p = eutMonitoringProblem(m_)) {
            // The shift by one turns channel -1 into element 0, the top part, and channel 0 into
            // element 1.
            const Given& g = given_[std::size_t(p->channel + 1)];
            return refused(source_, g.lineOf(p->keys), p->text());
        }
        return {m_, QString()};
    }

private:
    // The top part ends for good with the first section; no line leads back to it.
    bool inChannel() const { return !m_.channels.empty(); }

    std::optional<MonitoringRead> section(int number, const QString& t) {
        static const QRegularExpression channel(QStringLiteral("^\\[\\s*channel\\s+(\\d+)\\s*\\]$"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = channel.match(t);
        // A number too large for an int converts to 0 and is refused below together with [Channel
        // 0].
        const int n = match.hasMatch() ? match.captured(1).toInt() : 0;
        if (n < 1)
            return refused(source_, number,
                           QStringLiteral("\"%1\" is not a section of the file ([Channel 1] .. [Channel %2])")
                               .arg(t)
                               .arg(EutMonitoring::MostChannels));
        // Tested before the order, so a number beyond the limit is told the limit and not which
        // channel was expected next.
        if (n > EutMonitoring::MostChannels)
            return refused(
                source_, number,
                QStringLiteral("\"%1\": there are at most %2 channels").arg(t).arg(EutMonitoring::MostChannels));
        // Sections must run 1, 2, 3 without gaps. With two channels read, next is 3: [Channel 2]
        // is given again and [Channel 4] comes too early.
        const int next = int(m_.channels.size()) + 1;
        if (n < next) return refused(source_, number, QStringLiteral("\"%1\" is given again").arg(t));
        if (n > next)
            return refused(source_, number,
                           QStringLiteral("\"%1\" comes before [Channel %2]: the channels are numbered in order")
                               .arg(t)
                               .arg(next));
        // Keys that follow go to the last element of both lists, so the two additions belong
        // together.
        m_.channels.emplace_back();
        given_.push_back({number, {}, {}});
        return std::nullopt;
    }

    std::optional<MonitoringRead> topKey(int number, const QString& name, const QString& value) {
        const TopKey* key = keyNamed(kTopKeys, name);
        if (!key) {
            // A name unknown here is looked up in the other table, so that a misplaced key gets a
            // different message from a misspelt one.
            const QString why = keyNamed(kChannelKeys, name)
                                    ? QStringLiteral("\"%1\" belongs in a channel's section ([Channel 1] ...)")
                                    : QStringLiteral("\"%1\" is not a key of the EUT monitoring");
            return refused(source_, number, why.arg(name));
        }
        // The table's spelling is recorded, so "floor" and "FLOOR" count as the same key, while
        // the message quotes what was typed.
        if (const auto again = givenAgain(number, QLatin1String(key->name), name)) return again;
        if (const Refusal r = key->read(value, m_))
            return refused(source_, number, QStringLiteral("%1 (%2)").arg(*r, QLatin1String(key->name)));
        return std::nullopt;
    }

    std::optional<MonitoringRead> channelKey(int number, const QString& name, const QString& value,
                                             const QString& literal) {
        const ChannelKey* key = keyNamed(kChannelKeys, name);
        if (!key) {
            const QString why = keyNamed(kTopKeys, name)
                                    ? QStringLiteral("\"%1\" belongs before the first channel's section")
                                    : QStringLiteral("\"%1\" is not a key of a channel");
            return refused(source_, number, why.arg(name));
        }
        // Argument may come many times, so it skips the check for repeats that applies to the
        // other keys.
        if (!key->repeats)
            if (const auto again = givenAgain(number, QLatin1String(key->name), name)) return again;
        // Noted by line for end(), which checks later whether this kind of channel uses the key. A
        // repeating key gets an entry for each of its lines here, but only its latest line in
        // lineOfKey.
        given_.back().keysByLine[number] = key;
        given_.back().lineOfKey[QString::fromLatin1(key->name).toLower()] = number;
        if (const Refusal r = key->read(key->repeats ? literal : value, m_.channels.back()))
            return refused(source_, number, QStringLiteral("%1 (%2)").arg(*r, QLatin1String(key->name)));
        return std::nullopt;
    }

    // Does more than ask: a key not seen before in this part is recorded with its line. Keys are
    // stored in lower case because Given::lineOf looks them up that way.
    std::optional<MonitoringRead> givenAgain(int number, const QString& key, const QString& asWritten) {
        Given& g = given_.back();
        if (g.lineOfKey.contains(key.toLower()))
            return refused(source_, number, QStringLiteral("\"%1\" is given again").arg(asWritten));
        g.lineOfKey[key.toLower()] = number;
        return std::nullopt;
    }

    QString source_;
    EutMonitoring m_;
    // The first element must exist from the start, because top keys are recorded through
    // given_.back() before any section opens.
    std::vector<Given> given_{Given{}};  // the top part, then one per channel
};

}  // namespace

// Channels are counted from 0 in the record and from 1 in the text, so index 1 reads "Channel 2:
// ...".
QString MonitoringProblem::text() const {
    return channel < 0 ? why : QStringLiteral("Channel %1: %2").arg(channel + 1).arg(why);
}

QString eutMonitoringPath(const QString& settingsPath) { return settingsPath + QStringLiteral(".monitoring"); }

// Reports one problem at a time, the top part before the channels and the channels in order.
// Reader::end relies on it, so a record that fails here cannot be read back from a file either.
std::optional<MonitoringProblem> eutMonitoringProblem(const EutMonitoring& m) {
    if (const Found p = topProblem(m)) return p;
    for (int i = 0; i < int(m.channels.size()); ++i)
        if (const Found p = channelProblem(m, i)) return p;
    return std::nullopt;
}

MonitoringRead parseEutMonitoring(const QByteArray& bytes, const QString& source) {
    // Stateless makes a sequence cut off at the end of the bytes an error instead of something
    // held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes.startsWith(kByteOrderMark) ? bytes.mid(kByteOrderMark.size()) : bytes);
    // Has to come after the decoding, which is what sets the error. No line is given because the
    // text was never split into lines.
    if (utf8.hasError()) return refused(source, 0, QStringLiteral("it is not UTF-8 text"));
    Reader reader(source);
    const QStringList lines = textLines(text);
    for (int i = 0; i < lines.size(); ++i)
        if (std::optional<MonitoringRead> problem = reader.line(i + 1, lines[i])) return *problem;
    return reader.end();
}

MonitoringRead readEutMonitoring(const QString& path) {
    const QString found = files::resolveNoCase(path);
    // A missing file is no error: the result is a default record without a reason, whereas a file
    // that exists but cannot be read is refused with one.
    if (!QFileInfo::exists(found)) return {};
    files::FileError err;
    const std::optional<QByteArray> bytes = files::readFileWhole(found, &err);
    if (!bytes) return refused(found, 0, err.text());
    return parseEutMonitoring(*bytes, found);
}

// The counterpart of Reader: top keys first, then the channels numbered from 1 in sequence, as
// section() demands.
QStringList eutMonitoringLines(const EutMonitoring& m) {
    QStringList lines{kHeader};
    for (const TopKey& k : kTopKeys) lines << QLatin1String(k.name) + QStringLiteral(" = ") + k.write(m);
    for (std::size_t i = 0; i < m.channels.size(); ++i) {
        const MonitorChannel& c = m.channels[i];
        lines << QStringLiteral("[Channel %1]").arg(i + 1);
        for (const ChannelKey& k : kChannelKeys) {
            // Needed for reading back, because Reader::end refuses an unused key. An "above"
            // channel therefore writes Low but no High, and the value of High is not kept in the
            // file.
            if (!uses(c, k.usedBy)) continue;
            for (const QString& v : k.write(c)) lines << QLatin1String(k.name) + QStringLiteral(" = ") + v;
        }
    }
    return lines;
}

// Writes the record as it stands, in UTF-8 with CR LF after each line. It does not call
// eutMonitoringProblem, so a caller that wants the file to be readable again has to check the
// record first.
bool writeEutMonitoring(const QString& path, const EutMonitoring& m, files::FileError* err) {
    QByteArray bytes;
    for (const QString& line : eutMonitoringLines(m)) bytes += line.toUtf8() + "\r\n";
    return files::writeFileWhole(path, bytes, err);
}

// The bounds themselves are Go: within 4.5 to 5.5, a value of 5.5 passes. Without a criterion each
// value passes, even NaN, which fails the other three because its comparisons are false.
bool valueIsGo(const MonitorChannel& c, double value) {
    switch (c.criterion) {
        case Criterion::None: return true;
        case Criterion::Window: return value >= c.low && value <= c.high;
        case Criterion::Above: return value >= c.low;
        case Criterion::Below: return value <= c.high;
    }
    return false;
}

QString channelKindText(ChannelKind kind) { return textOf(kKinds, kind); }
QString onNogoText(OnNogo onNogo) { return textOf(kOnNogo, onNogo); }
QString criterionKeyword(Criterion criterion) { return textOf(kCriteria, criterion); }

// The unit brings its own leading space, so leaving it out leaves no gap: "within 4.5..5.5 V" with
// a unit, "within 4.5..5.5" without. The keyword used in the file comes from criterionKeyword
// instead.
QString criterionText(const MonitorChannel& c) {
    const QString unit = c.unit.isEmpty() ? QString() : QStringLiteral(" ") + c.unit;
    switch (c.criterion) {
        case Criterion::None: return QStringLiteral("none");
        case Criterion::Window:
            return QStringLiteral("within %1..%2%3").arg(monitoringNumber(c.low), monitoringNumber(c.high), unit);
        case Criterion::Above: return QStringLiteral("at or above %1%2").arg(monitoringNumber(c.low), unit);
        case Criterion::Below: return QStringLiteral("at or below %1%2").arg(monitoringNumber(c.high), unit);
    }
    return {};
}

// std::to_chars gives the shortest digits that read back as the same double, with a point whatever
// the locale: 0.1 becomes "0.1". A value that is not finite gives an empty text.
QString monitoringNumber(double value) {
    if (!std::isfinite(value)) return {};
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return {};
    return QString::fromLatin1(buffer, int(end - buffer));
}

}  // namespace tarvo::model
