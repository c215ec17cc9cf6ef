#include "gendriver/valuetext.h"

#include "platform/files/vbnum.h"

#include <charconv>
#include <cmath>

namespace tarvo::gendriver {

QString commaToPoint(const QString& text)
{
    QString out = text;
    const qsizetype comma = out.indexOf(QLatin1Char(','));
    if (comma >= 0)
        out[comma] = QLatin1Char('.');
    return out;
}

QString stripNul(const QString& text)
{
    QString out = text;
    out.remove(QChar(0));
    return out;
}

double readNumber(const QString& text)
{
    return vb::Val(text);
}

int roundHalfEven16(double value)
{
    if (std::isnan(value))
        return 0;
    return vb::CInt(value);
}

QString singleText(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    return text.toUpper(); // exponent, if ever, as "E"
}

QString levelText(float value)
{
    const double tenths = std::round(double(value) * 10.0); // halves away from zero
    const bool negative = tenths < 0;
    const long long magnitude = std::llabs((long long)tenths);
    const long long whole = magnitude / 10;
    const long long decimal = magnitude % 10;
    QString text;
    if (negative)
        text += QLatin1Char('-');
    if (whole != 0)
        text += QString::number(whole);
    text += QLatin1Char('.') + QString::number(decimal) + QLatin1String(" dBm");
    return text;
}

} // namespace tarvo::gendriver
