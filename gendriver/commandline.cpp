#include "gendriver/commandline.h"

#include "gendriver/valuetext.h"

namespace tarvo::gendriver {

QString switchText(const QStringList& arguments) {
    QStringList before;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--")) break;
        before << argument;
    }
    return before.join(QLatin1Char(' '));
}

namespace {

// Two characters after a switch, read as a decimal number and rounded halves to even.
int twoCharNumber(const QString& text, qsizetype switchEnd) {
    return roundHalfEven16(readNumber(text.mid(switchEnd, 2)));
}

// The word between "/BUS=" and the first ";" of the command line, trimmed; empty when that
// ";" is missing or stands before "/BUS=".
QString busWord(const QString& text, qsizetype wordStart) {
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    if (semicolon < wordStart) return {};
    return text.mid(wordStart, semicolon - wordStart).trimmed();
}

void readSerialSwitches(const QString& text, StartOptions& options) {
    options.bus = BusKind::Serial;
    options.busAccepted = true;
    const QString ieee = QStringLiteral("IEEE=");
    const qsizetype ieeeAt = text.indexOf(ieee);
    if (ieeeAt >= 0) {
        options.ieeeAddress = twoCharNumber(text, ieeeAt + ieee.size());
        options.linkActive = true;
    } else {
        options.ieeeAddress = 0;
        options.linkActive = false;
    }
    const QString com = QStringLiteral("COM=");
    const qsizetype comAt = text.indexOf(com);
    if (comAt >= 0) {
        options.comPort = twoCharNumber(text, comAt + com.size());
        options.linkActive = true;
    } else {
        options.comPort = 1;
        options.linkActive = false;
    }
    const int shown = options.ieeeAddress < 0 ? -options.ieeeAddress : options.ieeeAddress;
    QByteArray prefix = "#" + QByteArray::number(shown).rightJustified(2, '0');
    if (options.ieeeAddress < 0) prefix.insert(1, '-');
    options.scanAddressPrefix = prefix;
}

}  // namespace

namespace {

// The text with its ASCII letters upper-cased and every other character as it is, so that a
// position found in it is the same position in the text (a full upper-casing turns "ß" into
// "SS" and shifts everything after it).
QString switchNamesUpper(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

}  // namespace

StartOptions parseSwitches(const QString& text) {
    StartOptions options;
    const QString upper = switchNamesUpper(text);
    options.service = upper.contains(QLatin1String("/SERVICE"));

    if (upper.contains(QLatin1String("/H"))) {
        options.action = StartAction::Help;
        return options;
    }
    if (upper.contains(QLatin1String("/INFO"))) {
        options.action = StartAction::Info;
        options.comPort = 1;
        options.linkActive = true;
        return options;
    }

    options.action = StartAction::Run;
    const QString busSwitch = QStringLiteral("/BUS=");
    const qsizetype busAt = upper.indexOf(busSwitch);
    if (busAt < 0) return options;
    const QString word = busWord(text, busAt + busSwitch.size());
    if (word == QLatin1String("USB")) {
        options.bus = BusKind::Usb;
        options.busAccepted = true;
        options.linkActive = true;
    } else if (word == QLatin1String("RS232")) {
        readSerialSwitches(text, options);
    }
    return options;
}

QStringList helpLines() {
    return {
        QStringLiteral("/BUS=bus_type"),
        QStringLiteral(
            "\tbus_type = RS232; [COM=portnumber]: connection via 'portnumber' serial port or COMM1 by default"),
        QStringLiteral("\tbus_type = USB;: connection via USB interface"),
        QString(),
        QStringLiteral("/H: help"),
        QString(),
        QStringLiteral("/SERVICE: resizing enabled"),
    };
}

}  // namespace tarvo::gendriver
