#include "model/methodrules.h"

#include "model/eutmonitoring.h"
#include "model/levellingchoices.h"
#include "model/runsteps.h"

#include <QDir>

namespace tarvo::model {

namespace {

// IEC 61000-4-3 and -4-6 test with an 80 % AM at 1 kHz; ISO 11452-4 and -5 (by ISO 11452-1) unmodulated
// (CW), with an 80 % AM at 1 kHz or with the pulse of 577 us in 4600 us ("Int Pulse 217Hz 1/8"). The
// stripline's run checks the EUT before RF only.
struct MethodRule {
    BudgetMethod method;
    const char* modulations[3];
    bool watchesEut;
};
const MethodRule kMethodRules[] = {
    {BudgetMethod::Radiated, {"Int AM 1kHz 80 %", nullptr, nullptr}, true},
    {BudgetMethod::Conducted, {"Int AM 1kHz 80 %", nullptr, nullptr}, true},
    {BudgetMethod::Bci, {"OFF", "Int AM 1kHz 80 %", "Int Pulse 217Hz 1/8"}, true},
    {BudgetMethod::Stripline, {"OFF", "Int AM 1kHz 80 %", "Int Pulse 217Hz 1/8"}, false},
};

const MethodRule& ruleOf(BudgetMethod m) {
    for (const MethodRule& rule : kMethodRules)
        if (rule.method == m) return rule;
    return kMethodRules[0];
}

}  // namespace

QStringList methodModulations(BudgetMethod m) {
    QStringList prescribed;
    for (const char* modulation : ruleOf(m).modulations)
        if (modulation) prescribed << QLatin1String(modulation);
    return prescribed;
}

bool methodTestsUnmodulated(BudgetMethod m) { return methodModulations(m).contains(QStringLiteral("OFF")); }

bool methodWatchesEut(BudgetMethod m) { return ruleOf(m).watchesEut; }

EutMonitoring monitoringOfTest(BudgetMethod m, const QString& settingsFile) {
    return methodWatchesEut(m) ? readEutMonitoring(eutMonitoringPath(settingsFile)).monitoring : EutMonitoring{};
}

QString unwatchedEutReason(BudgetMethod m, const QString& settingsFile) {
    if (methodWatchesEut(m)) return {};
    const QString monitoringFile = eutMonitoringPath(settingsFile);
    if (!readEutMonitoring(monitoringFile).monitoring.on()) return {};
    return QStringLiteral(
               "the %1 test checks the EUT once before RF and never during the test, though EUT "
               "monitoring is set up beside its settings file (%2)")
        .arg(budgetMethodText(m), QDir::toNativeSeparators(monitoringFile));
}

ModulationRun modulationRunOf(App app, TestMethod method, bool calibration, const QString& settingsFile) {
    const LevellingChoices choices = readLevellingChoices(levellingChoicesPath(settingsFile)).choices;
    return {app, method, calibration, choices.carrierLevelling};
}

namespace {

// The run switches the modulation off for its swept scans and never on again while they last.
bool sweepsOnTheCarrier(const ModulationRun& run) {
    return run.app == App::Automotive && run.method == TestMethod::BciClosedLoop && !run.calibration &&
           !run.carrierLevelling;
}

}  // namespace

std::vector<int> modulationNotAppliedScans(const TestSettings& s, const ModulationRun& run) {
    if (!sweepsOnTheCarrier(run)) return {};
    std::vector<int> scans;
    const int rows = s.MultiScan ? scanRowsInUse(s) : 0;
    for (int i = 0; i < rows; ++i) {
        const auto k = std::size_t(i);
        if (s.MsModIndex[k] != 0 && !s.MsCWOn[k]) scans.push_back(i + 1);
    }
    if (rows == 0 && s.ModIndex != 0 && !s.CWOn) scans.push_back(0);
    return scans;
}

}  // namespace tarvo::model
