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
#include "model/testsettings.h"
#include "model/uncertainty.h"

#include <QString>
#include <QStringList>

#include <vector>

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

// ---- the modulation the EUT gets ------------------------------------------------------------------------

// What decides whether a run sends the modulation its settings set: its application and test method, a
// calibration or a test, and "Level on the carrier" (LevellingChoices::carrierLevelling).
struct ModulationRun {
    App app = App::Radiated;
    TestMethod method = TestMethod::Conducted;
    bool calibration = false;
    bool carrierLevelling = false;
};
// The run of a test or calibration of `app` by `method`, with the levelling choices kept beside the
// settings file `settingsFile` (read as the run reads them at its start).
ModulationRun modulationRunOf(App app, TestMethod method, bool calibration, const QString& settingsFile);
// The scans of a test whose set modulation the EUT never gets, numbered as unmodulatedScans numbers them
// (0 its one sweep, else its multi-scan rows from 1). The automotive closed loop on the current probe (a test,
// not a calibration) switches the modulation off before each swept scan and levels and dwells on the
// unmodulated carrier to its end, so every swept scan with a modulation set (index not 0) is one of them;
// with "Level on the carrier" it sends the modulation whole for each dwell, and none is. A CW hold comes on
// with the modulation set and keeps it while it levels and dwells; a scan set OFF gets what is set; every
// other run sends each scan's modulation. Empty: every scan gets its own.
std::vector<int> modulationNotAppliedScans(const TestSettings& s, const ModulationRun& run);
// The START of a test with such scans asks whether to go on; its text begins with this, and the report, the
// facts and the results state each modulation not applied with kModulationNotApplied after it.
inline const QString kCarrierOnlyWarning =
    QStringLiteral("Warning, this closed loop levels and dwells on the unmodulated carrier");
inline const QString kLevelledOnTheCarrier = QStringLiteral("levelled and dwelt on the unmodulated carrier");
inline const QString kModulationNotApplied = QStringLiteral("not applied: ") + kLevelledOnTheCarrier;

}  // namespace tarvo::model
