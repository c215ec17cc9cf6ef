// The result grid of the conducted level table in use and the measures grid of a calibration.
#include "conducted/panel/condpanel.h"
#include "conducted/window/parts.h"
#include "conducted/window/wirixmainui.h"
#include "store/store.h"
#include "windows/levelgrid.h"

namespace tarvo::conducted {

namespace {

const windows::LevelGridTexts kTexts{QStringLiteral("Freq.(MHZ)"), QStringLiteral("Level (dBm)")};

windows::LevelTableView tableInUse() {
    model::CondTable& t = store().CondTableData;
    const bool conducted = t.Kind.value() == QLatin1String("CND");
    return {.start = t.StartFreq,
            .stop = t.StopFreq,
            .step = t.Step,
            .linear = conducted && t.StepType == 0,
            .levels = &t.Levels,
            .genMinLevel = store().CondSettings.GenMinLevel};
}

}  // namespace

TableGrids::TableGrids(WirixMainUi& w) : w_(w), result_(w, tableInUse, w.state().HighlightedTableRow, kTexts) {}

void TableGrids::FillMakeTableGrid(double levelColumnWidth) {
    GlobalStore& g = store();
    model::CondTable& t = g.CondTableData;
    const model::TestSettings& s = g.CondSettings;
    if (auto* frame = w_.frame("frTable", 1)) frame->setCaption(s.TableName.value());
    // a table whose start is 0 stands for no table: a new empty one from the settings
    if (t.StartFreq < 0.00001f) {
        t.StartFreq = s.StartFreq;
        t.StopFreq = s.StopFreq;
        t.Step = s.StepInPercent != 0 ? s.StepPercent : s.StepFreq;
        t.TestLevel = s.TestLevel;
        t.StepType = s.StepInPercent;
        t.EnvImpedance = s.EnvImpedance;
        t.Kind.set(QStringLiteral("CND"));
        t.Comment.set(QString());
        model::CondClearTableArray(t);
    }
    CondShowTableData(w_, t, s.TableName.value());
    g.FoundTables = QStringList{s.TableName.value()};
    result_.fill(levelColumnWidth);
}

void TableGrids::InitMakeSetupGrid() {
    FillMakeTableGrid(1500);
    forms::Grid* measures = result_.measuresWithFrequencies(store().CondSettings.Positions + 1);
    if (!measures) return;
    measures->setColAlignment(1, 4);
    measures->setTextMatrix(0, 1, QStringLiteral("Level (dBm)"));
    for (int r = 1; r < measures->rows(); ++r) measures->setTextMatrix(r, 1, QStringLiteral("-----"));
}

void TableGrids::SetPosGridsTable(qint32 mode) {
    w_.state().GridLayoutMode = mode;
    windows::layoutSetupGrids(w_, mode, {});
}

void TableGrids::FillTableGaps() {
    windows::fillTableGaps(store().CondTableData.Levels);
    FillMakeTableGrid(1500);
}

}  // namespace tarvo::conducted
