// The calibration start's look for an unfinished calibration (Temp/OLDVECT.OVT): the question with the
// differences, the settings taken over, the dots and the grid of the finished positions.
#include "radiated/run/resume.h"
#include "driverlink/windowadapter.h"
#include "instrdialogs/formops.h"
#include "model/calvector.h"
#include "model/leveltables.h"
#include "platform/files/programfolder.h"
#include "platform/forms/form.h"
#include "radiated/panel/radpanel.h"
#include "radiated/run/parts.h"
#include "store/store.h"

#include <QDir>

namespace tarvo::radiated {

// Prepares a calibration start, then triggers it through the focus of cmdExec. A vector found on
// disk goes into the store first and CheckUnfinishedTable asks about it there. No file, an
// unreadable one, a refused one or one with no finished position leads to startNewVector.
void ResumeTable::ResumeUnfinishedTable() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    RadRunState& r = state();
    if (!isSet(g.MakingTable)) return;
    s.MultiScan = 0;
    w_.setEnabled(QStringLiteral("frSettingsMeasure"), false, 5);
    g.PointIndex = 0;
    // These are the values of a fresh calibration. CheckUnfinishedTable overwrites them when the
    // operator continues the old table, so they must be set before it is called.
    r.CalPosition = 1;
    g.LastCalLevel = s.GenMinLevel;
    r.ResumedTableGrid = false;
    r.FirstPositionPoints = 0;
    bool unreadable = false;
    const QString path = files::programPath(QStringLiteral("\\Temp\\OLDVECT.OVT"));
    model::RadCalVector loaded;
    model::RadCalLevels loadedLevels;
    const bool found = model::RadLoadCalVector(path, loaded, loadedLevels, &unreadable) != 0;
    if (unreadable)  // told by its path: the operator can look at it or remove it
        MsgBox(QStringLiteral("Cannot LOAD OLD Vector File ") + QDir::toNativeSeparators(path),
               vbOKOnly | vbExclamation, QStringLiteral("MAKE TABLE"));
    bool newTable = true;
    if (found) {
        // CheckUnfinishedTable takes no argument and reads the vector from the store, so the
        // loaded data must be there before the call.
        g.RadCalVectorData = loaded;
        g.RadCalLevelsData = loadedLevels;
        const int answer = CheckUnfinishedTable();
        if (!isSet(g.MakingTable)) return;  // the operator cancelled: the run has ended
        // An answer of 0 with finished positions means the old table continues with unchanged
        // settings, so only 2 or an empty vector starts a new one.
        newTable = answer == 2 || loaded.PositionsDone <= 0;
    }
    if (newTable) startNewVector();
    s.CWOn = 0;
    w_.setEnabled(QStringLiteral("cmdCW"), false);
    s.ModIndex = 0;
    if (auto* list = w_.combo(QStringLiteral("cbModName"))) list->setListIndex(0);
    RadShowScanParameters(w_);
    // The button must be enabled before it is asked to take the focus, because a disabled control
    // cannot take it.
    w_.setEnabled(QStringLiteral("cmdExec"), true);
    focusIfShown("cmdExec");
    // The focus starts the calibration; when the window cannot take it now, the start goes on at once.
    if (isSet(g.MakeTableStart)) parts().start.cmdExecGotFocus();
}

// A new table: nothing of an earlier calibration stays in the vector.
void ResumeTable::startNewVector() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    g.RadCalVectorData = model::RadCalVector{};
    // The levels are filled after the reset, which would otherwise wipe the unset marks. The
    // header comes next for the same reason: its settings are what a later resume compares.
    g.RadCalVectorData.GenLevels.fill(model::CalLevelUnset);
    g.RadCalLevelsData = model::RadCalLevels{};
    model::SetTableHeader(s, g.RadCalVectorData);
    state().CalPosition = 1;
    g.LastCalLevel = s.GenMinLevel;
}

// Returns 2 for a new table, 1 when the old table continues with its settings taken over, and 0
// otherwise. Since 0 covers no finished position, unchanged settings and a cancel, the caller
// recognises the cancel by MakingTable.
int ResumeTable::CheckUnfinishedTable() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    RadRunState& r = state();
    const model::RadCalVector& v = g.RadCalVectorData;
    if (v.PositionsDone <= 0) return 0;
    const VectorDifferences d = unfinishedTableDifferences(v, s);
    const QString cr = QStringLiteral("\r");
    // Every refusal leaves through here, so the window is unlocked, the dots are reset and the run
    // is ended before the 0 is returned.
    auto cancelPath = [&] {
        unlock();
        ResetDot(w_, v.Positions);
        parts().pauseEnd.RadEndRun(true);
        return 0;
    };
    const int answer = MsgBox(QStringLiteral("AN UNFINISHED TABLE has been FOUND:") + cr + d.text + cr +
                                  QStringLiteral(" Load it and Continue Filling that table? "),
                              vbYesNoCancel | vbExclamation, DefaultMsgTitle);
    if (answer == vbNo) {
        // A No discards the finished positions, so it is asked twice. Only a Yes here gives 2; any
        // other answer cancels the calibration.
        if (MsgBox(QStringLiteral("File TABLE will be LOST,") + cr + QStringLiteral("       Continue Anyway ?"),
                   vbYesNo | vbExclamation, DefaultMsgTitle) == vbYes)
            return 2;
        return cancelPath();
    }
    if (answer != vbYes) return cancelPath();
    int result = 0;
    if (d.changed) {
        if (MsgBox(QStringLiteral("SETTINGS will be CHANGED, Continue Anyway ?"), vbYesNo | vbExclamation,
                   DefaultMsgTitle) != vbYes)
            return cancelPath();
        // The settings change first, because the option buttons and the point grid below are built
        // from them.
        takeVectorSettings(v, s);
        g.RadTableData.StartFreq = 0;
        // The two buttons are set as opposites: index 0 stands for constant field (CalMethod not
        // 0), index 1 for constant power.
        if (auto* o = w_.option(QStringLiteral("optMakeMethod"), 0)) o->setValue(s.CalMethod != 0);
        if (auto* o = w_.option(QStringLiteral("optMakeMethod"), 1)) o->setValue(s.CalMethod == 0);
        run_.calls().ReloadMakeSetupGrid();
        InitGridEUT(w_, v.Positions);
        SetDoneDot(w_, v.PositionsDone, v.Positions);
        if (v.Positions == 4)
            run_.calls().SetNorma(1);
        else if (v.Positions == 9)
            run_.calls().SetNorma(3);
        else if (v.Positions == 16)
            run_.calls().SetNorma(0);
        r.ResumingTable = true;
        result = 1;
    }
    ResetDot(w_, v.Positions);
    SetLoadedDot(w_, v.PositionsDone + 1, v.Positions);
    // With 2 positions done, the calibration goes on at position 3.
    r.CalPosition = qint16(v.PositionsDone + 1);
    r.FirstPositionPoints = qint16(model::TablePoints);  // the first position is done
    // Levels are stored in tenths, so -123 gives -12.3. Only a constant power table takes its
    // first stored level as the starting point; constant field keeps GenMinLevel.
    if (!v.CalMethod) g.LastCalLevel = float(v.GenLevels[0]) / 10.0f;
    auto* grid = w_.grid(QStringLiteral("gridMakeTable"), 0);
    // Grid columns and rows count from 1, the stored arrays from 0. The limit at CalPositionsMax
    // keeps a larger count in the vector from reading past Readings. The values are tenths: 105 is
    // shown as 10.5.
    for (int c = 1; c <= v.PositionsDone && c <= model::CalPositionsMax; ++c)
        for (int row = 1; row <= model::TablePoints; ++row)
            instrdialogs::SetGridCellChecked(grid, float(v.Readings[std::size_t(c - 1)][std::size_t(row - 1)]) / 10.0f,
                                             c, row);
    r.ResumedTableGrid = true;
    return result;
}

}  // namespace tarvo::radiated
