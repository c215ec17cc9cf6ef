/*
 * Turns numbers into the texts the program shows and such texts back into numbers, with decimal
 * commas, SI prefixes, range labels and times. Several functions go through the shown text on
 * purpose, so that a calculation uses the digits the user sees and not hidden ones behind them.
 * Most work on their arguments alone; the exception is the reading line, whose five texts live in
 * one shared array that FormatFreqLevelLine overwrites at each call.
 */
#include "model/numtext.h"

#include "platform/files/vbnum.h"

#include <QLocale>
#include <cmath>

namespace tarvo::model {

// Changes the caller's text in place, and only its first comma: "1,5" becomes "1.5". Use
// fixedDecimal to leave the original alone.
QString FixDecimal(QString& text) {
    const int comma = int(text.indexOf(QLatin1Char(',')));
    if (comma >= 0) text[comma] = QLatin1Char('.');
    return text;
}

QString fixedDecimal(QString text) { return FixDecimal(text); }

float asShown(double value, const QString& format) { return numberShown(vb::Format(value, format)); }

float numberShown(const QString& text, const QString& unit) {
    QString number = text;
    if (!unit.isEmpty()) number.remove(unit);
    // The comma is changed first because Val stops at a character it cannot read: "2,5" would give
    // 2.
    return float(vb::Val(fixedDecimal(number).trimmed()));
}

QString CStrSystem(float value) {
    QString text = vb::CStrSingle(value);
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

// Cuts digits and does not round: 98.976 with 2 decimals gives 98.97. A negative count of decimals
// leaves the number whole.
QString FixDecimalSeparator(float value, qint16 decimals) {
    QString text = vb::StrSingle(value);
    // The exponent of an exponent form stays whole; only decimals are cut.
    const int e = int(text.indexOf(QLatin1Char('E')));
    const QString exponent = e >= 0 ? text.mid(e) : QString();
    QString mantissa = e >= 0 ? text.left(e) : text;
    const int point = int(mantissa.indexOf(QLatin1Char('.')));
    if (point >= 0 && decimals >= 0 && mantissa.size() - point - 1 > decimals) mantissa.truncate(point + 1 + decimals);
    return mantissa + exponent;
}

namespace {

struct PrefixRow {
    float below;  // the row holds values below this (single precision)
    double scale;
    const char* prefix;
};

QString formatWithPrefix(float x, QChar unit) {
    static const PrefixRow rows[] = {{1e-6f, 1e9, " n"}, {0.001f, 1e6, " u"}, {1.0f, 1000.0, " m"}};
    // The rows rise, so the first limit above the value picks the prefix: 0.5 passes the first
    // two, matches 1.0 and shows as 500 m. Zero takes the n row.
    for (const PrefixRow& r : rows) {
        if (x < r.below) return FixDecimalSeparator(float(double(x) * r.scale), 2) + QLatin1String(r.prefix) + unit;
    }
    return FixDecimalSeparator(x, 2) + QStringLiteral(" ") + unit;
}

float prefixFactor(QChar c) {
    switch (c.unicode()) {
        case 'p': return 1e-12f;
        case 'n': return 1e-9f;
        case 'u': return 1e-6f;
        case 'm': return 0.001f;
        default: return 1.0f;
    }
}

}  // namespace

QString CondFormatCurrent(float amperes) { return formatWithPrefix(amperes, QLatin1Char('A')); }
QString CondFormatVoltage(float volts) { return formatWithPrefix(volts, QLatin1Char('V')); }

double prefixedAsShown(double value) {
    // "98.97 m" of " 98.97 mV": the number shown, then its prefix
    const QString shown = formatWithPrefix(float(value), QLatin1Char('V')).chopped(1).trimmed();
    const qsizetype blank = shown.indexOf(QLatin1Char(' '));
    // Without a prefix there is no blank left, and left(-1) returns the whole text. For 0.098976
    // the text is "98.97 m", so the result is 98.97 / 1000 = 0.09897.
    const double number = fixedDecimal(shown.left(blank)).toDouble();
    const QString prefix = blank < 0 ? QString() : shown.mid(blank + 1);
    const double divisor = prefix == QLatin1String("n")   ? 1e9
                           : prefix == QLatin1String("u") ? 1e6
                           : prefix == QLatin1String("m") ? 1e3
                                                          : 1;
    return number / divisor;
}

std::optional<double> finiteNumber(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

float UnitFactor(const QString& unitText) {
    // The prefix is the last character but one, as in "mV"; a lone "V" has none.
    if (unitText.size() < 2) return 1.0f;
    return prefixFactor(unitText[unitText.size() - 2]);
}

float UnitFactorIn(const QString& text) {
    // The order of this list decides, not the place in the text: with both "n" and "m" present,
    // "n" wins.
    for (char c : {'n', 'p', 'u', 'm'}) {
        if (text.contains(QLatin1Char(c))) return prefixFactor(QLatin1Char(c));
    }
    return 1.0f;
}

float ParseUnitValue(const QString& rangeText) {
    // Drops the unit letter; chop(1) then drops the prefix, which must stand right before it:
    // "200mA" becomes "200m", then 200 * 0.001 = 0.2.
    QString rest = rangeText.left(rangeText.size() - 1);
    double factor = 1.0;
    if (rest.contains(QLatin1Char('u'))) {
        rest.chop(1);
        factor = 1e-6;
    } else if (rest.contains(QLatin1Char('m'))) {
        rest.chop(1);
        factor = 0.001;
    }
    return float(vb::Val(rest) * factor);
}

QString UnitPrefixOf(float value) {
    if (value < 0.001f) return QStringLiteral("u");
    if (value < 1.0f) return QStringLiteral("m");
    return {};
}

// Finds the first step of 1, 2, 3, 5, 7 strictly above the value within its decade. For 0.25 the
// decade is 0.1 and 0.3 is the first above it; 0.2 itself also moves up to 0.3. Above the 7 step
// the result is ten times the decade, so 0.8 gives 1, and no result exceeds 10.
float RangeValueOf(float value) {
    static const float decades[][2] = {{1e-5f, 1e-6f},  {1e-4f, 1e-5f}, {0.001f, 1e-4f},
                                       {0.01f, 0.001f}, {0.1f, 0.01f},  {1.0f, 0.1f}};
    float d = 1.0f;
    for (const auto& row : decades) {
        if (value < row[0]) {
            d = row[1];
            break;
        }
    }
    for (int k : {1, 2, 3, 5, 7}) {
        const float full = float(k) * d;
        if (value / full < 1.0f) return full;
    }
    return 10.0f * d;
}

QString RangeLabelOf(float value) {
    struct Row {
        float threshold;
        bool inclusive;
        const char* label;
    };
    // Limits must stay in rising order, as the first match wins. Most lie just above the nominal
    // range, so 0.2 still gets "200m", where RangeValueOf would move up to 0.3.
    static const Row rows[] = {
        {0.00001f, true, "10u"},   {0.00002f, true, "20u"},   {0.00003f, true, "30u"},   {0.00005f, true, "50u"},
        {0.00007f, true, "70u"},   {0.00011f, false, "100u"}, {0.00021f, false, "200u"}, {0.00031f, false, "300u"},
        {0.00051f, false, "500u"}, {0.00071f, false, "700u"}, {0.00101f, false, "1m"},   {0.00201f, false, "2m"},
        {0.00301f, false, "3m"},   {0.00501f, false, "5m"},   {0.00701f, false, "7m"},   {0.01001f, false, "10m"},
        {0.02001f, false, "20m"},  {0.03001f, false, "30m"},  {0.05001f, false, "50m"},  {0.07001f, false, "70m"},
        {0.10001f, false, "100m"}, {0.20001f, false, "200m"}, {0.30001f, false, "300m"}, {0.50001f, false, "500m"},
        {0.70001f, false, "700m"}, {1.00001f, false, "1"},    {2.00001f, false, "2"},    {3.00001f, false, "3"},
        {5.00001f, false, "5"},    {7.00001f, false, "7"},    {10.00001f, false, "10"},  {20.00001f, false, "20"},
        {30.00001f, false, "30"},  {50.00001f, false, "50"},  {70.00001f, false, "70"},
    };
    for (const Row& r : rows) {
        if (r.inclusive ? value <= r.threshold : value < r.threshold) return QLatin1String(r.label);
    }
    return QStringLiteral("100");
}

QString SecondsToHms(float seconds) {
    const double whole = std::nearbyint(double(seconds));
    const qint64 h = qint64(whole) / 3600;
    // Rounded before the division, so 59.6 s carries into the minute and gives 00:01:00, in step
    // with the seconds below. 3725.4 gives 01:02:05.
    const qint64 m = qint64(std::nearbyint(double(seconds) - 3600.0 * double(h))) / 60;
    const qint64 s = qint64(whole) % 60;
    auto two = [](qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

// The result is in mA: "250 uA" gives 0.25 and "2.5 A" gives 2500. Plain amperes need the blank
// before the "A"; a text with no known unit gives 0.
float AutoParseCurrent(const QString& text) {
    const QString t = fixedDecimal(text);
    const double n = vb::Val(t);
    if (t.contains(QLatin1String("mA"))) return float(n);
    if (t.contains(QLatin1String("uA"))) return float(n / 1000.0);
    if (t.contains(QLatin1String("nA"))) return float(n / 1e6);
    if (t.contains(QLatin1String("pA"))) return float(n / 1e9);
    if (t.contains(QLatin1String(" A"))) return float(n * 1000.0);
    return 0.0f;
}

QString StripExtension(const QString& name) {
    // Only the last dot counts: "a.b.fac" gives "a.b".
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? name : name.left(dot);
}

// Returns the shared array itself, so a reference kept by a caller shows the next line's texts
// once they are formatted.
std::array<QString, 5>& ReadingTexts() {
    static std::array<QString, 5> texts;
    return texts;
}

void FormatFreqLevelLine(float freqMHz, float levelDbm, float r1, float r2, float r3, const QString& u1,
                         const QString& u2, const QString& u3) {
    auto& t = ReadingTexts();
    // The values are Singles: formatted from their 7 significant digits, so a
    // reading of 2.675 shows "2.68", as the meter's own text has it.
    t[0] = fixedDecimal(vb::FormatSingle(freqMHz, QStringLiteral("###0.000"))) + QStringLiteral(" MHz");
    t[1] = fixedDecimal(vb::FormatSingle(levelDbm, QStringLiteral("###0.00"))) + QStringLiteral(" dBm");
    const float readings[3] = {r1, r2, r3};
    const QString* units[3] = {&u1, &u2, &u3};
    for (int i = 0; i < 3; ++i) {
        // NoReading is matched exactly, so it must be passed on unchanged; its dashes carry no
        // unit.
        t[i + 2] = readings[i] == NoReading ? QStringLiteral("-----")
                                            : fixedDecimal(vb::FormatSingle(readings[i], QStringLiteral("###0.00"))) +
                                                  QLatin1Char(' ') + *units[i];
    }
}

}  // namespace tarvo::model
