#pragma once
// Driver start lines. A start line is the program path, the switch text, then the test program's own
// command line. The switch text travels as ONE argument (blanks and padding kept); then comes "--" and
// each of the test program's own arguments as an argument of its own, so a forwarded argument can never
// act as a driver switch.

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo::driverlink {

// Which rule table builds the line.
enum class StartRule {
    Generator,           // conducted and automotive generators: ends with " /service "
    RadGenerator,        // radiated generators: ends with a single blank
    CondPowerMeter,      // conducted power meter
    AutoPowerMeter,      // automotive power meter
    AutoFieldMeter,      // automotive field meter
    RadMeter,            // radiated meter 1 linked from the settings (the padded field)
    RadMeterInstrument,  // radiated meter 1 linked from a chosen instrument (window driver test)
    RadPowerMeter2,      // radiated second power meter
};

struct StartLineInput {
    StartRule rule = StartRule::Generator;
    QString driverName;  // as passed to the link procedure (a settings field keeps its filler blanks)
    QString busType;     // as stored ("USB  " in a settings field)
    int comPort = 0;
    double busAddress = 0;
    QString serialNumbers;  // the chosen power meter's channel serial numbers joined by "|"
};

// The switch text between the program path and the own command line, or nothing when the rules start
// no program. The filler blanks of a padded driver name come first, since they stand between the
// program path and the first switch.
std::optional<QString> startSwitches(const StartLineInput& in);

// The argument list of the process: the switch text, then "--" and the own arguments unchanged.
QStringList startArguments(const QString& switches, const QStringList& ownArguments);

// The line as one text (program path, switches, own arguments joined by blanks): what a log shows.
QString startLineText(const QString& programPath, const QString& switches, const QStringList& ownArguments);

// True when `name` holds `word`. Driver names are stored upper-cased by the instrument dialog, so a
// model word is found whatever its case.
bool hasModelWord(const QString& name, const QString& word);

// A number as a start line writes it: decimal, no leading blank, no decimals for a whole number.
QString startNumber(double value);

}  // namespace tarvo::driverlink
