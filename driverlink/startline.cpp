/*
 * Builds the text and the argument list with which a driver program is started. startSwitches
 * writes port and address as text, lets the rule choose one table function, and puts the driver
 * name's trailing blanks before its result. The tables look for model words in the driver name and
 * the first match wins, so the order of their tests matters; a table can also answer that no
 * program is started. startArguments and startLineText then join the switches with the own
 * arguments.
 */
#include "driverlink/startline.h"

#include <cmath>

namespace tarvo::driverlink {

namespace {

bool hasAny(const QString& name, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (hasModelWord(name, QString::fromLatin1(w))) return true;
    return false;
}

bool endsWithBlank(const QString& s) { return !s.isEmpty() && s.back() == QLatin1Char(' '); }

// Returns the trailing blanks alone: three for a name padded by three, nothing for an unpadded
// name, the whole text for a name of blanks.
QString fillerOf(const QString& name) {
    int end = static_cast<int>(name.size());
    while (end > 0 && name.at(end - 1) == QLatin1Char(' ')) --end;
    return name.mid(end);
}

struct Pieces {
    QString bus, port, address;
};

// The serial-number switch of the conducted and automotive power meters and of the radiated links that
// take the settings field: no leading blank after a padded name.
QString snSwitchPadded(const StartLineInput& in) {
    // With serial numbers 12|13 the caller's text ends in ";/sn=12|13 " for a padded name and in
    // "; /sn=12|13 " for an unpadded one.
    return (endsWithBlank(in.driverName) ? QStringLiteral("/sn=") : QStringLiteral(" /sn=")) + in.serialNumbers +
           QStringLiteral(" ");
}

// The radiated instrument link tests the last character of the program path instead, and then leaves
// out the closing blank.
QString snSwitchInstrument(const StartLineInput& in) {
    return endsWithBlank(in.driverName) ? QStringLiteral(" /sn=") + in.serialNumbers
                                        : QStringLiteral(" /sn=") + in.serialNumbers + QStringLiteral(" ");
}

std::optional<QString> generatorSwitches(const StartLineInput& in, const Pieces& p, const QString& tail) {
    // Bus USB, port 3 and address 5 give " /BUS=USB; COM=3 IEEE=5" here and " /BUS=USB; IEEE=5"
    // for other drivers, each followed by the rule's tail.
    if (hasModelWord(in.driverName, QStringLiteral("Tarvo")))
        return " /BUS=" + p.bus + "; COM=" + p.port + " IEEE=" + p.address + tail;
    return " /BUS=" + p.bus + "; IEEE=" + p.address + tail;
}

std::optional<QString> condPowerMeter(const StartLineInput& in, const Pieces& p) {
    const QString& n = in.driverName;
    // A name without one of these words starts no program, while the automotive table below gives
    // such a name a plain IEEE line.
    if (!hasAny(n, {"Tarvo", "M41", "M42", "RSNRPZ92", "RSNRP6A"})) return std::nullopt;
    if (hasModelWord(n, "M41")) return " /BUS=" + p.bus + "; COM=" + p.port + " ";
    if (hasAny(n, {"M42", "RSNRPZ92", "RSNRP6A"})) return " /BUS=" + p.bus + ";" + snSwitchPadded(in);
    return std::nullopt;
}

std::optional<QString> autoPowerMeter(const StartLineInput& in, const Pieces& p) {
    const QString& n = in.driverName;
    if (!hasAny(n, {"Tarvo", "M41", "M42"})) return " /BUS=" + p.bus + "; IEEE=" + p.address + " ";
    if (hasModelWord(n, "M41")) return " /BUS=" + p.bus + "; COM=" + p.port + " ";
    if (hasModelWord(n, "M42")) return " /BUS=" + p.bus + ";" + snSwitchPadded(in);
    return std::nullopt;
}

std::optional<QString> autoFieldMeter(const StartLineInput& in, const Pieces& p) {
    const QString& n = in.driverName;
    const QString head = " /BUS=" + p.bus + ";";
    // Names outside these three families leave here, so a K number counts just for a name that
    // also holds one of the words.
    if (!hasAny(n, {"Tarvo", "Lzb", "Hx75"})) return head + " IEEE=" + p.address + " /Service ";
    if (hasModelWord(n, "K81")) return head + " COM=" + p.port + " ";
    if (hasModelWord(n, "K79")) return head + " IEEE=" + p.address + "COM=" + p.port + " ";
    // "Lz" also matches each name with "Lzb", so K81 and K79 must be tested before it; after it
    // their own lines could not be reached for such a name.
    if (hasAny(n, {"K77", "Lz"})) return head + " IEEE=0 COM=" + p.port + " ";
    if (hasModelWord(n, "Hx75")) return head + " COM=" + p.port + " /Service ";
    return std::nullopt;
}

std::optional<QString> radMeter(const StartLineInput& in, const Pieces& p) {
    const QString& n = in.driverName;
    const QString head = " /BUS=" + p.bus + ";";
    if (!hasAny(n, {"Tarvo", "M41", "Lzb", "M42", "Hx75"})) return head + " IEEE=" + p.address + " ";
    if (hasModelWord(n, "K81")) return head + " COM=" + p.port + " ";
    if (hasModelWord(n, "K79")) {
        // With address 5 and port 3 the second power meter gets ";IEEE=5COM=3 " and the other two
        // radiated rules get "; IEEE=5COM=3 ".
        const QString ieee = in.rule == StartRule::RadPowerMeter2 ? QStringLiteral("IEEE=") : QStringLiteral(" IEEE=");
        return head + ieee + p.address + "COM=" + p.port + " ";
    }
    if (hasAny(n, {"K77", "Lz"})) return head + " IEEE=0 COM=" + p.port + " ";
    if (hasModelWord(n, "M41")) return head + " COM=" + p.port + " ";
    if (hasModelWord(n, "M42"))
        return head + (in.rule == StartRule::RadMeterInstrument ? snSwitchInstrument(in) : snSwitchPadded(in));
    if (hasModelWord(n, "Hx75")) return head + " COM=" + p.port + " ";
    // Reached by a name that holds "Tarvo" but none of the model words above.
    return std::nullopt;
}

}  // namespace

bool hasModelWord(const QString& name, const QString& word) { return name.contains(word, Qt::CaseInsensitive); }

QString startNumber(double value) {
    // The finite test and the bound keep the cast to a 64-bit integer defined. 5.0 is written "5",
    // 5.5 stays "5.5", and 12.345678 is cut to seven digits, "12.34568".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 7);
}

std::optional<QString> startSwitches(const StartLineInput& in) {
    // The bus text goes in with its filler, so "USB  " yields " /BUS=USB  ;".
    const Pieces p{in.busType, startNumber(in.comPort), startNumber(in.busAddress)};
    std::optional<QString> switches;
    switch (in.rule) {
        case StartRule::Generator: switches = generatorSwitches(in, p, QStringLiteral(" /service ")); break;
        case StartRule::RadGenerator: switches = generatorSwitches(in, p, QStringLiteral(" ")); break;
        case StartRule::CondPowerMeter: switches = condPowerMeter(in, p); break;
        case StartRule::AutoPowerMeter: switches = autoPowerMeter(in, p); break;
        case StartRule::AutoFieldMeter: switches = autoFieldMeter(in, p); break;
        case StartRule::RadMeter:
        case StartRule::RadMeterInstrument:
        case StartRule::RadPowerMeter2: switches = radMeter(in, p); break;
    }
    if (!switches) return std::nullopt;
    return fillerOf(in.driverName) + *switches;
}

QStringList startArguments(const QString& switches, const QStringList& ownArguments) {
    QStringList args{switches, QStringLiteral("--")};
    args += ownArguments;
    return args;
}

QString startLineText(const QString& programPath, const QString& switches, const QStringList& ownArguments) {
    // No separator is needed after the path, because the switch text begins with a blank. The "--"
    // of startArguments does not appear in this text.
    return programPath + switches + ownArguments.join(QLatin1Char(' '));
}

}  // namespace tarvo::driverlink
