#pragma once
// The driver's command line: which bus, which port, which address, and the help and
// capability switches. The program searches the whole switch text for switches; it does
// not split it into tokens.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarvo::gendriver {

enum class StartAction {
    Help,  // "/H": the help box, items inactive
    Info,  // "/INFO": the capability reply, no bus traffic
    Run,   // the bus switches and the start-up command
};

enum class BusKind { Serial = 0, Usb = 1 };

struct StartOptions {
    StartAction action = StartAction::Run;
    bool busAccepted = false;  // "/BUS=" named "USB" or "RS232"
    BusKind bus = BusKind::Serial;
    bool linkActive = false;  // pokes run the item handlers
    int comPort = 0;
    int ieeeAddress = 0;
    QByteArray scanAddressPrefix = "#00";  // "#" + two-digit address ("#00" also on USB)
    bool service = false;                  // "/SERVICE": the window may be restored and resized
};

// The text the switches are searched in: the arguments before the first "--", joined with
// single blanks. What follows "--" is the test program's own command line, passed on for
// information only: it never acts as a driver switch.
QString switchText(const QStringList& arguments);

StartOptions parseSwitches(const QString& text);

// The lines of the help box.
QStringList helpLines();

}  // namespace tarvo::gendriver
