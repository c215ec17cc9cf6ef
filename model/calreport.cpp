#include "model/calreport.h"

#include "platform/files/programfolder.h"

#include <QLocale>

namespace tarvo::model {

std::vector<float> calibrationRowFreqs(float start, float stop, float step, bool percent, int lastIndex) {
    std::vector<float> rows;
    float f = start;
    // A grid that never climbs (no step) ends after its first row, as a sweep on it would.
    const bool climbs = step > 0 && start > 0;
    for (int i = 0; i < 1701; ++i) {
        const bool last = f >= stop || !climbs || (lastIndex >= 0 && i >= lastIndex);
        rows.push_back(f >= stop ? stop : f);
        if (last) break;
        f = percent ? f + f * step * 0.01f : f + step;
    }
    return rows;
}

QString rset(const QString& text, int width) {
    if (text.size() >= width) return text.left(width);
    return QString(width - text.size(), QLatin1Char(' ')) + text;
}

QString calibrationReportPath(const QString& tableName, const QDate& date, const QString& timeText) {
    QString name = QStringLiteral("\\Reports\\") + tableName.trimmed() + QLatin1Char(' ') +
                   QLocale().toString(date, QLocale::ShortFormat) + QLatin1Char(' ') + timeText;
    for (QChar c : {QLatin1Char('.'), QLatin1Char('/'), QLatin1Char(':')}) name.replace(c, QLatin1Char('_'));
    return files::programPath(name + QStringLiteral(".WHL"));
}

QString timeHms(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

QString systemTimeText(const QTime& time) {
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));  // no time zone in a file name
    return QLocale().toString(time, format.trimmed());
}

QString reportDateTime(const QDateTime& when) {
    return QStringLiteral("Date: ") + when.date().toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral("   ") +
           QStringLiteral("Time: ") + timeHms(when.time());
}

bool writeCalibrationReport(const QString& path, const QStringList& lines, files::FileError* err) {
    return files::writeTextLines(path, lines, err);
}

}  // namespace tarvo::model
