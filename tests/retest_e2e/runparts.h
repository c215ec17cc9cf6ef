#pragma once
// How the re-test tests read a report of several runs and its PDF, independently of the program's own reading:
// each run's lines (a run begins at each header), the files a run's lines name, and a PDF's text in its runs'
// parts.
#include "model/results.h"
#include "model/testending.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tarvo::retest {

// The run begun after `after` (the end of the run before) has measured `points` points.
inline bool measuredSince(const QDateTime& after, std::size_t points) {
    const model::RunResults& r = model::theResults();
    return !r.events().empty() && r.events().front().at.time > after && r.points().size() >= points;
}

// The lines of each run of a report's text: a run begins at each header.
inline QStringList runTextsOf(const QString& reportText) {
    QStringList runs;
    for (const QString& line : reportText.split(QLatin1Char('\n'))) {
        if (line.contains(model::kReportHeaderMark) || runs.isEmpty()) runs << QString();
        runs.last() += line + QLatin1Char('\n');
    }
    return runs;
}

// The file a run's lines name after `what` ("its results", "its facts"), in Reports beside the report; the
// report's first run names its files in the line after its end, once a run is appended.
inline QString namedIn(const QString& runText, const QString& what, const QString& report) {
    const QRegularExpression named(what + QStringLiteral(" \"([^\"]+)\""));
    const QRegularExpressionMatch m = named.match(runText);
    return m.hasMatch() ? QFileInfo(report).absolutePath() + QLatin1Char('/') + m.captured(1) : QString();
}

// The rows of the results table of a run's part of the PDF (its layout text): the lines from its "Results" to
// its "Events" that begin with a number.
inline int resultRowsIn(const QString& part) {
    static const QRegularExpression heading(QStringLiteral("^\\f?\\s*Results$"), QRegularExpression::MultilineOption);
    const qsizetype from = part.indexOf(heading);
    const qsizetype to = part.indexOf(QStringLiteral("Events"), from);
    if (from < 0 || to < 0) return -1;
    static const QRegularExpression row(QStringLiteral("^\\f?\\s*\\d+\\.\\d\\s+\\S"),
                                        QRegularExpression::MultilineOption);
    int rows = 0;
    for (auto it = row.globalMatch(part.mid(from, to - from)); it.hasNext(); it.next()) ++rows;
    return rows;
}

// An event row at `time` (HH:mm:ss) in a PDF's layout text: the line begins with it.
inline bool holdsEventAt(const QString& layout, const QString& time) {
    return !time.isEmpty() &&
           layout.contains(QRegularExpression(QStringLiteral("^\\f?\\s*%1\\s").arg(QRegularExpression::escape(time)),
                                              QRegularExpression::MultilineOption));
}

// A PDF's text in its runs' parts: from each "Run i of n" heading to the next, the last to the signatures.
inline QStringList runPartsOf(const QString& text, int runs) {
    QStringList parts;
    qsizetype from = -1;
    for (int i = 1; i <= runs + 1; ++i) {
        const QRegularExpression heading(QStringLiteral("^\\f?\\s*Run %1 of %2$").arg(i).arg(runs),
                                         QRegularExpression::MultilineOption);
        const qsizetype at =
            i <= runs ? text.indexOf(heading, from + 1) : text.indexOf(QStringLiteral("Authorisation"));
        if (at <= from) return parts;
        if (from >= 0) parts << text.mid(from, at - from);
        from = at;
    }
    return parts;
}

}  // namespace tarvo::retest
