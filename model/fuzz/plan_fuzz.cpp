// Test plans (Plans/*.plan): any bytes; a plan taken holds only plain texts (each 1..200 characters
// without a control character) in at most 200 steps, names the line of each step's keys, and is written
// back to a file that reads as the same plan.
#include "fuzzfolder.h"
#include "model/testplan.h"

#include <cstdlib>

using namespace tarvo;
using namespace tarvo::model;

namespace {

TestPlan samplePlan() {
    TestPlan p;
    p.title = QStringLiteral("Controller X");
    p.standard = QStringLiteral("IEC 61000-4-3");
    p.eut = QStringLiteral("Controller X");
    p.steps = planTemplateSteps(PlanTemplate::Iec61000_4_3, {QStringLiteral("Var/H.tst"), QStringLiteral("Var/V.tst")},
                                QStringLiteral("TA"));
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::FuzzFolder folder;
    static const QByteArray valid = testPlanBytes(samplePlan());
    const QByteArray file = fuzzing::recordInput(valid, data, size);
    const PlanRead read = parseTestPlan(file, QStringLiteral("Fuzz.plan"));
    if (!read.plan) {
        if (read.problem.isEmpty()) std::abort();
        return 0;
    }
    const TestPlan& p = *read.plan;
    if (p.steps.empty() || int(p.steps.size()) > TestPlan::MostSteps) std::abort();
    if (testPlanProblem(p)) std::abort();  // every text plain
    if (read.lines.size() != p.steps.size()) std::abort();
    for (const PlanStepLines& l : read.lines)
        if (l.section <= 0 || l.run <= l.section || l.settings <= l.section) std::abort();
    const PlanRead again = parseTestPlan(testPlanBytes(p), QStringLiteral("Again.plan"));
    if (!again.plan || !(*again.plan == p)) std::abort();
    if (planKey(*again.plan) != planKey(p)) std::abort();
    (void)planRunProblem(read);
    return 0;
}
