/*
 * Builds the texts of a finished calibration from the check of its points, the stored readings and
 * levels, and the settings. calibrationReports is the centre: it joins header, rows and result
 * table into a full report and a second text holding only the failed points. Both are returned as
 * lines, and writing them is left to the caller. The row functions share one point index across
 * the check, the vector and the levels, so these must describe the same calibration. The logTable
 * functions work apart from this and send the attempts and the level calculation straight to the
 * debug logs.
 */
#include "radiated/run/calreports.h"

#include "model/numtext.h"
#include "model/radtable.h"
#include "model/textfiles.h"
#include "platform/files/vbnum.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tarvo::radiated {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString Tab = QStringLiteral("\t");

QString fmt(double value, const char* pattern) {
    return model::fixedDecimal(vb::Format(value, QLatin1String(pattern)));
}

// The system's number format of a Double: up to 15 significant digits, the locale's separator.
QString systemNumber(double value) {
    // QLocale() is the application's default locale, so the separator follows that setting; where
    // it is a comma, 18.5 is shown as 18,5.
    QString text = vb::CStr(value);
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

QString discardedTitle(int positions) {
    if (positions == 16) return QStringLiteral(" Report of frequencies with more than 4 point discarded:");
    if (positions == 9) return QStringLiteral(" Report of frequencies with more than 2 point discarded:");
    return QStringLiteral(" Report of frequencies with point discarded:");
}

// The widths 13 and 10 are also those of positionsRow and fieldsReportRow; change them together or
// the heads no longer stand over their columns.
QString columnHeads(int positions, const QString& unitText) {
    QString heads = vb::RSetK(QStringLiteral(" Freq. MHz"), 13);
    for (int p = 1; p <= positions; ++p) heads += vb::RSetK(QStringLiteral("Point ") + QString::number(p), 10);
    return heads + unitText;
}

// "*" for the reference, "#" for a position set aside; nothing on a failed point's row.
QString markOf(const TableCheck& check, const TablePoint& pt, int p, bool marked) {
    // `p` counts from 0, as do the reference and the discarded positions it is compared with. The
    // reference is tested first, so it wins if a position is both.
    if (!marked) return {};
    if (p == pt.reference) return QStringLiteral("*");
    // Only the first check.discards entries of the array are in use for this grid.
    for (int k = 0; k < check.discards; ++k)
        if (pt.discarded[std::size_t(k)] == p) return QStringLiteral("#");
    return {};
}

// A text of lines ending each in CR LF, as the lines of a file.
void appendText(QStringList& lines, const QString& text) {
    // The split leaves an empty piece after the final CR LF, which would add a blank line: "a", CR
    // LF, "b", CR LF gives three pieces and two lines. Just that one is dropped; blank lines
    // inside the text stay.
    QStringList pieces = text.split(CrLf);
    if (!pieces.isEmpty() && pieces.last().isEmpty()) pieces.removeLast();
    lines += pieces;
}

// Keeps the position index within the rows of the readings and levels, even for a count of 0 or
// one above the maximum.
int shown(int positions) { return std::clamp(positions, 1, model::CalPositionsMax); }

// The points a report lists: up to the first without a table level. The points a calibration never reached
// hold no reading nor level, and a row would give them as readings of 0 and as the empty point's fill value.
int pointsMeasured(const TableCheck& check, const std::vector<qint16>& tableLevels) {
    // With levels -52, -48 and then an empty word the result is 2. Without an empty word the
    // shorter of the two lists decides, so an index below the result is valid in both.
    const auto firstEmpty = std::find(tableLevels.begin(), tableLevels.end(), model::TableWordEmpty);
    return std::min(int(check.points.size()), int(firstEmpty - tableLevels.begin()));
}

}  // namespace

// Returns one string with its own line breaks, beginning and ending with a blank line;
// reportHeader places it as a single list entry.
QString WriteCalParams(const model::TestSettings& s) {
    QString standard = s.StandardName.value();
    // Null characters in the stored name would otherwise end up in the report text.
    standard.replace(QChar(0), QLatin1Char(' '));
    QString norma = QStringLiteral("Norma: ") + standard;
    if (s.Positions == 16) norma += Tab + QStringLiteral(" - 16 Points <= 25% Fault");
    if (s.Positions == 4) norma += Tab + QStringLiteral(" - Indipendent window method (4 Points)");
    // The calibration limit is worked out here as 1.8 times the test level, so 10 V/m gives 18
    // V/m. The dwell is divided by 1000 for seconds: 1500 is shown as 1.5.
    const QStringList body = {
        norma,
        s.CalMethod ? QStringLiteral("Calibration method: Constant field strength")
                    : QStringLiteral("Calibration method: Constant power"),
        QStringLiteral("Start Frequency: ") + model::CStrSystem(s.StartFreq) + QStringLiteral(" MHz"),
        QStringLiteral("Stop Frequency: ") + model::CStrSystem(s.StopFreq) + QStringLiteral(" MHz"),
        s.StepInPercent ? QStringLiteral("Step Frequency: ") + model::CStrSystem(s.StepPercent) + QStringLiteral(" %")
                        : QStringLiteral("Step Frequency: ") + model::CStrSystem(s.StepFreq) + QStringLiteral(" MHz"),
        QStringLiteral("Test Field limit: ") + model::CStrSystem(s.TestLevel) + QStringLiteral(" V/m"),
        QStringLiteral("Calibration Field limit: ") + systemNumber(double(s.TestLevel) * 1.8) + QStringLiteral(" V/m"),
        QStringLiteral("Field Tollerance: ") + model::CStrSystem(s.Toller) + QStringLiteral(" V/m"),
        QStringLiteral("Dwell Time: ") + model::CStrSystem(s.Dwell / 1000.0f) + QStringLiteral(" s"),
    };
    QString text = CrLf + QStringLiteral("Calibration Parameters:") + CrLf;
    for (const QString& line : body) text += Tab + line + CrLf;
    return text + CrLf;
}

// Kind 3 gives the header of the failed points' text, any other kind that of the full report.
QStringList reportHeader(const TableCheck& check, const model::TestSettings& s, const QDateTime& when, int kind) {
    const QString first = kind == 3 ? QStringLiteral(" T a r v o  Fendra - Radiated      ")
                                    : QStringLiteral(" T a r v o  Fendra - Radiated     ");
    QString title;
    if (kind == 3)
        title = discardedTitle(check.positions);
    else if (check.constantField)
        title = QStringLiteral(
            " Report of full frequencies and positions: (*) points selected within 6dB tolerance - "
            "(#) disregarded points ");
    else
        title = QStringLiteral(" Report of full frequencies and positions:");
    // The readings hold what RadStoreCalPoint put there: generator levels when the field is held
    // constant, measured fields when the power is. The unit has to follow the same setting.
    const QString unit = check.constantField ? QStringLiteral("  (dBm)") : QStringLiteral("  (V/m)");
    return {first + QStringLiteral("Date: ") + when.toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral("   ") +
                QStringLiteral("Time: ") + when.toString(QStringLiteral("HH:mm:ss")),
            QString(),
            WriteCalParams(s),
            QString(),
            title,
            QString(),
            columnHeads(shown(check.positions), unit),
            QString()};
}

// Readings are stored in tenths, so 123 is printed as 12.3. `marked` is false for failed points,
// whose row then carries neither sign.
QString positionsRow(const TableCheck& check, const model::RadCalVector& v, int point, bool marked) {
    const TablePoint& pt = check.points[std::size_t(point)];
    QString row = vb::RSetK(fmt(pt.freq, " ####.000 "), 13);
    for (int p = 0; p < shown(check.positions); ++p) {
        const double value = double(v.Readings[std::size_t(p)][std::size_t(point)]) / 10.0;
        row += vb::RSetK(fmt(value, "####0.0 ") + markOf(check, pt, p, marked), 10);
    }
    return row;
}

// The text ends in line breaks so that rows can be added directly. A unit other than V/m or dBm
// leaves the title line blank.
QString fieldsReportHeads(const TableCheck& check, int kind, const QString& unit) {
    const QString heads = columnHeads(shown(check.positions), QStringLiteral("  (") + unit + QStringLiteral(")"));
    if (kind == 3) return CrLf + discardedTitle(check.positions) + CrLf + CrLf + heads + CrLf + CrLf;
    QString title;
    if (unit == QLatin1String("V/m"))
        title = QStringLiteral(" Report of full frequencies and positions(fields value):");
    else if (unit == QLatin1String("dBm"))
        title = QStringLiteral(" Report of full frequencies and positions(generator levels value):");
    return CrLf + CrLf + title + CrLf + CrLf + heads + CrLf + CrLf;
}

// Unlike positionsRow, the row brings its own CR LF, because these rows are joined into one
// string. The value is still stored in tenths, so the second decimal is always 0: 123 becomes
// 12.30.
QString fieldsReportRow(const TableCheck& check, const model::RadCalLevels& levels, int point, bool marked) {
    const TablePoint& pt = check.points[std::size_t(point)];
    QString row = vb::RSetK(fmt(pt.freq, " #####.000 "), 13);
    for (int p = 0; p < shown(check.positions); ++p) {
        const double value = double(levels.Levels[std::size_t(p)][std::size_t(point)]) / 10.0;
        row += vb::RSetK(fmt(value, "####0.00 ") + markOf(check, pt, p, marked), 10);
    }
    return row + CrLf;
}

QStringList resultTableHead(bool constantField) {
    return {CrLf + CrLf + Tab + QStringLiteral("Calibration result table") + CrLf + Tab,
            Tab + vb::RSetK(constantField ? QStringLiteral("Freq.MHz") : QStringLiteral("Freq.(MHz)"), 12) + Tab +
                vb::RSetK(QStringLiteral("Level dBm"), 12)};
}

// The level comes in tenths of a dBm: -125 is printed as -12.50.
QString resultTableRow(float freq, qint16 levelTenths) {
    return Tab + vb::RSetK(fmt(freq, " #####.000 "), 12) + Tab +
           vb::RSetK(fmt(double(levelTenths) / 10.0, " #####.00 "), 12);
}

// Each measured point gets a row in the full report, and a failed one gets a row in the log as
// well. The table levels serve twice: they fill the result table and decide how many points are
// listed.
ReportTexts calibrationReports(const TableCheck& check, const model::RadCalVector& v, const model::RadCalLevels& levels,
                               const model::TestSettings& s, const std::vector<qint16>& tableLevels,
                               const QDateTime& when) {
    ReportTexts out;
    out.report = reportHeader(check, s, when, 2);
    out.tableLog = reportHeader(check, s, when, 3);
    QString fieldsReport = fieldsReportHeads(check, 2);
    QString fieldsLog = fieldsReportHeads(check, 3);
    const int points = pointsMeasured(check, tableLevels);
    for (int i = 0; i < points; ++i) {
        const bool failed = check.points[std::size_t(i)].failed;
        out.report << positionsRow(check, v, i, !failed);
        if (failed) out.tableLog << positionsRow(check, v, i, false);
        // With constant field the main rows show generator levels, so this second section adds the
        // fields measured at them. With constant power the readings are already the fields.
        if (check.constantField) {
            fieldsReport += fieldsReportRow(check, levels, i, !failed);
            if (failed) fieldsLog += fieldsReportRow(check, levels, i, false);
        }
    }
    // The section was collected apart in the same loop and can go in only now, after the last main
    // row.
    if (check.constantField) {
        appendText(out.report, fieldsReport);
        appendText(out.tableLog, fieldsLog);
    }
    // The result table belongs to the full report alone; the log ends with its failed points.
    out.report += resultTableHead(check.constantField);
    for (int i = 0; i < points; ++i)
        out.report << resultTableRow(check.points[std::size_t(i)].freq, tableLevels[std::size_t(i)]);
    return out;
}

// The date and time may hold separators that Windows does not allow in a file name: 10:15:30
// becomes 10_15_30. The extension is added after the replacing, so its dot stays.
QString calibrationReportName(const QString& tableName, bool constantField, const QDateTime& when) {
    QString name = tableName.trimmed() + QLatin1Char(' ') +
                   QLocale::system().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                   when.toString(QStringLiteral("HH:mm:ss"));
    for (QChar c : {QLatin1Char('.'), QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        name.replace(c, QLatin1Char('_'));
    // Hyphens are replaced for constant field only, so the same table name can give two different
    // file names depending on the method.
    if (constantField) name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return name + QStringLiteral(".WHL");
}

// The last argument is true only for the opening line of either log; the formula line and the
// calls in logTablePoint pass false.
void logTableStart(bool constantField) {
    if (constantField) {
        model::LogCFTable(QStringLiteral("Make table Constant Field strength") + CrLf + CrLf, false, true, true, true);
        return;
    }
    model::LogCPTable(QStringLiteral("Make table Costant Power") + CrLf + CrLf, false, true, true, true);
    model::LogCPTable(
        QStringLiteral("Table levels calculation formula:    Table Lev. = Gen.Lev. + 20log(Ec/Et)") + CrLf, false, true,
        true, false);
}

void logTablePoint(const TableCheck& check, const model::RadCalVector& v, int point) {
    // Leaves before any text is formatted, as this runs point by point.
    if (!model::DebugLogOn) return;
    // Both log functions need the same signature for this choice to compile. A call through the
    // pointer gets no default arguments, so the four flags are spelled out each time.
    const auto log = check.constantField ? model::LogCFTable : model::LogCPTable;
    const TablePoint& pt = check.points[std::size_t(point)];
    log(QStringLiteral("Attempt"), true, false, true, false);
    log(QStringLiteral("Frequency"), true, false, true, false);
    log(QStringLiteral("Reference Point"), true, false, true, false);
    log(QStringLiteral("Points not OK"), true, false, true, false);
    log(QStringLiteral("PASSED/FAILED"), true, true, true, false);
    // One row for each attempt at a reference. The reference counts from 0 and is shown from 1,
    // matching the "Point 1" heads of the reports.
    for (const CheckAttempt& a : pt.attempts) {
        log(QString::number(a.number), true, false, false, false);
        log(fmt(pt.freq, "###0.000"), true, false, false, false);
        log(QString::number(a.reference + 1), true, false, false, false);
        log(a.positions, true, false, false, false);
        log(a.passed ? QStringLiteral("PASSED") : QStringLiteral("FAILED"), false, true, false, false);
    }
    // The level calculation below belongs to constant power, so a constant field point ends with
    // its attempts.
    if (check.constantField) {
        log(QString(113, QLatin1Char('-')), false, true, true, false);
        log(CrLf, false, true, true, false);
        return;
    }
    log(CrLf, false, true, true, false);
    log(QStringLiteral("Table lev.(dbm)"), true, false, true, false);
    log(QStringLiteral("Gen. lev.(dBm)"), true, false, true, false);
    log(QStringLiteral("20log(Ec/Et)"), true, false, true, false);
    log(QStringLiteral("Ec(V/m)"), true, false, true, false);
    log(QStringLiteral("Et(V/m)"), true, true, true, false);
    // Ec 12 and Et 10 give about 1.58, shown as 1.6. A field of 0 or less has no logarithm or
    // cannot divide, and the ratio is then shown as 0.0.
    const double ratioDb = pt.et > 0 && pt.ec > 0 ? 20.0 * std::log10(pt.ec / pt.et) : 0.0;
    // The table level is logged as the check stored it, not recomputed from the ratio, so rounding
    // to tenths can make the logged figures differ slightly from the formula.
    log(systemNumber(double(pt.level) / 10.0), true, false, false, false);
    log(systemNumber(double(v.GenLevels[std::size_t(point)]) / 10.0), true, false, false, false);
    log(fmt(ratioDb, "#0.0"), true, false, false, false);
    log(systemNumber(pt.ec), true, false, false, false);
    log(systemNumber(pt.et), true, true, false, false);
    log(QString(133, QLatin1Char('-')), false, true, true, false);
    log(CrLf, false, true, true, false);
}

}  // namespace tarvo::radiated
