// The result grid of the radiated level table in use and the measures grid of a calibration, with one
// column per calibration position.
#include "platform/files/vbnum.h"
#include "radiated/panel/radpanel.h"
#include "radiated/window/aerixmainui.h"
#include "radiated/window/parts.h"
#include "store/store.h"
#include "windows/levelgrid.h"

namespace tarvo::radiated {

namespace {

const windows::LevelGridTexts kTexts{QStringLiteral("Frequency"), QStringLiteral("Level")};
constexpr int kFlexCentre = 4;

// The view points at the level words in the store instead of copying them. The step counts as
// linear only for a table of kind "RAD" whose step is not in percent; a table of another kind is
// never linear here.
windows::LevelTableView tableInUse() {
    model::RadTable& t = store().RadTableData;
    const bool radiated = t.Kind.value() == QLatin1String("RAD");
    return {.start = t.StartFreq,
            .stop = t.StopFreq,
            .step = t.Step,
            .linear = radiated && t.StepInPercent == 0,
            .levels = &t.Words,
            .genMinLevel = store().RadSettings.GenMinLevel};
}

QString positionHeader(int p) { return QStringLiteral("Points ") + QString::number(p); }

}  // namespace

// The result grid gets the function tableInUse, not a finished view, so it can ask for the table
// as it stands at each fill.
TableGrids::TableGrids(AerixMainUi& w) : w_(w), result_(w, tableInUse, w.state().HighlightedTableRow, kTexts) {}

// Shows the table in use, but is not a pure display step: with no table in use it first writes a
// new one into the store.
void TableGrids::FillTableGrid(double levelColumnWidth) {
    GlobalStore& g = store();
    model::RadTable& t = g.RadTableData;
    const model::TestSettings& s = g.RadSettings;
    if (auto* frame = w_.frame("frTable", 1)) frame->setCaption(s.TableName.value());
    // a table whose start is 0 stands for no table: a new empty one from the settings
    if (t.StartFreq < 0.00001f) {
        t.StartFreq = s.StartFreq;
        t.StopFreq = s.StopFreq;
        // The step's number and its StepInPercent flag must be taken over together, since the same
        // field holds either a percentage or a frequency step.
        t.Step = s.StepInPercent != 0 ? s.StepPercent : s.StepFreq;
        t.Level = s.TestLevel;
        t.StepInPercent = s.StepInPercent;
        // Without this kind tableInUse would treat a fixed frequency step as not linear.
        t.Kind.set(QStringLiteral("RAD"));
        t.Comment.set(QString());
        model::RadClearTableArray(t);
    }
    RadShowTableData(w_, t, s.TableName.value());
    g.FoundTables = QStringList{s.TableName.value()};
    result_.fill(levelColumnWidth);
}

// The result grid is filled first because the measures grid takes its frequencies from it. The
// column count is the positions held to 1 to 16, plus one for the frequency: 9 positions give 10
// columns, 0 gives 2. The result can be null, so callers check it.
forms::Grid* TableGrids::prepareMeasuresGrid() {
    FillTableGrid(1500);
    return result_.measuresWithFrequencies(std::clamp<int>(store().RadSettings.Positions, 1, 16) + 1);
}

void TableGrids::InitMakeSetupGrid() {
    forms::Grid* measures = prepareMeasuresGrid();
    if (!measures) return;
    for (int p = 1; p < measures->cols(); ++p) {
        measures->setColAlignment(p, kFlexCentre);
        measures->setTextMatrix(0, p, positionHeader(p));
        // Row 0 holds the headers, so the dashes start at row 1.
        for (int r = 1; r < measures->rows(); ++r) measures->setTextMatrix(r, p, QStringLiteral("-----"));
    }
}

void TableGrids::ReloadMakeSetupGrid() {
    forms::Grid* measures = prepareMeasuresGrid();
    if (!measures) return;
    const model::RadCalVector& vector = store().RadCalVectorData;
    for (int p = 1; p < measures->cols(); ++p) {
        measures->setColAlignment(p, kFlexCentre);
        measures->setTextMatrix(0, p, positionHeader(p));
        // every point row, the last one included
        for (int r = 1; r < measures->rows() && r <= model::TablePoints; ++r) {
            // Grid rows and columns count from 1 past the header and the frequency column, the
            // readings from 0: column 1, row 1 shows Readings[0][0].
            const qint16 tenths = vector.Readings[std::size_t(p - 1)][std::size_t(r - 1)];
            // Readings are stored in whole tenths, so 105 is shown as 10.5.
            measures->setTextMatrix(r, p, vb::CStrSingle(tenths / 10.0f));
        }
    }
}

// The mode is also kept in the window's state, so the layout last chosen can be looked up later.
void TableGrids::SetPosGridsTable(qint32 mode) {
    w_.state().GridLayoutMode = mode;
    windows::layoutSetupGrids(w_, mode, {.stretchMeasures = true});
}

// The gaps are filled in the stored table itself, then the grid is drawn again from it.
void TableGrids::FillTableGaps() {
    windows::fillTableGaps(store().RadTableData.Words);
    FillTableGrid(1500);
}

}  // namespace tarvo::radiated
