/*
 * Sends one measured point to the outputs its PointRecording selects: chart, trace, reading line,
 * data log and results. recordPoint first refuses a point whose field was missing, then serves
 * each output in turn. A reading that was not taken is an empty optional, and chart, trace and
 * reading line each put their own substitute value in its place.
 */
#include "runcore/recordpoint.h"

#include "charts/graphlib.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "platform/forms/dialogs.h"
#include "runcore/runresults.h"

namespace tarvo::runcore {

void plotPoint(RunContext& ctx, const RecordedPoint& p, const PointRecording& how) {
    Form& w = ctx.form();
    const float missing = how.notReadOnChart;
    const float fwd = p.forward.value_or(missing);
    const float rev = p.reverse.value_or(missing);
    // monitorOnChart overrides the monitor reading for the chart alone; the trace keeps the plain
    // one, and the reading line has its own override.
    const float mon = p.monitorOnChart ? *p.monitorOnChart : p.monitor.value_or(missing);
    // Each case passes only the readings its chart draws, so a value may be recorded elsewhere
    // without appearing here. LevelField, for instance, drops forward and reverse.
    switch (how.chart) {
        case PointChart::None: return;
        case PointChart::Level: charts::PlotPoint(w, p.freq, p.level); return;
        case PointChart::LevelField: charts::PlotPointVM(w, p.freq, p.level, mon); return;
        case PointChart::LevelFieldRev: charts::PlotPointVM2(w, p.freq, p.level, fwd, rev); return;
        case PointChart::LevelFwdRev: charts::PlotPoint3(w, p.freq, p.level, fwd, rev); return;
        case PointChart::LevelFieldFwdRev: charts::PlotPointVM3(w, p.freq, p.level, mon, fwd, rev); return;
        case PointChart::LevelCurrentFwdRev: charts::PlotPointA3(w, p.freq, p.level, mon, fwd, rev); return;
        case PointChart::LevelPowers: charts::PlotPointN(w, p.freq, p.level, how.powers, fwd, rev); return;
        case PointChart::LevelVoltagePowers: charts::PlotPointVN(w, p.freq, p.level, mon, how.powers, fwd, rev); return;
        case PointChart::LevelCurrentPowers: charts::PlotPointAN(w, p.freq, p.level, mon, how.powers, fwd, rev); return;
    }
}

void storePoint(const RecordedPoint& p) {
    // The gap marker here is the trace's own, not the chart's notReadOnChart, so changing one
    // leaves the other as it was.
    const float missing = model::TraceBreakValue;
    model::AddTracePoint(model::theTrace(), p.freq, p.level, p.forward.value_or(missing), p.reverse.value_or(missing),
                         p.monitor.value_or(missing));
}

void writeReadingLine(const RecordedPoint& p, const std::array<QString, 3>& units) {
    const float missing = model::NoReading;
    const float mon = p.monitorInLine ? *p.monitorInLine : p.monitor.value_or(missing);
    model::FormatFreqLevelLine(p.freq, p.level, p.forward.value_or(missing), p.reverse.value_or(missing), mon, units[0],
                               units[1], units[2]);
}

void recordPoint(RunContext& ctx, const RecordedPoint& point, const PointRecording& how) {
    // RF off counts as a fault only while the run is on and the EUT watch does not report that the
    // field went off after the reading. The test stands before every output, so a refused point
    // leaves no partial record.
    if (ctx.isOn() && !ctx.link().rfIsOn() && !ctx.eut().fieldOffAfterReading()) {
        // a point measured without its field is no point of the test: the run stops on it as on a fault
        ctx.link().communicationError(ctx.messageTitle(), rfOffAtPointText(point.freq));
        return;
    }
    plotPoint(ctx, point, how);
    if (how.toTrace) storePoint(point);
    if (how.toReadingLine) writeReadingLine(point, how.units);
    // Replaces the log's last line rather than appending, so the caller must already have added
    // the line for this point. The empty check is needed because last() requires an element.
    if (how.dataLog && how.dataLogLine && !how.dataLog->isEmpty()) how.dataLog->last() = how.dataLogLine();
    if (how.toResults) {
        model::ResultPoint row = resultPointOf(point, how.units);
        // Set here because resultPointOf sees only the point and its units, and has no access to
        // the EUT watch.
        row.eut = ctx.eut().takeResultFor(point.freq);  // the EUT's verdict, when it was checked first
        addResultPoint(ctx, row);
    }
}

QString rfOffAtPointText(float freqMhz) {
    return QStringLiteral("RF was off while the point at ") + model::fixedDecimal(vb::Format(freqMhz, "####0.000")) +
           QStringLiteral(" MHz was measured.\r\nThe test is stopped.");
}

model::ResultPoint resultPointOf(const RecordedPoint& p, const std::array<QString, 3>& units) {
    // Designated initialisers must follow the declaration order of ResultPoint, so reordering its
    // fields breaks this. The eut field is left at its default for recordPoint to fill.
    return {.at = {},
            .freq = p.freq,
            .level = p.level,
            .readings = resultReadings(p, units),
            .levelling = p.levelling,
            .row = p.row,
            .position = p.position};
}

}  // namespace tarvo::runcore
