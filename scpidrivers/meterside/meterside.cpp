/*
 * Serves a meter to its client as a small table of named texts, and holds the parsing and
 * formatting of those texts. A client's write reaches pokeItem(), and a write to TxtExpander also
 * runs command(), which calls the instrument and puts the result and status back into the table
 * for the client to read. serveMeter() ties the table to the exchange server and runs the event
 * loop until the program quits. The start switches are parsed beforehand, since the table's
 * constructor needs them.
 */
#include "scpidrivers/meterside/meterside.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tarvo::meterside {

namespace {

// The constructor enters all of these with empty texts, so hasItem() knows them before any command
// has run.
const QStringList ItemNames{QStringLiteral("TxtExpander"), QStringLiteral("TxtLevel"), QStringLiteral("TxtSensor"),
                            QStringLiteral("TxtFreq"),     QStringLiteral("TxtOK"),    QStringLiteral("TxtW"),
                            QStringLiteral("TxtStatus")};

// Every access to items_ goes through this, which makes item names independent of case.
QString key(const QString& item) { return item.toLower(); }

// The number after a command word ("GETVALUE 80.500" -> 80.5); nothing when there is none.
std::optional<double> argumentOf(const QString& word, qsizetype length) {
    // A decimal comma is taken as a point: "80,5" gives 80.5. A comma is therefore no thousands
    // separator, and "1,000" gives 1.
    const QString rest = word.mid(length).trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = rest.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

// Each switch is searched for anywhere in the text, so their order does not matter; one that is
// absent leaves its field at the default.
StartSwitches parseStartSwitches(const QString& switches) {
    StartSwitches s;
    s.info = switches.contains(QLatin1String("/INFO"), Qt::CaseInsensitive);
    // The list ends at the first blank and empty entries are skipped: "/sn=a1||b2" gives A1 and
    // B2.
    static const QRegularExpression sn(QStringLiteral("/sn=(\\S*)"), QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = sn.match(switches); m.hasMatch())
        for (const QString& serial : m.captured(1).split(QLatin1Char('|'), Qt::SkipEmptyParts))
            s.serials << serial.toUpper();
    // At most four digits are captured, so toInt() cannot overflow.
    static const QRegularExpression com(QStringLiteral("COM=(\\d{1,4})"), QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = com.match(switches); m.hasMatch()) s.comPort = m.captured(1).toInt();
    static const QRegularExpression bus(QStringLiteral("/BUS=\\s*([A-Za-z0-9]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = bus.match(switches); m.hasMatch()) s.bus = m.captured(1).toUpper();
    static const QRegularExpression model(QStringLiteral("/model=(?:\"([^\"]*)\"|(\\S+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Group 1 has a start only when the quoted form matched; otherwise the name is in group 2,
    // which ends at a blank.
    if (const QRegularExpressionMatch m = model.match(switches); m.hasMatch())
        s.model = m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
    return s;
}

// The counterpart of the /model= pattern in parseStartSwitches(): a name with a blank needs the
// quotes, or it would be cut at the blank when read back.
QString modelSwitch(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    const bool blanks = fileName.contains(QLatin1Char(' '));
    return QStringLiteral("/model=") + (blanks ? QLatin1Char('"') + fileName + QLatin1Char('"') : fileName);
}

QString switchText(const QStringList& arguments) {
    QStringList switches;
    for (const QString& a : arguments) {
        // Arguments from "--" on are not switches: "/INFO", "--", "x" gives "/INFO".
        if (a == QLatin1String("--")) break;
        switches << a;
    }
    return switches.join(QLatin1Char(' '));
}

MeterItems::MeterItems(MeterInstrument& instrument, const StartSwitches& start)
    : instrument_(instrument), info_(start.info) {
    for (const QString& item : ItemNames) items_[key(item)] = QString();
    items_[key(QStringLiteral("TxtSensor"))] = start.serials.join(QLatin1Char('|'));
    // The capabilities are in place before the first request; in this mode command() never asks
    // the instrument for anything but its exit.
    if (info_) items_[key(QStringLiteral("TxtExpander"))] = instrument_.capabilityReply();
}

bool MeterItems::hasItem(const QString& item) const { return items_.contains(key(item)); }

QString MeterItems::itemText(const QString& item) const {
    const QString text = items_.value(key(item));
    log(QStringLiteral("REQUEST"), {item, text});
    return text;
}

// Only stores, without running a command, so an answer can be written to TxtExpander without being
// taken for a new command.
void MeterItems::setText(const QString& item, const QString& text) { items_[key(item)] = text; }

void MeterItems::pokeItem(const QString& item, const QString& text) {
    log(QStringLiteral("POKE"), {item, text});
    // Stored before the command runs, so that the answer replaces it; a word command() does not
    // know stays there as poked.
    setText(item, text);
    if (key(item) == QLatin1String("txtexpander")) command(text);
}

void MeterItems::showStatus(const QString& status, const QString& statusText) {
    setText(QStringLiteral("TxtOK"), status);
    setText(QStringLiteral("TxtStatus"), statusText);
}

void MeterItems::answer(const Answer& a) {
    showStatus(a.status, a.statusText);
    setText(QStringLiteral("TxtExpander"), a.text);
}

void MeterItems::command(const QString& text) {
    const QString word = text.trimmed().toUpper();
    if (word == QLatin1String("EXIT")) {
        log(QStringLiteral("EXIT"));
        // The instrument is closed before the quit is requested. server_ is set only by
        // serveMeter(), hence the test.
        instrument_.exiting();
        if (server_) server_->quitAfterReply(0);
        return;
    }
    if (info_) return;  // started for its capabilities: only "EXIT" counts
    if (word == QLatin1String("CHKDEVICE")) {
        answer(instrument_.checkDevice());
    } else if (word == QLatin1String("GETVALUE") || word.startsWith(QLatin1String("GETVALUE "))) {
        // 8 is the length of "GETVALUE". Without a usable number the reading is taken at the
        // frequency as it stands.
        const Reading r = instrument_.reading(argumentOf(word, 8));
        setText(QStringLiteral("TxtLevel"), r.reply);
        setText(QStringLiteral("TxtW"), r.reply);
        showStatus(r.status, r.statusText);
        // "OK" stands here even for a failed reading: the error text is then in TxtLevel and TxtW,
        // and TxtOK has the status.
        setText(QStringLiteral("TxtExpander"), QStringLiteral("OK"));
        log(QStringLiteral("READING"), {r.reply, r.status});
    } else if (word.startsWith(QLatin1String("FREQ "))) {
        // Shows the frequency asked for, even if it is then refused. A bare "FREQ" never gets
        // here, as trimming removes the blank the test needs.
        setText(QStringLiteral("TxtFreq"), word.mid(5).trimmed());
        const std::optional<double> mhz = argumentOf(word, 5);
        answer(mhz ? instrument_.setFrequency(*mhz) : Answer{QStringLiteral("Error - 300"), QStringLiteral("300")});
    } else if (word.startsWith(QLatin1String("SOFFT "))) {
        answer(instrument_.setSwitchOff(argumentOf(word, 6).value_or(0)));
    }
}

int serveMeter(const QString& programName, MeterItems& items, QString* error, const std::function<void()>& started) {
    exchange::Server server(programName, QStringLiteral("FORM1"), &items);
    items.setServer(&server);
    if (!server.start(error)) return 1;
    if (started) started();
    const int code = QCoreApplication::exec();
    // The server ends with this function while the items belong to the caller.
    items.setServer(nullptr);
    return code;
}

ScaledPower scaledPower(double watts, PowerUnit unit) {
    struct Step {
        PowerUnit unit;
        double factor;
        const char* text;
    };
    static const Step steps[] = {{PowerUnit::NanoWatt, 1e9, "nW"},
                                 {PowerUnit::MicroWatt, 1e6, "uW"},
                                 {PowerUnit::MilliWatt, 1e3, "mW"},
                                 {PowerUnit::Watt, 1, "W"}};
    // Picks the largest unit that keeps the number at 1 or more: 0.0025 W becomes 2.5 mW. Anything
    // below 1e-6 W, zero and negatives included, is given in nW.
    if (unit == PowerUnit::Auto)
        unit = watts >= 1      ? PowerUnit::Watt
               : watts >= 1e-3 ? PowerUnit::MilliWatt
               : watts >= 1e-6 ? PowerUnit::MicroWatt
                               : PowerUnit::NanoWatt;
    for (const Step& s : steps)
        if (s.unit == unit) return {watts * s.factor, QString::fromLatin1(s.text)};
    return {watts, QStringLiteral("W")};
}

QString fiveDigits(double v) {
    const double size = std::fabs(v);
    // Zero and infinity have no usable logarithm and count as magnitude 0. Otherwise 123.456 has
    // magnitude 2, leaving 2 decimals: "123.46". From 10000 up no decimals remain.
    const double magnitude = size > 0 && std::isfinite(size) ? std::floor(std::log10(size)) : 0;
    return QString::number(v, 'f', int(std::clamp(4 - magnitude, 0.0, 12.0)));
}

QString fieldText(double vpm) { return QString::number(vpm, 'f', 2) + QStringLiteral(" V/m"); }

QString powerText(double watts) {
    const ScaledPower s = scaledPower(watts);
    return fiveDigits(s.value) + QLatin1Char(' ') + s.unit;
}

QString dbmText(double dbm) { return QString::number(dbm, 'f', 2); }

QString readingText(double value, const QString& unit) {
    // Up to 12 significant digits without trailing zeros, so a counter's long reading is not
    // rounded to the default six.
    const QString number = QString::number(value, 'g', 12);
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

// Undoes readingText() for one channel: "12.5 mV" gives 12.5 and "mV". An error text such as
// "Error - 300" gives nothing, as its first word is no number.
std::optional<ReadingValue> parseReadingText(const QString& text) {
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    bool ok = false;
    const double value = t.left(blank < 0 ? t.size() : blank).toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return ReadingValue{value, blank < 0 ? QString() : t.mid(blank + 1).trimmed()};
}

QString joinChannels(const QStringList& pieces) { return pieces.join(QLatin1Char('|')); }

// Semicolons part the three groups and commas the values within: buses A and B, 80 to 1000 MHz and
// levels -30 to 20 give "A,B;80,1000;-30,20".
QString capabilityText(const QStringList& buses, double lowMhz, double highMhz, double lowLevel, double highLevel) {
    auto pair = [](double a, double b) { return QString::number(a) + QLatin1Char(',') + QString::number(b); };
    return buses.join(QLatin1Char(',')) + QLatin1Char(';') + pair(lowMhz, highMhz) + QLatin1Char(';') +
           pair(lowLevel, highLevel);
}

}  // namespace tarvo::meterside
