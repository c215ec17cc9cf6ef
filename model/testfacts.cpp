/*
 * Turns the facts of a test into keyed text and back, and words from them what a report says of
 * modulation, calibration and EUT monitoring. One table of keys and member pointers serves both
 * directions: the rules built from it fill a TestFacts, and the writer walks it in order. Facts of
 * several lines sit in one QString with line ends between them, so the functions split them with
 * textLines and join them again. The modulation facts made from a test's settings rest on one
 * listing of its scans, and the deviations are then worded from those stored facts alone.
 */
#include "model/testfacts.h"

#include "model/calhistory.h"
#include "model/keyedtext.h"
#include "model/methodrules.h"
#include "model/reportnumber.h"
#include "model/results.h"
#include "model/runsteps.h"
#include "model/uncertainty.h"
#include "platform/files/programfolder.h"

#include <QDate>

#include <algorithm>

namespace tarvo::model {

namespace {

// What a key's value must be besides a text.
enum class Kind { Text, Lines, Date, ReportNumber };

// One key of the file and the member it holds.
struct FactKey {
    const char* name;
    QString TestFacts::*field;
    Kind kind;
};

// The order here is the order in which testFactsBytes hands the keys on for writing. A new member
// of TestFacts needs a row here, or it is neither written nor read back, though operator== would
// still compare it.
const FactKey kKeys[] = {
    {"Customer", &TestFacts::customer, Kind::Text},
    {"EutDescription", &TestFacts::eutDescription, Kind::Lines},
    {"EutIdentification", &TestFacts::eutIdentification, Kind::Text},
    {"EutCondition", &TestFacts::eutCondition, Kind::Lines},
    {"ReceiptDate", &TestFacts::receiptDate, Kind::Date},
    {"TestLocation", &TestFacts::testLocation, Kind::Text},
    {"StandardEdition", &TestFacts::standardEdition, Kind::Text},
    {"PerformanceCriterion", &TestFacts::performanceCriterion, Kind::Text},
    {"Deviations", &TestFacts::deviations, Kind::Lines},
    {"TestDate", &TestFacts::testDate, Kind::Text},
    {"TestTime", &TestFacts::testTime, Kind::Text},
    {"Eut", &TestFacts::eut, Kind::Text},
    {"SerialNumber", &TestFacts::serialNumber, Kind::Text},
    {"Operator", &TestFacts::operatorName, Kind::Text},
    {"Temperature", &TestFacts::temperature, Kind::Text},
    {"Humidity", &TestFacts::humidity, Kind::Text},
    {"Pressure", &TestFacts::pressure, Kind::Text},
    {"Application", &TestFacts::application, Kind::Text},
    {"Standard", &TestFacts::standard, Kind::Text},
    {"Method", &TestFacts::method, Kind::Text},
    {"Modulation", &TestFacts::modulation, Kind::Lines},
    {"ModulationNotApplied", &TestFacts::modulationNotApplied, Kind::Lines},
    {"CalibrationTable", &TestFacts::calibrationTable, Kind::Text},
    {"CalibrationMade", &TestFacts::calibrationMade, Kind::Text},
    // the table file's time: the only date the facts of a test kept before the record of calibrations
    {"CalibrationDate", &TestFacts::calibrationFileDate, Kind::Text},
    {"CalibrationUniformity", &TestFacts::calibrationUniformity, Kind::Text},
    {"CalibrationReport", &TestFacts::calibrationReport, Kind::Text},
    {"RowCalibration", &TestFacts::rowCalibrations, Kind::Lines},
    {"Levelling", &TestFacts::levelling, Kind::Text},
    {"EutMonitoring", &TestFacts::eutMonitoring, Kind::Lines},
    {"ReportNumber", &TestFacts::reportNumber, Kind::ReportNumber},
    {"Amends", &TestFacts::amends, Kind::ReportNumber},
    {"Issued", &TestFacts::issued, Kind::Text},
};

// Why `v` is not a value of a key of this kind; empty when it is.
QString refusal(Kind kind, const QString& v) {
    // An empty date passes, since isFactsDate takes an empty text as a date not given.
    if (kind == Kind::Date && !isFactsDate(v)) return QStringLiteral("\"%1\" is not a date yyyy-mm-dd").arg(v);
    // a number names the issued PDF's file: a plain name or none, never a path
    if (kind == Kind::ReportNumber && !v.isEmpty() && !isPlainReportNumber(v)) return notAReportNumber(v);
    return {};
}

std::vector<KeyRule<TestFacts>> rules() {
    std::vector<KeyRule<TestFacts>> r;
    for (const FactKey& k : kKeys) {
        const bool lines = k.kind == Kind::Lines;
        // The lambda holds copies of the member pointer, the kind and `lines`: the rules outlive
        // this loop, so a reference to its locals would dangle.
        r.push_back(
            {k.name, lines, [field = k.field, kind = k.kind, lines](const QString& v, TestFacts& f, QString& why) {
                 why = refusal(kind, v);
                 // A refused value leaves `f` as it was; the reason goes back through `why`.
                 if (!why.isEmpty()) return false;
                 // A Lines key given again adds to what its member already holds, while another
                 // kind's value replaces it whole.
                 if (lines)
                     addLine(f.*field, v);
                 else
                     f.*field = v;
                 return true;
             }});
    }
    return r;
}

// Each scan a test runs (0 its one sweep, else its multi-scan rows from 1) with its modulation, in order.
struct ScanModulation {
    // The number that the `notApplied` lists are matched against.
    int scan;
    qint16 index;
    float depth;
};
// With MultiScan on and 3 rows in use this gives scans 1, 2 and 3, scan 1 from element 0 of the Ms
// arrays. Without MultiScan, or with no row in use, it gives the single scan 0 from ModIndex and
// Depth, so the list is not empty.
std::vector<ScanModulation> scanModulations(const TestSettings& s) {
    std::vector<ScanModulation> scans;
    const int rows = s.MultiScan ? scanRowsInUse(s) : 0;
    for (int i = 0; i < rows; ++i) scans.push_back({i + 1, s.MsModIndex[std::size_t(i)], s.MsDepth[std::size_t(i)]});
    if (rows == 0) scans.push_back({0, s.ModIndex, s.Depth});
    return scans;
}

bool among(const std::vector<int>& scans, int scan) {
    return std::find(scans.begin(), scans.end(), scan) != scans.end();
}

}  // namespace

// Decides whether modulationText prints the depth: 5 to 11 go by name alone, as does an index
// outside the names.
bool modulationHasDepth(qint16 index) { return (index > 0 && index <= 4) || index == 12; }

// An index outside the names, such as -1 or 13, reads as names[0], the same as no modulation. The
// name "Int AM 1kHz" with a depth of 80 gives "Int AM 1kHz 80 %".
QString modulationText(qint16 index, float depth, const std::array<QString, 13>& names) {
    if (index <= 0 || index >= qint16(names.size())) return names[0];
    return modulationHasDepth(index) ? QStringLiteral("%1 %2 %").arg(names[std::size_t(index)], resultNumber(depth))
                                     : names[std::size_t(index)];
}

QString modulationsOfTest(const TestSettings& s, const std::array<QString, 13>& names,
                          const std::vector<int>& notApplied) {
    QStringList modulations;
    for (const ScanModulation& m : scanModulations(s))
        modulations << (among(notApplied, m.scan) ? names[0] : modulationText(m.index, m.depth, names));
    // Keeps the first of equal lines, so the order of the scans stays: rows with A, B, A give A
    // and B. With row 2 not applied they give A and names[0].
    modulations.removeDuplicates();
    return modulations.join(QLatin1Char('\n'));
}

// The counterpart of modulationsOfTest over the same scans: it picks just those in `notApplied`
// and names what was set for them, not what ran. A number that matches no scan of the settings
// adds nothing.
QString modulationsNotApplied(const TestSettings& s, const std::vector<int>& notApplied,
                              const std::array<QString, 13>& names) {
    QStringList modulations;
    for (const ScanModulation& m : scanModulations(s))
        if (among(notApplied, m.scan)) modulations << modulationText(m.index, m.depth, names);
    modulations.removeDuplicates();
    return modulations.join(QLatin1Char('\n'));
}

QString modulationNotAppliedEventText(const TestSettings& s, const std::vector<int>& notApplied,
                                      const std::array<QString, 13>& names) {
    const QString set = modulationsNotApplied(s, notApplied, names);
    if (set.isEmpty()) return {};
    return QStringLiteral("%1 (CW) in %2; %3 set, %4")
        .arg(names[0], scansText(notApplied), textLines(set).join(QStringLiteral(", ")), kModulationNotApplied);
}

// Compares whole texts, depth included, so "Int AM 1kHz 50 %" is a deviation where the method
// lists "Int AM 1kHz 80 %". A scan whose modulation was not applied stands in `modulation` as
// names[0] and is judged as that; what had been set for it comes from
// modulationNotAppliedDeviation.
QString modulationDeviation(const TestFacts& f) {
    const std::optional<BudgetMethod> method = budgetMethodNamed(f.method);
    if (!method) return {};
    const QStringList prescribed = methodModulations(*method);
    QStringList others;
    for (const QString& modulation : textLines(f.modulation))
        if (!prescribed.contains(modulation)) others << modulation;
    if (others.isEmpty()) return {};
    return QStringLiteral("Modulation %1 instead of %2")
        .arg(others.join(QStringLiteral(", ")), prescribed.join(QStringLiteral(" or ")));
}

// Needs no method, unlike modulationDeviation: a set modulation that was not applied is stated
// even where the facts name no known method.
QString modulationNotAppliedDeviation(const TestFacts& f) {
    const QStringList set = textLines(f.modulationNotApplied);
    if (set.isEmpty()) return {};
    return QStringLiteral("Modulation %1 set, %2 (CW)").arg(set.join(QStringLiteral(", ")), kModulationNotApplied);
}

QStringList modulationDeviations(const TestFacts& f) {
    QStringList deviations;
    for (const QString& d : {modulationDeviation(f), modulationNotAppliedDeviation(f)})
        if (!d.isEmpty()) deviations << d;
    return deviations;
}

namespace {

const QString kNotStated = QStringLiteral("not stated");
const QString kTableNameLabel = QStringLiteral("Calibration Table name:");

}  // namespace

QString tableCalibrationText(const TableCalibration& c) {
    const QString table = c.table.trimmed();
    if (table.isEmpty()) return kNotStated;
    const bool made = !c.made.isEmpty();
    const QString fileDate = c.fileDate.isEmpty() ? kNotStated : c.fileDate;
    // The aborted case comes first, so such a table is given by its file's date even when `made`
    // is filled. Otherwise `made` wins; with only a file date the text says what that date is, and
    // with neither it reads "CAL4.FAC of not stated".
    QStringList parts{
        isAbortedTableName(table)
            ? QStringLiteral("%1, the table of an aborted calibration, file dated %2").arg(table, fileDate)
        : made || c.fileDate.isEmpty()
            ? QStringLiteral("%1 of %2").arg(table, made ? c.made : kNotStated)
            : QStringLiteral("%1, file dated %2 (when it was calibrated is not recorded)").arg(table, c.fileDate)};
    if (!c.uniformity.isEmpty()) parts << c.uniformity;
    // Only a recorded calibration lets the report be called the table's own; without one it is
    // merely the newest of that name, and the text says so.
    if (!c.report.isEmpty())
        parts << (made ? QStringLiteral("its report ") : QStringLiteral("the newest calibration report of its name ")) +
                     c.report;
    return parts.join(QStringLiteral("; "));
}

// Filled by position: the order must follow the members of TableCalibration. All five are QString,
// so the compiler would not notice two swapped.
TableCalibration tableCalibrationOf(const TestFacts& f) {
    return {f.calibrationTable, f.calibrationMade, f.calibrationFileDate, f.calibrationUniformity, f.calibrationReport};
}

// Replaces all five together, so an empty member of `c` clears what an earlier table left in the
// facts.
void setTableCalibration(TestFacts& f, const TableCalibration& c) {
    f.calibrationTable = c.table;
    f.calibrationMade = c.made;
    f.calibrationFileDate = c.fileDate;
    f.calibrationUniformity = c.uniformity;
    f.calibrationReport = c.report;
}

// A row with no table named still gets its line, "row 2: not stated", so it is not lost from the
// list.
QString rowCalibrationLine(int row, const TableCalibration& c) {
    return QStringLiteral("row %1: ").arg(row) + tableCalibrationText(c);
}

QStringList tablesNamedInReport(const QString& reportText) {
    QStringList named;
    for (const QString& line : textLines(reportText)) {
        const QString l = line.trimmed();
        if (!l.startsWith(kTableNameLabel)) continue;
        const QString table = l.mid(kTableNameLabel.size()).trimmed();
        // The comparison heeds case: "CAL4.FAC" and "cal4.fac" are kept as two names.
        if (!table.isEmpty() && !named.contains(table)) named << table;
    }
    return named;
}

// The first source that has something wins: the single table, the rows, closed loop, then the
// names in the report's text. Those names count only while `levelling` is empty; facts that say
// "level tables" but name none give "not stated".
QString calibrationUsedText(const TestFacts& f, const QStringList& namedInReport) {
    if (!f.calibrationTable.trimmed().isEmpty()) return tableCalibrationText(tableCalibrationOf(f));
    if (const QStringList rows = textLines(f.rowCalibrations); !rows.isEmpty()) return rows.join(QStringLiteral(". "));
    if (f.levelling == kLevelledInClosedLoop) return QStringLiteral("none (levelled in closed loop)");
    if (f.levelling.isEmpty() && !namedInReport.isEmpty())
        return QStringLiteral("%1, as the report names %2 (its calibration is not recorded)")
            .arg(namedInReport.join(QStringLiteral(", ")),
                 namedInReport.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    return kNotStated;
}

// Monitoring that is off stores an empty text, which also clears what the facts held before.
void setEutMonitoring(TestFacts& f, const EutMonitoring& m) {
    QStringList lines;
    if (m.on())
        for (const QString& line : eutMonitoringLines(m))
            if (!line.startsWith(QLatin1Char(';'))) lines << line;  // its file's heading is no fact
    f.eutMonitoring = lines.join(QLatin1Char('\n'));
}

// The stored lines go back through the monitoring's own parser. A refused text and one that reads
// as switched off both give none, so a caller cannot tell them from facts that keep no monitoring.
std::optional<EutMonitoring> eutMonitoringOf(const TestFacts& f) {
    if (f.eutMonitoring.isEmpty()) return std::nullopt;
    const MonitoringRead read = parseEutMonitoring(f.eutMonitoring.toUtf8(), QStringLiteral("EutMonitoring"));
    if (!read.problem.isEmpty() || !read.monitoring.on()) return std::nullopt;
    return read.monitoring;
}

QString testFactsPath(const QString& reportPath) { return fileBesideReport(reportPath, QStringLiteral("facts")); }

// The calendar is checked too: "2026-02-30" has the right form but is refused.
bool isFactsDate(const QString& text) {
    return text.isEmpty() || QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

QString withUnit(const QString& typed, const QString& unit) {
    const QString t = typed.trimmed();
    // Only the last character that is not a blank is looked at. An empty text has no unit of its
    // own, so it comes back as a blank and the unit.
    const bool ownUnit =
        !t.isEmpty() && (t.back().isLetter() || t.back() == QChar(0x00B0) || t.back() == QLatin1Char('%'));
    return ownUnit ? typed : typed + QLatin1Char(' ') + unit;
}

TestFactsRead parseTestFacts(const QByteArray& bytes, const QString& source) {
    // Built at the first parse and only read afterwards.
    static const std::vector<KeyRule<TestFacts>> kRules = rules();
    TestFacts f;
    const QString problem = readKeyedText(bytes, source, kRules, f);
    // Facts filled before the bad line are dropped, so a caller gets the whole file or none of it.
    // `found` stays true, which tells a file with a problem from one that is not there.
    if (!problem.isEmpty()) return {TestFacts{}, true, problem};
    return {f, true, {}};
}

TestFactsRead readTestFacts(const QString& path) {
    QString problem;
    bool missing = false;
    const std::optional<QByteArray> bytes = readKeyedFile(path, problem, &missing);
    // Tested before `bytes`, because a missing file is an ordinary result: `found` is false and
    // `problem` empty. A file that is there but cannot be read is reported below with its problem.
    if (missing) return {};
    if (!bytes) return {TestFacts{}, true, problem};
    return parseTestFacts(*bytes, files::resolveNoCase(path));
}

QByteArray testFactsBytes(const TestFacts& f) {
    std::vector<std::pair<QString, QString>> entries;
    for (const FactKey& k : kKeys) {
        // a text of one line is given once: a line end in it (a box's text pasted in) is written a blank
        const QString& v = f.*(k.field);
        // Lines values are handed on with their line ends, for keyedTextBytes to lay out.
        entries.push_back({QLatin1String(k.name), k.kind == Kind::Lines ? v : textLines(v).join(QLatin1Char(' '))});
    }
    return keyedTextBytes(QStringLiteral("; Tarvo Fendra test facts"), entries);
}

bool writeTestFacts(const TestFacts& f, const QString& path, files::FileError* err) {
    return files::writeFileWhole(path, testFactsBytes(f), err, files::Links::Refuse);
}

}  // namespace tarvo::model
