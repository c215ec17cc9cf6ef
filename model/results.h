#pragma once
// What a run measured, kept for the lab: one row per recorded point (its time, frequency, generator
// level, every reading with its unit, how the levelling ended, the sweep of a test that sweeps twice,
// the multi-scan row, the calibration position; when the run watched the EUT, its verdict, each monitor
// channel's value, the operator's comment and the threshold searched) and the run's events, each at its
// time. Written beside the run's report as a results file
// ("Reports/Title.csv": UTF-8, one header row, RFC 4180 quoting, "." decimals whatever the locale),
// whole, as every file. The PDF report reads the same record.
//
//   model::RunResults& r = model::theResults();
//   r.begin();                                           // the run starts
//   r.addPoint({.freq = f, .level = l, .readings = {{"Field", "V/m", 10.2f}}});
//   r.addEvent({.kind = "Pause", .freq = f});
//   model::saveResultsCsv(r, model::fileBesideReport(store().TestLogFile, "csv"));
#include "model/eutmonitoring.h"
#include "model/testending.h"
#include "platform/files/fileio.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace tarvo::model {

// One reading of a point: "Forward" in "dBm", "Field" in "V/m"; a reading not taken has no value.
struct ResultReading {
    QString name;
    QString unit;
    std::optional<float> value;
    bool operator==(const ResultReading&) const = default;
};

// How the levelling of a point ended; None for a point taken from a level table.
enum class LevellingOutcome { None, InTolerance, OutOfTolerance, GeneratorLimit, PowerLimit, CurrentLimit };
// "", "in tolerance", "out of tolerance", "generator limit", "power limit", "current limit".
QString levellingText(LevellingOutcome outcome);
// The outcome of a text levellingText gives (None for any other text).
LevellingOutcome levellingOutcomeOf(const QString& text);

// The time of an entry: the wall-clock time and the seconds since the run began. An entry added
// without them is stamped by RunResults from the program's clock.
struct ResultTime {
    QDateTime time;
    double elapsedS = -1;
    bool operator==(const ResultTime&) const = default;
};

// The verdicts of a point.
inline const QString EutGo = QStringLiteral("GO");
inline const QString EutNoGo = QStringLiteral("NOGO");
inline const QString EutChannelFailed = QStringLiteral("channel failed");

// The names of a threshold's quantity: read at the threshold (a closed loop), or scaled from the table's
// test level by the threshold's dB (a test from a table).
inline const QString kThresholdRead = QStringLiteral("Threshold");
inline const QString kThresholdScaled = QStringLiteral("Threshold scaled from the table");

// The event of a file of the run that was not written whole (a report whose line failed keeps the lines
// before it alone): which file, and why.
inline const QString kNotWrittenEvent = QStringLiteral("Not written");

// The statements a run's results begin with, before anything the run records: the levelling choices it runs
// with (kLevellingEvent, model/levellingchoices.h), then for a test whose scans never get the modulation set
// the modulation they get (this one, model::modulationNotAppliedEventText).
inline const QString kModulationEvent = QStringLiteral("Modulation");

// The EUT's behaviour at a point, when the run watched it.
// (Every member has its initializer, so a row written with some of them leaves the rest empty.)
struct EutResult {
    QString verdict{};                                 // EutGo, EutNoGo, EutChannelFailed
    std::vector<ResultReading> channels{};             // each channel: its name, unit and value (none: not read)
    QString comment{};                                 // the operator's: typed for an operator's NOGO, the
                                                       // answer where a search reached its floor
    std::optional<float> thresholdDbm{};               // where a threshold was searched: the last GO level
    std::optional<float> thresholdBelowDb{};           // ... in dB below the test level
    std::optional<ResultReading> thresholdQuantity{};  // ... as the field / voltage / current it gives:
                                                       // read there (kThresholdRead), or scaled from the
                                                       // table's (kThresholdScaled); the file keeps its
                                                       // name, unit and value
    bool thresholdUnder = false;  // the search reached its floor with the EUT still failing: the three above
                                  // are the floor's, and the threshold lies under it (over its dB below)
    bool operator==(const EutResult&) const = default;
};

// How a threshold under the search's floor is given (EutResult::thresholdUnder): its level and quantity
// bounded from above, its dB below the test level from below ("under -25.7", "over 20").
inline const QString kUnderBound = QStringLiteral("under ");
inline const QString kOverBound = QStringLiteral("over ");

struct ResultPoint {
    ResultTime at;
    float freq = 0;   // MHz
    float level = 0;  // generator level, dBm
    std::vector<ResultReading> readings;
    LevellingOutcome levelling = LevellingOutcome::None;
    int row = 0;                     // multi-scan row, from 1 (0: a single scan)
    int position = 0;                // calibration position, from 1 (0: a test)
    std::optional<EutResult> eut{};  // none: the run did not watch the EUT here
    int sweep = 0;                   // the sweep of a test that sweeps its range twice, from 1 (0: one sweep)
    bool operator==(const ResultPoint&) const = default;
};

struct ResultEvent {
    ResultTime at;
    QString kind;  // "Event log 1", "Pause", "Break point 2", "Interlock" ...
    std::optional<float> freq, level;
    QString text;  // the operator's note, or what happened
    bool operator==(const ResultEvent&) const = default;
};

// A reading column of the results: one per name and unit, in the order first met.
struct ReadingColumn {
    QString name;
    QString unit;
    // "Forward (dBm)"; the name alone when it has no unit.
    QString heading() const;
    bool operator==(const ReadingColumn&) const = default;
};

// The EUT columns of a results file, there when a point has `eut`: "EUT", one per channel ("<name>
// (<unit>)", the name alone without a unit), "Threshold (dBm)", "Threshold below (dB)", "Threshold
// (<unit>)" or "Threshold scaled from the table (<unit>)" ("Threshold" when no threshold has a quantity)
// and "Comment".
struct EutColumns {
    std::vector<ReadingColumn> channels;     // by name and unit, in the order first met
    QString thresholdUnit;                   // the first threshold quantity's unit
    QString thresholdName = kThresholdRead;  // ... and its name
    QStringList headings() const;
    bool operator==(const EutColumns&) const = default;
};

// A point's threshold as the results file and the PDF give it: its level (dBm), its dB below the test level
// and its quantity when it is in the columns' name and unit; each empty where there is none, and bounded
// where the search reached its floor ("under -25.7", "over 20", "under 5.62").
QStringList thresholdFields(const EutResult& e, const EutColumns& columns);

class RunResults {
public:
    // Starts anew with no entries; elapsed times count from `startMs` on the program's clock (a run's: the
    // beginning of its time, model::runTimes, each entry then in the wall clock's time its times are told
    // in), else from now.
    void begin(std::optional<qint64> startMs = std::nullopt);
    // The time of an entry at a reading of the program's clock (the run's end, stated at its moment).
    ResultTime timeAt(qint64 clockMs) const;
    // Appends an entry; one without its time gets the time of now.
    void addPoint(ResultPoint point);
    void addEvent(ResultEvent event);

    const std::vector<ResultPoint>& points() const { return points_; }
    // The point added last (nullptr: none), for what is learnt of it after it was added.
    ResultPoint* lastPoint() { return points_.empty() ? nullptr : &points_.back(); }
    const std::vector<ResultEvent>& events() const { return events_; }
    bool empty() const { return points_.empty() && events_.empty(); }
    // begin() was called: a run is recording (or has recorded) here.
    bool begun() const { return begun_; }
    std::vector<ReadingColumn> readingColumns() const;
    // None when no point has `eut`: the file then has exactly the columns of a run that does not watch.
    std::optional<EutColumns> eutColumns() const;

    // Points and events merged by elapsed time (ties keep the order they were added in).
    struct Entry {
        const ResultPoint* point = nullptr;  // exactly one of the two is set
        const ResultEvent* event = nullptr;
    };
    std::vector<Entry> byTime() const;

    // The entries.
    bool operator==(const RunResults& other) const { return points_ == other.points_ && events_ == other.events_; }

private:
    ResultTime now() const;
    // A time not given (an invalid time, a negative elapsed time) is now.
    void stampUnset(ResultTime& at) const;
    QDateTime startTime_;
    qint64 startMs_ = 0;
    bool begun_ = false;
    std::vector<ResultPoint> points_;
    std::vector<ResultEvent> events_;
    std::vector<int> pointSeq_, eventSeq_;  // the order of adding, for ties in time
    int seq_ = 0;
};

// The run recorded a point, or an event beyond the statements its results begin with (kModulationEvent).
bool recordedBeyondItsStatements(const RunResults& results);

// The results of the run in progress, or of the last run (one test window is open at a time).
RunResults& theResults();

// ---- the results file ---------------------------------------------------------------------------------

// The fixed columns ("Time", "Elapsed (s)", "Sweep", "Row", "Position", "Frequency (MHz)", "Generator level
// (dBm)"), then one per reading column, the EUT columns when there are, then "Levelling", "Event", "Note".
// A file written before the "Sweep" column reads back as one of a single sweep.
QStringList resultsCsvHeadings(const std::vector<ReadingColumn>& readings,
                               const std::optional<EutColumns>& eut = std::nullopt);
// The whole file: UTF-8 with its byte-order mark (spreadsheets then read the note's letters right),
// the header row, one row per entry by time, CR LF after every row.
QByteArray resultsCsv(const RunResults& results);
// Reads a results file back (the report editor's PDF); false with the reason when the bytes are not one.
bool parseResultsCsv(const QByteArray& bytes, RunResults& out, QString* error = nullptr);

// Reads the results file at `path` back, as every whole-file reader reads: only a regular file (not a
// folder, a pipe, a device or a link to one) of at most files::MaxWholeFileBytes, read bounded. False
// when there is no such file (`why` empty) or it cannot be taken (`why` says why, for "was not read:").
bool readResultsFile(const QString& path, RunResults& out, QString* why = nullptr);

// The number text of a value in a results file: the fewest significant digits that read back as the same
// single-precision value, "." decimals, no exponent ("100000000000000000000" for a float of 1e20, not its
// exact 100000002004087734272); empty for a value that is not a number. The one text of a figure the
// results keep, wherever the report, its PDF or the results file state it.
QString resultNumber(float value);
// One row of RFC 4180 fields: a field holding a comma, a double quote, CR or LF is quoted and its
// quotes doubled. Without the line end.
QByteArray csvRow(const QStringList& fields);
// The rows of RFC 4180 text (CR LF or LF between rows); false when a quoted field never ends.
bool parseCsv(const QString& text, std::vector<QStringList>& rows);

// The report file a test's title names in "Reports": the separators "/" and "\" and NUL become "_", so
// the report always stays in Reports, and ".txt" is appended unless the lower-cased title holds ".txt".
QString reportFileName(const QString& title);
// The report a test's title names: "<program folder>/Reports/<reportFileName>".
QString reportPathOf(const QString& title);
// The files a title names beside each other in "Reports": the report, its PDF, its results and its facts.
QStringList reportFileNames(const QString& title);
// The files of the run appended as `run` (from 2) to a title's report that are written whole, beside it in
// "Reports": its results and facts ("<title> run 2.csv", "<title> run 2.facts"; model/reportruns.h).
QStringList appendedRunFileNames(const QString& title, int run);
// The runs appended to one report that a title's length leaves room for in their files' names.
constexpr int kMostAppendedRuns = 999;
// Why a title cannot name a test's files, in the operator's words with the most it may have ("it takes
// 300 bytes as a file name, and ... at most 229 bytes ..."); none when it can. Each file it names
// (reportFileNames, and appendedRunFileNames up to kMostAppendedRuns), and the temporary name each is written
// whole under, must be a name the file system takes (at most files::MostNameBytes bytes as it sees them: a
// letter with an accent takes two).
std::optional<QString> reportTitleProblem(const QString& title);

// A file beside a report, named as the report: "Reports/Title.txt" or "Reports/Cal 1_2.WHL" give
// "Reports/Title.<extension>", "Reports/Cal 1_2.<extension>"; a report with another ending gets the
// extension appended.
QString fileBesideReport(const QString& reportPath, const QString& extension);
// The files of the run appended as `run` (from 2) to the report at `reportPath` are named by this, beside it:
// "Reports/Title.txt" gives "Reports/Title run 2" ("Reports/Title run 2.csv" ...).
QString appendedRunBase(const QString& reportPath, int run);

// Writes the results file whole (temporary file, then rename), never through a symbolic link: a
// failure leaves any older file as it was and the results in memory.
bool writeResultsCsv(const RunResults& results, const QString& path, files::FileError* err = nullptr);
// The same; a failure is told to the operator by the file's path (model::showFileNotSaved).
bool saveResultsCsv(const RunResults& results, const QString& path);

// ---- the results journal --------------------------------------------------------------------------------------

// A run's results as it measures them, appended entry by entry to "<report>.journal" beside its files
// (runcore::beginResults opens it, every entry goes on the disk as it is added, finishResults removes it
// once the results file is whole), so a kill, a crash or a power cut keeps every point measured before it.
// The journal is the results file's rows: its header row first and again whenever a column is added, one
// row per entry in the order added, and, before the row of a point learnt more of after it was written
// (its EUT verdict), a row holding kJournalAmends alone: that row replaces the point before. Its first row may
// state the run's range, so that a start closing the results of a run stopped short knows what it did not
// test: kJournalRange, then for each part of the range (model::TestSpan, in the order the run takes them) its
// start and stop in MHz, its label, its multi-scan row, sweep and calibration position. A run that ended but
// whose results file could not be written ends its journal with kJournalRunEnded alone: its end is in it. A
// line a test's report gains after its end block (an EUT's NOGO line) is stated as it stands whenever it changes:
// kJournalReportLine, its place among those lines (from 0) and its text; the last statement of a place holds.
inline const QString kJournalReportLine = QStringLiteral("(a line of the report's end)");
inline const QString kJournalAmends = QStringLiteral("(amends the point before)");
inline const QString kJournalRange = QStringLiteral("(the run's range)");
inline const QString kJournalRunEnded = QStringLiteral("(the run ended)");
QString resultsJournalPath(const QString& reportPath);

class ResultsJournalRows {
public:
    // The bytes that state the run's range (none: empty), before its first entry; that the run ended, after
    // its last.
    static QByteArray range(const std::vector<TestSpan>& spans);
    static QByteArray runEnded();
    // The bytes that state the report's line at `index` (kJournalReportLine).
    static QByteArray reportLine(int index, const QString& line);
    // The bytes that append the entry: its row, after a header row when its columns are new.
    QByteArray point(const ResultPoint& point, bool amends = false);
    QByteArray event(const ResultEvent& event);

private:
    QByteArray headedRow(const QStringList& fields, bool amends = false);
    std::vector<ReadingColumn> columns_;
    std::optional<EutColumns> eut_;
    QStringList headings_;
};

// What a journal states beside its entries: the run's range (none: not stated), that the run ended, and the
// lines its report gains after its end block (the EUT's NOGO lines), in their order.
struct JournalStatements {
    std::vector<TestSpan> range;
    bool runEnded = false;
    QStringList reportLines;
};
// The entries a journal holds, as far as its rows can be read (a row cut by a power cut, the last, is left
// out), and what it states beside them (`said`); false when it holds no entry.
bool parseResultsJournal(const QByteArray& bytes, RunResults& out, JournalStatements* said = nullptr);

// Whether `whole` holds every entry of `part` (each point and each event, in the order added: the same time,
// frequency, level and place in the run; an event's kind and text), as the results a run wrote at its end hold
// every entry its journal kept.
bool holdsEveryEntry(const RunResults& whole, const RunResults& part);

// ---- the level table of a calibration, for its report ----------------------------------------------------

struct LevelTablePoint {
    float freq = 0;                       // MHz
    float level = 0;                      // the table's generator level, dBm
    std::vector<ResultReading> readings;  // what the calibration measured there (powers, field)
    // The uniformity of a calibration over positions: the spread of the positions kept, in dB,
    // how many were kept of how many, and whether the point passed the check.
    std::optional<float> spreadDb;
    int positionsKept = 0;
    int positions = 0;
    bool uniform = true;
};

struct LevelTable {
    QString name;            // the table's file name
    float uniformityDb = 6;  // the window the positions kept lie in
    std::vector<LevelTablePoint> points;
};

// "99 of 101 frequencies uniform within 6 dB (at least 12 of 16 positions)"; "" for a table
// without positions.
QString uniformitySummary(const LevelTable& table);

}  // namespace tarvo::model
