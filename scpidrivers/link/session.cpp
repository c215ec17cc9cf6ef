#include "scpidrivers/link/session.h"

#include <QStringList>

#include <cmath>

namespace tarvo::scpi {

namespace {

constexpr int MaxQueuedErrors = 20;  // an error queue read empty at most this far

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the decimal number at the start of `s` (0: none): sign, digits with one ".", exponent.
qsizetype numberLength(const QByteArray& s) {
    qsizetype i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    qsizetype digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const qsizetype first = j;
        while (j < s.size() && isDigit(s[j])) ++j;
        if (j > first)
            i = j;
        else
            return 0;  // "1E" or "1E+": not a number
    }
    return i;
}

QString shown(const QByteArray& reply) {
    QString text = QString::fromLatin1(reply.left(60));
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) c = QLatin1Char('?');
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A model file's command as a status text names it: in quotes, the lab's own text.
QString quoted(const QByteArray& command) { return QLatin1Char('"') + QString::fromLatin1(command) + QLatin1Char('"'); }

// The error number at the start of a SYST:ERR? reply ("-222,\"Data out of range\""); nothing when there is none.
std::optional<int> errorNumber(const QByteArray& reply) {
    const qsizetype comma = reply.indexOf(',');
    bool numeric = false;
    const int code = reply.left(comma < 0 ? reply.size() : comma).trimmed().toInt(&numeric);
    return numeric ? std::optional<int>(code) : std::nullopt;
}

const QString OpcQuery = QStringLiteral("*OPC?");
const QString ErrorQuery = QStringLiteral("SYST:ERR?");

}  // namespace

std::optional<double> numberWithUnit(const QByteArray& text, const QByteArray& unit) {
    const QByteArray t = text.trimmed();
    const qsizetype length = numberLength(t);
    if (length == 0) return std::nullopt;
    const QByteArray rest = t.mid(length).trimmed();
    if (!rest.isEmpty() && (unit.isEmpty() || rest.toLower() != unit.toLower())) return std::nullopt;
    bool ok = false;
    const double v = t.left(length).toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

Number readNumberReply(const QByteArray& reply, ReplyUnit expected) {
    Number n;
    const QByteArray text = reply.trimmed();
    const qsizetype length = numberLength(text);
    if (length == 0) {
        n.why = QStringLiteral("the reply %1 is not a number").arg(shown(reply));
        return n;
    }
    const QByteArray unit = text.mid(length).trimmed();
    if (!unit.isEmpty() && unit.toLower() != unitWord(expected).toLatin1().toLower()) {
        n.why = expected == ReplyUnit::Plain
                    ? QStringLiteral("the reply %1 is not a plain number").arg(shown(reply))
                    : QStringLiteral("the reply %1 is not in %2").arg(shown(reply), unitWord(expected));
        return n;
    }
    bool ok = false;
    const double v = text.left(length).toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        n.why = QStringLiteral("the reply %1 is not a number").arg(shown(reply));
        return n;
    }
    if (std::fabs(v) >= 9.85e37) {  // SCPI: 9.9E37 over range, 9.91E37 not a number
        if (std::fabs(v - 9.9e37) < 0.005e37)
            n.overRange = true;
        else
            n.why = QStringLiteral("the instrument reports no value (%1)").arg(shown(reply));
        return n;
    }
    n.value = v;
    return n;
}

Session::Session(const ModelFile& model, std::unique_ptr<Transport> transport)
    : model_(model), transport_(std::move(transport)), sleep_([this](int ms) { transport_->pause(ms); }) {}

void Session::close() { transport_->close(); }

// A closed connection is made again, once per command. The model file's reset goes out when the driver
// first reaches the instrument, and again before each command for as long as the instrument refuses it:
// nothing is done with an instrument whose reset is half done.
Result Session::connect() {
    if (!transport_->isOpen()) {
        QString why;
        if (!transport_->open(&why)) return Result::failed(status::NoConnection, why);
        ++connections_;
    }
    if (resetDone_ || resetting_ || !model_.reset.isSet()) return {};
    resetting_ = true;
    const QByteArray reset = fill(model_.reset, {});
    Result r = setting(reset);
    resetting_ = false;
    resetDone_ = r.ok();
    if (!r.ok()) r.failure = QStringLiteral("the reset \"%1\" failed: %2").arg(QString::fromLatin1(reset), r.failure);
    return r;
}

Result Session::dropped() {
    const QString where = transport_->where();
    const QString reason = transport_->dropReason();
    transport_->close();
    return Result::failed(status::NoConnection, where + QStringLiteral(": the connection dropped") +
                                                    (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) +
                                                    QStringLiteral(" (the next command makes it again)"));
}

Result Session::send(const QByteArray& message) {
    if (Result r = connect(); !r.ok()) return r;
    transport_->discardInput();
    if (!transport_->writeLine(message)) return dropped();
    return {};
}

// `asked` names the query in the status text. A reply over the bounds is refused, and the connection
// with it (the rest of that reply would be taken for the next one).
Result Session::readReply(const QString& asked) {
    const ReadResult read = transport_->readLine(model_.timeoutMs);
    switch (read.status) {
        case ReadStatus::Line: return {status::Ok, {}, read.line};
        case ReadStatus::Dropped: return dropped();
        case ReadStatus::Refused:
            return Result::failed(status::Refused,
                                  QStringLiteral("%1: the reply to %2 is refused: %3 (the next command connects again)")
                                      .arg(transport_->where(), asked, read.why));
        case ReadStatus::Timeout: break;
    }
    Result r = Result::failed(
        status::Refused,
        QStringLiteral("%1: no answer to %2 within %3 ms").arg(transport_->where(), asked).arg(model_.timeoutMs) +
            (read.why.isEmpty() ? QString() : QStringLiteral(": ") + read.why));
    r.timedOut = true;
    return r;
}

Result Session::ask(const QByteArray& command, const QString& asked) {
    if (Result r = send(command); !r.ok()) return r;
    return readReply(asked);
}

Result Session::query(const QByteArray& command) { return ask(command, quoted(command)); }

Result Session::queryNumber(const QByteArray& command, ReplyUnit unit, Number* number) {
    Result r = query(command);
    if (!r.ok()) return r;
    *number = readNumberReply(r.reply, unit);
    if (!number->value && !number->overRange)
        return Result::failed(status::Refused, QString::fromLatin1(command) + QStringLiteral(": ") + number->why);
    return r;
}

// `asked`: the query went out with the setting; only its reply is read.
Result Session::confirmOpc(bool asked) {
    Number n;
    Result r = asked ? readReply(OpcQuery) : ask(OpcQuery.toLatin1(), OpcQuery);
    if (!r.ok()) return r;
    n = readNumberReply(r.reply, ReplyUnit::Plain);
    if (!n.value) return Result::failed(status::Refused, QStringLiteral("*OPC?: ") + n.why);
    if (n.value != 1.0)
        return Result::failed(status::Refused,
                              QStringLiteral("*OPC? answered %1, not 1").arg(QString::fromLatin1(r.reply)));
    return {};
}

// The error queue is read until it is empty, so that an error is never left to fail a later command.
// Every error it held is reported, in its order: a full queue's last, -350 "Queue overflow", says that
// the instrument lost errors, and is an error of the instrument as much as the others.
Result Session::confirmErrorQueue(bool asked) {
    QStringList errors;
    Result unread;  // why the queue could not be read to its end
    bool empty = false;
    for (int i = 0; i < MaxQueuedErrors && !empty && unread.ok(); ++i) {
        const Result r = i == 0 && asked ? readReply(ErrorQuery) : ask(ErrorQuery.toLatin1(), ErrorQuery);
        const std::optional<int> code = r.ok() ? errorNumber(r.reply) : std::nullopt;
        if (!r.ok())
            unread = r;
        else if (!code)
            unread = Result::failed(status::Refused,
                                    QStringLiteral("SYST:ERR? answered %1, not an error number").arg(shown(r.reply)));
        else if (*code == 0)
            empty = true;
        else
            errors << QString::fromLatin1(r.reply.trimmed());
    }
    if (errors.isEmpty()) return unread;
    Result reported = Result::failed(status::Refused, QStringLiteral("the instrument reports ") + errors.join(u"; "));
    if (!empty && unread.ok())
        reported.failure += QStringLiteral(" (its error queue was not empty after %1 reads)").arg(MaxQueuedErrors);
    reported.reported = true;
    return reported;
}

// Where the transport takes several lines at once, the setting goes out with its first confirmation
// query. A second query (SYST:ERR? after *OPC?) is written only once the first one's reply came: an
// instrument never gets a query while another one's reply is outstanding, and a *OPC? it does not
// answer is told as such, never mistaken for the reply of the query after it.
Result Session::setting(const QByteArray& command) {
    const bool opc = model_.confirm != Confirm::ErrorQueue, errors = model_.confirm != Confirm::Opc;
    const bool together = transport_->takesSeveralLines();
    QByteArray message = command;
    if (together) message += '\n' + (opc ? OpcQuery : ErrorQuery).toLatin1();
    if (Result r = send(message); !r.ok()) return r;
    if (opc) {
        if (Result r = confirmOpc(together); !r.ok()) {
            // where the instrument answered (and is still connected), its error queue says why
            if (r.status == status::Refused && !r.timedOut && errors && connected()) {
                if (Result e = confirmErrorQueue(false); e.reported) return e;
            }
            return r;
        }
    }
    if (errors) {
        if (Result r = confirmErrorQueue(together && !opc); !r.ok()) return r;
    }
    if (model_.settleMs > 0) sleep_(model_.settleMs);
    return {};
}

Result Session::checkIdentity() {
    Result r = query(fill(model_.identity, {}));
    if (!r.ok()) return r;
    const QString reply = QString::fromLatin1(r.reply).trimmed();
    if (reply.isEmpty() || !reply.contains(model_.identityContains, Qt::CaseInsensitive))
        return Result::failed(status::WrongIdentity, QStringLiteral("the identity %1 is not the model file's (\"%2\")")
                                                         .arg(shown(r.reply), model_.identityContains));
    r.reply = reply.toLatin1();
    return r;
}

}  // namespace tarvo::scpi
