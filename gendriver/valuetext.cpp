/*
 * Turns item texts into numbers and numbers into texts through the vb number helpers, so that
 * reading and writing follow the same rules.
 */
#include "gendriver/valuetext.h"

#include "platform/files/vbnum.h"

#include <QRegularExpression>

#include <cmath>

namespace tarvo::gendriver {

QString commaToPoint(const QString& text) {
    QString out = text;
    const qsizetype comma = out.indexOf(QLatin1Char(','));
    if (comma >= 0) out[comma] = QLatin1Char('.');
    return out;
}

QString stripNul(const QString& text) {
    QString out = text;
    out.remove(QChar(0));
    return out;
}

double readNumber(const QString& text) { return vb::Val(text); }

std::optional<double> numberOnly(const QString& text) {
    // The exponent letter may be D as well as E. A point needs a digit on one side at least: "5."
    // and ".5" pass, "." does not.
    static const QRegularExpression number(
        QStringLiteral("^[ \\t]*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eEdD][+-]?[0-9]+)?[ \\t]*$"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    return vb::Val(text);
}

int roundHalfEven16(double value) {
    // NaN has no nearest whole number, so it is answered here, before the conversion.
    if (std::isnan(value)) return 0;
    return vb::CInt(value);
}

QString singleText(float value) { return vb::CStrSingle(value); }

QString levelText(float value) { return vb::FormatSingle(value, QStringLiteral("##.0")) + QLatin1String(" dBm"); }

}  // namespace tarvo::gendriver
