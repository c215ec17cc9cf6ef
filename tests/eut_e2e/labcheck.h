#pragma once
// The lab's check program (tarvo-checkprog, one behaviour a word) behind a run's EUT channel, run by the
// real command channel at every check: "Supply" in V, GO within 11..13 V. A channel may work for its first
// checks ("12.0 V") and then run the program otherwise (garbage on its first line, another exit status, no
// end ...).
#include "model/eutmonitoring.h"
#include "monitor/commandchannel.h"

#include <QDir>
#include <QStringList>

#include <memory>
#include <optional>

namespace tarvo::eut {

inline const QString kCheckProgram = QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-checkprog");

// The EUT's supply read by the check program run with `arguments`.
inline model::MonitorChannel supplyChannel(const QStringList& arguments, int timeLimitMs = 5000) {
    model::MonitorChannel c;
    c.name = QStringLiteral("Supply");
    c.kind = model::ChannelKind::Command;
    c.program = kCheckProgram;
    c.arguments = arguments;
    c.timeLimitMs = timeLimitMs;
    c.criterion = model::Criterion::Window;
    c.low = 11;
    c.high = 13;
    c.unit = QStringLiteral("V");
    return c;
}

// The supply working: the program writes "12.0 V" and ends with exit status 0.
inline model::MonitorChannel workingSupply(int timeLimitMs = 5000) {
    return supplyChannel({QStringLiteral("exit"), QStringLiteral("0"), QStringLiteral("12.0 V")}, timeLimitMs);
}

// A channel that works for its first `checks` checks and then runs as `then` (none: works on).
class WorksThen final : public monitor::ChannelChecker {
public:
    WorksThen(const model::MonitorChannel& working, const std::optional<model::MonitorChannel>& then, int checks)
        : working_(working, QDir::tempPath()), checksLeft_(checks) {
        if (then) then_ = std::make_unique<monitor::CommandChecker>(*then, QDir::tempPath());
    }
    monitor::ChannelResult check(const monitor::CheckPoint& point) override {
        if (then_ && checksLeft_-- <= 0) return then_->check(point);
        return working_.check(point);
    }

private:
    monitor::CommandChecker working_;
    std::unique_ptr<monitor::CommandChecker> then_;
    int checksLeft_;
};

}  // namespace tarvo::eut
