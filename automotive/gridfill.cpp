/*
 * Fills the instrument grids of the automotive window and gives its power-meter and menu code two
 * small lookups. The kind number ties everything together: it picks the grid, the instrument
 * collection, the headings and the row layout, with 0 to 2 for instruments and 3 and 4 for
 * devices. A refill cuts the grid down to its heading row and then adds one row for each
 * instrument that passes the filter. Headings and cells come from two separate functions whose
 * column orders have to agree.
 */
#include "automotive/gridfill.h"

#include "driverlink/startline.h"
#include "model/instrumentlist.h"

namespace tarvo::automotive {

namespace {

// The order of the headings is the order in which rowOf returns its cells, so a column added here
// needs a cell at the same place there. A kind outside 0 to 3 gets the probe headings. The lists
// are static, which keeps the returned reference valid after the call.
const QStringList& headersOf(int kind) {
    static const QStringList generator{"Selected",
                                       "Name",
                                       "S/N",
                                       "Bus type",
                                       "Bus addr.",
                                       "Comm. port",
                                       "Start freq. (MHz)",
                                       "Stop freq. (MHz)",
                                       "Min level (dBm)",
                                       "Max level (dBm)"};
    static const QStringList powerMeter{"Selected",         "Name",
                                        "Position",         "S/N",
                                        "Bus type",         "Bus addr.",
                                        "Comm. port",       "Start freq. (MHz)",
                                        "Stop freq. (MHz)", "Min level (dBm)",
                                        "Max level (dBm)"};
    static const QStringList fieldMeter{"Selected",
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
    static const QStringList device{"Selected", "Name", "S/N", "Type", "Min level (dBm)", "Max level (dBm)"};
    static const QStringList probe{"Selected", "Name", "S/N", "Cal .File"};
    switch (kind) {
        case 0: return generator;
        case 1: return powerMeter;
        case 2: return fieldMeter;
        case 3: return device;
        default: return probe;
    }
}

// QString::number writes six significant digits by default: 0.1f shows as "0.1", while 1000000
// shows as "1e+06".
QString number(float v) { return QString::number(double(v)); }

QStringList rowOf(int kind, const model::Instrument& in) {
    // An address is shown for RS485 and GPIB alone, and a port number for every bus but USB. GPIB
    // with address 5 and port 1 gives "5" and "1"; USB gives "X" in both columns.
    const QString addr = in.BusType == QLatin1String("RS485") || in.BusType == QLatin1String("GPIB")
                             ? QString::number(in.BusAddr)
                             : QStringLiteral("X");
    const QString com = in.BusType == QLatin1String("USB") ? QStringLiteral("X") : QString::number(in.ComPNum);
    switch (kind) {
        case 0:
            return {
                QString(), in.InstrName,          in.serialNumber(),     in.BusType,           addr,
                com,       number(in.FreqLLimit), number(in.FreqHLimit), number(in.LevLLimit), number(in.LevHLimit)};
        case 1: {
            // Position and the serial number are parallel lists of words separated by spaces,
            // matched by index. An unused channel is left out of both: "Forward Null Monitor" with
            // "12 Null 34" gives "Forward Monitor" and "12 34".
            QStringList positions, serials;
            const QStringList roles = in.Position.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QStringList sn = in.serialNumber().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (int i = 0; i < roles.size(); ++i) {
                if (roles[i] == QLatin1String("Null")) continue;
                positions << roles[i];
                // value(i) returns an empty string when there are fewer serial numbers than roles,
                // so a short list does not stop the fill.
                serials << sn.value(i);
            }
            return {QString(),
                    in.BusType.isEmpty() ? in.InstrName : in.InstrName,
                    positions.join(QLatin1Char(' ')),
                    serials.join(QLatin1Char(' ')),
                    in.BusType,
                    addr,
                    com,
                    number(in.FreqLLimit),
                    number(in.FreqHLimit),
                    number(in.LevLLimit),
                    number(in.LevHLimit)};
        }
        case 2:
            return {QString(),
                    in.InstrName,
                    in.serialNumber(),
                    in.BusType,
                    addr,
                    com,
                    in.ProbeName,
                    number(in.FreqLLimit),
                    number(in.FreqHLimit),
                    number(in.LevLLimit),
                    number(in.LevHLimit)};
        case 3:
            return {QString(), in.InstrName, in.serialNumber(), in.Brand, number(in.LevLLimit), number(in.LevHLimit)};
        default: return {QString(), in.InstrName, in.serialNumber(), in.FileName};
    }
}

// Only the power-meter grid is filtered, by the words in FileName; the other kinds show their
// whole collection.
bool shownInGrid(int kind, const model::Instrument& in) {
    if (kind != 1) return true;
    return driverlink::hasModelWord(in.FileName, QStringLiteral("TER")) ||
           driverlink::hasModelWord(in.FileName, QStringLiteral("DUAL"));
}

}  // namespace

void fillInstrumentGrid(Form& window, int kind) {
    forms::Grid* grid = window.grid(QStringLiteral("GridComps"), kind);
    if (!grid) return;
    const QStringList& headers = headersOf(kind);
    grid->setFixedCols(0);
    // Going back to one row drops the old entries and keeps row 0 for the headings, which are
    // written again below.
    grid->setRows(1);
    grid->setCols(int(headers.size()));
    for (int c = 0; c < headers.size(); ++c) grid->setTextMatrix(0, c, headers[c]);
    for (const model::InstrumentPtr& in : model::instruments().collection(model::InstrKind(kind))) {
        // The filter runs before the row is added, so a hidden meter leaves no blank row. It also
        // means that a row number in the power-meter grid need not match the place in the
        // collection.
        if (!shownInGrid(kind, *in)) continue;
        grid->setRows(grid->rows() + 1);
        const QStringList cells = rowOf(kind, *in);
        for (int c = 0; c < cells.size(); ++c) grid->setTextMatrix(grid->rows() - 1, c, cells[c]);
    }
}

// The comparison is exact and case-sensitive, so "forward" and "Null" both give -1.
int powerMeterRole(const QString& word) {
    if (word == QLatin1String("Monitor")) return 0;
    if (word == QLatin1String("Forward")) return 1;
    if (word == QLatin1String("Reverse")) return 2;
    return -1;
}

void enableInstrumentMenus(Form& window, int kind, bool enabled) {
    const bool device = kind >= 3;
    // Kinds 3 and 4 have their own pair of menu entries; a kind outside 0 to 4 changes neither
    // pair.
    if (kind < 0 || kind > 4) return;
    for (const char* name : {device ? "mnuModifyDev" : "mnuModify", device ? "mnuRemoveDev" : "mnuRemove"})
        if (auto* m = window.menu(QLatin1String(name))) m->setEnabled(enabled);
}

void openInstrumentDialog(Form&, bool, int, const model::InstrumentPtr&) {}

}  // namespace tarvo::automotive
