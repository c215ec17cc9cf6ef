#pragma once
// The facts of one test report that the packed records do not hold, kept beside the report as
// "Reports/<title>.facts" (model/keyedtext.h): what the operator typed in the test-information dialog
// besides its fields (the customer, the EUT's description, identification and condition on receipt,
// the date of receipt, the test location, the standard's edition, the performance criterion, the
// deviations from the method), what the dialog's own fields said for the test (its date and time, the
// EUT, its serial number, the operator, the ambient), and the report's number once a PDF was made
// (with the report it amends, and when it was issued).
//
//     ; Tarvo Fendra test facts
//     Customer = Example Radio Ltd
//     EutDescription = Car radio, 12 V        one line per line
//     ReceiptDate = 2026-12-01
//     ReportNumber = TR-2026-0042
//     Issued = 2026-12-14 10:05:00
#include "model/eutmonitoring.h"
#include "model/testsettings.h"
#include "platform/files/fileio.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tarvo::model {

struct TestFacts {
    // typed in the dialog beside its fields
    QString customer;
    QString eutDescription;  // lines
    QString eutIdentification;
    QString eutCondition;  // lines: the condition on receipt
    QString receiptDate;   // yyyy-MM-dd, or empty
    QString testLocation;
    QString standardEdition;  // "IEC 61000-4-3:2020"
    QString performanceCriterion;
    QString deviations;  // lines: additions to, deviations from or exclusions from the method
    // the dialog's own fields, as they were for the test
    QString testDate;  // yyyy-MM-dd
    QString testTime;
    QString eut;
    QString serialNumber;
    QString operatorName;
    QString temperature, humidity, pressure;
    QString application;            // "radiated", "conducted", "automotive"
    QString standard;               // the standard the settings name
    QString method;                 // the standard and method the run followed, whose uncertainty budget the
                                    // report states (model::budgetMethodText); empty: not recorded
    QString modulation;             // lines: the modulations the test ran with (modulationsOfTest); empty:
                                    // not recorded
    QString modulationNotApplied;   // lines: the modulations set for its scans that the EUT never got
                                    // (modulationsNotApplied); empty: none (or facts of before)
    QString calibrationTable;       // the level table the test replays ("CAL4.FAC"), empty: none
    QString calibrationMade;        // when the calibration that made it was made, yyyy-MM-dd HH:mm; empty:
                                    // not recorded (model/calhistory.h)
    QString calibrationFileDate;    // the table file's time, yyyy-MM-dd HH:mm (its copy's, when copied)
    QString calibrationUniformity;  // its uniformity, when the calibration that made it was the last run
    QString calibrationReport;      // the report of the calibration that made it ("CAL4 <date> <time>.WHL");
                                    // with no calibration recorded, the newest calibration report of its name
    QString rowCalibrations;        // lines: a multi-scan test's rows' tables, a line each as the report states
                                    // it ("row 1: tabc_10.FCT of 2026-12-01 10:00; its report ..."), one not
                                    // named "not stated"
    QString levelling;              // how the test was levelled: kLevelledFromTables or kLevelledInClosedLoop;
                                    // empty: not recorded (facts of before, which say nothing of it)
    QString eutMonitoring;          // lines: the EUT monitoring the test watched the EUT by, as its file holds it
                                    // (model::eutMonitoringLines); empty: none (or facts of before)
    // the report
    QString reportNumber;  // given when its first PDF is made; read only as a plain name (model/reportnumber.h)
    QString amends;        // the issued report this one replaces; the same
    QString issued;        // "yyyy-MM-dd HH:mm:ss" once issued; an issued report is never made again
    bool operator==(const TestFacts&) const = default;
};

// "Reports/Title.facts" beside "Reports/Title.txt".
QString testFactsPath(const QString& reportPath);

struct TestFactsRead {
    TestFacts facts;
    bool found = false;
    QString problem;  // which line of which file; the facts are then empty
};
TestFactsRead readTestFacts(const QString& path);
TestFactsRead parseTestFacts(const QByteArray& bytes, const QString& source);

QByteArray testFactsBytes(const TestFacts& f);
// Written whole, never through a symbolic link.
bool writeTestFacts(const TestFacts& f, const QString& path, files::FileError* err = nullptr);

// A modulation as the facts name it: its name, with its depth where it has one ("Int AM 1kHz 80 %", "OFF",
// "Int Pulse 217Hz 1/8"). `names`: the names by modulation index.
QString modulationText(qint16 index, float depth, const std::array<QString, 13>& names);
// A modulation with a depth: an amplitude or an external modulation.
bool modulationHasDepth(qint16 index);
// The modulations a test of these settings runs with, as its facts keep them, one line each in the order
// it runs them (modulationText); a multi-scan test's rows' own, each once. The scans `notApplied`
// (model::modulationNotAppliedScans) run with none: "OFF".
QString modulationsOfTest(const TestSettings& s, const std::array<QString, 13>& names,
                          const std::vector<int>& notApplied = {});
// The modulations set for the scans `notApplied` (numbered as model::unmodulatedScans numbers them), each
// once in the order the scans run, as the facts keep them: one line each; empty for none.
QString modulationsNotApplied(const TestSettings& s, const std::vector<int>& notApplied,
                              const std::array<QString, 13>& names);
// What a test whose facts these are did otherwise than its method's modulation ("Modulation OFF instead of
// Int AM 1kHz 80 %"): IEC 61000-4-3 and IEC 61000-4-6 test with an 80 % AM at 1 kHz, ISO 11452-4 and
// ISO 11452-5 unmodulated (CW), with an 80 % AM at 1 kHz or with the pulse of 577 us in 4600 us ("Int Pulse
// 217Hz 1/8"). Empty when it ran with its method's, or when the facts record no modulation or no method.
QString modulationDeviation(const TestFacts& f);
// The modulation set and not applied that the facts keep, as a deviation from the method: "Modulation Int AM
// 1kHz 80 % set, not applied: levelled and dwelt on the unmodulated carrier (CW)". Empty: none kept.
QString modulationNotAppliedDeviation(const TestFacts& f);
// Both, in that order, each when there is one.
QStringList modulationDeviations(const TestFacts& f);
// The text of the results' event of a test whose scans `notApplied` never got their set modulation (its kind
// model::kModulationEvent): "OFF (CW) in its sweep; Int AM 1kHz 80 % set, not applied: levelled and dwelt on
// the unmodulated carrier". Empty for none.
QString modulationNotAppliedEventText(const TestSettings& s, const std::vector<int>& notApplied,
                                      const std::array<QString, 13>& names);

// How a test was levelled, as its facts keep it: its levels taken from level tables, or each point levelled
// in closed loop on the field (the radiated test of the older procedure, its settings' StandardMode 0).
inline const QString kLevelledFromTables = QStringLiteral("level tables");
inline const QString kLevelledInClosedLoop = QStringLiteral("closed loop");

// The calibration of one level table a test took its levels from, as the test's start found it.
struct TableCalibration {
    QString table;       // its file's name ("CAL4.FAC"); empty: none named (the run searches for one)
    QString made;        // when the calibration that made it was made, yyyy-MM-dd HH:mm; empty: not recorded
    QString fileDate;    // its file's time, yyyy-MM-dd HH:mm
    QString uniformity;  // its uniformity, when the calibration that made it was the last run
    QString report;      // its calibration's report; with none recorded, the newest calibration report of its name
};
// The table as a report states it: its name and the date of the calibration that made it (where that is not
// recorded, its file's date, said to be that; an aborted calibration's table, said to be one), its uniformity,
// the report of its calibration ("CAL4.FAC of 2026-12-15 08:17; its report CAL4 12_15_2026 08_17_03.WHL");
// "not stated" for a table not named.
QString tableCalibrationText(const TableCalibration& c);
// The single-scan table of a test's facts.
TableCalibration tableCalibrationOf(const TestFacts& f);
void setTableCalibration(TestFacts& f, const TableCalibration& c);
// The line of a multi-scan row's table: "row 2: " and its text.
QString rowCalibrationLine(int row, const TableCalibration& c);

// The level tables a test report's text names ("Calibration Table name:" lines, as its header gives the single
// scan's table and each multi-scan row's), each once, in order: what a report of before its facts, or of
// facts that record no levelling, says of its tables.
QStringList tablesNamedInReport(const QString& reportText);
// What a test report states as the calibration it used: the table of its facts, its multi-scan rows'
// tables, "none (levelled in closed loop)" where the facts say so; where they say nothing of it (facts of
// before, or none), the tables its report's text names (`namedInReport`), or "not stated".
QString calibrationUsedText(const TestFacts& f, const QStringList& namedInReport);

// The EUT monitoring a test's facts keep (TestFacts::eutMonitoring): what its report states of the channels, their
// criteria, when they were checked and what a NOGO did, wherever the report is made from. Set from the
// monitoring a test watches the EUT by (nothing kept when it is off); none when the facts keep none, or keep
// one the monitoring's reader refuses.
void setEutMonitoring(TestFacts& f, const EutMonitoring& m);
std::optional<EutMonitoring> eutMonitoringOf(const TestFacts& f);

// A date typed for the receipt: empty, or a real day as yyyy-MM-dd.
bool isFactsDate(const QString& text);

// The units of the ambient, one each for the dialog, the report and the PDF: the humidity in percent, the
// pressure in hectopascal (the millibar's equal), the temperature in degrees Celsius.
inline const QString kHumidityUnit = QStringLiteral("%");
inline const QString kPressureUnit = QStringLiteral("hPa");
inline const QString kTemperatureUnit = QStringLiteral("\u00B0C");
// An ambient value as typed with its unit after a blank, unless what was typed ends in a unit of its own
// already (a letter, "\u00B0" or "%"): "1013" is "1013 hPa", "101.2 kPa" and "45%" stay as typed.
QString withUnit(const QString& typed, const QString& unit);

}  // namespace tarvo::model
