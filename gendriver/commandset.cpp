/*
 * Turns generator operations into framed text commands, sends them through the bus layer and
 * writes the outcome into the items. Commands and most queries pass through exchange, which opens
 * the bus, purges old input, writes, and collects the reply in replyBuffer_ until a matcher is
 * satisfied or the time is up. The caller then translates the outcome into an answer and a status
 * and asks for the port to be closed. Identity and serial number take the simpler queryOnce path,
 * which needs an open bus. The firmware version found in the identity reply decides whether
 * askIlok sends its query at all.
 */
#include "gendriver/commandset.h"

#include "gendriver/valuetext.h"

namespace tarvo::gendriver {

QString errorText(int code) { return QStringLiteral("Error - ") + QString::number(code); }

QString bytesToText(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

namespace {

CommandSet::Match containsAny(std::initializer_list<QByteArray> words) {
    // The words are copied into the closure because a Match can outlive the array behind an
    // initializer_list.
    QList<QByteArray> list(words);
    return [list](const QByteArray& buffer) {
        for (const QByteArray& w : list) {
            if (buffer.contains(w)) return true;
        }
        return false;
    };
}

// More than five bytes means "UPP=" plus at least two more: "UPP=8" is still incomplete, "UPP=08"
// passes.
bool hasUserPortReply(const QByteArray& buffer) { return buffer.size() > 5 && buffer.contains("UPP="); }

// What followed "UPP=" so far; empty without "UPP=".
QByteArray afterUserPortKey(const QByteArray& buffer) {
    const qsizetype at = buffer.indexOf("UPP=");
    return at < 0 ? QByteArray() : buffer.mid(at + 4);
}

// The interlock query may stop waiting once the two characters of the value (or the end
// mark) have arrived: the buffer can hold the identity reply before "UPP=", so its length
// alone does not tell that the value is there.
bool userPortValueArrived(const QByteArray& buffer) {
    const QByteArray value = afterUserPortKey(buffer);
    return hasUserPortReply(buffer) && (value.size() >= 2 || value.contains('*'));
}

// The user-port query answers the whole reply up to its end mark.
bool userPortReplyEnded(const QByteArray& buffer) { return afterUserPortKey(buffer).contains('*'); }

// The whole number in the two characters after "UPP="; nullopt when they hold no digit.
std::optional<int> userPortValue(const QByteArray& buffer) {
    // Callers must have found "UPP=" first; without it, at is -1 and the two characters would come
    // from an unrelated place.
    const qsizetype at = buffer.indexOf("UPP=");
    const QString two = bytesToText(buffer.mid(at + 4, 2)).trimmed();
    // A sign is skipped only for the digit test, so "-" alone gives nullopt while "-1" is read
    // with its sign.
    const QString digitsOnly = two.startsWith(QLatin1Char('-')) || two.startsWith(QLatin1Char('+')) ? two.mid(1) : two;
    if (digitsOnly.isEmpty() || !digitsOnly[0].isDigit()) return std::nullopt;
    return roundHalfEven16(readNumber(two));
}

QByteArray ansi(const QString& text) { return text.toLatin1(); }

}  // namespace

CommandSet::CommandSet(const GenModel& model, BusLayer& bus, ItemStore& items, Timing& timing)
    : model_(model), bus_(bus), items_(items), timing_(timing) {}

void CommandSet::clearAnswer() {
    items_.setText(Item::Expander, QString());
    items_.setText(Item::Ok, QString());
}

void CommandSet::writeStatus(int status) {
    lastStatus_ = status;
    items_.setText(Item::Ok, QString::number(status));
}

void CommandSet::setAnswer(const QString& expander, int status) {
    items_.setText(Item::Expander, expander);
    writeStatus(status);
}

void CommandSet::reportBusError() {
    const int code = bus_.lastBusError();
    items_.setText(Item::Expander, errorText(code));
    items_.setText(Item::Ok, QString::number(code));
    if (!bus_.fault().isEmpty()) items_.setText(Item::Status, bus_.fault());
}

// The reply buffer belongs to one exchange: it is emptied even when the converter refuses the
// purge, so an earlier acknowledgement can never acknowledge this command.
void CommandSet::purgeBus() {
    const int waiting = bus_.bytesWaiting();
    bus_.readBytes(waiting);
    bus_.purge();
    replyBuffer_.clear();
}

// Draining first means the reply time that callers start next does not run while bytes are still
// queued on the serial port.
bool CommandSet::writeAndDrain(const QByteArray& bytes) {
    const bool written = bus_.writeText(bytes);
    bus_.drainOutput();
    return written;
}

// Input is appended, so a reply arriving as "CFR=" and then "OK" still matches. Reading and
// matching come before the deadline check, so bytes that arrive during the last wait are still
// examined.
void CommandSet::waitReply(int ms, const Match& endsWait) {
    const qint64 deadline = timing_.nowMs() + ms;
    for (;;) {
        const int waiting = bus_.bytesWaiting();
        if (waiting > 0) replyBuffer_ += bus_.readBytes(waiting);
        if (endsWait(replyBuffer_)) return;
        const qint64 left = deadline - timing_.nowMs();
        if (left <= 0) return;
        timing_.waitForInput(bus_, left);
    }
}

// The result is dropped because a serial port that was closed as asked reports false. On USB the
// mode has no effect, and an open bus stays open.
void CommandSet::closeAfterExchange() { bus_.openBus(true, busmode::Close); }

void CommandSet::closeAfterExchangeOnPerCommandPort() {
    if (model_.serialPolicy == SerialPolicy::PerCommand) closeAfterExchange();
}

// Up to four reply waits. A wait that heard nothing after a command that went out is followed by one
// more wait for a late answer before the command goes out again: a slow generator is waited for, never
// sent a setting twice (its late acknowledgement would otherwise acknowledge the next command). A
// refusal, or a command the line did not take, is sent again at once.
CommandSet::Outcome CommandSet::exchange(const QByteArray& command, const Match& endsWait, const Match& answered) {
    bool send = true;
    for (int wait = 0; wait < Attempts; ++wait) {
        clearAnswer();
        if (!bus_.openBus(true, busmode::Open)) {
            reportBusError();
            return Outcome::BusFailed;
        }
        bool written = true;
        // Purging belongs to sending only: on a listening wait it would throw away the late answer
        // being waited for.
        if (send) {
            purgeBus();
            written = writeAndDrain(command);
        }
        waitReply(ReplyWaitMs, endsWait);
        // endsWait may also accept a refusal, which cuts the wait short, but only answered makes
        // the exchange a success.
        if (answered(replyBuffer_)) return Outcome::Answered;
        send = sendAgain(send, written);
    }
    return Outcome::NotAnswered;
}

// False only after a command that went out and brought back no bytes at all. A partial or
// unexpected reply leaves the buffer filled and so leads to a new send.
bool CommandSet::sendAgain(bool sentThisWait, bool written) const {
    return !sentThisWait || !written || !replyBuffer_.isEmpty();
}

void CommandSet::noteFailure() {
    const QString reply = stripNul(bytesToText(replyBuffer_)).trimmed();
    failure_ = reply.isEmpty() ? QStringLiteral("the generator did not answer")
                               : QStringLiteral("the generator answered \"") + reply + QLatin1Char('"');
}

QString CommandSet::statusAfterCommand() const {
    // A serial port fault outranks the generator's reply, since it explains why there was none.
    if (!bus_.fault().isEmpty()) return bus_.fault();
    return lastStatus_ == status::Ok ? QString() : failure_;
}

void CommandSet::sendCommand(const QByteArray& command, const QByteArray& ack, const QByteArray& refusal) {
    const Outcome outcome = exchange(command, containsAny({ack, refusal}), containsAny({ack}));
    // exchange has already written the bus error into the items, so nothing may overwrite it here.
    if (outcome == Outcome::BusFailed) return;
    if (outcome == Outcome::Answered) {
        setAnswer(QStringLiteral("OK"), status::Ok);
    } else {
        noteFailure();
        setAnswer(errorText(status::NoAcknowledge), status::NoAcknowledge);
        items_.setText(Item::Status, statusAfterCommand());
    }
    closeAfterExchangeOnPerCommandPort();
}

void CommandSet::sendCommandIlok(const QByteArray& command, const QByteArray& ack, const QByteArray& interlock,
                                 const QByteArray& refusal) {
    const Outcome outcome = exchange(command, containsAny({ack, interlock, refusal}), containsAny({ack, interlock}));
    if (outcome == Outcome::BusFailed) return;
    if (outcome == Outcome::Answered) {
        // An interlock reply is a valid answer and keeps status Ok, so callers must read the text
        // to tell it from success. If both words are in the buffer, the acknowledgement wins.
        setAnswer(replyBuffer_.contains(ack) ? QStringLiteral("OK") : QStringLiteral("ILOK"), status::Ok);
    } else {
        noteFailure();
        setAnswer(errorText(status::NoAcknowledge), status::NoAcknowledge);
        items_.setText(Item::Status, statusAfterCommand());
    }
    closeAfterExchangeOnPerCommandPort();
}

// Sends once without a retry and returns whatever the buffer holds when "*" arrives or the wait
// ends, so the result can be empty or cut short.
QByteArray CommandSet::queryOnce(const QByteArray& query) {
    replyBuffer_ = bus_.readBytes(bus_.bytesWaiting());
    delayMs(QueryPauseMs);
    writeAndDrain(query);
    waitReply(ReplyWaitMs, [](const QByteArray& b) { return b.contains('*'); });
    return replyBuffer_;
}

// The version is the third field between dashes, up to its first blank: "A-B- 1.20 x" yields
// "1.20". Version 1.15 and later enable the interlock query, 1.14 disables it.
void CommandSet::readFirmware(const QByteArray& reply) {
    const QList<QByteArray> fields = reply.split('-');
    if (fields.size() < 3) return;  // no version field: the interlock query stays as it was
    QString version = bytesToText(fields[2]);
    while (version.startsWith(QLatin1Char(' '))) version.remove(0, 1);
    const qsizetype blank = version.indexOf(QLatin1Char(' '));
    if (blank >= 0) version.truncate(blank);
    const float firmware = float(readNumber(version));
    ilokQueryAvailable_ = !(1.15f > firmware);
}

void CommandSet::checkIdentity() {
    const QByteArray reply = queryOnce("#?IDN*");
    if (reply.contains(ansi(model_.identity))) {
        writeStatus(status::Ok);
        readFirmware(reply);
        // Set only on a match, so after a wrong or absent identity askIlok asks again at its next
        // send.
        identityChecked_ = true;
        items_.setText(Item::Expander, bytesToText(reply));
    } else {
        setAnswer(errorText(status::WrongIdentity), status::WrongIdentity);
    }
}

QString CommandSet::readSerialNumber() {
    if (!bus_.openBus(true, busmode::Open)) {
        reportBusError();
        return {};
    }
    const QByteArray reply = queryOnce("#?S/N*");
    QString result;
    if (!reply.isEmpty()) {
        writeStatus(status::Ok);
        const QString text = stripNul(bytesToText(reply)).trimmed();
        const qsizetype at = text.indexOf(QLatin1String("S/N="));
        // Takes at most ten characters after the key, so "S/N=1234567890*" gives "1234567890".
        // Without the key, the whole trimmed reply is returned.
        result = at >= 0 ? text.mid(at + 4, 10) : text;
    } else {
        setAnswer(errorText(status::WrongIdentity), status::WrongIdentity);
    }
    closeAfterExchangeOnPerCommandPort();
    return result;
}

void CommandSet::askIlok() {
    int result = status::NoAcknowledge;
    QString answer = errorText(status::NoAcknowledge);
    bool send = true;  // as in exchange(): a query that heard nothing waits once more before it goes again
    bool written = true;
    for (int wait = 0; wait < Attempts; ++wait) {
        clearAnswer();
        if (!bus_.openBus(true, busmode::Open)) {
            reportBusError();
            return;
        }
        if (send) {
            purgeBus();
            // This has to come before the test below, because the identity reply is what can
            // switch the interlock query off. The reply stays in the buffer, and the user-port
            // reply is appended behind it.
            if (!identityChecked_) checkIdentity();
            if (!ilokQueryAvailable_) {
                answer = QStringLiteral("NO_ILOK");
                result = status::Ok;
                // Firmware without the query is reported as having no interlock, with status Ok
                // and without sending "#?UPP*".
                break;
            }
            written = writeAndDrain("#?UPP*");
        }
        // "SERR" ends the wait early but carries no value, so the loop goes on and the query is
        // sent again.
        waitReply(ReplyWaitMs, [](const QByteArray& b) { return userPortValueArrived(b) || b.contains("SERR"); });
        if (hasUserPortReply(replyBuffer_)) {
            if (const std::optional<int> value = userPortValue(replyBuffer_)) {
                // Values from 8 upwards mean interlock: "UPP=07" gives NO_ILOK, "UPP=08" gives
                // ILOK. A reply without a digit never gets here and uses up one of the four waits.
                answer = *value < 8 ? QStringLiteral("NO_ILOK") : QStringLiteral("ILOK");
                result = status::Ok;
                break;
            }
        }
        send = sendAgain(send, written);
    }
    setAnswer(answer, result);
    closeAfterExchangeOnPerCommandPort();
}

void CommandSet::queryRF() {
    const Outcome outcome = exchange("#?RFO *", containsAny({"RFO=Off", "RFO=On"}), containsAny({"RFO=Off", "RFO=On"}));
    if (outcome == Outcome::BusFailed) return;
    if (outcome == Outcome::Answered)
        setAnswer(replyBuffer_.contains("RFO=On") ? QStringLiteral("RF ON") : QStringLiteral("RF OFF"), status::Ok);
    else
        setAnswer(errorText(status::NoAcknowledge), status::NoAcknowledge);
    // The close is requested whatever the port policy, unlike after commands; the bus layer still
    // leaves an open KeepOpen port alone.
    closeAfterExchange();
}

void CommandSet::queryUserPort() {
    // The wait runs to the end mark, yet "UPP=" alone counts as answered, so a reply cut off by
    // the timeout is still shown.
    const Outcome outcome = exchange("#?UPP*", userPortReplyEnded, containsAny({"UPP="}));
    if (outcome == Outcome::BusFailed) return;
    if (outcome == Outcome::Answered) {
        QString text = bytesToText(replyBuffer_);
        // Everything after the first "=" is kept, including the end mark: "UPP=12*" followed by a
        // line break becomes "12*".
        text = text.mid(text.indexOf(QLatin1Char('=')) + 1);
        text.remove(QStringLiteral("\r\n"));
        setAnswer(text.trimmed(), status::Ok);
    } else {
        setAnswer(errorText(status::NoAcknowledge), status::NoAcknowledge);
    }
    closeAfterExchange();
}

void CommandSet::setFrequency(float mhz) {
    const QString command = stripNul(commaToPoint(QStringLiteral("#SCFR ") + singleText(mhz) + QLatin1Char('*')));
    // This text stands for as long as sendCommand blocks, about two seconds when the generator
    // stays silent.
    items_.setText(Item::Status, QStringLiteral("Sending Frequency "));
    sendCommand(ansi(command), "CFR=OK", "CFR=SERR");
    items_.setText(Item::Status, statusAfterCommand());  // emptied, unless the command failed
}

void CommandSet::setLevel(float dbm) {
    const QString command = stripNul(commaToPoint(QStringLiteral("#SCLV ") + levelText(dbm) + QLatin1Char('*')));
    items_.setText(Item::Status, QStringLiteral("Sending Level "));
    sendCommand(ansi(command), "CLV=OK", "CLV=SERR");
    // Replaces the sending text in every case, including a bus failure, where sendCommand returns
    // without touching this item.
    items_.setText(Item::Status, statusAfterCommand());
}

void CommandSet::setModDepth(int percent) {
    // A depth the generator refuses with "MDE=SERR" is sent four times before status 300 is
    // reported.
    sendCommand("#SMDE " + QByteArray::number(percent) + "*", "MDE=OK", "MDE=SERR");
}

void CommandSet::setModulationType(int type) {
    sendCommand("#SMTY " + QByteArray::number(type) + "*", "MTY=OK", "MTY=SERR");
}

void CommandSet::modulationOn() { sendCommand("#SMON ON*", "MON=OK", "MON=SERR"); }

// On and off share the same acknowledgement, so the reply cannot show which one it belongs to;
// that rests on the purge before each send.
void CommandSet::modulationOff() { sendCommand("#SMON OFF*", "MON=OK", "MON=SERR"); }

void CommandSet::rfOn() { sendCommandIlok("#SRFO ON*", "RFO=OK", "RFO=ILCK", "RFO=SERR"); }

void CommandSet::rfOff() { sendCommandIlok("#SRFO OFF*", "RFO=OK", "RFO=ILCK", "RFO=SERR"); }

// The fraction is cut off, so 0.9 becomes a sleep of 0 ms.
void CommandSet::delayMs(double ms) { timing_.sleepMs(qint64(ms)); }

}  // namespace tarvo::gendriver
