/*
 * Fills the instrument grids GridComps of a main window from the instrument collections, and
 * checks that a window has the controls an application needs. Each fill takes a column table,
 * resets the grid to a header row, creates all rows at once, then steps down them writing cells
 * into the current row. Column positions in the tables and the numbers passed to putCell must
 * therefore agree. Name, bus type and calibration file widths come from length memories in the
 * global store, which outlive a single fill.
 */
#include "instrdialogs/gridlib.h"

#include <algorithm>

#include "driverlink/startline.h"
#include "instrdialogs/formops.h"
#include "model/instruments.h"
#include "model/numtext.h"
#include "store/store.h"

namespace tarvo::instrdialogs {

namespace {

using model::InstrKind;
using model::Instrument;

constexpr int CentreCentre = 4;  // flex grid alignment
constexpr double HeaderRowHeight = 500;

// One column of a grid's header pass: its text, the width per header character, and whether the
// cells below are centred.
struct Column {
    const char* header;
    // Multiplied by the header's character count: "Name" with 130 gives a width of 520. Some fills
    // replace this width afterwards.
    int factor;
    bool centred;
};

// The order is the column index the fill code writes to, so a column inserted here shifts the
// numbers in putNameAndBus and FillGeneratorGrid.
constexpr Column GeneratorColumns[] = {
    {"Selected", 130, true},         {"Name", 130, false},           {"S/N", 500, true},
    {"Bus type", 55, false},         {"Bus addr.", 55, true},        {"Comm. port", 55, true},
    {"Start freq. (MHz)", 55, true}, {"Stop freq. (MHz)", 55, true}, {"Min level (dBm)", 55, true},
    {"Max level (dBm)", 55, true},
};

constexpr Column PowerMeterColumns[] = {
    {"Selected", 100, true},        {"Name", 350, true},
    {"Position", 100, true},        {"S/N", 350, true},
    {"Bus type", 55, true},         {"Bus addr.", 55, true},
    {"Comm. port", 55, true},       {"Start freq. (MHz)", 55, true},
    {"Stop freq. (MHz)", 55, true}, {"Min level (dBm)", 55, true},
    {"Max level (dBm)", 55, true},
};

// Columns 0 to 5 must stay in the same order as the generator's, because putNameAndBus writes both
// grids.
constexpr Column FieldMeterColumns[] = {
    {"Selected", 130, true},
    {"Name", 130, false},
    {"S/N", 500, true},
    {"Bus type", 55, false},
    {"Bus addr.", 55, true},
    {"Comm. port", 55, true},
    {"Probe name", 100, true},
    {"Start freq. (MHz)", 55, true},
    {"Stop freq. (MHz)", 55, true},
    {"Min level (V/m)", 55, true},
    {"Max level (V/m)", 55, true},
};

// Device and current-probe columns; their widths follow the header rules of fillDeviceHeader.
constexpr Column DeviceColumns[] = {
    {"Selected", 100, true}, {"Name", 150, false},          {"S/N", 0, true},
    {"Type", 150, true},     {"Min level (dBm)", 60, true}, {"Max level (dBm)", 60, true},
};
// Shares columns 0 to 2 with the device table; column 3 holds the file name here and the bus type
// there. The factor 0 of S/N yields no width, so the fill has to set one.
constexpr Column ProbeColumns[] = {
    {"Selected", 100, true}, {"Name", 150, false}, {"S/N", 0, true}, {"Cal .File", 120, false}};

constexpr double DeviceSerialWidth = 1100;
constexpr double PowerMeterPositionWidth = 800;
constexpr double PowerMeterSerialWidth = 1190;

template <std::size_t N>
std::vector<Column> columns(const Column (&table)[N]) {
    // Copying into a vector lets tables of different lengths pass through the same set-up and cell
    // functions.
    return std::vector<Column>(table, table + N);
}

QString text(const char* s) { return QString::fromLatin1(s); }

forms::Grid* gridOf(Form& window, int kind) {
    // The control array index equals the instrument kind. When the grid is absent, the warning is
    // logged and the null result makes the fill end without touching anything.
    forms::Grid* grid = window.grid(QStringLiteral("GridComps"), kind);
    if (!grid) qWarning("Window '%s' has no grid GridComps(%d)", qPrintable(window.name()), kind);
    return grid;
}

// The look every instrument grid gets: dark-blue header texts, a tall header row whose long texts
// wrap, rows selected whole.
void applyGridLook(forms::Grid* grid) {
    grid->setForeColorFixed(GridHeaderColor);
    grid->setRowHeight(0, HeaderRowHeight);
    grid->setWordWrap(true);
    grid->setSelectionMode(1);
}

// The common set-up: the grid back to its header row, the header texts centred, each column as wide
// as its header text's characters times the column's factor.
forms::Grid* setUpGrid(Form& window, int kind, const std::vector<Column>& cols) {
    forms::Grid* grid = gridOf(window, kind);
    if (!grid) return nullptr;
    grid->setFixedCols(0);
    // Shrinking to one row drops the instruments of the previous fill, so a refill does not append
    // to them.
    grid->setRows(1);
    grid->setCols(int(cols.size()));
    // Texts go to the current cell, so the header row has to be current before the loop. It also
    // leaves the row at 0, from which nextRow starts.
    grid->setRow(0);
    applyGridLook(grid);
    for (int c = 0; c < int(cols.size()); ++c) {
        const QString header = text(cols[std::size_t(c)].header);
        grid->setCol(c);
        grid->setText(header);
        grid->setCellAlignment(CentreCentre);
        // For example, "Start freq. (MHz)" has 17 characters, which at factor 55 gives 935.
        grid->setColWidth(c, double(header.size()) * cols[std::size_t(c)].factor);
    }
    return grid;
}

// The grid gets one row per instrument below its header at once (adding them one by one restyles the
// whole grid each time); each instrument's row is then made the current one in turn.
void makeRows(forms::Grid* grid, int count) { grid->setRows(1 + count); }
// Relies on the row being 0 after the set-up: the first call selects row 1. It must not be called
// more often than the count given to makeRows.
void nextRow(forms::Grid* grid) { grid->setRow(grid->row() + 1); }

void putCell(forms::Grid* grid, const std::vector<Column>& cols, int col, const QString& value) {
    // Only the column is chosen here; the caller must already have made the instrument's row
    // current. The column must also be a valid index into cols, which is read without a bounds
    // check.
    grid->setCol(col);
    grid->setText(value);
    if (cols[std::size_t(col)].centred) grid->setCellAlignment(CentreCentre);
}

// A number cell: the general number format, with "." as decimal point.
QString numberText(float value) { return model::fixedDecimal(model::CStrSystem(value)); }

QString busAddressText(const Instrument& in) {
    // Only an RS485 instrument shows its address; every other bus type shows "X".
    return in.BusType == QLatin1String("RS485") ? QString::number(in.BusAddr) : QStringLiteral("X");
}

QString comPortText(const Instrument& in) {
    // The reverse choice to the address: only USB shows "X", so an RS485 instrument shows both an
    // address and a port.
    return in.BusType == QLatin1String("USB") ? QStringLiteral("X") : QString::number(in.ComPNum);
}

// Raises a width memory to the length of `shown`; returns the memory.
qint16 remember(qint16& memory, const QString& shown) {
    // The memory only grows: from 4, a text of 7 characters raises it to 7, and a later one of 3
    // leaves it at 7. The length is capped at 32767 before the cast so that it cannot wrap to a
    // negative qint16.
    memory = std::max<qint16>(memory, qint16(std::min<qsizetype>(shown.size(), 32767)));
    return memory;
}

// The columns 0 to 5 that the generator and field-meter grids share, and their per-row widths.
void putNameAndBus(forms::Grid* grid, const std::vector<Column>& cols, const Instrument& in, int kind,
                   const QString& serialText) {
    GlobalStore& s = store();
    putCell(grid, cols, 0, QString());
    putCell(grid, cols, 1, in.InstrName);
    // The width is set again for each row from the longest name so far, so the last row leaves it
    // right for all of them. A longest name of 7 characters gives 910. The memory is not reset
    // here, so the column stays wide after a long name is removed.
    grid->setColWidth(1, remember(s.GridNameLen[std::size_t(kind)], in.InstrName) * 130.0);
    putCell(grid, cols, 2, serialText);
    putCell(grid, cols, 3, in.BusType);
    grid->setColWidth(3, remember(s.GridBusTypeLen[std::size_t(kind)], in.BusType) * 150.0);
    putCell(grid, cols, 4, busAddressText(in));
    putCell(grid, cols, 5, comPortText(in));
}

bool passesFilter(const Instrument& meter, int mode) {
    // Mode 0 drops the meters with the word TER, mode 1 takes all, and mode 2 takes those with TER
    // or DUAL. A DUAL meter without TER thus appears in modes 0 and 2. Any other mode shows none,
    // leaving just the header.
    switch (mode) {
        case 0: return !driverlink::hasModelWord(meter.FileName, QStringLiteral("TER"));
        case 1: return true;
        case 2:
            return driverlink::hasModelWord(meter.FileName, QStringLiteral("TER")) ||
                   driverlink::hasModelWord(meter.FileName, QStringLiteral("DUAL"));
        default: return false;
    }
}

// The role and serial words of a meter's used channels ("Null" roles skipped), and their count.
struct ChannelTexts {
    QString positions;
    QString serials;
    int used = 0;
};

ChannelTexts channelTexts(const Instrument& meter) {
    ChannelTexts out;
    const QStringList roles = SplitWords(meter.Position);
    const QStringList serials = SplitWords(meter.serialNumber());
    // Without any serial words the result stays empty with a count of 0, even if roles are
    // present.
    if (IsEmptyArray(serials)) return out;
    for (int i = 0; i < roles.size(); ++i) {
        // Roles and serials are paired by position, so a skipped role skips its serial too. Roles
        // "Forward Null Reverse" with serials "11 12 13" give "Forward Reverse", "11 13" and a
        // count of 2.
        if (roles[i] == QLatin1String("Null")) continue;
        ++out.used;
        const QString serial = serials.value(i);  // a role without its serial word shows none
        if (out.positions.isEmpty()) {
            out.serials = serial;
            out.positions = roles[i];
        } else {
            out.serials += QLatin1Char(' ') + serial;
            out.positions += QLatin1Char(' ') + roles[i];
        }
    }
    return out;
}

void setChannelRowHeight(forms::Grid* grid, int used) {
    // Indexed by the number of used channels: none or one gives 250, two give 450 and three give
    // 650, room for the words to wrap one below the other. With more than three the row height is
    // left as it is.
    static constexpr double heights[] = {250, 250, 450, 650};
    if (used >= 0 && used <= 3) grid->setRowHeight(grid->row(), heights[used]);
}

}  // namespace

void FillGeneratorGrid(Form& window) {
    const std::vector<Column> cols = columns(GeneratorColumns);
    forms::Grid* grid = setUpGrid(window, 0, cols);
    if (!grid) return;
    makeRows(grid, model::Generators().Count());
    for (const model::InstrumentPtr& gen : model::Generators()) {
        nextRow(grid);
        // Writes columns 0 to 5; the limits below continue at 6. The 0 is the kind that selects
        // the generators' width memories.
        putNameAndBus(grid, cols, *gen, 0, gen->serialNumber());
        putCell(grid, cols, 6, numberText(gen->FreqLLimit));
        putCell(grid, cols, 7, numberText(gen->FreqHLimit));
        putCell(grid, cols, 8, numberText(gen->LevLLimit));
        putCell(grid, cols, 9, numberText(gen->LevHLimit));
    }
}

void FillPowerMeterGrid(Form& window, int mode) {
    const std::vector<Column> cols = columns(PowerMeterColumns);
    forms::Grid* grid = setUpGrid(window, 1, cols);
    if (!grid) return;
    GlobalStore& s = store();
    int shown = 0;
    // Counted with the same filter as the filling loop below, so there is exactly one row for each
    // nextRow call. A change to one condition must be made to both.
    for (const model::InstrumentPtr& meter : model::PowerMeters()) shown += passesFilter(*meter, mode) ? 1 : 0;
    makeRows(grid, shown);
    for (const model::InstrumentPtr& meter : model::PowerMeters()) {
        if (!passesFilter(*meter, mode)) continue;
        nextRow(grid);
        const ChannelTexts channels = channelTexts(*meter);
        putCell(grid, cols, 0, QString());
        putCell(grid, cols, 1, meter->InstrName);
        grid->setColWidth(1, remember(s.GridNameLen[1], meter->InstrName) * 130.0);
        putCell(grid, cols, 2, channels.positions);
        // Role and serial columns get fixed widths instead of following their contents; long texts
        // wrap, and the row height set below makes room for them.
        grid->setColWidth(2, PowerMeterPositionWidth);
        putCell(grid, cols, 3, channels.serials);
        grid->setColWidth(3, PowerMeterSerialWidth);
        setChannelRowHeight(grid, channels.used);
        putCell(grid, cols, 4, meter->BusType);
        grid->setColWidth(4, s.GridNameLen[1] * 100.0);
        putCell(grid, cols, 5, busAddressText(*meter));
        grid->setColWidth(5, remember(s.GridBusTypeLen[1], meter->BusType) * 150.0);
        putCell(grid, cols, 6, comPortText(*meter));
        putCell(grid, cols, 7, numberText(meter->FreqLLimit));
        putCell(grid, cols, 8, numberText(meter->FreqHLimit));
        putCell(grid, cols, 9, numberText(meter->LevLLimit));
        putCell(grid, cols, 10, numberText(meter->LevHLimit));
    }
}

void FillFieldMeterGrid(Form& window) {
    const std::vector<Column> cols = columns(FieldMeterColumns);
    forms::Grid* grid = setUpGrid(window, 2, cols);
    if (!grid) return;
    makeRows(grid, model::FieldMeters().Count());
    for (const model::InstrumentPtr& meter : model::FieldMeters()) {
        nextRow(grid);
        // The serial text passes through fixedDecimal here, while the generators' serial is shown
        // as it is stored.
        putNameAndBus(grid, cols, *meter, 2, model::fixedDecimal(meter->serialNumber()));
        putCell(grid, cols, 6, meter->ProbeName);
        putCell(grid, cols, 7, numberText(meter->FreqLLimit));
        putCell(grid, cols, 8, numberText(meter->FreqHLimit));
        putCell(grid, cols, 9, numberText(meter->LevLLimit));
        putCell(grid, cols, 10, numberText(meter->LevHLimit));
    }
}

void FillDeviceGrid(Form& window, int kind) {
    // Any other kind returns before the grid is looked up, so the grids of kinds 0 to 2 cannot be
    // refilled with device columns.
    if (kind != 3 && kind != 4) return;
    const bool probes = kind == 4;
    const std::vector<Column> cols = probes ? columns(ProbeColumns) : columns(DeviceColumns);
    forms::Grid* grid = setUpGrid(window, kind, cols);
    if (!grid) return;
    GlobalStore& s = store();
    // A reference, so that the reset and remember below change the store's value and not a copy.
    qint16& nameLen = s.GridNameLen[std::size_t(kind)];
    // The header pass of these grids: the S/N column has a fixed width, and the name memory starts
    // again from the header "Name" at every fill.
    grid->setColWidth(2, DeviceSerialWidth);
    nameLen = 4;

    // The same number selects the control array element, the width memory and the collection, so
    // the values of InstrKind must keep matching the grid indexes.
    const model::InstrCollection& list = model::instruments().collection(InstrKind(kind));
    makeRows(grid, list.Count());
    for (const model::InstrumentPtr& in : list) {
        nextRow(grid);
        putCell(grid, cols, 0, QString());
        putCell(grid, cols, 1, in->InstrName);
        grid->setColWidth(1, remember(nameLen, in->InstrName) * 150.0);
        putCell(grid, cols, 2, in->serialNumber());
        if (probes) {
            putCell(grid, cols, 3, in->FileName);
            // Unlike the name memory, this one is not reset at a fill, so the column keeps the
            // width of the longest file name met so far. A name of 12 characters gives 1440.
            grid->setColWidth(3, remember(s.GridCalFileLen, in->FileName) * 120.0);
        } else {
            putCell(grid, cols, 3, in->BusType);
            // Shown in the locale's own number format, as the device grid always has.
            putCell(grid, cols, 4, model::CStrSystem(in->LevLLimit));
            putCell(grid, cols, 5, model::CStrSystem(in->LevHLimit));
        }
    }
}

qint16 PowerMeterRoleIndex(const QString& role) {
    // The match is exact and case-sensitive. Any other word, "Null" and an empty text included,
    // gives -1, which callers must test before using the result as an index.
    if (role == QLatin1String("Monitor")) return 0;
    if (role == QLatin1String("Forward")) return 1;
    if (role == QLatin1String("Reverse")) return 2;
    return -1;
}

const std::vector<GridControl>& gridControls(model::App app) {
    using K = forms::ControlKind;
    // The controls common to all three applications. An index of -1 means the control is not a
    // member of an array; shDotCol is used with the indexes 1 to 3.
    static const std::vector<GridControl> frames{
        {QStringLiteral("frMonitor"), -1, K::Frame},       {QStringLiteral("lbMonitorMeas"), -1, K::Label},
        {QStringLiteral("tbMakeMonitor"), -1, K::TextBox}, {QStringLiteral("frFwd"), -1, K::Frame},
        {QStringLiteral("lbFwdMeas"), -1, K::Label},       {QStringLiteral("frRvs"), -1, K::Frame},
        {QStringLiteral("lbRevMeas"), -1, K::Label},       {QStringLiteral("shDotCol"), 1, K::Shape},
        {QStringLiteral("shDotCol"), 2, K::Shape},         {QStringLiteral("shDotCol"), 3, K::Shape},
    };
    // Puts the wanted GridComps elements ahead of the common controls. It reads frames, which
    // therefore has to be initialised before the three lists below.
    auto withGrids = [](std::initializer_list<int> kinds) {
        std::vector<GridControl> list;
        for (int k : kinds) list.push_back({QStringLiteral("GridComps"), k, K::Grid});
        list.insert(list.end(), frames.begin(), frames.end());
        return list;
    };
    // Each list is built once, on the first call, and lives until the program ends, so the
    // returned reference stays valid.
    static const std::vector<GridControl> radiated = withGrids({0, 1, 2});
    static const std::vector<GridControl> conducted = withGrids({0, 1, 3, 4});
    static const std::vector<GridControl> automotive = withGrids({0, 1, 2, 3, 4});
    switch (app) {
        case model::App::Radiated: return radiated;
        case model::App::Conducted: return conducted;
        case model::App::Automotive: return automotive;
    }
    // Reached only by a value outside the three enumerators; it falls back to the radiated list.
    return radiated;
}

// An empty result means that every wanted control is present and of the right kind. All problems
// are collected, not just the first.
QStringList checkGridControls(const Form& window, model::App app) {
    QStringList problems;
    for (const GridControl& want : gridControls(app)) {
        // Array members are named with their index, as in "GridComps(3)"; single controls by name
        // alone.
        const QString shown = want.index < 0 ? want.name : QStringLiteral("%1(%2)").arg(want.name).arg(want.index);
        const forms::Control* c = window.find(want.name, want.index);
        // The name is compared again after the lookup, so a control found under a name that is not
        // spelled identically is reported as missing.
        if (!c || c->name() != want.name)
            problems << shown + QStringLiteral(" is missing");
        else if (c->kind() != want.kind)
            problems << QStringLiteral("%1 must be a %2, not a %3")
                            .arg(shown, forms::kindName(want.kind), forms::kindName(c->kind()));
    }
    return problems;
}

}  // namespace tarvo::instrdialogs
