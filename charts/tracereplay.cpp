/*
 * Redraws a stored run on a test window and turns the same run into text. ShowTrace takes the
 * scales, unit and frequency range from the trace header, draws the chart, replays the points and
 * finishes with event markers and limits. The table functions only read the trace; traceReportText
 * joins their tables and WriteTraceReport encodes and stores the result. The current axis and the
 * conducted current limits share one divisor, unitFactorOf, so a change to it affects chart and
 * report together. ShowTrace also writes to the chart's unit text, the store's marker labels and
 * the event frequency texts.
 */
#include "charts/tracereplay.h"

#include "charts/graphlib.h"
#include "charts/readoutframes.h"
#include "model/numtext.h"
#include "platform/files/textcodec.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "store/store.h"

#include <cmath>

namespace tarvo::charts {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QChar kTab = QLatin1Char('\t');
constexpr int kCellWidth = 16;
constexpr float kConductedImpedance = 150.0f;  // ohm: a voltage limit over it is a current

bool flag(qint16 f) { return f != 0; }

// The divisor of current values; a trace without a usable one (a file from a radiated run, or a
// damaged file) shows its currents undivided.
float unitFactorOf(const model::TraceHeader& h) {
    // NaN, infinity, zero and negative factors all become 1, so callers can divide by the result
    // without a check of their own.
    return std::isfinite(h.AUnitFactor) && h.AUnitFactor > 0 ? h.AUnitFactor : 1.0f;
}

// A report cell: right-aligned in 16 characters (a longer text keeps its first 16).
QString cell(const QString& text) { return vb::RSetK(text, kCellWidth); }
QString number(float value, const char* pattern) {
    return model::fixedDecimal(vb::FormatSingle(value, QLatin1String(pattern)));
}
QString freqCell(float f) { return cell(number(f, "###0.000")); }
QString levelCell(float v) { return cell(number(v, "###0.00")); }
// A text the event log stored, read back as a number.
float textValue(const QString& text) { return float(vb::Val(model::fixedDecimal(text))); }

const char* unitIconFile(qint16 unitKind) {
    switch (unitKind) {
        case UnitField:
        case UnitFieldMonitor: return "Vm.bmp";
        case UnitVoltage: return "V.bmp";
        case UnitCurrent: return "mA.bmp";
        default: return nullptr;
    }
}

void applyTraceScales(Form& w, const model::TraceHeader& h, qint16 appKind) {
    chart().CurrentUnit = model::UnitPrefixOf(unitFactorOf(h)) + QLatin1Char('A');
    // The stored span is divided down to the range's prefix, and the reference is RefDivision
    // tenths of it. ASpan 0.1 with factor 0.001 gives a span of 100, and RefDivision 8 then puts
    // the reference at 80.
    const float aSpan = h.ASpan / unitFactorOf(h);
    const float aRef = aSpan / 10 * h.RefDivision;
    // The kind comes from the display record, whereas drawLimits goes by the kind in the trace
    // header.
    switch (appKind) {
        case 0: ApplyRadScales(w, h.RefLevel, h.RefDivision, h.LevelSpan, h.VMRef, h.VMSpan); break;
        case 1: ApplyCondScales(w, h.RefLevel, h.RefDivision, h.LevelSpan, h.VRef, h.VSpan, aRef, aSpan); break;
        case 2:
            ApplyAutoScales(w, h.RefLevel, h.RefDivision, h.LevelSpan, h.VMRef, h.VMSpan, h.VRef, h.VSpan, aRef, aSpan);
            break;
        default: break;  // the scales stay as they are
    }
}

void showEvents(Form& w, model::RunTrace& t, qint16 appKind, bool isLog) {
    for (int i = 0; i < t.EventCount(); ++i) {
        model::TraceEvent& e = t.Events[std::size_t(i)];
        // Rewrites the stored text itself, which is why ShowTrace needs a trace it may modify.
        model::FixDecimal(e.FreqText);
        const float f = float(vb::Val(e.FreqText));
        // Marker slots are reused in a ring: event number kMarkers (counted from 0) takes slot 0
        // again and replaces the first event's marker label.
        const int m = i % kMarkers;
        if (isLog)
            ShowLogMarker(w, m, f);
        else
            ShowLinMarker(w, m, f);
        // ValueTexts holds level, forward, reverse and monitor as 0 to 3; the read-out takes the
        // monitor second, hence the order 0, 3, 1, 2.
        store().TraceLabels[std::size_t(m)] =
            markerReadoutText(model::App(appKind), e.FreqText, e.ValueTexts[0], e.ValueTexts[3], e.ValueTexts[1],
                              e.ValueTexts[2], e.Comment);
    }
}

void drawLimits(Form& w, const model::RunTrace& t, bool isLog) {
    const model::TraceHeader& h = t.Header;
    const bool conducted = h.AppKind == 1;
    const bool bulkCurrent = h.AppKind == 2 && h.autoOption() == model::AutoMethodOption::Bci;
    if (!conducted && !bulkCurrent) return;
    for (const model::TraceLimit& l : t.Limits) {
        float a = l.StartLevel;
        float b = l.StopLevel;
        bool voltage = false;
        // Conducted limits are stored as voltages. On a current chart a 15 V limit becomes 15 /
        // 150 = 0.1 A, and with a unit factor of 0.001 it is drawn at 100. Limits that are neither
        // conducted current nor conducted voltage keep their stored level and use the A-limit
        // calls below.
        if (conducted && h.UnitKind == UnitCurrent) {
            a = a / kConductedImpedance / unitFactorOf(h);
            b = b / kConductedImpedance / unitFactorOf(h);
        } else if (conducted && h.UnitKind == UnitVoltage) {
            a *= 1.002f;  // drawn 0.2 % above the stored level
            b *= 1.002f;
            voltage = true;
        }
        if (voltage && isLog)
            DrawVLimitLog(w, l.StartFreq, a, l.StopFreq, b, true);
        else if (voltage)
            DrawVLimitLin(w, l.StartFreq, a, l.StopFreq, b, true);
        else if (isLog)
            DrawALimitLog(w, l.StartFreq, a, l.StopFreq, b, true);
        else
            DrawALimitLin(w, l.StartFreq, a, l.StopFreq, b, true);
    }
}


QString limitLevelOf(const model::TraceHeader& h, float level) {
    // The same conversion as in drawLimits, so printed and drawn current limits agree. Voltage
    // limits print as stored, without the 0.2 % lift: 3 V prints as 3.00 though its line lies at
    // 3.006.
    if (h.AppKind == 1 && h.UnitKind == UnitCurrent) level = level / kConductedImpedance / unitFactorOf(h);
    return levelCell(level);
}

}  // namespace

QString TraceUnitText(qint16 unitKind) {
    switch (unitKind) {
        case UnitDbm: return QStringLiteral("dBm");
        case UnitField:
        case UnitFieldMonitor: return QStringLiteral("V/m");
        case UnitVoltage: return QStringLiteral("V");
        case UnitCurrent: return QStringLiteral("mA");
        default: return {};
    }
}

void SetUnitIcon(Form& window, qint16 unitKind) {
    if (const char* file = unitIconFile(unitKind)) ShowUnitIcon(window, QLatin1String(file));
}

void ShowTrace(Form& window, const model::DisplaySetting& display, bool isLog, model::RunTrace& trace) {
    const model::TraceHeader& h = trace.Header;
    // no trace yet (start 0), or a trace without points loaded from a file whose range draws no chart
    if (h.StartFreq == 0 || !model::validChartRange(h.StartFreq, h.StopFreq)) return;
    window.setVisible("pctSetupTable", false);
    window.setVisible("pctComponents", false);
    window.setVisible("pctGraph", true);
    applyTraceScales(window, h, display.AppKind);
    SetUnitIcon(window, h.UnitKind);
    const forms::Control* graph = window.find(QStringLiteral("pctGraph"));
    const qint32 width = graph ? qint32(graph->width()) : 0;
    const qint32 height = graph ? qint32(graph->height()) : 0;
    // The logarithmic flag is passed as -1 for true, the Visual Basic value of True.
    DrawChart(window, isLog ? -1 : 0, width, height, h.StartFreq, h.StopFreq, h.UnitKind, display);
    ClearTraces();
    ShowForwardFrame(window, display, flag(h.TraceHasForward));
    ShowReverseFrame(window, display, flag(h.TraceHasReverse));
    ShowMonitorFrame(window, display, flag(h.TraceHasMonitor));
    // Points go to the replay routine unfiltered, so break entries reach it too, while the report
    // prints those as empty lines.
    const bool automotive = display.AppKind == 2;
    for (const model::TracePoint& p : trace.Points) {
        if (automotive)
            ReplayPointAuto(window, p.GenFreq, p.GenLevel, p.Forward, p.Reverse, p.Monitor, h.UnitKind, isLog);
        else
            ReplayPoint(window, p.GenFreq, p.GenLevel, p.Forward, p.Reverse, p.Monitor, h.UnitKind, isLog);
    }
    showEvents(window, trace, display.AppKind, isLog);
    drawLimits(window, trace, isLog);
}

int FindTracePoint(float x, bool isLog, const model::RunTrace& trace) {
    // On the logarithmic chart x is an exponent: 2 stands for 100 MHz. The search itself works in
    // MHz on both charts.
    const float f = isLog ? float(std::pow(10.0, double(x))) : x;
    const int n = trace.PointCount();
    // The loop below has no bound of its own; it ends at index n - 1 and therefore needs at least
    // one point.
    if (n == 0) return -1;
    float left = 0;
    for (int i = 0;; ++i) {
        // Tested before the neighbour at i + 1 is read, which keeps that access inside the list.
        if (i == n - 1) return i;
        const float here = trace.Points[std::size_t(i)].GenFreq;
        if (f == here) return i;
        // Each window reaches half-way to the neighbours. With points at 10, 20 and 40 MHz the
        // middle one covers 15 to 30, so 24 gives index 1. The first point has no left half, since
        // left is still 0 there.
        if (i > 0) left = (here - trace.Points[std::size_t(i - 1)].GenFreq) / 2;
        const float right = (trace.Points[std::size_t(i + 1)].GenFreq - here) / 2;
        const float low = here - left;
        const float high = here + right;
        if (low < f && f < high) return i;
    }
}

QString TraceMeasurementsText(const model::RunTrace& trace) {
    const model::TraceHeader& h = trace.Header;
    const QString unit = TraceUnitText(h.UnitKind);
    QString out = cell(QStringLiteral("Gen. freq.(MHz)")) + kTab + cell(QStringLiteral("Gen. level(dBm)")) + kTab;
    if (flag(h.TraceHasForward)) out += cell(QStringLiteral("P. Forward(dBm)")) + kTab;
    if (flag(h.TraceHasReverse)) out += cell(QStringLiteral("P. Reverse(dBm)")) + kTab;
    if (flag(h.TraceHasMonitor)) out += cell(QStringLiteral("Monitor(") + unit + QLatin1Char(')')) + kTab;
    out += kCrLf;
    for (const model::TracePoint& p : trace.Points) {
        // A frequency at or below TraceBreakValue marks a gap in the trace and not a measurement.
        // Only the line end is written for it, so the gap shows as an empty line in the table.
        if (p.GenFreq > model::TraceBreakValue) {
            out += freqCell(p.GenFreq) + kTab;
            if (flag(h.TraceHasLevel)) out += levelCell(p.GenLevel) + kTab;
            if (flag(h.TraceHasForward)) out += levelCell(p.Forward) + kTab;
            if (flag(h.TraceHasReverse)) out += levelCell(p.Reverse) + kTab;
            if (flag(h.TraceHasMonitor)) out += levelCell(p.Monitor) + kTab;
        }
        out += kCrLf;
    }
    return out;
}

QString TraceEventsText(const model::RunTrace& trace) {
    const model::TraceHeader& h = trace.Header;
    const QString unit = TraceUnitText(h.UnitKind);
    QString out;
    for (int i = 0; i < trace.EventCount(); ++i) {
        const model::TraceEvent& e = trace.Events[std::size_t(i)];
        // Numbering starts at 1 and does not wrap, unlike the marker slots on the chart.
        out += QStringLiteral("Marker ") + QString::number(i + 1) + QStringLiteral(" - Elapsed Time: ") +
               e.ElapsedText + kCrLf;
        out += cell(QStringLiteral("Gen. freq(MHz)")) + kTab + cell(QStringLiteral("Gen. level(dBm)")) + kTab;
        if (flag(h.TraceHasForward)) out += cell(QStringLiteral("Forward(dBm)")) + kTab;
        if (flag(h.TraceHasReverse)) out += cell(QStringLiteral("Reverse(dBm)")) + kTab;
        if (flag(h.TraceHasMonitor)) out += cell(QStringLiteral("Monitor(") + unit + QLatin1Char(')')) + kTab;
        out += kCrLf;
        // Event values are stored as text, so they are parsed and formatted again to match the
        // measurement table: "12.5" prints as 12.500.
        out += freqCell(textValue(e.FreqText)) + kTab;
        if (flag(h.TraceHasLevel)) out += levelCell(textValue(e.ValueTexts[0])) + kTab;
        if (flag(h.TraceHasForward)) out += levelCell(textValue(e.ValueTexts[1])) + kTab;
        if (flag(h.TraceHasReverse)) out += levelCell(textValue(e.ValueTexts[2])) + kTab;
        if (flag(h.TraceHasMonitor)) out += levelCell(textValue(e.ValueTexts[3])) + kTab;
        out += kCrLf;
    }
    return out;
}

QString TraceLimitsText(const model::RunTrace& trace) {
    const model::TraceHeader& h = trace.Header;
    const QString unit = TraceUnitText(h.UnitKind);
    QString out = cell(QStringLiteral("Start freq.(MHz)")) + kTab + cell(QStringLiteral("Start level(") + unit + ")") +
                  kTab + cell(QStringLiteral("Stop freq.(MHz)")) + kTab +
                  cell(QStringLiteral("Stop level(") + unit + ")") + kTab + kCrLf;
    for (const model::TraceLimit& l : trace.Limits)
        out += freqCell(l.StartFreq) + kTab + limitLevelOf(h, l.StartLevel) + kTab + freqCell(l.StopFreq) + kTab +
               limitLevelOf(h, l.StopLevel) + kCrLf;
    return out;
}

QString traceReportText(const QDateTime& when, const model::RunTrace& trace) {
    const qint16 app = trace.Header.AppKind;
    // Kinds other than 0 and 1 leave the word in the title line empty.
    const QString word = app == 0 ? QStringLiteral("Radiated") : app == 1 ? QStringLiteral("Conducted") : QString();
    // Every line as the report writes it, each followed by CR LF; the tables end with their own.
    const QStringList lines = {
        QStringLiteral(" T a r v o  Fendra - ") + word + QStringLiteral("   Date: ") +
            when.toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral("   ") + QStringLiteral("Time: ") +
            when.toString(QStringLiteral("HH:mm:ss")),
        {},
        {},
        QStringLiteral("Measurements:"),
        {},
        TraceMeasurementsText(trace),
        {},
        {},
        QStringLiteral("Event log report:"),
        {},
        TraceEventsText(trace),
        {},
        {},
        QStringLiteral("Limits:"),
        {},
        TraceLimitsText(trace),
    };
    QString out;
    // A table already ends in CR LF, so this one adds an empty line; with the two empty entries
    // that follow, three empty lines separate the measurements from the next heading.
    for (const QString& line : lines) out += line + kCrLf;
    return out;
}

bool WriteTraceReport(const QString& path, files::FileError* err, const model::RunTrace& trace) {
    // The clock is read once, here, so the date and time in the title belong to the same moment. A
    // null err is the default and is passed on as it is.
    return files::writeFileWhole(path, files::toCp1252(traceReportText(QDateTime::currentDateTime(), trace)), err);
}

}  // namespace tarvo::charts
