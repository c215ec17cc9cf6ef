#include "instrdialogs/capabilityquery.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

#include "driverlink/clientbox.h"
#include "driverlink/driverlink.h"
#include "driverlink/hooks.h"
#include "instrdialogs/formops.h"
#include "platform/exchange/client.h"
#include "platform/exchange/errors.h"
#include "platform/exchange/process.h"
#include "store/store.h"

namespace tarvo::instrdialogs {

namespace {

using driverlink::ClientBox;
using driverlink::services;

const QString QueryTopic = QStringLiteral("FORM1");
const QString QueryItem = QStringLiteral("TxtExpander");
const QString InfoSwitches = QStringLiteral("/INFO /SERVICE");
const QString ExitWord = QStringLiteral("Exit");
constexpr int StartWaitMs = 200;     // twice: the driver's time to open its window
constexpr int ServedProbeMs = 2000;  // at most, to learn whether somebody serves the name already
constexpr int ExitGraceMs = 1000;    // a driver told "Exit" has this long to go on its own

QString trimmedRight(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' ')) --end;
    return text.left(end);
}

// Rebuilds the bus list from the reply's names, showing the first; false when there is none.
bool rebuildBusList(Form& dialog, const QStringList& buses) {
    forms::ComboBox* list = dialog.combo(QStringLiteral("cbBusType"));
    if (!list) return false;
    list->clear();
    if (buses.isEmpty()) return false;
    list->setText(buses.first());
    for (const QString& bus : buses) list->addItem(bus);
    return true;
}

void defaultBusList(Form& dialog) {
    forms::ComboBox* list = dialog.combo(QStringLiteral("cbBusType"));
    if (!list) return;
    const QString shown = list->text();
    list->clear();
    for (const char* bus : {"USB", "RS232", "RS485"}) list->addItem(QString::fromLatin1(bus));
    list->setText(shown);
}

// True when somebody already serves the driver's name: a driver in use (a run's, or one left running),
// which a second copy could not replace and which "Exit" would end.
bool nameServed(const QString& driverName) {
    exchange::Link probe;
    const int err = probe.open(driverName, QueryTopic, std::min(ServedProbeMs, services().linkTimeoutMs));
    probe.close();
    return err != exchange::ErrNoServer;
}

// Links the box to the driver's item "TxtExpander". A driver just started may not serve its name yet:
// while it runs and nobody answers, the link is tried again until the start time-out.
bool linkQueryBox(ClientBox& box, const QString& driverName, const exchange::StartedProcess& process) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        box.setLinkMode(driverlink::LinkNone);
        box.setLinkTopic(driverName + QLatin1Char('|') + QueryTopic);
        box.setLinkItem(QueryItem);
        const int err = box.setLinkMode(driverlink::LinkManual);
        if (err == 0) return true;
        if (err != exchange::ErrNoServer || !process.isAlive() || waited.elapsed() >= services().driverStartTimeoutMs)
            return false;
        QThread::msleep(15);
    }
}

// The started driver goes: told "Exit" it has a moment to go on its own, else it is ended.
void seeDriverGone(exchange::StartedProcess& process) {
    QElapsedTimer waited;
    waited.start();
    while (process.isAlive() && waited.elapsed() < ExitGraceMs) QThread::msleep(5);
    if (process.isAlive()) process.end();
}

void tellExit(ClientBox& box) {
    box.setText(ExitWord);
    box.poke();
}

// A query that failed leaves no driver behind: a linked driver is told "Exit", one that never linked
// is ended.
bool failQuery(ClientBox& box, exchange::StartedProcess& process) {
    if (box.isLinked()) {
        tellExit(box);
        seeDriverGone(process);
    } else {
        process.end();
    }
    return false;
}

}  // namespace

QString driverFolderOf(int kind) {
    switch (kind) {
        case 0: return QStringLiteral("Generators");
        case 1: return QStringLiteral("Power Meters");
        case 2: return QStringLiteral("Field Meters");
        default: return {};
    }
}

namespace {

// Adds the two values of a "low,high" part as writes into two boxes; false at the first missing value.
bool planPair(CapabilityPlan& plan, const QString& part, const char* lowBox, const char* highBox) {
    const QStringList values = SplitWords(part, QLatin1Char(','));
    const char* boxes[] = {lowBox, highBox};
    for (int i = 0; i < 2; ++i) {
        if (i >= values.size()) return false;
        plan.steps.push_back({CapabilityStep::Box, QString::fromLatin1(boxes[i]), values[i], {}, true});
    }
    return true;
}

void planBuses(CapabilityPlan& plan, const QStringList& buses, bool required) {
    plan.steps.push_back({CapabilityStep::Buses, {}, {}, buses, required});
}

CapabilityPlan incomplete(CapabilityPlan plan) {
    plan.complete = false;
    return plan;
}

}  // namespace

CapabilityPlan planCapabilityReply(int kind, const QString& reply) {
    const QChar partSep = QLatin1Char(';');
    const QChar valueSep = QLatin1Char(',');
    CapabilityPlan plan;
    if (reply.isEmpty()) {
        plan.steps.push_back({CapabilityStep::DefaultBuses, {}, {}, {}, true});
        return plan;
    }
    if (kind == 0 || kind == 1) {
        if (!reply.contains(partSep)) return plan;
        const QStringList parts = reply.split(partSep);
        if (parts.size() < 3) return incomplete(plan);
        const QStringList buses = SplitWords(parts[0], valueSep);
        planBuses(plan, buses, true);
        if (buses.isEmpty()) return incomplete(plan);
        if (!planPair(plan, parts[1], "tbLFreq", "tbHFreq") || !planPair(plan, parts[2], "tbLLev", "tbHLev"))
            return incomplete(plan);
        return plan;
    }
    if (kind == 2) {
        if (!reply.contains(partSep)) {
            if (reply.contains(valueSep)) planBuses(plan, SplitWords(reply, valueSep), false);
            return plan;
        }
        const QStringList parts = reply.split(partSep);
        if (parts.size() == 3 && !(planPair(plan, parts[1], "tbLFreqProbe", "tbHFreqProbe") &&
                                   planPair(plan, parts[2], "tbLLevProbe", "tbHLevProbe")))
            return incomplete(plan);
        const QStringList buses = SplitWords(parts[0], valueSep);
        planBuses(plan, buses, true);
        if (buses.isEmpty()) return incomplete(plan);
        return plan;
    }
    return plan;
}

bool applyCapabilityReply(Form& dialog, int kind, const QString& reply) {
    const CapabilityPlan plan = planCapabilityReply(kind, reply);
    for (const CapabilityStep& step : plan.steps) {
        switch (step.kind) {
            case CapabilityStep::DefaultBuses: defaultBusList(dialog); break;
            case CapabilityStep::Buses:
                if (!rebuildBusList(dialog, step.buses) && step.required) return false;
                break;
            case CapabilityStep::Box:
                if (forms::TextBox* box = dialog.textBox(step.box)) box->setText(step.text);
                break;
        }
    }
    return plan.complete;
}

bool driverLinksInUse() {
    const GlobalStore& s = store();
    if (isSet(s.SweepActive) || isSet(s.MeasureActive) || isSet(s.MakingTable) || isSet(s.SatTestRunning)) return true;
    for (model::App app : model::kApps)
        if (driverlink::driverLink(app).window().run().isRunOn()) return true;
    return false;
}

bool queryDriverCapabilities(Form& dialog, int kind, const QString& driverName) {
    const QString folder = driverFolderOf(kind);
    const QString name = trimmedRight(driverName);
    if (folder.isEmpty() || name.isEmpty()) return false;
    if (driverLinksInUse() || nameServed(name)) return false;
    const QString program = driverlink::findDriverProgram(services().programFolder(), folder, name);
    if (program.isEmpty()) return false;

    // Started with the information switches alone, never with the test program's own arguments.
    exchange::StartedProcess process;
    if (!services().startProgram(program, QStringList{InfoSwitches}, &process)) return false;
    services().wait(StartWaitMs);
    services().wait(StartWaitMs);

    ClientBox& box =
        driverlink::clientBoxes().box(kind == 0 ? QStringLiteral("TxtExpander") : QStringLiteral("TxtPMExpander"));
    if (!linkQueryBox(box, name, process)) return failQuery(box, process);
    if (box.request() != 0) return failQuery(box, process);
    if (!applyCapabilityReply(dialog, kind, box.text())) return failQuery(box, process);

    tellExit(box);
    services().yield();
    seeDriverGone(process);
    return true;
}

}  // namespace tarvo::instrdialogs
