/*
 * Builds the header of a test report as plain text in tabbed, fixed-width columns.
 * composeReportHeader appends the blocks in their order on the page: title, date, operator's
 * entries, instruments, ambient data, note and test settings, the last either as multi-scan rows
 * or as one single scan. The line helpers end their text with CR LF, so blocks are simply joined
 * and one more CR LF makes a blank line. Nothing is kept between calls; the application and the
 * test method in the context decide which lines appear and in which unit.
 */
#include "shell/reportheader.h"

#include "model/displaysetting.h"
#include "model/methodrules.h"
#include "model/runsteps.h"
#include "model/testending.h"
#include "model/testfacts.h"
#include "platform/files/vbnum.h"

#include <QLocale>

#include <algorithm>

namespace tarvo::shell {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString TAB = QStringLiteral("\t");

QString L(const QString& s, int n) { return vb::LSetK(s, n); }
QString R(const QString& s, int n) { return vb::RSetK(s, n); }

// One of the header's four lines of what the operator typed: its label in 23 characters, then the text
// whole, blank-padded to 15 characters when it is shorter; a box left at its placeholder states nothing.
QString typedLine(const QString& label, model::InfoText which, const QString& text) {
    return L(label, 23) + model::statedInfoText(which, text).leftJustified(15) + CRLF;
}

// A fixed text as stored in the record; a never-set (NUL) byte shows as a blank.
QString fieldText(const files::FixedText& t) {
    QString s = t.value();
    s.replace(QChar(0), QChar(' '));
    return s;
}

// Tells whether a table name states nothing. The comparison with "NONE" is case-sensitive, which
// is why multiScanRow upper-cases the stored name first; a never-set name arrives from fieldText
// as blanks and trims to empty.
bool isNoneOrEmpty(const QString& s) {
    const QString t = s.trimmed();
    return t.isEmpty() || t == QLatin1String("NONE");
}

// The value, unit included, is set to the right of a 15-character column. One tab is the level of
// the general settings, two that of the lines nested under a multi-scan row or the limit table.
QString labelLine(const QString& label, const QString& value, int tabs = 1) {
    return TAB.repeated(tabs) + L(label, 23) + R(value, 15) + CRLF;
}

// One instrument of a role; a role with no instrument shows "-----" in its columns.
QString instrumentLine(const QString& role, const model::InstrumentPtr& instr) {
    const QString none = QStringLiteral("-----");
    const QString brand = instr ? instr->Brand : none;
    const QString name = instr ? instr->InstrName : none;
    const QString serial = instr ? instr->serialNumber() : none;
    return TAB + L(role, 20) + TAB + QStringLiteral("    ") + L(brand, 20) + L(name, 20) + L(serial, 20) + CRLF;
}

// The heading is written even when there is no power meter. With one, only the channels that
// report OK get a line, each with its own serial number beside the shared brand and name.
QString powerMeterLines(const model::InstrumentPtr& pm) {
    QString out = TAB + L(QStringLiteral("Power Meter:"), 20) + CRLF;
    if (!pm) return out;
    struct Channel {
        const char* word;
        bool ok;
        QString sn;
    };
    const Channel channels[] = {
        {"Monitor", pm->MonitorOK(), pm->MonitorSN()},
        {"Forward", pm->ForwardOK(), pm->ForwardSN()},
        {"Reverse", pm->ReverseOK(), pm->ReverseSN()},
    };
    for (const Channel& c : channels) {
        if (c.ok)
            out +=
                TAB + TAB + L(QLatin1String(c.word), 20) + L(pm->Brand, 20) + L(pm->InstrName, 20) + L(c.sn, 20) + CRLF;
    }
    return out;
}

// An index outside the 13 names gives an empty text instead of reading past the array; the index
// comes from the settings record and is not checked before.
QString modulationName(const ReportContext& c, int index) {
    if (index < 0 || index >= int(c.modulationNames.size())) return {};
    return c.modulationNames[size_t(index)];
}

bool validModulation(const ReportContext& c, int index) { return index >= 0 && index < int(c.modulationNames.size()); }

// The modulation lines of a scan (`scan` as ReportContext::modulationNotApplied numbers it): its type and
// depth; for a scan whose set modulation is not applied the "OFF" it gets, and the one set said not applied
// (why on a line of its own under it, so that each line stays within the PDF's width).
QString modulationLines(const ReportContext& c, int scan, int index, float depth, int tabs) {
    const bool notApplied =
        std::find(c.modulationNotApplied.begin(), c.modulationNotApplied.end(), scan) != c.modulationNotApplied.end();
    if (notApplied) {
        QString set = modulationName(c, index);
        if (model::modulationHasDepth(qint16(index)))
            set += QStringLiteral(" ") + numberText(depth) + QStringLiteral(" %");
        const QString indent = TAB.repeated(tabs);
        // Entry 0 is the modulation the scan really gets, so the type line states it in place of
        // the one set.
        return labelLine(QStringLiteral("Modulation type:"), modulationName(c, 0), tabs) + indent +
               L(QStringLiteral("Modulation set:"), 23) + set + QStringLiteral(", not applied:") + CRLF + indent +
               L(QString(), 23) + model::kLevelledOnTheCarrier + CRLF;
    }
    QString out;
    if (validModulation(c, index)) out += labelLine(QStringLiteral("Modulation type:"), modulationName(c, index), tabs);
    // Index 0 stands for no modulation, so it gets its type line but no depth.
    if (index != 0)
        out += labelLine(QStringLiteral("Modulation depth:"), numberText(depth) + QStringLiteral(" %"), tabs);
    return out;
}

// The unit carries its own leading blank, so it can be put straight after a number.
QString unitOf(const ReportContext& c) {
    return c.app == model::App::Conducted ? QStringLiteral(" V") : QStringLiteral(" V/m");
}

// "Peak Conservation" in the report is the record's peak-conservation field (the automotive window's box;
// the other two windows leave it as their settings file holds it), in every application.
QString peakLine(const model::TestSettings& s) {
    const bool peak = s.PeakConservation != 0;
    return labelLine(QStringLiteral("Peak Conservation:"), peak ? QStringLiteral("Yes") : QStringLiteral("No"));
}

// A method not listed gives an empty text; the "Test type:" line is still written, with blanks for
// its value.
QString automotiveTestType(qint32 method) {
    switch (method) {
        case 2: return QStringLiteral("BCI");
        case 3: return QStringLiteral("BCI - Closed Loop (BCI + Current Monitoring Probe)");
        case 5: return QStringLiteral("Stripline");
        default: return {};
    }
}

QString equipmentLines(const ReportContext& c) {
    QString out = instrumentLine(QStringLiteral("Generator:"), c.generator);
    out += powerMeterLines(c.powerMeter);
    // Conducted tests and automotive tests to part 0 (ISO 11452-4) inject through a device, so
    // they list it; the others list the field meter instead. The current probe is added only
    // within the device branch, for methods 1 and 3.
    const bool withDevice = c.app == model::App::Conducted || (c.app == model::App::Automotive && c.standardPart == 0);
    if (withDevice) {
        out += instrumentLine(QStringLiteral("Device:"), c.device);
        if (c.testMethod == 1 || c.testMethod == 3)
            out += instrumentLine(QStringLiteral("Current Probe:"), c.currentProbe);
    } else {
        out += instrumentLine(QStringLiteral("Field Meter:"), c.fieldMeter);
    }
    return out;
}

// Lines after the first are indented by a tab, and the word "Note:" is added only when the
// operator did not type it. The entry "a", CR LF, "b" becomes "Note: a", CR LF, tab, "b", CR LF.
QString noteText(const QString& note) {
    QString n = note;
    n.replace(CRLF, CRLF + TAB);
    if (n.left(5) == QLatin1String("Note:")) return n + CRLF;
    return QStringLiteral("Note: ") + n + CRLF;
}

// Whether the rows of a multi-scan test step in percent: the flag their run steps by (the conducted window keeps
// its percent choice in the flag the other two use for a step in MHz). A row keeps a step of each unit; the one
// its run takes is the one stated.
bool rowsStepInPercent(const ReportContext& c) {
    return (c.app == model::App::Conducted ? c.settings.CondStepInPercent : c.settings.StepInPercent) != 0;
}

// `i` counts from 0 and indexes the record's arrays, while the printed number and the scan number
// given to modulationLines count from 1: i = 2 reads element 2 and is stated as row 3. A
// fixed-frequency (CW) row states only its frequency and dwell time.
QString multiScanRow(const ReportContext& c, int i) {
    const model::TestSettings& s = c.settings;
    const size_t r = size_t(i);
    QString out = TAB + QStringLiteral("Multi scan setting n\u00B0") + QString::number(i + 1) + CRLF;
    if (s.MsCWOn[r] != 0) {
        out += labelLine(QStringLiteral("CW Frequency:"), numberText(s.MsCWFreq[r]) + QStringLiteral(" MHz"), 2);
        out += CRLF;
        // The time of a CW row is worked out by the model from the whole record, not read from the
        // row's own MsDwell.
        out += labelLine(QStringLiteral("Dwell Time:"),
                         numberText(float(model::cwRowSeconds(s))) + QStringLiteral(" s"), 2);
    } else {
        out += labelLine(QStringLiteral("Start Frequency:"), numberText(s.MsStartFreq[r]) + QStringLiteral(" MHz"), 2);
        out += labelLine(QStringLiteral("Stop Frequency:"), numberText(s.MsStopFreq[r]) + QStringLiteral(" MHz"), 2);
        const QString step = rowsStepInPercent(c) ? numberText(s.MsStepPercent[r]) + QStringLiteral(" %")
                                                  : numberText(s.MsStepFreq[r]) + QStringLiteral(" MHz");
        out += labelLine(QStringLiteral("Step Frequency:"), step, 2);
        out += modulationLines(c, i + 1, s.MsModIndex[r], s.MsDepth[r], 2);
        out += peakLine(s);
        // Here the unit stands after the 15-character column, not inside it as labelLine would put
        // it, so the line is put together by hand.
        out +=
            TAB + TAB + L(QStringLiteral("Limit:"), 23) + R(numberText(s.MsTestLevel[r]), 15) + unitOf(c) + CRLF + CRLF;
        // The record holds milliseconds: 2500 is stated as 2.5 s.
        out += labelLine(QStringLiteral("Dwell Time:"), numberText(s.MsDwell[r] / 1000.0f) + QStringLiteral(" s"), 2);
        const QString table = fieldText(s.MsTableName[r]).toUpper();
        // Cut to 15 characters, the width of the value column.
        if (!isNoneOrEmpty(table)) out += labelLine(QStringLiteral("Calibration Table name:"), table.left(15), 2);
    }
    out += CRLF;
    return out;
}

// The step of a single scan, with its unit. The conducted window keeps its percent choice in the
// flag the other two use for a step in MHz.
QString singleScanStep(const ReportContext& c) {
    const model::TestSettings& s = c.settings;
    const QString percent = numberText(s.StepPercent) + QStringLiteral(" %");
    const QString mhz = numberText(s.StepFreq) + QStringLiteral(" MHz");
    // In the conducted application the flag chooses between the two units, so there is always a
    // step line.
    if (c.app == model::App::Conducted)
        return labelLine(QStringLiteral("Step Frequency:"), s.CondStepInPercent != 0 ? percent : mhz);
    // For the other two applications each unit has a flag of its own. Percent is asked first and
    // wins when both are set; with neither set no step line is written.
    if (s.StepInPercent != 0) return labelLine(QStringLiteral("Step Frequency:"), percent);
    if (s.CondStepInPercent != 0) return labelLine(QStringLiteral("Step Frequency:"), mhz);
    return {};
}

// Whatever is not 0 or 1 reads "Below", which covers the -1 used for that position.
QString tolerancePositionWord(qint16 position) {
    switch (position) {
        case 0: return QStringLiteral("Boundary");
        case 1: return QStringLiteral("Above");
        default: return QStringLiteral("Below");
    }
}

// The limit of a current-injection test: the limit file's name, its tolerance, then the bands with
// frequencies in MHz and levels in mA.
QString limitTable(const ReportContext& c) {
    QString name = c.settings.LimitFile.value();
    // NUL bytes are removed here, not turned into blanks as in fieldText, so the name closes up
    // before it is trimmed.
    name.remove(QChar(0));
    QString out = labelLine(QStringLiteral("Limit:"), name.trimmed());
    out += labelLine(QStringLiteral("Tolerance:"), numberText(c.limit.Tolerance) + QStringLiteral("%"), 2);
    out += labelLine(QStringLiteral("Tolerance position:"), tolerancePositionWord(c.limit.TolerancePosition), 2);
    out += TAB + TAB + QStringLiteral("Limit Table:") + CRLF;
    out += TAB + TAB + R(QStringLiteral("Start Freq.(MHz)"), 23) + R(QStringLiteral("Start Level(mA)"), 23) +
           R(QStringLiteral("Stop Freq.(MHz)"), 23) + R(QStringLiteral("Stop Level(mA)"), 23) + CRLF;
    for (const ReportLimitBand& b : c.limit.Bands) {
        // An empty band is passed over and does not end the table, so filled bands after a gap are
        // still listed.
        if (b.StartFreq == 0) continue;
        out += TAB + TAB + TAB + R(vb::Format(b.StartFreq, QStringLiteral("####0.000")), 23) +
               R(vb::Format(b.StartLevel, QStringLiteral("##0.00")), 23) +
               R(vb::Format(b.StopFreq, QStringLiteral("####0.000")), 23) +
               R(vb::Format(b.StopLevel, QStringLiteral("##0.00")), 23) + CRLF;
    }
    return out;
}

QString singleScan(const ReportContext& c, const ReportEntries& e) {
    const model::TestSettings& s = c.settings;
    QString out = labelLine(QStringLiteral("Start Frequency:"), numberText(s.StartFreq) + QStringLiteral(" MHz"));
    out += labelLine(QStringLiteral("Stop Frequency:"), numberText(s.StopFreq) + QStringLiteral(" MHz"));
    out += singleScanStep(c);
    out += modulationLines(c, 0, s.ModIndex, s.Depth, 1);
    out += peakLine(s);
    // Automotive methods 2 and 3 are levelled on a current that changes with frequency, so a table
    // takes the place of the single level and its tolerance. The other tests state both in V or
    // V/m.
    if (c.app == model::App::Automotive && (c.testMethod == 2 || c.testMethod == 3)) {
        out += limitTable(c);
    } else {
        out += labelLine(QStringLiteral("Limit:"), numberText(s.TestLevel) + unitOf(c));
        out += labelLine(QStringLiteral("Tolerance:"), numberText(s.Toller) + unitOf(c));
    }
    out += CRLF;
    out += labelLine(QStringLiteral("Dwell Time:"), numberText(s.Dwell / 1000.0f) + QStringLiteral(" s"));
    // The label is appended as it is, outside the 15-character column, so a long one is not
    // limited to that width.
    if (!isNoneOrEmpty(e.tableLabel))
        out += TAB + L(QStringLiteral("Calibration Table name:"), 23) + QStringLiteral(" ") + e.tableLabel + CRLF;
    return out;
}

}  // namespace

QString numberText(float value) {
    QString t = vb::CStrSingle(value);
    // The converted number has "." as its separator; it is exchanged only when the locale uses
    // another, so 0.5 reads "0,5" where the comma is used.
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String(".")) t.replace('.', point);
    return t;
}

// Joins the blocks in the order in which they are read. The extra CR LF after some of them are the
// blank lines between blocks, so a block moved elsewhere has to take its own along.
QString composeReportHeader(const ReportContext& c, const ReportEntries& e) {
    const model::TestSettings& s = c.settings;
    // The standard's name is not trimmed, so blanks at its end stay in front of the mark.
    QString out = fieldText(s.StandardName) + model::kReportHeaderMark + QStringLiteral(" ") + CRLF + CRLF;
    out += QStringLiteral("Date: ") + e.date + CRLF;
    out += QStringLiteral("Time: ") + e.time + CRLF;
    if (!e.appendedRun.isEmpty()) out += e.appendedRun + CRLF;
    out += CRLF;
    out += typedLine(QStringLiteral("Company name:"), model::InfoText::Company, e.company);
    out += typedLine(QStringLiteral("E.U.T. name:"), model::InfoText::Eut, e.eut);
    out += typedLine(QStringLiteral("E.U.T. S/N:"), model::InfoText::SerialNumber, e.serial);
    out += typedLine(QStringLiteral("Operator:"), model::InfoText::Operator, e.operatorName) + CRLF;
    // Only automotive reports name the test type and give the instruments a heading; the
    // instrument lines themselves follow in each application.
    if (c.app == model::App::Automotive) {
        out += L(QStringLiteral("Test type:"), 23) + L(automotiveTestType(c.testMethod), 60) + CRLF + CRLF;
        out += QStringLiteral("Test equipment: ") + CRLF;
    }
    out += equipmentLines(c);
    out += CRLF + QStringLiteral("Ambient data: ") + CRLF;
    out += labelLine(QStringLiteral("Tenperature:"), model::withUnit(e.temperature, model::kTemperatureUnit));
    out += labelLine(QStringLiteral("Humidity:"), model::withUnit(e.humidity, model::kHumidityUnit));
    out += labelLine(QStringLiteral("Atm. pressure:"), model::withUnit(e.pressure, model::kPressureUnit)) + CRLF;
    out += noteText(e.note) + CRLF;
    out += QStringLiteral("Test settings:") + CRLF;
    if (s.MultiScan != 0) {
        // The count comes from the record and is held to 0 to 8 before it indexes the row arrays:
        // a stored 12 writes eight rows, a negative count none.
        const int rows = qBound(0, int(s.MsRowCount), 8);
        for (int i = 0; i < rows; ++i) out += multiScanRow(c, i);
    } else {
        out += singleScan(c, e);
    }
    for (const auto& [label, value] : c.levelling) out += labelLine(label + QLatin1Char(':'), value);
    // the whole reason, as the START's question gave it
    if (!c.eutNotWatched.isEmpty())
        out +=
            TAB + L(QStringLiteral("EUT monitoring:"), 23) + QStringLiteral("not monitored: ") + c.eutNotWatched + CRLF;
    // This remark has no line end of its own; the CR LF below closes it. Without the remark that
    // same CR LF leaves a blank line at the end of the header.
    if (c.app == model::App::Conducted && c.testMethod == 1)
        out += TAB + QStringLiteral("* N.B.: The first sweep is done without modulation.");
    out += CRLF;
    return out;
}

}  // namespace tarvo::shell
