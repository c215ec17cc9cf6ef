// Driver capability replies: any reply text, for every instrument kind, gives a plan of writes into
// the dialog's own bus list and limit boxes only, each value a piece of the reply between its
// separators, and the same plan every time.
#include "instrdialogs/capabilityquery.h"

#include <cstdint>
#include <cstdlib>

using namespace tarvo::instrdialogs;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool samePlan(const CapabilityPlan& a, const CapabilityPlan& b) {
    if (a.complete != b.complete || a.steps.size() != b.steps.size()) return false;
    for (std::size_t i = 0; i < a.steps.size(); ++i) {
        const CapabilityStep &x = a.steps[i], &y = b.steps[i];
        if (x.kind != y.kind || x.box != y.box || x.text != y.text || x.buses != y.buses || x.required != y.required)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int kind = int(data[0] % 5) - 1;  // -1 .. 3: the three kinds and two that read nothing
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    const CapabilityPlan plan = planCapabilityReply(kind, reply);
    check(samePlan(plan, planCapabilityReply(kind, reply)));
    const QStringList ownBoxes = kind == 2 ? QStringList{"tbLFreqProbe", "tbHFreqProbe", "tbLLevProbe", "tbHLevProbe"}
                                           : QStringList{"tbLFreq", "tbHFreq", "tbLLev", "tbHLev"};
    int boxes = 0, lists = 0;
    for (const CapabilityStep& step : plan.steps) {
        switch (step.kind) {
            case CapabilityStep::Box:
                ++boxes;
                check(ownBoxes.contains(step.box));
                check(!step.text.contains(QLatin1Char(';')) && !step.text.contains(QLatin1Char(',')));
                check(reply.contains(step.text));
                break;
            case CapabilityStep::Buses:
                ++lists;
                for (const QString& bus : step.buses)
                    check(!bus.contains(QLatin1Char(';')) && !bus.contains(QLatin1Char(',')) && reply.contains(bus));
                break;
            case CapabilityStep::DefaultBuses:
                ++lists;
                check(reply.isEmpty());
                break;
        }
    }
    check(boxes <= 4 && lists <= 1);
    check(kind >= 0 || plan.steps.empty() || reply.isEmpty());
    return 0;
}
