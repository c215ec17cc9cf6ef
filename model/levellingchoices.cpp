/*
 * Carries the levelling choices between the lines of their file, the labelled values a report
 * states and the one-line statement a run's results keep. One table, kKeys, drives these forms, so
 * they agree on spelling and order. A file is either taken whole or answered with the defaults and
 * a problem. After a run, levellingDeviations recovers the choices from the levelling event and
 * the settle time from the settling events, then compares their statement with that of the
 * defaults.
 */
#include "model/levellingchoices.h"

#include "model/results.h"
#include "platform/files/programfolder.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace tarvo::model {

namespace {

const QString kPrescribed = QStringLiteral("prescribed");
// How a "Settling" event found at the longest settle time ends.
const QString kBeyondLongest = QStringLiteral("the longest settle time the program gives: the instruments need more");

// One key of the file: its name, how its value is read into the choices (false: a value it does not
// take) and how it is written (empty: the line is left out, so a file with the choice off reads as it did
// before there was one).
struct Key {
    const char* name;
    // As a report states it: its words, the unit of a value other than "prescribed", and whether only a
    // calibration runs by it.
    const char* stated;
    const char* unit;
    bool calibrationOnly;
    std::function<bool(const QString&, LevellingChoices&)> read;
    std::function<QString(const LevellingChoices&)> write;
};

template <class T>
std::function<bool(const QString&, LevellingChoices&)> either(T LevellingChoices::*field, const char* off, T offValue,
                                                              const char* on, T onValue) {
    // Captured by value, since the function outlives this call; off and on are kept as bare
    // pointers, so they have to be string literals or text that lives as long as the table.
    return [=](const QString& v, LevellingChoices& c) {
        if (v.compare(QLatin1String(off), Qt::CaseInsensitive) == 0)
            c.*field = offValue;
        else if (v.compare(QLatin1String(on), Qt::CaseInsensitive) == 0)
            c.*field = onValue;
        else
            return false;
        return true;
    };
}

// Zero and "prescribed" differ: "0" stores a settle time of 0 ms, while "prescribed" clears it. A
// refused value leaves c as it was.
bool readSettleTime(const QString& v, LevellingChoices& c) {
    if (v.compare(kPrescribed, Qt::CaseInsensitive) == 0) {
        c.settleMs.reset();
        return true;
    }
    bool ok = false;
    const int ms = v.toInt(&ok);
    // toInt also fails on empty text, on "200 ms" and on a number too large for int. Both ends of
    // the range pass: 10000 is taken, 10001 is not.
    if (!ok || ms < 0 || ms > LevellingChoices::MostSettleMs) return false;
    c.settleMs = ms;
    return true;
}

// The order here is the order of the file's lines and of a statement's items. Each word a writer
// gives must be one its reader takes, and no label or value may hold "; ", because choicesStated
// splits a statement there and feeds the pieces back to the readers.
const Key kKeys[] = {
    {"Levelling", "Levelling", "", false,
     either(&LevellingChoices::levelling, "stepped", LevellingMethod::Stepped, "computed", LevellingMethod::Computed),
     [](const LevellingChoices& c) {
         return QString::fromLatin1(c.levelling == LevellingMethod::Computed ? "computed" : "stepped");
     }},
    {"Settling", "Settling", "", false,
     either(&LevellingChoices::settling, "prescribed", SettlingMethod::Prescribed, "confirmed",
            SettlingMethod::Confirmed),
     [](const LevellingChoices& c) {
         return QString::fromLatin1(c.settling == SettlingMethod::Confirmed ? "confirmed" : "prescribed");
     }},
    {"SettleTime", "Settle time", " ms", false, readSettleTime,
     [](const LevellingChoices& c) { return c.settleMs ? QString::number(*c.settleMs) : kPrescribed; }},
    {"CarrierLevelling", "Carrier levelling", "", false,
     either(&LevellingChoices::carrierLevelling, "off", false, "on", true),
     [](const LevellingChoices& c) { return QString::fromLatin1(c.carrierLevelling ? "on" : "off"); }},
    {"CalibrationPace", "Calibration pace", "", true,
     either(&LevellingChoices::pace, "prescribed", CalibrationPace::Prescribed, "instruments",
            CalibrationPace::Instruments),
     [](const LevellingChoices& c) {
         return c.pace == CalibrationPace::Instruments ? QStringLiteral("instruments") : QString();
     }},
};

bool isSettleTime(const Key& k) { return qstrcmp(k.name, "SettleTime") == 0; }

const Key* keyNamed(const QString& name) {
    for (const Key& k : kKeys)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

// The defaults, and what was wrong where.
ChoicesRead refused(const QString& where, const QString& why) {
    // The wording repeats the member defaults of LevellingChoices by hand, so the two change
    // together. Both texts go into one arg call, which keeps a "%1" inside a path or a quoted
    // value from being replaced in its turn.
    return {LevellingChoices{}, QStringLiteral("%1: %2; the levelling choices are the defaults (stepped levelling, "
                                               "the prescribed waits, levelling on the modulated signal)")
                                    .arg(where, why)};
}

ChoicesRead refused(const QString& source, int line, const QString& why) {
    return refused(QStringLiteral("%1 line %2").arg(source).arg(line), why);
}

}  // namespace

QString levellingChoicesPath(const QString& settingsPath) { return settingsPath + QStringLiteral(".levelling"); }

// Stops at the first bad line. Values gather in c, and since refused answers with fresh defaults,
// the lines read before the bad one have no effect.
ChoicesRead parseLevellingChoices(const QStringList& lines, const QString& source) {
    LevellingChoices c;
    QSet<QString> given;
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) continue;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq <= 0) return refused(source, i + 1, QStringLiteral("\"%1\" is not \"key = value\"").arg(t));
        const QString name = t.left(eq).trimmed();
        const QString value = t.mid(eq + 1).trimmed();
        const Key* key = keyNamed(name);
        if (!key) return refused(source, i + 1, QStringLiteral("\"%1\" is not a levelling choice").arg(name));
        // Lower case, because keyNamed ignores case: "Settling" and "SETTLING" are one key given
        // twice.
        if (given.contains(name.toLower()))
            return refused(source, i + 1, QStringLiteral("\"%1\" is given again").arg(name));
        given.insert(name.toLower());
        if (!key->read(value, c))
            return refused(source, i + 1,
                           QStringLiteral("\"%1\" is not a value of %2").arg(value, QLatin1String(key->name)));
    }
    // Tested after the loop, as the pace may stand above the lines it depends on; it concerns no
    // single line, so the problem names just the source.
    if (!c.paceAllowed())
        return refused(source, QStringLiteral("the calibration pace \"instruments\" needs \"Levelling = computed\" "
                                              "and \"Settling = confirmed\""));
    return {c, QString()};
}

ChoicesRead readLevellingChoices(const QString& path) {
    const QString found = files::resolveNoCase(path);
    if (!QFileInfo::exists(found)) return {};
    bool ok = false;
    files::FileError err;
    const QStringList lines = files::readTextLines(found, &ok, &err);
    if (!ok) return refused(found, err.text());
    return parseLevellingChoices(lines, found);
}

QStringList levellingChoicesLines(const LevellingChoices& choices) {
    QStringList lines{QStringLiteral("; Tarvo Fendra levelling choices")};
    for (const Key& k : kKeys)
        if (const QString value = k.write(choices); !value.isEmpty())
            lines << QLatin1String(k.name) + QStringLiteral(" = ") + value;
    return lines;
}

namespace {

// What a settle time is stated with after its value: how the run's instruments made it what it ended at.
QString settlingNote(const LevellingChoices& choices, const SettlingEnded& ended, bool lengthened) {
    // choices holds the settle time as set, not as ended; lengthened may be true only when there
    // is one, since it is dereferenced below.
    const int longest = LevellingChoices::MostSettleMs;
    if (lengthened && ended.neededMore)
        return QStringLiteral(
                   " (lengthened from %1 ms: the instruments settled slower, and needed more than %2 ms, "
                   "the longest settle time the program gives)")
            .arg(*choices.settleMs)
            .arg(longest);
    if (lengthened)
        return QStringLiteral(" (lengthened from %1 ms: the instruments settled slower)").arg(*choices.settleMs);
    if (ended.neededMore)
        return QStringLiteral(" (the instruments needed more: %1 ms is the longest settle time the program gives)")
            .arg(longest);
    return {};
}

}  // namespace

std::vector<StatedChoice> levellingStatement(const LevellingChoices& choices, bool calibration,
                                             const SettlingEnded& ended) {
    // The copy takes the ended settle time so that the key's own writer states it, while choices
    // keeps the set one for the note: set to 100 and ended at 200 gives "200 ms (lengthened from
    // 100 ms: the instruments settled slower)".
    LevellingChoices ran = choices;
    // Both notes need a set settle time; with none the item stays plain "prescribed", whatever
    // ended holds.
    const bool lengthened = choices.settleMs && ended.settleMs && *ended.settleMs != *choices.settleMs;
    if (lengthened) ran.settleMs = ended.settleMs;
    const bool neededMore = choices.settleMs && ended.neededMore;
    std::vector<StatedChoice> stated;
    for (const Key& k : kKeys) {
        if (k.calibrationOnly && !calibration) continue;
        QString value = k.write(ran);
        if (value.isEmpty()) value = kPrescribed;  // a choice the file leaves out is the prescribed one
        if (value != kPrescribed) value += QLatin1String(k.unit);
        if (isSettleTime(k) && (lengthened || neededMore))
            value += settlingNote(choices, {ran.settleMs, neededMore}, lengthened);
        stated.emplace_back(QLatin1String(k.stated), value);
    }
    return stated;
}

// Leaves out how the settling ended: without notes in the values choicesStated can read the line
// back, whereas "200 ms (lengthened ...)" would be refused as a settle time.
QString levellingStatementLine(const LevellingChoices& choices, bool calibration) {
    QStringList items;
    for (const auto& [label, value] : levellingStatement(choices, calibration))
        items << label + QStringLiteral(": ") + value;
    return items.join(QStringLiteral("; "));
}

QStringList levellingReportLines(const LevellingChoices& choices, bool calibration, const SettlingEnded& ended) {
    QStringList lines{QString(), QStringLiteral("Levelling choices:")};
    for (const auto& [label, value] : levellingStatement(choices, calibration, ended))
        lines << QLatin1Char('\t') + label + QStringLiteral(": ") + value;
    return lines;
}

// settleTimeAfter finds the new time by the arrow and the closing " ms", so this ending and that
// pattern change together.
QString slowerSettlingText(int fromMs, int toMs) {
    return QStringLiteral("settling slower than set: %1 ms -> %2 ms").arg(fromMs).arg(toMs);
}

// Ends in kBeyondLongest, which settlingEndedOf looks for, and holds no arrow, so it does not
// count as a new settle time.
QString settlingBeyondLongestText(int ms) {
    return QStringLiteral("settling slower than %1 ms, ").arg(ms) + kBeyondLongest;
}

namespace {

// The choices a statement line states, and whether it is a calibration's (it states the pace); none when
// it is no statement of them.
std::optional<std::pair<LevellingChoices, bool>> choicesStated(const QString& line) {
    LevellingChoices c;
    bool calibration = false;
    for (const QString& item : line.split(QStringLiteral("; "))) {
        const qsizetype colon = item.indexOf(QStringLiteral(": "));
        const Key* key = nullptr;
        for (const Key& k : kKeys)
            if (item.left(colon) == QLatin1String(k.stated)) key = &k;
        // With no ": " in the item, left(-1) gives the whole text, which may equal a label; the
        // colon test refuses that case.
        if (colon < 0 || !key) return std::nullopt;
        QString value = item.mid(colon + 2);
        // "200 ms" becomes "200" for readSettleTime; "prescribed" carries no unit and passes
        // unchanged.
        if (*key->unit && value.endsWith(QLatin1String(key->unit))) value.chop(qsizetype(qstrlen(key->unit)));
        if (!key->read(value, c)) return std::nullopt;
        calibration = calibration || key->calibrationOnly;
    }
    return std::make_pair(c, calibration);
}

// The settle time a "Settling" event says the run went on with.
std::optional<int> settleTimeAfter(const QString& event) {
    // Anchored at the end to catch the new time and not the old: "100 ms -> 200 ms" gives 200.
    static const QRegularExpression to(QStringLiteral("-> (\\d+) ms$"));
    const QRegularExpressionMatch m = to.match(event);
    return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
}

}  // namespace

SettlingEnded settlingEndedOf(const RunResults& results) {
    SettlingEnded ended;
    for (const ResultEvent& e : results.events()) {
        if (e.kind != kSettlingEvent) continue;
        // A later event overrides an earlier one, so 100 -> 200 followed by 200 -> 400 ends at
        // 400; neededMore, once set, stays.
        if (const std::optional<int> after = settleTimeAfter(e.text)) ended.settleMs = after;
        if (e.text.endsWith(kBeyondLongest)) ended.neededMore = true;
    }
    return ended;
}

QStringList levellingDeviations(const RunResults& results) {
    std::optional<std::pair<LevellingChoices, bool>> stated;
    for (const ResultEvent& e : results.events())
        if (e.kind == kLevellingEvent && !stated) stated = choicesStated(e.text);
    if (!stated) return {};
    const SettlingEnded ended = settlingEndedOf(results);
    const auto& [choices, calibration] = *stated;
    // The same calibration flag goes into both statements, so they hold the same keys in the same
    // order and can be compared by index.
    const std::vector<StatedChoice> prescribed = levellingStatement(LevellingChoices{}, calibration);
    const std::vector<StatedChoice> ran = levellingStatement(choices, calibration, ended);
    QStringList deviations;
    // Values are compared as stated text: a settle time set to 100 ms is a deviation even when the
    // run kept to it, as the other side reads "prescribed".
    for (std::size_t i = 0; i < ran.size(); ++i)
        if (ran[i].second != prescribed[i].second) deviations << ran[i].first + QStringLiteral(": ") + ran[i].second;
    return deviations;
}

bool writeLevellingChoices(const QString& path, const LevellingChoices& choices, files::FileError* err) {
    return files::writeTextLines(path, levellingChoicesLines(choices), err);
}

}  // namespace tarvo::model
