#pragma once
// The driver capability query of the instrument dialog: the chosen driver program is started in its
// information mode ("/INFO /SERVICE"), asked over the exchange for its buses and ranges through the
// launcher's client box (TxtExpander for a generator, TxtPMExpander for a meter, both linked to the
// driver's item "TxtExpander"), and told "Exit". The reply
//
//     "USB,RS232;0.009,1000;-107,10"      buses; lowest,highest frequency (MHz); lowest,highest level
//
// fills the dialog's bus list and limit boxes (generators and power meters tbLFreq, tbHFreq, tbLLev,
// tbHLev; field meters the probe boxes tbLFreqProbe ... tbHLevProbe). Numbers pass as received.
//
// A driver is never left behind: a query that fails after linking tells the driver "Exit" (and ends
// it when it does not go), one that fails before ends the process it started. A query never touches a
// driver somebody else uses: when the driver's name is already served, or a run is on (the run owns
// the launcher's client boxes), it starts nothing, pokes nothing and answers false.

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/forms/form.h"

namespace tarvo::instrdialogs {

// The driver folder of an instrument kind: "Generators" (0), "Power Meters" (1), "Field Meters" (2); ""
// for any other kind.
QString driverFolderOf(int kind);

// What a capability reply writes into the dialog as `kind` reads it, in order: the bus list (rebuilt
// from the reply's names, or the default list), and the limit boxes with the reply's values as they
// stand. A rebuilt list with no name fails its step when `required`. `complete` is false where the
// reply lacks a part the kind reads; the steps up to there are still written.
struct CapabilityStep {
    enum Kind { Buses, DefaultBuses, Box } kind = Box;
    QString box;  // Box: the text box
    QString text;
    QStringList buses;  // Buses: the names, the first shown
    bool required = true;
};
struct CapabilityPlan {
    std::vector<CapabilityStep> steps;
    bool complete = true;
};
CapabilityPlan planCapabilityReply(int kind, const QString& reply);

// Writes a capability reply into the dialog's boxes as `kind` reads it. False where the reply lacks a
// part the kind reads (what was written up to there stays). An empty reply gives the bus list "USB",
// "RS232", "RS485" and keeps the list's text; a generator or power-meter reply without ";" changes
// nothing.
bool applyCapabilityReply(Form& dialog, int kind, const QString& reply);

// True while a run or a measurement owns the driver links of any application.
bool driverLinksInUse();

// The whole query. True when it ran to its end, whatever the reply held; false when a step failed or
// the query was not made (no driver folder for the kind, no such program, the name already served, a
// run on). No message is shown.
bool queryDriverCapabilities(Form& dialog, int kind, const QString& driverName);

}  // namespace tarvo::instrdialogs
