#include "conducted/window/gridfill.h"

#include "conducted/window/wirixmainui.h"
#include "driverlink/procedures.h"
#include "driverlink/storesettings.h"
#include "model/instrumentlist.h"
#include "store/store.h"

namespace tarvo::conducted {

namespace {

using model::InstrKind;

QStringList headersOf(InstrKind kind) {
    switch (kind) {
        case InstrKind::Generator:
            return {"Selected",
                    "Name",
                    "S/N",
                    "Bus type",
                    "Bus addr.",
                    "Comm. port",
                    "Start freq. (MHz)",
                    "Stop freq. (MHz)",
                    "Min level (dBm)",
                    "Max level (dBm)"};
        case InstrKind::PowerMeter:
            return {"Selected",         "Name",
                    "Position",         "S/N",
                    "Bus type",         "Bus addr.",
                    "Comm. port",       "Start freq. (MHz)",
                    "Stop freq. (MHz)", "Min level (dBm)",
                    "Max level (dBm)"};
        case InstrKind::FieldMeter:
            return {"Selected",
                    "Name",
                    "S/N",
                    "Bus type",
                    "Bus addr.",
                    "Comm. port",
                    "Probe name",
                    "Start freq. (MHz)",
                    "Stop freq. (MHz)",
                    "Min level (V/m)",
                    "Max level (V/m)"};
        case InstrKind::Device: return {"Selected", "Name", "S/N", "Type", "Min level (dBm)", "Max level (dBm)"};
        case InstrKind::CurrentProbe: return {"Selected", "Name", "S/N", "Cal .File"};
    }
    return {};
}

QString number(float v) { return model::singleText(v); }

// The roles of a power meter's channels without the "Null" ones, and their serial numbers.
void channelCells(const model::Instrument& i, QString* roles, QString* serials) {
    const QStringList positions = i.Position.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList numbers = i.serialNumber().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList r, s;
    for (int c = 0; c < positions.size(); ++c) {
        if (positions.at(c).compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0) continue;
        r << positions.at(c);
        s << numbers.value(c);
    }
    *roles = r.join(QLatin1Char(' '));
    *serials = s.join(QLatin1Char(' '));
}

QStringList rowOf(InstrKind kind, const model::Instrument& i) {
    const QString addr = i.BusType == QLatin1String("RS485") ? QString::number(i.BusAddr) : QStringLiteral("X");
    const QString com = i.BusType == QLatin1String("USB") ? QStringLiteral("X") : QString::number(i.ComPNum);
    switch (kind) {
        case InstrKind::Generator:
            return {QString(), i.InstrName,          i.serialNumber(),     i.BusType,           addr,
                    com,       number(i.FreqLLimit), number(i.FreqHLimit), number(i.LevLLimit), number(i.LevHLimit)};
        case InstrKind::PowerMeter: {
            QString roles, serials;
            channelCells(i, &roles, &serials);
            return {QString(),
                    i.InstrName,
                    roles,
                    serials,
                    i.BusType,
                    addr,
                    com,
                    number(i.FreqLLimit),
                    number(i.FreqHLimit),
                    number(i.LevLLimit),
                    number(i.LevHLimit)};
        }
        case InstrKind::FieldMeter:
            return {QString(),
                    i.InstrName,
                    i.serialNumber(),
                    i.BusType,
                    addr,
                    com,
                    i.ProbeName,
                    number(i.FreqLLimit),
                    number(i.FreqHLimit),
                    number(i.LevLLimit),
                    number(i.LevHLimit)};
        case InstrKind::Device:
            return {QString(), i.InstrName, i.serialNumber(), i.BusType, number(i.LevLLimit), number(i.LevHLimit)};
        case InstrKind::CurrentProbe: return {QString(), i.InstrName, i.serialNumber(), i.FileName};
    }
    return {};
}

}  // namespace

void fillInstrumentGrid(Form&, forms::Grid& grid, InstrKind kind) {
    const QStringList headers = headersOf(kind);
    const model::InstrCollection& list = model::instruments().collection(kind);
    grid.setFixedRows(0);
    grid.setRows(1);
    grid.setFixedCols(0);
    grid.setCols(int(headers.size()));
    for (int c = 0; c < headers.size(); ++c) grid.setTextMatrix(0, c, headers.at(c));
    grid.setRows(list.Count() + 1);
    if (list.Count() > 0) grid.setFixedRows(1);
    int r = 1;
    for (const model::InstrumentPtr& i : list) {
        const QStringList cells = rowOf(kind, *i);
        for (int c = 0; c < cells.size(); ++c) grid.setTextMatrix(r, c, cells.at(c));
        ++r;
    }
}

void showReadoutFrame(WirixMainUi& w, int role, bool on) {
    struct Frame {
        const char* frame;
        const char* label;
        int dot;
    };
    static constexpr Frame frames[] = {
        {"frMonitor", "lbMonitorMeas", 3}, {"frFwd", "lbFwdMeas", 1}, {"frRvs", "lbRevMeas", 2}};
    if (role < 0 || role > 2) return;
    const Frame& f = frames[role];
    for (const char* name : {f.frame, f.label})
        if (auto* c = w.find(QLatin1String(name))) c->setEnabled(on);
    if (role == 0)
        if (auto* c = w.find("tbMakeMonitor")) c->setEnabled(on);
    const bool coloured = on && (role != 0 || store().TestMethod != 0);
    if (auto* dot = w.shape("shDotCol", f.dot))
        dot->setFillColor(coloured ? store().CondDisplay.TraceStyles[std::size_t(f.dot)].Color : 0xE0E0E0);
    if (!coloured)
        if (auto* label = w.label(QLatin1String(f.label))) label->setCaption(QStringLiteral("-----"));
}

void enableInstrMenus(Form& w, int kind, bool enabled) {
    const char* modify = kind <= 2 ? "mnuModify" : "mnuModifyDev";
    const char* remove = kind <= 2 ? "mnuRemove" : "mnuRemoveDev";
    if (kind < 0 || kind > 4) return;
    for (const char* item : {modify, remove})
        if (auto* m = w.menu(QLatin1String(item))) m->setEnabled(enabled);
}

void showInstrumentDialog(WirixMainUi&, int, const model::InstrumentPtr&) {}

void showDeviceDialog(WirixMainUi&, int, const model::InstrumentPtr&) {}

void checkChosenInstrument(const model::InstrumentPtr& instrument) {
    const driverlink::InstrumentView view = driverlink::viewOf(instrument.get());
    driverlink::cond().checkChosenInstrument(instrument ? &view : nullptr, true);
}

}  // namespace tarvo::conducted
