// stand-in until the monitor library lands
#include "monitor/channelchecker.h"

namespace tarvo::monitor {

namespace {
class NoChecker final : public ChannelChecker {
public:
    ChannelResult check(const CheckPoint&) override {
        return {Verdict::Failed, std::nullopt, QStringLiteral("no checker")};
    }
};
}  // namespace

std::unique_ptr<ChannelChecker> makeChecker(const model::MonitorChannel&) { return std::make_unique<NoChecker>(); }

}  // namespace tarvo::monitor
