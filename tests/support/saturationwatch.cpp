/*
 * Finds one chosen moment of a saturation test from what the bench has logged, and presses there
 * once. The watch puts itself in front of the driver link's yield hook, so it runs inside the
 * test's own waits. At each yield look() decides whether to judge at all, lookAt() works out from
 * the generator's commands and the meter's readings how far the point has come, and pressNow()
 * records the position and presses. The free functions above the class parse the command log and
 * the test's file.
 */
#include "tests/support/saturationwatch.h"

#include "driverlink/clientbox.h"
#include "driverlink/hooks.h"
#include "platform/files/fileio.h"
#include "store/store.h"

#include <cmath>

namespace tarvo::testsupport {

const char* saturationMomentName(SaturationMoment moment) {
    switch (moment) {
        case SaturationMoment::BeforeRfOn: return "BeforeRfOn";
        case SaturationMoment::AfterFrequency: return "AfterFrequency";
        case SaturationMoment::AskingFirstLevel: return "AskingFirstLevel";
        case SaturationMoment::AfterFirstLevel: return "AfterFirstLevel";
        case SaturationMoment::AfterFirstReading: return "AfterFirstReading";
        case SaturationMoment::AskingSecondLevel: return "AskingSecondLevel";
        case SaturationMoment::AfterSecondLevel: return "AfterSecondLevel";
        case SaturationMoment::BetweenPoints: return "BetweenPoints";
    }
    // Reached only by a value outside the enum. With no default in the switch, a compiler can warn
    // of a moment added without its name.
    return "";
}

// The first six characters are the command word and its blank. "#SCLV -.8 dBm*" leaves "-.8 dBm*",
// of which the part before the blank gives -0.8; "#SCFR 88.2*" has no unit, so its "*" must go
// before the conversion. Text that is no number gives 0.
double commandValue(const QString& command) {
    return command.mid(6).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('*')).toDouble();
}
bool isFrequencyCommand(const QString& c) { return c.startsWith(QLatin1String("#SCFR ")); }
bool isLevelCommand(const QString& c) { return c.startsWith(QLatin1String("#SCLV ")); }
bool isRfOnCommand(const QString& c) { return c.startsWith(QLatin1String("#SRFO ON")); }
bool isRfOffCommand(const QString& c) { return c.startsWith(QLatin1String("#SRFO OFF")); }
// The blank after "#SRFO" belongs to the test: it takes ON and OFF alike, but not a command where
// another character follows the word.
bool isSettingCommand(const QString& c) {
    return isFrequencyCommand(c) || isLevelCommand(c) || c.startsWith(QLatin1String("#SRFO "));
}

// The index returned counts from the start of `sent`, not from `from`; a negative `from` searches
// the whole list.
qsizetype firstCommand(const QStringList& sent, qsizetype from, bool (*is)(const QString&)) {
    for (qsizetype i = std::max<qsizetype>(from, 0); i < sent.size(); ++i)
        if (is(sent[i])) return i;
    return -1;
}

// Command `at` itself is not counted, and a later command replaces an earlier one. An `at` past
// the end takes the whole list.
std::pair<double, double> inForceBefore(const QStringList& sent, qsizetype at) {
    double mhz = 0, dbm = -200;
    for (qsizetype i = 0; i < at && i < sent.size(); ++i) {
        if (isFrequencyCommand(sent[i])) mhz = commandValue(sent[i]);
        if (isLevelCommand(sent[i])) dbm = commandValue(sent[i]);
    }
    return {mhz, dbm};
}

QList<SaturationLine> saturationLines(const QString& file) {
    QList<SaturationLine> lines;
    for (const QString& line : files::readTextLines(file)) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        // A point line has six cells with " - " as the third; the fifth is not read.
        if (cells.size() != 6 || cells[2] != QLatin1String(" - ")) continue;
        bool ok = false;
        const double f = cells[0].trimmed().toDouble(&ok);
        if (!ok) continue;  // the head lines
        lines << SaturationLine{f, cells[1].trimmed().toDouble(), cells[3].trimmed().toDouble(),
                                cells[5].trimmed().toDouble()};
    }
    return lines;
}

QString saturationStopLine(const QString& file) {
    // The first such line wins if the file holds several.
    for (const QString& line : files::readTextLines(file))
        if (line.startsWith(QLatin1String("Saturation test "))) return line;
    return {};
}

SaturationWatch::SaturationWatch(const testbench::TestBench& bench, QString meter, QString file, int index,
                                 double pointMhz, SaturationMoment moment, std::function<void()> press)
    : bench_(bench),
      meter_(std::move(meter)),
      file_(std::move(file)),
      index_(index),
      pointMhz_(pointMhz),
      moment_(moment),
      press_(std::move(press)),
      yieldBefore_(driverlink::services().yield) {
    // The old hook was copied in the initializers, before this replaces it. Looking comes first,
    // so the log is judged as it stood before the old yield lets events in. The lambda holds
    // `this`, so the watch must stay where it is until its destructor puts the old hook back;
    // nested watches must end in reverse order.
    driverlink::services().yield = [this] {
        look();
        yieldBefore_();
    };
}

SaturationWatch::~SaturationWatch() { driverlink::services().yield = yieldBefore_; }

int SaturationWatch::readings() const { return int(bench_.meterReadings(meter_).size()); }

void SaturationWatch::look() {
    // A press or a look that yields again would come back in here; looking_ stops that, and
    // pressed() keeps the press to one.
    if (pressed() || looking_ || !isSet(store().SatTestRunning)) return;
    looking_ = true;
    lookAt();
    looking_ = false;
}

void SaturationWatch::pressNow(const QStringList& sent) {
    // Position and time are taken before the press, so that whatever the press itself causes to be
    // sent already lies at or after pressedAt().
    pressedAt_ = sent.size();
    pressedAtMs_ = driverlink::services().nowMs();
    press_();
}

void SaturationWatch::lookAt() {
    // Searched backwards for the last RF off, and kept once found: an RF off sent later, within
    // the test, does not move the start.
    const QStringList sent = bench_.simulatorCommands();
    // the test's commands: after the calibration's end switched RF off
    for (qsizetype i = sent.size() - 1; begun_ < 0 && i >= 0; --i)
        if (isRfOffCommand(sent[i])) begun_ = i + 1;
    // Indexes into `test` count from begun_, while pressNow() gets the whole list, so pressedAt()
    // fits the full log.
    const QStringList test = sent.mid(begun_);
    if (moment_ == SaturationMoment::BeforeRfOn) {
        if (firstCommand(test, 0, isLevelCommand) >= 0 && firstCommand(test, 0, isRfOnCommand) < 0) pressNow(sent);
        return;
    }
    qsizetype at = -1;
    // The first sending of the point's frequency, compared within 0.001 MHz because the command
    // carries it as text.
    for (qsizetype i = 0; i < test.size() && at < 0; ++i)
        if (isFrequencyCommand(test[i]) && std::abs(commandValue(test[i]) - pointMhz_) < 0.001) at = i;
    if (moment_ == SaturationMoment::BetweenPoints) {
        // For index 2 the lines of points 0 and 1 must be written, so the file holds two, and 88.2
        // MHz, say, must not have gone out yet.
        if (at < 0 && saturationLines(file_).size() == index_) pressNow(sent);
        return;
    }
    if (at < 0) return;
    int levels = 0;
    // Each level adds 1: none yet is 0, the point's own level makes 1, its second level 2. Levels
    // of later points count on, so a moment that has passed is not matched again.
    for (qsizetype i = at + 1; i < test.size(); ++i) levels += isLevelCommand(test[i]);
    // The log size at the first look that sees one level is the base for telling whether the point
    // was read: with a base of 7, a size of 7 means not read yet and 8 means read. It is set once,
    // and it needs a yield between the level and its reading.
    if (levels == 1 && readingsAtLevel_ < 0) readingsAtLevel_ = readings();
    // the interlock's question is out, its answer not taken: the event pass before a level goes out
    const bool asking =
        driverlink::clientBoxes().box(QStringLiteral("TxtExpander")).text() == QLatin1String("IS_ILOK?");
    switch (moment_) {
        case SaturationMoment::AskingFirstLevel:
            if (levels == 0 && asking) pressNow(sent);
            return;
        case SaturationMoment::AskingSecondLevel:
            // The reading must be in as well, as an interlock question seen before it does not
            // belong to the second level.
            if (levels == 1 && readings() > readingsAtLevel_ && asking) pressNow(sent);
            return;
        case SaturationMoment::AfterFrequency:
            if (levels == 0) pressNow(sent);
            return;
        case SaturationMoment::AfterFirstLevel:
            if (levels == 1 && readings() == readingsAtLevel_) pressNow(sent);
            return;
        case SaturationMoment::AfterFirstReading:
            if (levels == 1 && readings() > readingsAtLevel_) pressNow(sent);
            return;
        case SaturationMoment::AfterSecondLevel:
            if (levels == 2) pressNow(sent);
            return;
        // The two moments not listed here were settled above and have returned.
        default: return;
    }
}

}  // namespace tarvo::testsupport
