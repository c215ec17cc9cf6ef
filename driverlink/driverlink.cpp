/*
 * Keeps one link per application for the life of the process and puts them back to their starting
 * state together. All three work on the same client boxes, so a full reset clears the links first,
 * then the shared boxes, holds and services.
 */
#include "driverlink/driverlink_p.h"

#include "store/processstate.h"

namespace tarvo::driverlink {

DriverLink::DriverLink(App app, BoxSet& boxes) : app_(app), traits_(driverlink::traits(app)), boxes_(boxes) {}

void DriverLink::reset() {
    window_ = &nullWindow_;
    lastModIndex_ = 0;
    lastModDepth_ = 0;
    haveSentFreq_ = false;
    lastSentFreq_ = 0;
    lastSentLevel_.reset();
    frequencyTold_.fill(0);
    lastReadings_.fill(QString());
    inErrorRoutine_ = false;
    toldExit_ = false;
    refusedInUse_ = false;
    rfOffUnconfirmed_ = false;
    generatorUnreached_ = false;
    runEndings_ = 0;
    autoFwdDbm_ = -199;
    autoRevDbm_ = -199;
    readouts_ = {};
    for (exchange::StartedProcess& p : started_) p = exchange::StartedProcess();
}

exchange::StartedProcess* DriverLink::startedDriver(BoxGroup group) {
    // The group's enum value is the array index, so a new BoxGroup needs a larger started_.
    exchange::StartedProcess& p = started_[static_cast<size_t>(group)];
    return p.isValid() ? &p : nullptr;
}

DriverLink& driverLink(App app) {
    static DriverLink radiated(App::Radiated, clientBoxes());
    static DriverLink conducted(App::Conducted, clientBoxes());
    static DriverLink automotive(App::Automotive, clientBoxes());
    registerDriverLinkReset();
    switch (app) {
        case App::Radiated: return radiated;
        case App::Automotive: return automotive;
        case App::Conducted: break;
    }
    // Conducted leaves the switch by its break, and a value outside the enum also ends up here.
    return conducted;
}

}  // namespace tarvo::driverlink

namespace tarvo::driverlink {

void resetDriverLinks() {
    for (App app : {App::Radiated, App::Conducted, App::Automotive}) driverLink(app).reset();
    clientBoxes().reset();
    // Let go only after the boxes have closed their links; earlier, another program could take a
    // driver still linked here.
    letGoOfDrivers();
    resetServices();
}

void registerDriverLinkReset() {
    // The static's initialiser runs once, so repeated driverLink calls register a single reset;
    // the comma expression only supplies the bool.
    static const bool registered = (registerStateReset(QStringLiteral("driver links"), resetDriverLinks), true);
    Q_UNUSED(registered);
}

}  // namespace tarvo::driverlink
