/*
 * Turns a failed exchange with a driver into one line the operator can read. The exchange error is
 * sorted first, and where it settles nothing the driver's status item decides, read over a link
 * opened for that one question. The result is a DriverReply whose kind the line builders word
 * through replyText, so the texts for a missing answer stand in one place. Nothing is kept between
 * calls.
 */
#include "driverlink/driverreply.h"

#include "platform/exchange/client.h"
#include "platform/exchange/errors.h"

namespace tarvo::driverlink {

namespace {

// The text on one line, without blanks around it.
QString oneLine(QString text) {
    // The pair goes first, so a CR LF becomes one blank and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

}  // namespace

bool exchangeErrorTellsReply(int err, DriverReply* reply) {
    // On false the reply is left untouched: the caller must fill it.
    if (err == 0 || err == exchange::ErrNotPerformed) return false;
    reply->kind = err == exchange::ErrTimeout ? DriverReply::Kind::NotAnswering : DriverReply::Kind::NotRunning;
    reply->text.clear();
    return true;
}

DriverReply askDriverStatus(const QString& linkTopic, int timeoutMs) {
    DriverReply reply;
    // "TARVOSCPIGEN|FORM1" has its bar at 12: the left 12 characters are the application, the text
    // from 13 on is the topic. Without a bar the whole text is the application.
    const qsizetype bar = linkTopic.indexOf(QLatin1Char('|'));
    const QString application = bar < 0 ? linkTopic : linkTopic.left(bar);
    if (application.trimmed().isEmpty()) {
        reply.kind = DriverReply::Kind::NotRunning;
        return reply;
    }
    exchange::Link link;
    int err = link.open(application, bar < 0 ? QStringLiteral("FORM1") : linkTopic.mid(bar + 1), timeoutMs);
    QString text;
    if (err == 0) err = link.request(QString::fromLatin1(DriverStatusItem), &text);
    if (exchangeErrorTellsReply(err, &reply)) return reply;
    // Only 0 or ErrNotPerformed gets this far; the latter, like a blank text, ends as None.
    reply.text = err == 0 ? oneLine(text) : QString();
    reply.kind = reply.text.isEmpty() ? DriverReply::Kind::None : DriverReply::Kind::Text;
    return reply;
}

QString replyText(const DriverReply& reply) {
    switch (reply.kind) {
        case DriverReply::Kind::Text: return reply.text;
        case DriverReply::Kind::NotAnswering: return QStringLiteral("the driver does not answer");
        case DriverReply::Kind::NotRunning: return QStringLiteral("the driver is not running");
        case DriverReply::Kind::None: break;
    }
    const QString status = reply.status.trimmed();
    // The caller sets the status; askDriverStatus leaves it empty.
    return status.isEmpty() ? QStringLiteral("no reply from the instrument")
                            : QStringLiteral("no reply from the instrument (status ") + status + QLatin1Char(')');
}

QString faultLine(const QString& driver, const DriverReply& reply) {
    return QLatin1Char('"') + driver.trimmed() + QStringLiteral("\": ") + replyText(reply);
}

QString readingLine(const QString& driver, const QString& reading) {
    DriverReply reply;
    reply.text = oneLine(reading);
    reply.kind = reply.text.isEmpty() ? DriverReply::Kind::None : DriverReply::Kind::Text;
    return faultLine(driver, reply);
}

QString curedResendLine(const QString& timeOfDay, const QString& driver, const DriverReply& reply) {
    return timeOfDay + QLatin1Char(' ') + faultLine(driver, reply) + QStringLiteral("; the resend was accepted");
}

}  // namespace tarvo::driverlink
