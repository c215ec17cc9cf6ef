/*
 * Builds the lines of calibration reports and recognises a report by its file name. The two
 * conducted builders take their row frequencies from a CalGrid, write the header through the small
 * line helpers, then format one row per frequency. One column list serves both headings and rows,
 * which keeps them aligned. Recognition works the other way round: a sample date and time are
 * formatted under the current locale and generalised into a pattern. No file is written here; the
 * caller gets the lines, and condCalibrationReport also fills the caller's table.
 */
#include "model/calreport.h"

#include "model/numtext.h"
#include "platform/files/vbnum.h"

#include <QLocale>
#include <QRegularExpression>

namespace tarvo::model {

QString calReportFileName(const QString& tableName, const QString& dateText, const QString& timeText) {
    QString name = tableName.trimmed() + QLatin1Char(' ') + dateText + QLatin1Char(' ') + timeText;
    // Done before the ending is joined on, so the dot of ".WHL" survives while dots in the table
    // name do not: "A.1" with "12/10/2026" and "09:05:07" gives "A_1 12_10_2026 09_05_07.WHL".
    for (QChar c : {QLatin1Char('.'), QLatin1Char('/'), QLatin1Char(':')}) name.replace(c, QLatin1Char('_'));
    return name + QStringLiteral(".WHL");
}

QString shortDateText(const QDate& date) { return QLocale().toString(date, QLocale::ShortFormat); }

namespace {

// A name's text as a report's name gives it: every ".", "/", ":" and "\" made "_".
QString asInReportName(QString text) {
    for (QChar c : {QLatin1Char('.'), QLatin1Char('/'), QLatin1Char(':'), QLatin1Char('\\')})
        text.replace(c, QLatin1Char('_'));
    return text;
}

// The pattern of every text shaped as `sample` is in a report's name: its runs of digits any digits, its
// runs of letters any letters, a "-" a "-" or "_", the rest as it stands.
QString shapeOf(const QString& sample) {
    // The sample gets the same replacements as a report's name, so its separators compare as "_":
    // "12/24/2026" becomes "12_24_2026" and ends as "\d+_\d+_\d+".
    const QString text = asInReportName(sample);
    QString pattern;
    for (qsizetype i = 0; i < text.size();) {
        // Starting one past i means each pass consumes at least one character, so the loop ends
        // even on a lone separator.
        qsizetype j = i + 1;
        if (text[i].isDigit() || text[i].isLetter()) {
            const bool digits = text[i].isDigit();
            while (j < text.size() && (digits ? text[j].isDigit() : text[j].isLetter())) ++j;
            pattern += digits ? QStringLiteral("\\d+") : QStringLiteral("\\p{L}+");
        } else if (text[i] == QLatin1Char('-')) {
            pattern += QStringLiteral("[-_]");
        } else {
            pattern += QRegularExpression::escape(text.mid(i, 1));
        }
        i = j;
    }
    return pattern;
}

// The dates and times the three calibrations write in their reports' names.
QString dateTimePattern() {
    // Only the layout of the sample counts, not its values, since a run of digits matches a run of
    // any length.
    const QDate date(2026, 12, 24);
    const QTime time(10, 20, 30);
    QString longTime = QLocale().timeFormat(QLocale::LongFormat);
    // In a Qt time format "t" stands for the time zone. Without it a format such as "h:mm:ss AP t"
    // ends in a blank, which the trim below removes.
    longTime.remove(QLatin1Char('t'));
    // The default locale can be set apart from the system's, so the short date of each is
    // accepted.
    const QStringList dates{shapeOf(QLocale().toString(date, QLocale::ShortFormat)),
                            shapeOf(QLocale::system().toString(date, QLocale::ShortFormat)),
                            QStringLiteral("\\d+_\\d+_\\d+"), QStringLiteral("\\d+-\\d+-\\d+")};
    const QStringList times{shapeOf(clockTimeText(time)), shapeOf(QLocale().toString(time, longTime.trimmed()))};
    // The groups keep the alternatives on their own side of the blank; ungrouped, the "|" would
    // split the whole pattern.
    return QStringLiteral("(?:%1) (?:%2)").arg(dates.join(QLatin1Char('|')), times.join(QLatin1Char('|')));
}

}  // namespace

// The escaped name stands outside the case-insensitive group, so only the date, time and ending
// ignore case. Both markers are filled by one arg() call, so a "%2" within a table name is not
// taken for a marker.
bool isCalReportOf(const QString& fileName, const QString& tableName) {
    const QString name = tableName.trimmed();
    // An empty name would leave a pattern that still matches a file name beginning with the blank
    // before its date.
    if (name.isEmpty()) return false;
    // the name letter for letter, as the report's name gives it; its date, time and ending in either case
    const QRegularExpression report(
        QStringLiteral("^%1 (?i:%2\\.WHL)$").arg(QRegularExpression::escape(asInReportName(name)), dateTimePattern()));
    return report.match(fileName).hasMatch();
}

QString clockTimeText(const QTime& time) { return time.toString(QStringLiteral("hh:mm:ss")); }

// The application words must bring their own trailing blanks, because "Date: " is joined directly
// to them.
QString calReportTitleLine(const QString& applicationWords, const QDateTime& when) {
    return QStringLiteral(" T a r v o  Fendra - ") + applicationWords + QStringLiteral("Date: ") +
           when.date().toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral("   ") + QStringLiteral("Time: ") +
           clockTimeText(when.time());
}

QString frequencyParameterLine(const QString& label, float mhz) {
    return QLatin1Char('\t') + label + vb::FormatSingle(mhz, QStringLiteral("###0.000 MHz"));
}

QString stepParameterLine(float step, bool percent) {
    // The sign is joined on after formatting because "%" inside a VB number pattern multiplies the
    // value by 100. A step of 5 reads "5.0 %" on a percent grid and "5.000 MHz" on a MHz grid.
    const QString value = percent ? vb::FormatSingle(step, QStringLiteral("##0.0#")) + QStringLiteral(" %")
                                  : vb::FormatSingle(step, QStringLiteral("##0.000")) + QStringLiteral(" MHz");
    return QStringLiteral("\tStep Frequency: ") + value;
}

QString columnHeaderLine(const QList<ReportColumn>& columns) {
    QString line;
    for (const ReportColumn& c : columns) line += vb::RSetK(c.heading, c.width);
    return line;
}

QString reportRowLine(const QList<ReportColumn>& columns, const std::vector<double>& values) {
    QString line;
    // Values pair with columns by index, and the shorter list ends the row.
    for (int i = 0; i < columns.size() && std::size_t(i) < values.size(); ++i)
        line += vb::RSetK(fixedDecimal(vb::Format(values[std::size_t(i)], columns[i].pattern)), columns[i].width);
    return line;
}

namespace {

QString deviceLine(const Text<20>& device) { return QStringLiteral("\tDevice: ") + device.value(); }

QString testLimitLine(float testLevel) {
    return QStringLiteral("\tTest limit: ") + CStrSystem(testLevel) + QStringLiteral(" V");
}

}  // namespace

CondReportImage condCalibrationReport(const CondCalVector& vector, CondTable& table, float testLevel, int meterKind,
                                      bool interrupted, int lastIndex, const QDateTime& when) {
    const CalGrid grid{vector.StartFreq, vector.StopFreq, vector.Step, vector.StepType != 0};
    CondReportImage image;
    // lastIndex is an index, not a count. A negative one is raised to 0, so that it is not taken
    // for the -1 that asks for the whole sweep and the row list has a last frequency to read
    // below.
    image.rowFreqs = grid.points(interrupted ? std::max(lastIndex, 0) : -1);

    table.StartFreq = vector.StartFreq;
    // A sweep of 1 to 10 MHz in 1 MHz steps interrupted at index 3 leaves a table stopping at 4
    // MHz, while the report's stop line still says 10.
    table.StopFreq = interrupted ? image.rowFreqs.back() : vector.StopFreq;
    table.Step = vector.Step;
    table.TestLevel = testLevel;
    table.Device = vector.Device;
    table.StepType = vector.StepType;
    table.EnvImpedance = vector.EnvImpedance;  // the set-up's, not what the table held before
    table.Kind = vector.Kind;

    // The order here must match the order in which the row loop pushes its values, and the
    // meterKind conditions must agree in both places.
    QList<ReportColumn> columns{{QStringLiteral(" Freq. MHz"), 18, QStringLiteral(" ###0.000 ")},
                                {QStringLiteral("P.Gen.(dBm)"), 15, QStringLiteral("###0.0 ")}};
    if (meterKind == 1 || meterKind == 2)
        columns.append({QStringLiteral("Forward(dBm)"), 15, QStringLiteral("###0.0 ")});
    if (meterKind == 2) columns.append({QStringLiteral("Reverse(dBm)"), 15, QStringLiteral("###0.0 ")});

    QStringList& l = image.lines;
    l << calReportTitleLine(QStringLiteral("Conducted     "), when) << QString() << QString()
      << QStringLiteral("Calibration Parameters:")
      << frequencyParameterLine(QStringLiteral("Start Frequency: "), table.StartFreq)
      << frequencyParameterLine(QStringLiteral("Stop Frequency: "), vector.StopFreq)  // the sweep as set
      << stepParameterLine(table.Step, table.StepType != 0) << deviceLine(vector.Device) << testLimitLine(testLevel)
      << QString() << QString() << QStringLiteral("Report of full frequencies:") << columnHeaderLine(columns);
    const CalBlocks& r = vector.Readings;
    for (std::size_t i = 0; i < image.rowFreqs.size(); ++i) {
        // The table takes the stored word as it is; only the printed value is divided, so -123 is
        // shown as -12.3 dBm.
        table.Levels[i] = r[0][i];
        std::vector<double> values{double(image.rowFreqs[i]), double(r[0][i]) / 10.0};
        if (meterKind == 1 || meterKind == 2) values.push_back(double(r[14][i]) / 10.0);
        if (meterKind == 2) values.push_back(double(r[15][i]) / 10.0);
        l << reportRowLine(columns, values);
    }
    return image;
}

CondReportImage condCorrectedTableReport(const CondTable& table, const QString& sourceName, float testLevel,
                                         float genMinLevel, const QDateTime& when) {
    // The grid comes from the table's own header, so a table shortened by an interrupted
    // calibration lists just the points up to its stop.
    const CalGrid grid{table.StartFreq, table.StopFreq, table.Step, table.StepType != 0};
    CondReportImage image;
    image.rowFreqs = grid.points();
    const QList<ReportColumn> columns{{QStringLiteral(" Freq. MHz"), 15, QStringLiteral(" #####.00 ")},
                                      {QStringLiteral("Level(dBm)"), 12, QStringLiteral("####0.0# ")}};
    QStringList& l = image.lines;
    l << calReportTitleLine(QStringLiteral("Conducted     "), when) << QString()
      << QStringLiteral("Original table name: ") + sourceName << QString()
      << QStringLiteral("Calibration Parameters:\tStart Frequency: ") + CStrSystem(table.StartFreq) +
             QStringLiteral(" MHz")
      << QStringLiteral("\tStop Frequency: ") + CStrSystem(table.StopFreq) + QStringLiteral(" MHz")
      << stepParameterLine(table.Step, table.StepType != 0) << deviceLine(table.Device) << testLimitLine(testLevel)
      << QString() << QString() << QStringLiteral("Report of full frequencies:") << columnHeaderLine(columns);
    for (std::size_t i = 0; i < image.rowFreqs.size(); ++i) {
        qint16 flag = 0;
        // The decoder also hands back a flag, which the report does not print.
        const qint16 tenths = CondUnpackTableWord(table.Levels[i], flag, genMinLevel);
        l << reportRowLine(columns, {double(image.rowFreqs[i]), double(tenths) / 10.0});
    }
    return image;
}

}  // namespace tarvo::model
