// The state beside a test plan (Plans/*.plan.state): any bytes; a state taken holds finite figures,
// counts not below 0, a report only inside the program's Reports folder (checked by the target's own
// rule) and each value on one line; what the program writes of it reads back with the same reports and
// lowest thresholds and is written again to the same bytes, and a state the program wrote reads back as
// the same state.
#include "fuzzfolder.h"
#include "model/testplan.h"

#include <cmath>
#include <cstdlib>

using namespace tarvo;
using namespace tarvo::model;

namespace {

TestPlan samplePlan() {
    TestPlan p;
    p.title = QStringLiteral("Controller X");
    p.steps = planTemplateSteps(PlanTemplate::Iso11452_4, {QStringLiteral("Var/B.tsa")}, QStringLiteral("TA"));
    return p;
}

PlanState sampleState(const TestPlan& plan, const QString& folder) {
    PlanState s = freshState(plan);
    const QDateTime at = QDateTime::fromString(QStringLiteral("2026-12-14T09:00:00"), Qt::ISODate);
    s.steps[0] = {StepState::Done,
                  QStringLiteral("NOGO"),
                  2,
                  -12.5f,
                  folder + QStringLiteral("/Reports/a.txt"),
                  {},
                  {QStringLiteral("The run ended without its report.")},
                  at,
                  at.addSecs(600)};
    s.steps[1] = {StepState::Failed, {}, 0, std::nullopt, {}, QStringLiteral("Test stopped by a fault"), {}, at,
                  at.addSecs(900)};
    s.steps[2].state = StepState::Running;
    s.steps[2].started = at.addSecs(1000);
    return s;
}

// A report in the folder `reports` (canonical, holding no links), by a lexical rule of its own (never the
// reader's): the folder, "/", then names none of which is empty, "." or "..".
bool insideReports(const QString& report, const QString& reports) {
    if (!report.startsWith(reports + QLatin1Char('/'))) return false;
    for (const QString& name : report.mid(reports.size() + 1).split(QLatin1Char('/')))
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    return true;
}

void checkTaken(const PlanState& s, const QString& reports) {
    for (const StepProgress& step : s.steps) {
        if (step.nogoPoints < 0) std::abort();
        if (step.lowestThresholdDbm && !std::isfinite(*step.lowestThresholdDbm)) std::abort();
        if (!step.report.isEmpty() && !insideReports(step.report, reports)) std::abort();
    }
    const QByteArray written = planStateBytes(s);
    for (const QByteArray& line : written.split('\n'))
        if (line.contains('\r') && !line.endsWith('\r')) std::abort();  // one line per value
    const PlanStateRead again = parsePlanState(written);
    if (!again.state || again.state->planKey != s.planKey || again.state->steps.size() != s.steps.size()) std::abort();
    if (planStateBytes(*again.state) != written) std::abort();
    // each step's report and lowest threshold read back as they were taken
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        const StepProgress& was = s.steps[i];
        const StepProgress& is = again.state->steps[i];
        if (is.report != was.report || is.lowestThresholdDbm != was.lowestThresholdDbm) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::FuzzFolder folder;
    static const TestPlan plan = samplePlan();
    static const PlanState sample = sampleState(plan, folder.path());
    static const QByteArray valid = planStateBytes(sample);
    static const bool sampleReadsBack = [] {
        const PlanStateRead read = parsePlanState(valid);
        return read.state && *read.state == sample;
    }();
    if (!sampleReadsBack) std::abort();
    const QString reports = folder.path() + QStringLiteral("/Reports");
    const QByteArray file = fuzzing::recordInput(valid, data, size);
    const PlanStateRead read = parsePlanState(file);
    if (!read.state) {
        if (read.problem.isEmpty()) std::abort();
    } else {
        checkTaken(*read.state, reports);
    }
    // read as the state of its plan
    QString problem;
    const std::optional<PlanState> taken =
        readPlanState(folder.put(QStringLiteral("Plans/Fuzz.plan.state"), file), plan, &problem);
    if (taken) {
        if (taken->steps.size() != plan.steps.size() || !problem.isEmpty()) std::abort();
        checkTaken(*taken, reports);
    } else if (problem.isEmpty()) {
        std::abort();
    }
    return 0;
}
