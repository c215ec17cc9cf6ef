#pragma once
// The times of day a test's report states, for the tests that hold a note or an end against the run's last
// entry.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tarvo::testsupport {

// The times of day a report's blocks state, in the order they stand: each event block's ("Event log n1 - Time:
// 12:34:56"), and its end block's, with whether that stands after every event block.
struct ReportTimes {
    QStringList events;
    QString end;
    bool endLast = false;
};

inline ReportTimes timesIn(const QString& report) {
    static const QRegularExpression event(QStringLiteral("Event log n\\d+ - Time: (\\d\\d:\\d\\d:\\d\\d)"));
    static const QRegularExpression end(QStringLiteral("End Test - Time: (\\d\\d:\\d\\d:\\d\\d)"));
    ReportTimes t;
    qsizetype lastEvent = -1;
    for (auto m = event.globalMatch(report); m.hasNext();) {
        const QRegularExpressionMatch one = m.next();
        t.events << one.captured(1);
        lastEvent = one.capturedStart();
    }
    const QRegularExpressionMatch e = end.match(report);
    t.end = e.captured(1);
    t.endLast = e.hasMatch() && e.capturedStart() > lastEvent;
    return t;
}

}  // namespace tarvo::testsupport
