// The positions of a radiated calibration: each point stored in the vector and shown, the end of each
// position with the vector saved for a resume, the operator moving the probe to the next, the last
// position with its table, and the filling of positions not measured.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "instrdialogs/formops.h"
#include "model/calvector.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "radiated/panel/radpanel.h"
#include "radiated/run/parts.h"
#include "radiated/run/tablemaking.h"
#include "runcore/labsettings.h"
#include "runcore/outcome.h"
#include "runcore/runend.h"
#include "runcore/runresults.h"
#include "store/store.h"

#include <limits>

namespace tarvo::radiated {

namespace {

QString oldVectorPath() { return files::programPath(QStringLiteral("\\Temp\\OLDVECT.OVT")); }

QString levelText(float testLevel) { return model::fixedDecimal(vb::FormatSingle(testLevel, QStringLiteral("##0"))); }

// A value in tenths, as the vector stores it (nearest, halves to even), kept within 16 bits.
qint16 tenths(float value) {
    const double t = std::nearbyint(double(value) * 10.0);
    return qint16(
        std::clamp(t, double(std::numeric_limits<qint16>::min()), double(std::numeric_limits<qint16>::max())));
}

}  // namespace

void CalibrationPositions::RadStoreCalPoint(float freq) {
    GlobalStore& g = ctx_.store();
    const RadRunState& r = state();
    const int p = r.CalPosition - 1, i = g.PointIndex - 1;
    auto* grid = w_.grid(QStringLiteral("gridMakeTable"), 0);
    const QString frame = w_.find(QStringLiteral("frTable"), 0) ? QStringLiteral("frTable") : QString();
    if (p >= 0 && p < model::CalPositionsMax && i >= 0 && i < model::TablePoints) {
        if (p == 0) state().FirstPositionPoints = std::max<qint16>(r.FirstPositionPoints, qint16(i + 1));
        model::RadCalVector& v = g.RadCalVectorData;
        if (ctx_.settings().CalMethod) {
            v.Readings[std::size_t(p)][std::size_t(i)] = tenths(g.CurLevel);
            g.RadCalLevelsData.Levels[std::size_t(p)][std::size_t(i)] = tenths(g.MeasuredValue);
            if (!frame.isEmpty()) w_.setCaption(frame, QStringLiteral("Measures(dBm)"), 0);
            instrdialogs::SetGridCell(grid, g.CurLevel, r.CalPosition, g.PointIndex);
        } else {
            v.Readings[std::size_t(p)][std::size_t(i)] = tenths(g.MeasuredValue);
            v.GenLevels[std::size_t(i)] = tenths(g.CurLevel);
            g.RadCalLevelsData.Levels[std::size_t(p)][std::size_t(i)] = tenths(g.CurLevel);
            if (!frame.isEmpty()) w_.setCaption(frame, QStringLiteral("Measures(V/m)"), 0);
            instrdialogs::SetGridCell(grid, g.MeasuredValue, r.CalPosition, g.PointIndex);
        }
    }
    driverlink::services().yield();
    charts::PlotPoint(w_, freq, g.CurLevel);
    charts::PlotPointVM(w_, freq, g.CurLevel, g.MeasuredValue);
    model::AddTracePoint(model::theTrace(), freq, g.CurLevel, -9999.0f, -9999.0f, g.MeasuredValue);
    runcore::addResultPoint(ctx_, {.at = {},
                                   .freq = freq,
                                   .level = g.CurLevel,
                                   .readings = {{QStringLiteral("Field"), QStringLiteral("V/m"), g.MeasuredValue}},
                                   .levelling = r.PointLevelling,
                                   .position = r.CalPosition});
    model::FormatFreqLevelLine(freq, g.CurLevel, g.MeasuredValue, model::NoReading, model::NoReading,
                               QStringLiteral("V/m"), QString(), QString());
    if (freq >= ctx_.settings().StopFreq) {
        charts::ClearTrace(2);
        charts::ClearTrace(1);
    }
}

void CalibrationPositions::makeTableAnyway(runcore::AbortedTable wanted) {
    if (wanted == runcore::AbortedTable::None) return;
    ShowFillingStatus(state().CalPosition - 1);
    // the positions not measured are filled with copies: no calibration to record
    if (parts().tables.makeTableFromVector(model::CalibrationEnd::Aborted))
        runcore::abortedTableWritten(ctx_, runcore::abortedTableName(ctx_), wanted);
}

bool CalibrationPositions::measuredAPoint() { return state().FirstPositionPoints > 0; }

// ---- the end of a position ---------------------------------------------------------------------------

void CalibrationPositions::CalibrationStep() {
    if (state().CalPosition < ctx_.settings().Positions)
        nextPosition();
    else
        lastPosition();
}

void CalibrationPositions::nextPosition() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    RadRunState& r = state();
    driverlink::DriverLink& link = ctx_.link();
    // 1.-3. the finished position: saved for a resume, its dot green
    g.RadCalVectorData.PositionsDone = r.CalPosition;
    files::FileError vectorErr;
    if (!model::RadSaveCalVector(oldVectorPath(), g.RadCalVectorData, g.RadCalLevelsData, &vectorErr)) {
        // A calibration that could not be kept for a resume goes no further, as a table or report that
        // cannot be written is not made: RF off first, the file named, the window given back.
        if (runcore::ended(runcore::fieldOffFirst(ctx_))) return;
        model::showFileNotSaved(oldVectorPath(), vectorErr);
        endCalibrationAtPosition();
        return;
    }
    SetDoneDot(w_, r.CalPosition - 1, s.Positions);
    r.CalLastPointCount = r.CalPointCount;
    r.CalPointCount = 1;
    g.PointIndex = 0;
    // 4.-6. RF off, the first frequency and level of the next position
    if (runcore::ended(link.rfOff())) return;
    g.CurFreq = g.NextFreq = s.StartFreq;
    if (runcore::ended(link.setFreq(g.CurFreq))) return;
    // The later positions of a constant-power calibration replay the first position's levels, from
    // the first point on.
    g.CurLevel = !s.CalMethod ? float(g.RadCalVectorData.GenLevels[0]) / 10.0f
                              : parts().levelling.pointStartLevel(r.CalPosition + 1,
                                                                  model::RadStartLevel(s, g.LastCalLevel) + 1.0f);
    if (runcore::ended(link.setLevel(g.CurLevel))) return;
    ++r.CalPosition;
    // 7. the generator's RF item emptied
    if (isSet(g.GenDriverOk)) {
        driverlink::ClientBox& rf = link.boxes().box(QStringLiteral("TxtRFOnOFF"));
        rf.setText(QString());
        if (rf.poke() == 286) {
            link.communicationError(
                model::instruments().SelGenerator ? model::instruments().SelGenerator->InstrName : s.GenName.trimmed(),
                QString());
            return;
        }
    }
    driverlink::services().yield();
    // 8.-9. the operator moves the probe; no timer acts meanwhile
    ctx_.breakIndex = 0;
    const bool logging = timerOn("TimerLoggin");
    if (logging) setTimer("TimerLoggin", false);
    const bool probing = timerOn("TimerProbe");
    if (probing) {
        setTimer("TimerProbe", false);
        driverlink::services().yield();
    }
    if (!moveToNextPosition()) return;
    // 12.-15. the start delay, the timers back, RF on, the chart redrawn, levelling the first point
    setPhase(RunPhase::Starting);
    parts().start.startDelay();
    if (logging) setTimer("TimerLoggin", true);
    if (probing) setTimer("TimerProbe", true);
    SetDots(w_, r.CalPosition - 1, s.Positions);
    if (runcore::ended(link.rfOn())) return;
    if (charts::WindowChart* chart = charts::WindowChart::of(w_)) {
        chart->SetGraphYScale();
        chart->drawForRun();
    }
    ctx_.link().waitSettled(1000);  // the probe settles at the first point
    r.ClearTracesPending = true;
    runcore::nextResultPass(ctx_, r.CalPosition - 1);
    setTimer("TimerProbe", true);
    ctx_.settleFirstTick();
    model::ResetLevelWindow();
    model::ResetTrace(model::theTrace());
    setPhase(RunPhase::Levelling);
}

// The operator is asked to move the probe to the next position; one who would rather finish may have a
// table made of what was measured. False when the calibration goes no further.
bool CalibrationPositions::moveToNextPosition() {
    const qint16 position = state().CalPosition;
    setPhase(RunPhase::WaitingMove);
    SetDots(w_, position - 1, ctx_.settings().Positions);
    if (MsgBox(QStringLiteral("Move to position ") + vb::Str(position), vbOKCancel | vbInformation,
               QStringLiteral("Calibrate")) != vbOK) {
        const int finish =
            MsgBox(QStringLiteral("Are You Sure you ") + QChar(13) + QChar(13) + QStringLiteral("  want to finish  ?"),
                   vbOKCancel | vbQuestion, QStringLiteral("ABORT Calibrate"));
        if (finish == vbOK) {
            runcore::noteOperatorAbort(ctx_);
            if (runcore::ended(runcore::fieldOffFirst(ctx_))) return false;
            makeTableAnyway(runcore::askForAbortedTable(ctx_, measuredAPoint()));
            endCalibrationAtPosition();
            return false;
        }
    }
    return !ctx_.runEnded();  // the run ended while the box was open
}

// The calibration ends between two positions: the dots back, the window given back, the run ended.
void CalibrationPositions::endCalibrationAtPosition() {
    const model::TestSettings& s = ctx_.settings();
    InitGridEUT(w_, s.Positions);
    state().CalPosition = 0;
    unlock();
    w_.setText(QStringLiteral("cbLimit"), levelText(s.TestLevel));
    parts().pauseEnd.RadEndRun(false);
}

void CalibrationPositions::lastPosition() {
    RadRunState& r = state();
    const int positions = ctx_.settings().Positions;
    SetDoneDot(w_, r.CalPosition - 1, positions);
    r.CalLastPointCount = r.CalPointCount;
    if (positions <= model::CalPositionsMax) ShowFillingStatus(r.CalPosition);
    unlock();
    const float testLevel = ctx_.settings().TestLevel;
    runcore::keepTableForItsMaking(ctx_);
    parts().pauseEnd.RadEndRun(true);
    setPhase(RunPhase::MakingTable);
    parts().tables.makeTableFromVector(model::CalibrationEnd::Completed);
    runcore::endTableMaking(ctx_);  // the table made named, else the one named before
    w_.setText(QStringLiteral("cbLimit"), levelText(testLevel));
    InitGridEUT(w_, ctx_.settings().Positions);
    setPhase(RunPhase::Idle);
}

void CalibrationPositions::ShowFillingStatus(int firstRow) {
    GlobalStore& g = ctx_.store();
    fillUnmeasuredPositions(g.RadCalVectorData, g.RadCalLevelsData, firstRow, state().CalPosition,
                            [this](int row) { run_.SetStatus(QStringLiteral("Filling Pos:") + vb::Str(row + 1)); });
    run_.SetStatus(QStringLiteral("FILLED"));
}

}  // namespace tarvo::radiated
