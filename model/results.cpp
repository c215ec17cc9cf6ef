/*
 * Keeps the record of one run's points and events, and turns it into text and back: a CSV file
 * written whole, and a journal that grows row by row. Both use the same field and heading
 * builders, so fields line up only when both are given the same columns. The CSV gathers its
 * columns from the points first; the journal's columns grow as points come, with a new heading row
 * when they change. The journal reader hands each entry's row, under the last headings met, to the
 * CSV reader. File names beside a report and the level table's summary are made here too.
 */
#include "model/results.h"

#include "model/levellingchoices.h"
#include "model/modelmessages.h"
#include "model/runtimes.h"
#include "platform/files/programfolder.h"
#include "platform/forms/clock.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <string>
#include <string_view>

namespace tarvo::model {

namespace {

struct LevellingName {
    LevellingOutcome outcome;
    const char* text;
};

// Searched in both directions, by outcome when writing and by text when reading, so the texts must
// stay distinct. Changing one makes files already written read back as None for that outcome.
constexpr LevellingName kLevellingNames[] = {
    {LevellingOutcome::None, ""},
    {LevellingOutcome::InTolerance, "in tolerance"},
    {LevellingOutcome::OutOfTolerance, "out of tolerance"},
    {LevellingOutcome::GeneratorLimit, "generator limit"},
    {LevellingOutcome::PowerLimit, "power limit"},
    {LevellingOutcome::CurrentLimit, "current limit"},
};

// The columns before the readings and after them; the fields a row has there, in that order.
const QStringList kLeadingHeadings = {QStringLiteral("Time"),
                                      QStringLiteral("Elapsed (s)"),
                                      QStringLiteral("Sweep"),
                                      QStringLiteral("Row"),
                                      QStringLiteral("Position"),
                                      QStringLiteral("Frequency (MHz)"),
                                      QStringLiteral("Generator level (dBm)")};
// Each value is the index of its heading in kLeadingHeadings, so the two must change together.
// They fit a row of an older file only after the missing sweep field has been put in.
enum Leading { kTimeField, kElapsedField, kSweepField, kRowField, kPositionField, kFreqField, kLevelField };
// The columns of a file written before the sweep had its own (each row then of a single sweep).
const QStringList kLeadingHeadingsWithoutSweep = [] {
    // Uses kLeadingHeadings while globals are being initialised, so it has to stay below it:
    // within one source file they are initialised in the order they are written.
    QStringList h = kLeadingHeadings;
    h.removeAt(kSweepField);
    return h;
}();
const QStringList kTrailingHeadings = {QStringLiteral("Levelling"), QStringLiteral("Event"), QStringLiteral("Note")};
// The EUT columns: the verdict first, the channels, then these.
const QString kEutHeading = QStringLiteral("EUT");
const QString kThresholdDbm = QStringLiteral("Threshold (dBm)");
const QString kThresholdBelow = QStringLiteral("Threshold below (dB)");
const QString kComment = QStringLiteral("Comment");
// The offsets counted back from Levelling in eutColumnOf and forward from the channels in eutOf
// assume this count and its order.
constexpr qsizetype kEutAfterChannels = 4;  // the threshold's three and the comment

// Holds whole seconds only; finer timing survives in the elapsed seconds, which are written with
// three decimals.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// A missing value and one that is not finite both become an empty field, since resultNumber gives
// no text for infinity or NaN.
QString optionalNumber(const std::optional<float>& v) { return v ? resultNumber(*v) : QString(); }
// Zero or less is written as an empty field, which toInt reads back as 0, the same "no number" it
// started from.
QString countText(int n) { return n > 0 ? QString::number(n) : QString(); }

// Columns keep the order in which they are first met. The unit is part of a column, so one name
// read in two units takes two columns.
void addColumn(std::vector<ReadingColumn>& columns, const ResultReading& r) {
    const ReadingColumn c{r.name, r.unit};
    if (std::find(columns.begin(), columns.end(), c) == columns.end()) columns.push_back(c);
}

// The EUT columns a point's verdict adds: its channels, and the first threshold quantity's unit and name.
void addEutColumns(std::optional<EutColumns>& columns, const EutResult& e) {
    if (!columns) columns.emplace();
    for (const ResultReading& r : e.channels) addColumn(columns->channels, r);
    // An empty unit stands for "not chosen yet", so the first quantity that has a unit fixes the
    // column, and one without a unit leaves the choice open to a later point.
    if (e.thresholdQuantity && columns->thresholdUnit.isEmpty()) {
        columns->thresholdUnit = e.thresholdQuantity->unit;
        columns->thresholdName = e.thresholdQuantity->name;
    }
}

// Unset parts, an invalid time or a negative elapsed time, are written as empty fields, which
// timeOf turns back into the same unset values.
QStringList timeFields(const ResultTime& at) {
    return {at.time.isValid() ? at.time.toString(kTimeFormat) : QString(),
            at.elapsedS >= 0 ? QString::number(at.elapsedS, 'f', 3) : QString()};
}

QString valueIn(const std::vector<ResultReading>& readings, const ReadingColumn& c) {
    // Name and unit must both match; a reading in another unit leaves this column empty instead of
    // standing under the wrong heading.
    const auto r = std::find_if(readings.begin(), readings.end(),
                                [&](const ResultReading& x) { return x.name == c.name && x.unit == c.unit; });
    return r == readings.end() ? QString() : optionalNumber(r->value);
}

// The 1 is the verdict's column: with two channels the block is 1 + 2 + 4 = 7 fields wide, and
// with no EUT columns it takes none.
qsizetype eutWidth(const std::optional<EutColumns>& eut) {
    return eut ? 1 + qsizetype(eut->channels.size()) + kEutAfterChannels : 0;
}

QStringList eutFields(const std::optional<EutResult>& e, const EutColumns& columns) {
    QStringList f;
    if (!e) {
        // A point without a verdict still fills the block's width; otherwise its levelling text
        // would slide into an EUT column.
        for (qsizetype i = 0; i < eutWidth(columns); ++i) f << QString();
        return f;
    }
    // The order here is that of EutColumns::headings and of the reads in eutOf: verdict, channels,
    // the threshold's three, comment. All three places must change together.
    f << e->verdict;
    for (const ReadingColumn& c : columns.channels) f << valueIn(e->channels, c);
    f << thresholdFields(*e, columns) << e->comment;
    return f;
}

// A threshold's figure, bounded as `bound` says where the search reached its floor.
QString thresholdFigure(const std::optional<float>& v, bool under, const QString& bound) {
    // A missing value stays an empty field even when `under` is set; the mark is put only before a
    // value that is there.
    return v && under ? bound + resultNumber(*v) : optionalNumber(v);
}

QStringList pointFields(const ResultPoint& p, const std::vector<ReadingColumn>& columns,
                        const std::optional<EutColumns>& eut) {
    QStringList f = timeFields(p.at);
    f << countText(p.sweep) << countText(p.row) << countText(p.position) << resultNumber(p.freq)
      << resultNumber(p.level);
    for (const ReadingColumn& c : columns) f << valueIn(p.readings, c);
    if (eut) f << eutFields(p.eut, *eut);
    // The two empty fields are Event and Note. An empty Event is how parseResultsCsv knows the row
    // for a point.
    f << levellingText(p.levelling) << QString() << QString();
    return f;
}

QStringList eventFields(const ResultEvent& e, const std::vector<ReadingColumn>& columns,
                        const std::optional<EutColumns>& eut) {
    QStringList f = timeFields(e.at);
    f << QString() << QString() << QString() << optionalNumber(e.freq) << optionalNumber(e.level);
    // Pads the reading and EUT columns, and the next line leaves Levelling empty, so that the kind
    // lands under Event. The kind must not be empty, or the row would read back as a point.
    for (qsizetype i = 0; i < qsizetype(columns.size()) + eutWidth(eut); ++i) f << QString();
    f << QString() << e.kind << e.text;
    return f;
}

// ---- reading back ---------------------------------------------------------------------------------------

ReadingColumn columnOfHeading(const QString& heading) {
    // The first group is greedy and the unit may hold no parentheses, so the last pair is the
    // unit: "Field (X) (V/m)" gives the name "Field (X)" and the unit "V/m".
    static const QRegularExpression withUnit(QStringLiteral("^(.*) \\(([^()]*)\\)$"));
    const QRegularExpressionMatch m = withUnit.match(heading);
    if (m.hasMatch()) return {m.captured(1), m.captured(2)};
    return {heading, QString()};
}

bool isThresholdName(const QString& name) { return name == kThresholdRead || name == kThresholdScaled; }

// Empty or unreadable text gives no value rather than 0, so a reading that was not taken stays
// distinct from a reading of zero.
std::optional<float> numberOf(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const float v = text.toFloat(&ok);
    return ok ? std::optional<float>(v) : std::nullopt;
}

// A threshold's figure read back: its number, and whether it is bounded (`bound` before it).
struct ThresholdFigure {
    std::optional<float> value;
    bool bounded = false;
};
ThresholdFigure thresholdFigureOf(const QString& text, const QString& bound) {
    if (text.startsWith(bound)) return {numberOf(text.mid(bound.size())), true};
    return {numberOf(text), false};
}

// Where the EUT columns begin among the headings between the leading and the trailing ones: at "EUT"
// when the four before the trailing ones are the threshold's and the comment; else -1.
qsizetype eutColumnOf(const QStringList& head, qsizetype first, qsizetype trailing) {
    if (trailing - first < 1 + kEutAfterChannels) return -1;
    // A reading named "EUT" without a unit would have the same heading, so the block is accepted
    // only when its four closing columns stand right before Levelling too.
    if (head[trailing - 4] != kThresholdDbm || head[trailing - 3] != kThresholdBelow ||
        !isThresholdName(columnOfHeading(head[trailing - 2]).name) || head[trailing - 1] != kComment)
        return -1;
    for (qsizetype i = first; i < trailing - kEutAfterChannels; ++i)
        if (head[i] == kEutHeading) return i;
    return -1;
}

// The EUT's fields of a point's row (from "EUT" to "Comment"); none when they are all empty.
std::optional<EutResult> eutOf(const QStringList& f, const EutColumns& columns) {
    // Rows of points without a verdict were padded with empty fields by eutFields, so a block with
    // nothing in it means there was no EUT result.
    if (std::all_of(f.begin(), f.end(), [](const QString& s) { return s.isEmpty(); })) return std::nullopt;
    EutResult e;
    e.verdict = f[0];
    // Each channel column gives a reading here, with no value where the field is empty, so a point
    // read back can list channels it did not have when it was written.
    for (std::size_t c = 0; c < columns.channels.size(); ++c)
        e.channels.push_back({columns.channels[c].name, columns.channels[c].unit, numberOf(f[1 + qsizetype(c)])});
    const qsizetype after = 1 + qsizetype(columns.channels.size());
    const ThresholdFigure dbm = thresholdFigureOf(f[after], kUnderBound);
    const ThresholdFigure below = thresholdFigureOf(f[after + 1], kOverBound);
    const ThresholdFigure quantity = thresholdFigureOf(f[after + 2], kUnderBound);
    e.thresholdDbm = dbm.value;
    e.thresholdBelowDb = below.value;
    if (quantity.value)
        e.thresholdQuantity = ResultReading{columns.thresholdName, columns.thresholdUnit, quantity.value};
    // The bound is a single flag for the whole threshold, while the text carries a mark on each
    // figure; one marked figure is enough to set it.
    e.thresholdUnder = dbm.bounded || below.bounded || quantity.bounded;
    e.comment = f[after + 3];
    return e;
}

// Text that cannot be read leaves an invalid time or an elapsed time of -1, the marks stampUnset
// looks for when the entry is added.
ResultTime timeOf(const QString& time, const QString& elapsed) {
    ResultTime at;
    at.time = QDateTime::fromString(time, kTimeFormat);
    bool ok = false;
    const double e = elapsed.toDouble(&ok);
    at.elapsedS = ok ? e : -1;
    return at;
}

}  // namespace

QString levellingText(LevellingOutcome outcome) {
    for (const LevellingName& n : kLevellingNames)
        if (n.outcome == outcome) return QLatin1String(n.text);
    return {};
}

LevellingOutcome levellingOutcomeOf(const QString& text) {
    for (const LevellingName& n : kLevellingNames)
        if (text == QLatin1String(n.text)) return n.outcome;
    return LevellingOutcome::None;
}

QString ReadingColumn::heading() const { return unit.isEmpty() ? name : name + QStringLiteral(" (") + unit + ')'; }

QStringList thresholdFields(const EutResult& e, const EutColumns& columns) {
    // There is one column for the threshold's quantity; a point whose quantity has another name or
    // unit gets an empty field there, not a figure under a heading that does not fit it.
    const bool quantity = e.thresholdQuantity && e.thresholdQuantity->unit == columns.thresholdUnit &&
                          e.thresholdQuantity->name == columns.thresholdName;
    const bool under = e.thresholdUnder;
    // The middle figure counts downwards: a threshold under a given level lies more than a given
    // number of dB below, so its bound is marked the other way round.
    return {thresholdFigure(e.thresholdDbm, under, kUnderBound), thresholdFigure(e.thresholdBelowDb, under, kOverBound),
            quantity ? thresholdFigure(e.thresholdQuantity->value, under, kUnderBound) : QString()};
}

QStringList EutColumns::headings() const {
    QStringList h{kEutHeading};
    for (const ReadingColumn& c : channels) h << c.heading();
    h << kThresholdDbm << kThresholdBelow << ReadingColumn{thresholdName, thresholdUnit}.heading() << kComment;
    return h;
}

// ---- the record ---------------------------------------------------------------------------------------------

void RunResults::begin(std::optional<qint64> startMs) {
    *this = RunResults{};
    // The start is kept twice: as a clock reading, which elapsed time is counted from, and as a
    // date and time, to which that elapsed time is added. Both must stand for the same moment, so
    // they are set together.
    startMs_ = startMs.value_or(Clock::instance().nowMs());
    startTime_ = startMs ? runTimes().timeAt(*startMs) : QDateTime::fromMSecsSinceEpoch(Clock::instance().wallMs());
    begun_ = true;
}

ResultTime RunResults::timeAt(qint64 clockMs) const {
    // Before begin there is no start to count from, so the answer is the current date and time
    // with 0 seconds elapsed.
    if (!begun_) return {QDateTime::currentDateTime(), 0};
    // With a start at 5000 and a clock reading of 6250, the result is the start time plus 1250 ms
    // and an elapsed time of 1.25 s.
    const qint64 ms = clockMs - startMs_;
    return {startTime_.addMSecs(ms), double(ms) / 1000.0};
}

ResultTime RunResults::now() const { return timeAt(Clock::instance().nowMs()); }

// The two halves are filled separately: an entry that brings its own elapsed time keeps it and
// gets only the date and time.
void RunResults::stampUnset(ResultTime& at) const {
    const ResultTime stamp = now();
    if (!at.time.isValid()) at.time = stamp.time;
    if (at.elapsedS < 0) at.elapsedS = stamp.elapsedS;
}

void RunResults::addPoint(ResultPoint point) {
    stampUnset(point.at);
    points_.push_back(std::move(point));
    // Points and events draw from one counter, which is what keeps their order relative to each
    // other across two lists. pointSeq_ must stay as long as points_, since byTime reads both by
    // the same index.
    pointSeq_.push_back(seq_++);
}

void RunResults::addEvent(ResultEvent event) {
    stampUnset(event.at);
    events_.push_back(std::move(event));
    eventSeq_.push_back(seq_++);
}

std::vector<ReadingColumn> RunResults::readingColumns() const {
    std::vector<ReadingColumn> columns;
    for (const ResultPoint& p : points_)
        for (const ResultReading& r : p.readings) addColumn(columns, r);
    return columns;
}

std::optional<EutColumns> RunResults::eutColumns() const {
    std::optional<EutColumns> columns;
    for (const ResultPoint& p : points_)
        if (p.eut) addEutColumns(columns, *p.eut);
    return columns;
}

// Each entry returned has one of its two pointers set, and it points into this record's own lists.
// Adding to the record or starting it anew can leave those pointers dangling, so use the result
// before either.
std::vector<RunResults::Entry> RunResults::byTime() const {
    struct Keyed {
        double elapsed;
        int seq;
        Entry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(points_.size() + events_.size());
    for (std::size_t i = 0; i < points_.size(); ++i)
        keyed.push_back({points_[i].at.elapsedS, pointSeq_[i], {&points_[i], nullptr}});
    for (std::size_t i = 0; i < events_.size(); ++i)
        keyed.push_back({events_[i].at.elapsedS, eventSeq_[i], {nullptr, &events_[i]}});
    // Equal elapsed times fall back on the order of adding: an event added second and a point
    // added fourth, both at 2.5 s, come out event first.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.elapsed != b.elapsed ? a.elapsed < b.elapsed : a.seq < b.seq;
    });
    std::vector<Entry> entries;
    entries.reserve(keyed.size());
    for (const Keyed& k : keyed) entries.push_back(k.entry);
    return entries;
}

// Events of the levelling and modulation kinds do not count by themselves; a single point, or one
// event of another kind, makes the answer true.
bool recordedBeyondItsStatements(const RunResults& results) {
    if (!results.points().empty()) return true;
    const std::vector<ResultEvent>& events = results.events();
    const auto recorded = std::find_if(events.begin(), events.end(), [](const ResultEvent& e) {
        return e.kind != kLevellingEvent && e.kind != kModulationEvent;
    });
    return recorded != events.end();
}

// One record for the whole program, made at the first call. Its address does not change, since
// begin empties the object in place.
RunResults& theResults() {
    static RunResults results;
    return results;
}

// ---- the results file ------------------------------------------------------------------------------------------

QString resultNumber(float value) {
    if (!std::isfinite(value)) return {};
    // the fewest significant digits that read back as the value, written out without an exponent: a float
    // of 1e20 is "100000000000000000000", never the float's exact 100000002004087734272
    char buffer[64];
    // to_chars ignores the locale, so the decimal mark is a point on each system. A comma there
    // would force quotes around numbers in the CSV, and toFloat would not read it back.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc()) return {};
    const std::string_view text(buffer, std::size_t(end - buffer));
    const std::size_t e = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;  // "d.ddd" without its point
    for (const char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.') digits += c;
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a plus is stepped over and a minus is
    // left for it to read.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    // the point stands after digit exponent + 1: zeros added either side where the digits do not reach
    const int point = exponent + 1;
    // 0.0025 is "2.5e-03": digits "25", point -2, so "0." + "00" + "25". 12.5 is "1.25e+01":
    // digits "125", point 2, so "12" + "." + "5". 150 is "1.5e+02": digits "15", point 3, so one
    // zero is added behind.
    std::string out = negative ? "-" : "";
    if (point <= 0)
        out += "0." + std::string(std::size_t(-point), '0') + digits;
    else if (point >= int(digits.size()))
        out += digits + std::string(std::size_t(point - int(digits.size())), '0');
    else
        out += digits.substr(0, std::size_t(point)) + '.' + digits.substr(std::size_t(point));
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// Gives the row without its line end, which callers add. The journal reader finds complete rows by
// that "\r\n", so a row appended without it would be dropped as cut short.
QByteArray csvRow(const QStringList& fields) {
    QByteArray row;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) row += ',';
        const QByteArray f = fields[i].toUtf8();
        // Fields are quoted only when they hold a comma, a quote or a line break, and inner quotes
        // are doubled: say "A" becomes "say ""A""".
        if (f.contains(',') || f.contains('"') || f.contains('\r') || f.contains('\n')) {
            QByteArray quoted = f;
            quoted.replace("\"", "\"\"");
            row += '"' + quoted + '"';
        } else {
            row += f;
        }
    }
    return row;
}

QStringList resultsCsvHeadings(const std::vector<ReadingColumn>& readings, const std::optional<EutColumns>& eut) {
    // The same order as in pointFields and eventFields: leading, readings, EUT block, trailing.
    // parseResultsCsv finds its columns by counting from both ends, so extra columns can only go
    // in between.
    QStringList headings = kLeadingHeadings;
    for (const ReadingColumn& c : readings) headings << c.heading();
    if (eut) headings << eut->headings();
    headings << kTrailingHeadings;
    return headings;
}

QByteArray resultsCsv(const RunResults& results) {
    const std::vector<ReadingColumn> columns = results.readingColumns();
    const std::optional<EutColumns> eut = results.eutColumns();
    // The byte order mark lets spreadsheet programs recognise UTF-8; parseResultsCsv takes it off
    // again, as it would otherwise become part of the first heading.
    QByteArray bytes = kByteOrderMark + csvRow(resultsCsvHeadings(columns, eut)) + "\r\n";
    for (const RunResults::Entry& e : results.byTime())
        bytes += csvRow(e.point ? pointFields(*e.point, columns, eut) : eventFields(*e.event, columns, eut)) + "\r\n";
    return bytes;
}

// The text a,"x ""y""", gives three fields: a, then x "y", then an empty one. On false, `rows`
// holds the rows finished before the quote that never closes.
bool parseCsv(const QString& text, std::vector<QStringList>& rows) {
    rows.clear();
    QStringList row;
    QString field;
    bool quoted = false;      // inside a quoted field
    bool rowStarted = false;  // the row has a field (an empty last line is no row)
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != '"') {
                // Commas and line breaks inside quotes belong to the field, so a note of several
                // lines stays in one row.
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += c;
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            rowStarted = true;
        } else if (c == ',') {
            row << field;
            field.clear();
            rowStarted = true;
        } else if (c == '\r' || c == '\n') {
            // CR LF is stepped over as one line end; CR alone and LF alone end a row too.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (rowStarted || !field.isEmpty()) {
                row << field;
                rows.push_back(row);
            }
            row.clear();
            field.clear();
            rowStarted = false;
        } else {
            field += c;
            rowStarted = true;
        }
    }
    if (quoted) return false;
    // The last row may lack a line end; without this step it would be lost.
    if (rowStarted || !field.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return true;
}

// Rows go into a record of its own that is moved to `out` only at the end, so a file that fails
// half way leaves `out` as it was.
bool parseResultsCsv(const QByteArray& bytes, RunResults& out, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QByteArray content = bytes;
    if (content.startsWith(kByteOrderMark)) content.remove(0, kByteOrderMark.size());
    std::vector<QStringList> rows;
    if (!parseCsv(QString::fromUtf8(content), rows)) return fail(QStringLiteral("a quoted field never ends"));
    if (rows.empty()) return fail(QStringLiteral("no header row"));
    QStringList head = rows.front();
    // a file without the sweep's column reads as one whose rows name no sweep
    const bool withoutSweep = head.mid(0, kLeadingHeadingsWithoutSweep.size()) == kLeadingHeadingsWithoutSweep;
    const auto sweepAdded = [withoutSweep](QStringList fields, const QString& sweep = QString()) {
        // Putting the field in at index 2 shifts the later ones to where the enum expects them.
        // The size check keeps the insertion within a row that is too short.
        if (withoutSweep && fields.size() > kSweepField) fields.insert(kSweepField, sweep);
        return fields;
    };
    head = sweepAdded(head, kLeadingHeadings[kSweepField]);
    const qsizetype fixed = kLeadingHeadings.size() + kTrailingHeadings.size();
    // The length is tested first so that the leading 7 and trailing 3 headings cannot overlap;
    // below 10 headings the same cell could be matched twice.
    if (head.size() < fixed || head.mid(0, kLeadingHeadings.size()) != kLeadingHeadings ||
        head.mid(head.size() - kTrailingHeadings.size()) != kTrailingHeadings)
        return fail(QStringLiteral("its header row is not the header of a results file"));
    const qsizetype first = kLeadingHeadings.size();
    // Index of Levelling, the first of the trailing three: Event is one further and Note two
    // further.
    const qsizetype levelling = head.size() - kTrailingHeadings.size();
    const qsizetype eutAt = eutColumnOf(head, first, levelling);
    std::vector<ReadingColumn> columns;
    for (qsizetype i = first; i < (eutAt >= 0 ? eutAt : levelling); ++i) columns.push_back(columnOfHeading(head[i]));
    std::optional<EutColumns> eut;
    if (eutAt >= 0) {
        eut.emplace();
        for (qsizetype i = eutAt + 1; i < levelling - kEutAfterChannels; ++i)
            eut->channels.push_back(columnOfHeading(head[i]));
        const ReadingColumn threshold = columnOfHeading(head[levelling - 2]);
        eut->thresholdUnit = threshold.unit;
        eut->thresholdName = threshold.name;
    }

    RunResults results;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // Compares the rows as they stand in the file, before a sweep field is added, so the
        // message gives the file's own counts. The field indexes used below rely on this check.
        if (rows[r].size() != rows.front().size())
            return fail(QStringLiteral("row %1 has %2 fields, the header %3")
                            .arg(r + 1)
                            .arg(rows[r].size())
                            .arg(rows.front().size()));
        const QStringList f = sweepAdded(rows[r]);
        const ResultTime at = timeOf(f[kTimeField], f[kElapsedField]);
        // A filled Event field makes the row an event. Entries are added in the file's order, so
        // rows with equal elapsed times keep that order in byTime.
        if (!f[levelling + 1].isEmpty()) {
            results.addEvent(
                {at, f[levelling + 1], numberOf(f[kFreqField]), numberOf(f[kLevelField]), f[levelling + 2]});
            continue;
        }
        ResultPoint p;
        p.at = at;
        p.sweep = f[kSweepField].toInt();
        p.row = f[kRowField].toInt();
        p.position = f[kPositionField].toInt();
        p.freq = numberOf(f[kFreqField]).value_or(0);
        p.level = numberOf(f[kLevelField]).value_or(0);
        // Columns left empty give no reading, so a point gets back only the readings that had a
        // value, not one for each column other points needed.
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (const auto v = numberOf(f[first + qsizetype(c)]))
                p.readings.push_back({columns[c].name, columns[c].unit, v});
        if (eut) p.eut = eutOf(f.mid(eutAt, levelling - eutAt), *eut);
        p.levelling = levellingOutcomeOf(f[levelling]);
        results.addPoint(std::move(p));
    }
    out = std::move(results);
    return true;
}

bool readResultsFile(const QString& path, RunResults& out, QString* why) {
    auto fail = [why](const QString& text) {
        if (why) *why = text;
        return false;
    };
    files::FileError err;
    const std::optional<QByteArray> bytes = files::readFileWhole(path, &err);
    if (!bytes) {
        // A file that is not there fails with an empty reason, which lets a caller tell a missing
        // file from one that cannot be used.
        if (err.number == files::ErrFileNotFound || err.number == files::ErrPathNotFound) return fail({});
        if (err.number == files::ErrFileTooLarge)
            return fail(QStringLiteral("it is larger than %1 MiB").arg(files::MaxWholeFileBytes >> 20));
        // Looked at only after the read has failed, to replace a general error with a clearer
        // reason.
        const QFileInfo info(path);
        if (info.exists() && !info.isFile())
            return fail(QStringLiteral("it is not a regular file (a folder, a pipe or a device)"));
        return fail(err.text());
    }
    QString error;
    if (!parseResultsCsv(*bytes, out, &error))
        return fail(QStringLiteral("it does not read as a results file (") + error + ")");
    return true;
}

QString reportFileName(const QString& title) {
    QString name = title;
    // Path separators and the null character would change which file the title names: "A/B"
    // becomes "A_B.txt" and not a file B in a folder A.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    if (!name.toLower().contains(QLatin1String(".txt"))) name += QStringLiteral(".txt");
    return name;
}

QString reportPathOf(const QString& title) {
    return files::programPath(QStringLiteral("\\Reports")) + QLatin1Char('/') + reportFileName(title);
}

QStringList reportFileNames(const QString& title) {
    const QString report = reportFileName(title);
    QStringList names{report};
    for (const char* extension : {"pdf", "csv", "facts"}) names << fileBesideReport(report, QLatin1String(extension));
    return names;
}

QStringList appendedRunFileNames(const QString& title, int run) {
    // its journal is appended to, never written whole: its name is shorter than these with their temporaries
    const QString base = appendedRunBase(reportFileName(title), run);
    return {base + QStringLiteral(".csv"), base + QStringLiteral(".facts")};
}

// Checks the title against the longest names it can lead to, including the appended run with the
// highest number, so a title accepted now still fits when runs are appended later.
std::optional<QString> reportTitleProblem(const QString& title) {
    // the bytes a file name adds to its title: the longest temporary name of the files it names
    const qsizetype titleBytes = QFile::encodeName(title).size();
    qsizetype added = 0;
    bool fits = true;
    for (const QString& name : reportFileNames(title) + appendedRunFileNames(title, kMostAppendedRuns)) {
        // Sizes are in encoded bytes, not letters. If the longest temporary name is 30 bytes
        // longer than the title and the limit were 255, the message would allow a title of 225.
        added = std::max(added, QFile::encodeName(files::temporaryNameOf(name)).size() - titleBytes);
        fits = fits && files::nameFitsWholeWrite(name);
    }
    if (fits) return std::nullopt;
    return QStringLiteral(
               "it takes %1 bytes as a file name, and the names of the report's files take a title of at most %2 "
               "bytes (a letter with an accent takes 2)")
        .arg(titleBytes)
        .arg(files::MostNameBytes - added);
}

namespace {

// The report's path without its ".txt" or ".WHL": what the files beside it are named by.
QString reportBase(const QString& reportPath) {
    const QFileInfo info(reportPath);
    const QString suffix = info.suffix().toLower();
    QString base = reportPath;
    // The extra 1 is the dot. Another suffix stays part of the name: "COND1.old" gets
    // "COND1.old.csv" beside it.
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("whl")) base.chop(info.suffix().size() + 1);
    return base;
}

}  // namespace

QString fileBesideReport(const QString& reportPath, const QString& extension) {
    return reportBase(reportPath) + QLatin1Char('.') + extension;
}

QString appendedRunBase(const QString& reportPath, int run) {
    return reportBase(reportPath) + QStringLiteral(" run %1").arg(run);
}

// ---- the results journal --------------------------------------------------------------------------------------

QString resultsJournalPath(const QString& reportPath) {
    return fileBesideReport(reportPath, QStringLiteral("journal"));
}

QByteArray ResultsJournalRows::range(const std::vector<TestSpan>& spans) {
    // No spans give no bytes, so appending the result then leaves the journal unchanged.
    if (spans.empty()) return {};
    QStringList fields{kJournalRange};
    // Six fields a span, in the order rangeOfRow reads them; its kFields must change with this
    // list.
    for (const TestSpan& span : spans)
        fields << resultNumber(span.startMhz) << resultNumber(span.stopMhz) << span.label << QString::number(span.row)
               << QString::number(span.sweep) << QString::number(span.position);
    return csvRow(fields) + "\r\n";
}

QByteArray ResultsJournalRows::runEnded() { return csvRow({kJournalRunEnded}) + "\r\n"; }

QByteArray ResultsJournalRows::reportLine(int index, const QString& line) {
    return csvRow({kJournalReportLine, QString::number(index), line}) + "\r\n";
}

namespace {

// The range a journal's row states (kJournalRange, then six fields a part); none read from a row of another
// length.
std::vector<TestSpan> rangeOfRow(const QStringList& row) {
    constexpr qsizetype kFields = 6;
    std::vector<TestSpan> spans;
    // The first field is the row's keyword, so two spans make a row of 13 fields, and 12 divides
    // by 6.
    if ((row.size() - 1) % kFields != 0) return spans;
    for (qsizetype i = 1; i + kFields <= row.size(); i += kFields) {
        bool ok[5] = {};
        TestSpan span{row[i].toFloat(&ok[0]), row[i + 1].toFloat(&ok[1]), row[i + 2]};
        span.row = row[i + 3].toInt(&ok[2]);
        span.sweep = row[i + 4].toInt(&ok[3]);
        span.position = row[i + 5].toInt(&ok[4]);
        // One number that does not read discards the whole range, since a range with a part left
        // out would look complete.
        if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; })) return {};
        spans.push_back(span);
    }
    return spans;
}

// The same entry of one run, read from two files: its time, where it was and what it was (a point's columns
// may differ with the columns its file had when it was written).
bool sameEntry(const ResultPoint& a, const ResultPoint& b) {
    // The numbers are compared exactly. That works for values read from these files because
    // resultNumber writes enough digits for the same float to come back.
    return a.at == b.at && a.freq == b.freq && a.level == b.level && a.row == b.row && a.sweep == b.sweep &&
           a.position == b.position;
}
bool sameEntry(const ResultEvent& a, const ResultEvent& b) {
    return a.at == b.at && a.kind == b.kind && a.freq == b.freq && a.text == b.text;
}

// Whether `in` holds every one of `of`, in its order (each met at most once).
template <typename T>
bool holdsInOrder(const std::vector<T>& in, const std::vector<T>& of) {
    auto at = in.begin();
    for (const T& wanted : of) {
        // Each search starts after the last match: A, B, A, C holds A, C but not C, A, and two
        // equal entries in `of` need two in `in`.
        at = std::find_if(at, in.end(), [&wanted](const T& e) { return sameEntry(e, wanted); });
        if (at == in.end()) return false;
        ++at;
    }
    return true;
}

}  // namespace

bool holdsEveryEntry(const RunResults& whole, const RunResults& part) {
    // Points and events are compared list by list, so how the two kinds were interleaved plays no
    // part.
    return holdsInOrder(whole.points(), part.points()) && holdsInOrder(whole.events(), part.events());
}

QByteArray ResultsJournalRows::point(const ResultPoint& p, bool amends) {
    // The columns must grow before the fields are made, or a reading met for the first time would
    // have no field. They are not reduced again, so later points leave fields empty for readings
    // they lack.
    for (const ResultReading& r : p.readings) addColumn(columns_, r);
    if (p.eut) addEutColumns(eut_, *p.eut);
    return headedRow(pointFields(p, columns_, eut_), amends);
}

// An event adds no column; it is padded to the columns known so far.
QByteArray ResultsJournalRows::event(const ResultEvent& e) { return headedRow(eventFields(e, columns_, eut_)); }

QByteArray ResultsJournalRows::headedRow(const QStringList& fields, bool amends) {
    QByteArray bytes;
    const QStringList headings = resultsCsvHeadings(columns_, eut_);
    // True for the first row as well, when no headings have been written yet. Rows already in the
    // journal stay under the older headings above them, so nothing has to be rewritten.
    if (headings != headings_) {
        headings_ = headings;
        bytes += csvRow(headings) + "\r\n";
    }
    if (amends) bytes += csvRow({kJournalAmends}) + "\r\n";  // right before the row it marks
    return bytes + csvRow(fields) + "\r\n";
}

bool parseResultsJournal(const QByteArray& bytes, RunResults& out, JournalStatements* said) {
    out = RunResults{};
    if (said) *said = {};
    // every append ends its rows: text after the last row's end was cut short
    QByteArray content = bytes.left(bytes.lastIndexOf("\r\n") + 2);
    std::vector<QStringList> rows;
    // A line break inside a quoted field looks like a row's end, so the cut above may have stopped
    // within one. Each pass goes back to the row end before and parses again until the quotes
    // close.
    while (!parseCsv(QString::fromUtf8(content), rows)) {
        // a quoted field that never ends: the rows before the last
        const qsizetype end = content.size() > 2 ? content.lastIndexOf("\r\n", content.size() - 3) : -1;
        // No earlier row end is left, so not one whole row can be saved.
        if (end < 0) return false;
        content.truncate(end + 2);
    }
    QByteArray header;
    bool amends = false;
    for (const QStringList& row : rows) {
        // Rows that begin with "Time" are headings, and the newest one applies to the entries
        // after it. It is turned back into text so that it can be put before each of them.
        if (row.value(0) == kLeadingHeadings[kTimeField]) {
            header = csvRow(row) + "\r\n";
            continue;
        }
        if (row == QStringList{kJournalAmends}) {
            amends = true;
            continue;
        }
        if (row.value(0) == kJournalRange) {
            // A later range statement replaces an earlier one; a malformed one leaves the range
            // empty.
            if (said) said->range = rangeOfRow(row);
            continue;
        }
        if (row == QStringList{kJournalRunEnded}) {
            if (said) said->runEnded = true;
            continue;
        }
        if (row.value(0) == kJournalReportLine) {
            bool number = false;
            const int index = row.value(1).toInt(&number);
            // An index may replace a line already known or add the next one, but not leave a gap:
            // with two lines held, 1 replaces, 2 adds and 3 is passed over.
            if (said && number && index >= 0 && index <= said->reportLines.size() && row.size() == 3) {
                if (index == said->reportLines.size()) said->reportLines << QString();
                said->reportLines[index] = row.value(2);
            }
            continue;
        }
        RunResults one;
        // Heading and row are read as a little results file of their own, so a row that does not
        // fit its headings is passed over without losing those after it.
        if (header.isEmpty() || !parseResultsCsv(header + csvRow(row) + "\r\n", one)) continue;
        if (!one.points().empty()) {
            // An amended point is written over the last one in place and so keeps its position in
            // the order; with no point before it, it is added as a new one.
            if (amends && out.lastPoint())
                *out.lastPoint() = one.points().front();
            else
                out.addPoint(one.points().front());
        } else if (!one.events().empty()) {
            out.addEvent(one.events().front());
        }
        amends = false;
    }
    // False when no entry was read, even if `said` holds a range, report lines or the end of the
    // run; callers that need those must look at `said` as well.
    return !out.empty();
}

bool writeResultsCsv(const RunResults& results, const QString& path, files::FileError* err) {
    return files::writeFileWhole(path, resultsCsv(results), err, files::Links::Refuse);
}

// Unlike writeResultsCsv, which hands the error back, this one shows it through showFileNotSaved
// and returns only whether the file was written.
bool saveResultsCsv(const RunResults& results, const QString& path) {
    files::FileError err;
    if (writeResultsCsv(results, path, &err)) return true;
    showFileNotSaved(path, err);
    return false;
}

// ---- the level table --------------------------------------------------------------------------------------------

QString uniformitySummary(const LevelTable& table) {
    int uniform = 0, leastKept = -1, positions = 0;
    for (const LevelTablePoint& p : table.points) {
        // A point without positions adds to none of the three figures, so it cannot pull the least
        // number kept down to 0.
        if (p.positions <= 0) continue;
        if (p.uniform) ++uniform;
        // -1 stands for "none yet", so the first point sets the figure and later ones can only
        // lower it.
        leastKept = leastKept < 0 ? p.positionsKept : std::min(leastKept, p.positionsKept);
        positions = std::max(positions, p.positions);
    }
    if (positions == 0) return {};
    // Two points of 9 positions, one uniform with 8 kept and one not uniform with 7 kept, at 6 dB
    // give "1 of 2 frequencies uniform within 6 dB (at least 7 of 9 positions)".
    return QStringLiteral("%1 of %2 frequencies uniform within %3 dB (at least %4 of %5 positions)")
        .arg(uniform)
        .arg(table.points.size())
        .arg(resultNumber(table.uniformityDb))
        .arg(leastKept)
        .arg(positions);
}

}  // namespace tarvo::model
