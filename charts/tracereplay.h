#pragma once
// The stored trace put back on a test window's chart (scales, traces, event markers, limits), the
// point under the pointer, and the trace as a text report.
#include "model/tracefile.h"
#include "platform/files/fileio.h"

#include <QDateTime>
#include <QString>

namespace tarvo {
class Form;
}

namespace tarvo::charts {

// "dBm", "V/m", "V", "mA", "V/m" for unit kinds 0..4; empty otherwise.
QString TraceUnitText(qint16 unitKind);
// The unit icon of unit kinds 1..4 into pctUnitChart(2); other kinds leave it.
void SetUnitIcon(Form& window, qint16 unitKind);

// Replays the trace on the window's chart: chart frame shown (set-up pictures hidden), the trace's
// scales, frequency range and unit, its points, its event markers with their read-outs in
// TraceLabels (the event frequency texts get a decimal point), and, for a conducted trace or an
// automotive bulk-current-injection trace, its limits. Nothing happens without a trace (start
// frequency 0) or with a range no chart is drawn over (a trace without points read from a file).
// isLog: the window shows the logarithmic chart.
void ShowTrace(Form& window, const model::DisplaySetting& display, bool isLog,
               model::RunTrace& trace = model::theTrace());

// The index of the stored point under x (the frequency in MHz, or its decimal logarithm when
// isLog): the point whose half-way window to its neighbours holds the frequency, else the last
// point; -1 for an empty trace.
int FindTracePoint(float x, bool isLog, const model::RunTrace& trace = model::theTrace());

// The three tables of the report.
QString TraceMeasurementsText(const model::RunTrace& trace = model::theTrace());
QString TraceEventsText(const model::RunTrace& trace = model::theTrace());
QString TraceLimitsText(const model::RunTrace& trace = model::theTrace());
// The whole report as written at `when`.
QString traceReportText(const QDateTime& when, const model::RunTrace& trace = model::theTrace());
// Writes the report (Windows-1252, CR LF) whole.
bool WriteTraceReport(const QString& path, files::FileError* err = nullptr,
                      const model::RunTrace& trace = model::theTrace());

}  // namespace tarvo::charts
