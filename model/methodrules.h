#pragma once
// What the test of each method takes, one table for the runs, the reports and the plans: the modulations
// its standard tests with (unmodulated, CW, where "OFF" is among them), and whether the program's run of it
// watches the EUT at its points (the EUT monitoring beside its settings file).
//
//   IEC 61000-4-3 radiated field            Int AM 1kHz 80 %                              watched
//   IEC 61000-4-6 conducted test level      Int AM 1kHz 80 %                              watched
//   ISO 11452-4 bulk current injection      OFF (CW), Int AM 1kHz 80 %, Int Pulse 217Hz 1/8  watched
//   ISO 11452-5 stripline                   OFF (CW), Int AM 1kHz 80 %, Int Pulse 217Hz 1/8  checked once
//                                                                                         before RF only
#include "model/eutmonitoring.h"
#include "model/uncertainty.h"

#include <QString>
#include <QStringList>

namespace tarvo::model {

// The modulations the method's standard tests with, as a report's facts name them ("OFF", "Int AM 1kHz
// 80 %", "Int Pulse 217Hz 1/8").
QStringList methodModulations(BudgetMethod m);
// The method's standard tests unmodulated (CW) among its modulations.
bool methodTestsUnmodulated(BudgetMethod m);
// The program's run of the method watches the EUT at each point (false: it checks it once before RF and
// never during the test, and its report states the test not monitored).
bool methodWatchesEut(BudgetMethod m);

// The EUT monitoring a test of the method with the settings file `settingsFile` watches the EUT by: the one set
// up beside the settings file (model/eutmonitoring.h) when the method's run watches the EUT; off when it does
// not, or none is set up (or its file is refused).
EutMonitoring monitoringOfTest(BudgetMethod m, const QString& settingsFile);

// What a START asks alike before a test of each application (runcore/startquestions.h), by the beginning
// of its text, which a plan's step answers by (shell/plan/plandialogs.h):
// a test that would run a scan with the modulation off,
inline const QString kModulationOffWarning = QStringLiteral("Warning, the modulation is off.");
// a test whose method's run does not watch the EUT although its monitoring is set up.
inline const QString kEutNotWatchedWarning = QStringLiteral("This test does not watch the EUT");
// Why a test of the method with the settings file `settingsFile` would not watch the EUT that is set up to
// be watched: "the ISO 11452-5 stripline test checks the EUT once before RF and never during the test,
// though EUT monitoring is set up beside its settings file (<its monitoring file>)". Empty when the method's
// run watches it, or when no channel is set in the monitoring beside the settings file.
QString unwatchedEutReason(BudgetMethod m, const QString& settingsFile);

}  // namespace tarvo::model
