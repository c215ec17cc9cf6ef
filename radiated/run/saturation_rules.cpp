/*
 * Judges a saturation point from its two power readings and builds the report's text lines, which
 * the caller writes to the file.
 */
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "radiated/run/saturation.h"

#include <QLocale>

namespace tarvo::radiated {

namespace {

QString cell(double value) { return vb::RSetK(model::fixedDecimal(vb::Format(value, QStringLiteral("##0.00"))), 10); }

}  // namespace

bool saturationPointPasses(float pc, float pt) {
    // Without this a missing Pt would pass: 45 - 0 gives a drop of 45 dB.
    auto noValue = [](float r) { return r == 0.0f || r <= -10000.0f; };
    if (noValue(pc) || noValue(pt)) return false;
    return float(pc - pt) >= SaturationPassDb;
}

// The difference is rounded to single precision as in the pass check, but printed to two decimals:
// a drop of 3.096 shows as 3.10 and still fails.
QString saturationLine(float freq, float pc, float pt) {
    const QString tab = QStringLiteral("\t");
    return cell(freq) + tab + cell(pc) + tab + QStringLiteral(" - ") + tab + cell(pt) + tab + QStringLiteral(" = ") +
           tab + cell(double(float(pc - pt)));
}

// The date follows the system locale, the time is fixed; the last unit text has 14 characters,
// hence its width of 20.
QStringList saturationHead(const QString& tableName, const QDateTime& when) {
    const QString tab = QStringLiteral("\t");
    return {tableName + QStringLiteral(": Saturation test - ") +
                QLocale::system().toString(when.date(), QLocale::ShortFormat) + QStringLiteral(" - ") +
                when.toString(QStringLiteral("HH:mm:ss")),
            vb::RSetK(QStringLiteral("Freq."), 10) + tab + vb::RSetK(QStringLiteral("Pc"), 10) + tab +
                QStringLiteral(" - ") + tab + vb::RSetK(QStringLiteral("Pt"), 10) + tab + QStringLiteral(" = ") + tab +
                vb::RSetK(QStringLiteral("Dif."), 10),
            vb::RSetK(QStringLiteral("(MHz)"), 10) + tab + vb::RSetK(QStringLiteral("(dBm)"), 10) + tab +
                QStringLiteral(" - ") + tab + vb::RSetK(QStringLiteral("(dBm)"), 10) + tab + QStringLiteral(" = ") +
                tab + vb::RSetK(QStringLiteral("(5.1dB +/-2dB)"), 20)};
}

}  // namespace tarvo::radiated
