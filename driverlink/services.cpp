/*
 * Builds the table of functions through which the driver link waits, reads the clock, shows
 * message boxes, logs, draws random numbers and starts programs. One table is made on first use
 * and handed out by reference, so a caller can replace single entries and later put the defaults
 * back. The event log is kept outside the table, and its entry looks it up when called.
 */
#include "driverlink/hooks.h"

#include "driverlink/driverlink.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include "platform/exchange/process.h"
#include "platform/files/programfolder.h"

#include "model/numtext.h"
#include "model/textfiles.h"
#include "platform/forms/clock.h"
#include "platform/forms/dialogs.h"

namespace tarvo::driverlink {

namespace {

std::function<void(const QString&)>& registeredEventLog() {
    static std::function<void(const QString&)> log;
    return log;
}

LinkServices defaultServices() {
    LinkServices s;
    s.wait = [](double ms) { tarvo::Wait(ms); };
    s.yield = [] { tarvo::DoEventsOnce(); };
    s.nowMs = [] { return tarvo::Clock::instance().nowMs(); };
    s.msgBox = [](const QString& text, int flags, const QString& title) {
        return title.isEmpty() ? tarvo::dialogs().MsgBox(text, flags) : tarvo::dialogs().MsgBox(text, flags, title);
    };
    s.debugLog = [](const QString& line) { model::WriteDebugLog(line); };
    s.random = [] { return QRandomGenerator::global()->generateDouble(); };
    s.programFolder = [] { return files::programFolder(); };
    s.ownArguments = [] {
        QStringList args = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
        // The first argument is the program's own name; the drivers are handed what follows it.
        if (!args.isEmpty()) args.removeFirst();
        return args;
    };
    s.startProgram = [](const QString& program, const QStringList& args, exchange::StartedProcess* started) {
        return exchange::startProgram(program, args, started);
    };
    s.eventLog = [](const QString& line) {
        if (registeredEventLog()) registeredEventLog()(line);
    };
    return s;
}

}  // namespace

LinkServices& services() {
    static LinkServices s = defaultServices();
    // Runs at each call, not just at the one that builds the table.
    registerDriverLinkReset();
    return s;
}

// Assigns in place, so references already handed out stay valid. A log given to setEventLog
// survives the reset.
void resetServices() { services() = defaultServices(); }

void setEventLog(std::function<void(const QString& line)> log) { registeredEventLog() = std::move(log); }

}  // namespace tarvo::driverlink
