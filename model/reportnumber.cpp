#include "model/reportnumber.h"

#include "model/keyedtext.h"
#include "platform/files/programfolder.h"

namespace tarvo::model {

namespace {

struct Counter {
    int year = 0;
    int last = -1;
};

bool wholeNumber(const QString& v, int least, int& into, QString& why) {
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok || n < least) {
        why = QStringLiteral("\"%1\" is not a whole number from %2").arg(v).arg(least);
        return false;
    }
    into = n;
    return true;
}

const std::vector<KeyRule<Counter>> kRules = {
    {"Year", false, [](const QString& v, Counter& c, QString& why) { return wholeNumber(v, 1, c.year, why); }},
    {"Last", false, [](const QString& v, Counter& c, QString& why) { return wholeNumber(v, 0, c.last, why); }},
};

}  // namespace

QString reportCounterPath() { return files::programPath(QStringLiteral("\\Reports\\ReportNumber.txt")); }

QString reportNumberText(const QString& prefix, int year, int sequence) {
    return QStringLiteral("%1-%2-%3").arg(prefix).arg(year).arg(sequence, 4, 10, QLatin1Char('0'));
}

ReportNumber nextReportNumber(const QString& prefix, int year, const QString& counterPath) {
    Counter c;
    QString problem;
    bool missing = false;
    const std::optional<QByteArray> bytes = readKeyedFile(counterPath, problem, &missing);
    if (!missing) {
        if (!bytes) return {{}, problem};
        problem = readKeyedText(*bytes, files::resolveNoCase(counterPath), kRules, c);
        // written whole, the counter always holds both and ends with its line end: anything less was cut
        if (problem.isEmpty() && (c.year == 0 || c.last < 0 || !bytes->endsWith("\r\n")))
            problem =
                QStringLiteral("%1: it is not whole (its year, its last number and its line end)").arg(counterPath);
        if (!problem.isEmpty())
            return {{},
                    problem + QStringLiteral("; no report number is given until the counter file is mended (its "
                                             "last number and year as they were)")};
    }
    // a year behind the counter's (a clock set back) keeps counting in the counter's year
    const int y = std::max(year, c.year);
    const int next = y == c.year ? c.last + 1 : 1;
    const QByteArray text = keyedTextBytes(QStringLiteral("; Tarvo Fendra report numbers: the last given"),
                                           {{"Year", QString::number(y)}, {"Last", QString::number(next)}});
    files::FileError err;
    if (!files::writeFileWhole(counterPath, text, &err))
        return {{}, QStringLiteral("The report-number counter %1 cannot be written: %2").arg(counterPath, err.text())};
    return {reportNumberText(prefix, y, next), {}};
}

}  // namespace tarvo::model
