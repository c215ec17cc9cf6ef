/*
 * Reads one measurement per check from an instrument through a separate driver program, and turns
 * the answer into a verdict. A check first claims the driver's name, then links to the driver,
 * starting it if nobody serves the name. It then triggers a reading and passes the status and text
 * to the judging function. The link, the process and the claim outlive a check and are reused by
 * the next one, until closing gives up all three. The set of claimed names is shared by the
 * checkers of this process and guarded by a mutex.
 */
#include "monitor/instrumentchannel.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>

#include <algorithm>

#include "driverlink/driverlink.h"
#include "platform/exchange/errors.h"
#include "scpidrivers/meterside/meterside.h"

namespace tarvo::monitor {

namespace {

const QString Topic = QStringLiteral("FORM1");
const QString MonitorsFolder = QStringLiteral("Monitors");

// The driver names the live checkers hold (upper case: the exchange matches names without case).
QMutex claimsMutex;
QSet<QString> claims;

// Test and insert happen under one lock, so of two checkers asking at once only one gets true.
// "Meter1" and "METER1" count as the same name.
bool claimDriver(const QString& name) {
    QMutexLocker lock(&claimsMutex);
    if (claims.contains(name.toUpper())) return false;
    claims.insert(name.toUpper());
    return true;
}

void releaseDriver(const QString& name) {
    QMutexLocker lock(&claimsMutex);
    claims.remove(name.toUpper());
}

ChannelResult failed(const QString& said) { return {Verdict::Failed, std::nullopt, oneLine(said)}; }

}  // namespace

// Blanks around the status are ignored, but the rest must be exactly "1": " 1 " passes, "01" does
// not.
bool readingCame(const QString& status) { return status.trimmed() == QLatin1String("1"); }

ChannelResult driverAnswer(const model::MonitorChannel& channel, const QString& status, const QString& text) {
    // A blank text still leaves a reason to show: status " 0 " with no text gives "status 0".
    if (!readingCame(status))
        return failed(oneLine(text).isEmpty() ? QStringLiteral("status %1").arg(status.trimmed()) : text);
    // Tested ahead of the parse, so that an over-range reading is judged without a value instead
    // of failing as no number.
    if (text.trimmed() == meterside::OverRangeText)
        return {verdictOf(channel, std::nullopt), std::nullopt, oneLine(text)};
    const std::optional<meterside::ReadingValue> reading = meterside::parseReadingText(text);
    if (!reading) return failed(QStringLiteral("the reading \"%1\" is no number").arg(text));
    const std::optional<double> value = valueInUnit(reading->value, reading->unit, channel.unit);
    if (!value) return failed(QStringLiteral("the reading \"%1\" is not in %2").arg(text.trimmed(), channel.unit));
    return judgedValue(channel, *value, oneLine(text));
}

InstrumentChecker::InstrumentChecker(model::MonitorChannel channel, QString programFolder)
    : channel_(std::move(channel)), programFolder_(std::move(programFolder)) {}

InstrumentChecker::~InstrumentChecker() { close(); }

QString InstrumentChecker::driverProgram() const {
    return driverlink::findDriverProgram(programFolder_, MonitorsFolder, channel_.driver);
}

// The order matters: EXIT needs the link still open, and the name is released only after the
// process has been told to end, so the next claimant does not link to a driver about to go. A
// later check claims and links again.
void InstrumentChecker::close() {
    if (link_.isOpen() && driver_.isValid() && driver_.isAlive()) {
        link_.setTimeoutMs(1000);
        (void)link_.poke(QStringLiteral("TxtExpander"), QStringLiteral("EXIT"));
    }
    link_.close();
    if (driver_.isValid()) driver_.end(1000);
    driver_ = exchange::StartedProcess();
    // A checker that was refused the name must not release the claim of the one holding it.
    if (claimed_) releaseDriver(channel_.driver);
    claimed_ = false;
}

std::optional<QString> InstrumentChecker::startDriver() {
    const QString program = driverProgram();
    if (program.isEmpty())
        return QStringLiteral("no driver program \"%1\" in %2/").arg(channel_.driver, MonitorsFolder);
    if (driver_.isValid()) driver_.end(500);  // one it started that no longer serves the name
    QString why;
    if (!exchange::startProgram(program, {meterside::modelSwitch(channel_.model), QStringLiteral("--")}, &driver_,
                                &why))
        return why;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < DriverStartMs) {
        // Each attempt gets what is left of the start time, at least 1 ms: after 4200 ms it may
        // take 800.
        const int error =
            link_.open(channel_.driver, Topic, int(std::max<qint64>(DriverStartMs - waited.elapsed(), 1)));
        if (error == 0) return std::nullopt;
        // A dead process is reported at once instead of after the full start time.
        if (!driver_.isAlive()) return QStringLiteral("the driver ended as it started");
        QThread::msleep(5);
    }
    driver_.end(500);
    return QStringLiteral("the driver did not come up within %1 ms").arg(DriverStartMs);
}

// The process is left alone here: a driver that was merely slow can be linked to again by the next
// check.
ChannelResult InstrumentChecker::exchangeFailure(int error) {
    link_.close();  // a late answer, a driver gone: the next check links anew
    switch (error) {
        case exchange::ErrTimeout:
            return failed(QStringLiteral("the driver does not answer within %1 ms").arg(channel_.timeLimitMs));
        case exchange::ErrPeerQuit:
        case exchange::ErrNoServer:
        case exchange::ErrNoChannel: return failed(QStringLiteral("the driver is not running"));
        case exchange::ErrNotPerformed:
            return failed(QStringLiteral("the driver is not a meter driver (no such item)"));
        default: return failed(QStringLiteral("the driver: ") + exchange::errorText(error));
    }
}

ChannelResult InstrumentChecker::check(const CheckPoint&) {
    // The claim is kept when the check fails later on. A refused checker asks again at each check,
    // so it can take over once the holder has closed.
    if (!claimed_ && !(claimed_ = claimDriver(channel_.driver)))
        return failed(QStringLiteral("the driver \"%1\" reads another channel's instrument: give each instrument "
                                     "channel a driver of its own")
                          .arg(channel_.driver));
    QElapsedTimer clock;
    clock.start();
    // One time limit covers all steps together: with 2000 ms and 300 already used, the next step
    // gets 1700. The floor of 1 keeps a spent limit from becoming zero or negative.
    const auto left = [&] { return int(std::max<qint64>(channel_.timeLimitMs - clock.elapsed(), 1)); };
    if (!link_.isOpen()) {
        const int error = link_.open(channel_.driver, Topic, left());
        // Only a name nobody serves leads to a start; after any other error a second driver could
        // compete for the name.
        if (error == exchange::ErrNoServer) {
            if (const std::optional<QString> why = startDriver()) return failed(*why);
            clock.restart();  // the reading has the whole time limit
        } else if (error != 0) {
            return exchangeFailure(error);
        }
    }
    // the reading, its status, and the reading itself or why it failed
    QString status, text;
    link_.setTimeoutMs(left());
    if (const int error = link_.poke(QStringLiteral("TxtExpander"), QStringLiteral("GETVALUE")); error != 0)
        return exchangeFailure(error);
    link_.setTimeoutMs(left());
    if (const int error = link_.request(QStringLiteral("TxtOK"), &status); error != 0) return exchangeFailure(error);
    const bool good = readingCame(status);
    link_.setTimeoutMs(left());
    if (const int error = link_.request(good ? QStringLiteral("TxtLevel") : QStringLiteral("TxtStatus"), &text);
        error != 0)
        return exchangeFailure(error);
    return driverAnswer(channel_, status, text);
}

}  // namespace tarvo::monitor
