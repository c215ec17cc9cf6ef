// tarvo-exchange: talk to a driver from the command line.
//   tarvo-exchange [--timeout MS] link APP|TOPIC
//   tarvo-exchange [--timeout MS] poke APP|TOPIC ITEM TEXT
//   tarvo-exchange [--timeout MS] request APP|TOPIC ITEM
// Exit status 0 on success; on an exchange error the number (281..299) is printed on stderr and the exit
// status is the number minus 256 (an exit status holds 8 bits): 26 = 282, 30 = 286, 35 = 291.
// A usage error exits with 2.

#include "platform/exchange/client.h"
#include "platform/exchange/errors.h"
#include "platform/exchange/frame.h"

#include <QString>
#include <QStringList>

#include <cstdio>

using namespace tarvo::exchange;

namespace {

constexpr int UsageError = 2;

int usage(const char* why) {
    std::fprintf(stderr,
                 "tarvo-exchange: %s\n"
                 "usage: tarvo-exchange [--timeout MS] link APP|TOPIC\n"
                 "       tarvo-exchange [--timeout MS] poke APP|TOPIC ITEM TEXT\n"
                 "       tarvo-exchange [--timeout MS] request APP|TOPIC ITEM\n"
                 "TOPIC defaults to FORM1 when APP has no \"|\".\n",
                 why);
    return UsageError;
}

int report(int error, const QString& what) {
    if (error == 0) return 0;
    std::fprintf(stderr, "tarvo-exchange: %s: error %d: %s\n", qPrintable(what), error, qPrintable(errorText(error)));
    return error & 0xFF;
}

struct Command {
    int timeoutMs = Link::DefaultTimeoutMs;
    QString verb;
    QString application;
    QString topic;
    QStringList rest;
};

bool parse(const QStringList& args, Command* command, const char** why) {
    int i = 0;
    if (i < args.size() && args[i] == QLatin1String("--timeout")) {
        bool ok = false;
        command->timeoutMs = i + 1 < args.size() ? args[i + 1].toInt(&ok) : 0;
        if (!ok || command->timeoutMs < 0) {
            *why = "--timeout needs a number of milliseconds";
            return false;
        }
        i += 2;
    }
    if (args.size() - i < 2) {
        *why = "missing command or APP|TOPIC";
        return false;
    }
    command->verb = args[i];
    const QString name = args[i + 1];
    const qsizetype bar = name.indexOf(QLatin1Char('|'));
    command->application = bar < 0 ? name : name.left(bar);
    command->topic = bar < 0 ? QStringLiteral("FORM1") : name.mid(bar + 1);
    command->rest = args.mid(i + 2);
    const qsizetype wanted = command->verb == QLatin1String("link")      ? 0
                             : command->verb == QLatin1String("request") ? 1
                             : command->verb == QLatin1String("poke")    ? 2
                                                                         : -1;
    if (wanted < 0) {
        *why = "unknown command";
        return false;
    }
    if (command->rest.size() != wanted) {
        *why = "wrong number of arguments";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    // Arguments pass as they are, an initial byte-order mark included (QString::fromLocal8Bit drops it).
    for (int i = 1; i < argc; ++i) args << textFromUtf8(argv[i]);
    Command command;
    const char* why = "";
    if (!parse(args, &command, &why)) return usage(why);

    const QString name = command.application + QLatin1Char('|') + command.topic;
    Link link;
    if (const int err = link.open(command.application, command.topic, command.timeoutMs); err != 0)
        return report(err, QStringLiteral("link %1").arg(name));
    if (command.verb == QLatin1String("poke"))
        return report(link.poke(command.rest[0], command.rest[1]),
                      QStringLiteral("poke %1 %2").arg(name, command.rest[0]));
    if (command.verb == QLatin1String("request")) {
        QString text;
        const int err = link.request(command.rest[0], &text);
        if (err == 0) {
            const QByteArray out = text.toUtf8();
            std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
            std::fputc('\n', stdout);
        }
        return report(err, QStringLiteral("request %1 %2").arg(name, command.rest[0]));
    }
    return 0;
}
