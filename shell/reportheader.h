#pragma once
// The header of a test report: the first block of the report file in Reports, composed by the
// test-information dialog's Done from the operator's entries, the application's settings record and
// the chosen instruments. Pure text composition (Windows-1252 characters, CR LF line ends).

#include "model/instruments.h"
#include "model/testsettings.h"

#include <QString>

#include <array>
#include <utility>
#include <vector>

namespace tarvo::shell {

// What the operator typed into the test-information dialog (the texts as the boxes hold them).
struct ReportEntries {
    QString date;
    QString time;
    QString company;
    QString eut;
    QString serial;
    QString operatorName;
    QString temperature;
    QString humidity;
    QString pressure;
    QString note;        // the multi-line note, CR LF between its lines
    QString tableLabel;  // the calibration-table label of a table-level single scan
    // a run appended to a report kept: the line naming its own files (model::appendedRunLine), after the date
    // and time; empty for a report's own run
    QString appendedRun;
};

// One band of the automotive current-limit table.
struct ReportLimitBand {
    float StartFreq = 0, StopFreq = 0;    // MHz; StartFreq 0 = empty band
    float StartLevel = 0, StopLevel = 0;  // mA
};

// The limit table of an automotive bulk-current-injection test.
struct ReportLimit {
    float Tolerance = 0;                 // %
    qint16 TolerancePosition = 0;        // -1 below, 0 boundary, 1 above
    std::vector<ReportLimitBand> Bands;  // 51 bands, index 0 to 50
};

// Everything the header reads besides the entries.
struct ReportContext {
    model::App app = model::App::Radiated;
    qint32 testMethod = 0;
    qint16 standardPart = 0;       // automotive: 0 ISO 11452-4, 1 ISO 11452-5
    model::TestSettings settings;  // the dialog's private copy of the application's settings
    std::array<QString, 13> modulationNames{};
    model::InstrumentPtr generator, powerMeter, fieldMeter, device, currentProbe;
    ReportLimit limit;
    // The levelling choices the test runs with, as a report states them (model::levellingStatement), a
    // settings line each; none: no line.
    std::vector<std::pair<QString, QString>> levelling;
    // The scans whose set modulation the run never sends (model::modulationNotAppliedScans: 0 the single scan,
    // else the multi-scan rows from 1): each states the modulation "OFF" it gets and the one set as not applied.
    std::vector<int> modulationNotApplied;
    // Why the test does not watch the EUT its monitoring is set up for (model::unwatchedEutReason: the
    // stripline); the header then states it not monitored. Empty: no line.
    QString eutNotWatched;
};

// The header text, ending with one CR LF (the append that writes it adds one more).
// Numbers use the process locale's decimal separator, except the limit-table columns ("." always).
QString composeReportHeader(const ReportContext& context, const ReportEntries& entries);

// The general number text of a single-precision value: up to 7 significant digits, no trailing
// zeros, a "0" before the decimal separator, which is the process locale's.
QString numberText(float value);

}  // namespace tarvo::shell
