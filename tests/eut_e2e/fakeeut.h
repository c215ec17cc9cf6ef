#pragma once
// An EUT in the test process, behind the EUT watch's channels: it reads the generator as the simulator
// holds it and fails while RF is on above its threshold at its weak frequencies (the n-th frequencies the
// run reaches); its threshold there lies `belowDb` under the level the point held when first checked. A
// working EUT's supply reads 12 V, a failing one's 0.4 V. It may also fail at every frequency (an EUT that
// does not work at all) or stop answering (a channel that fails), or fail at every level of a weak
// frequency until the operator resets it (an EUT latched up by the point's level).
#include "model/eutmonitoring.h"
#include "monitor/channelchecker.h"
#include "runcore/eutwatch.h"
#include "store/store.h"
#include "testbench/fixture/testbench.h"
#include "tests/levellings_e2e/levellingbench.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace tarvo::eut {

class FakeEut {
public:
    explicit FakeEut(const testbench::TestBench& bench) : bench_(bench) {}

    std::set<int> weak;  // the n-th distinct frequencies (from 0) at which the EUT is weak
    double weakFromMhz = std::numeric_limits<double>::infinity();  // ... and every frequency from this one up
    double belowDb = 4.3;                                          // its threshold there, under the point's level
    bool deadAlways = false;
    bool deadUntilReset = false;  // at a weak frequency, fails at any level until reset()
    void reset() { deadUntilReset = false; }
    int failAfterChecks = -1;  // the channel fails (no answer) from this check on (-1: never)
    // The EUT fails for a while after the field comes at its weak frequencies and works again before the
    // dwell ends (its threshold then counts for that while only): `now` reads the bench's clock.
    qint64 transientMs = 0;
    std::function<qint64()> now;

    // The thresholds learnt, by frequency (MHz).
    const std::map<float, double>& thresholds() const { return thresholds_; }
    int checks() const { return checks_; }
    // The frequencies at which a check found the EUT failing, and how many commands the generator had
    // taken at the first such check there.
    std::set<float> failedAt;
    std::map<float, int> commandsAtFirstFailure;

    // Called after each check (an operator acting while the run checks the EUT).
    std::function<void()> afterCheck;

    monitor::ChannelResult check() {
        const monitor::ChannelResult result = verdict();
        if (afterCheck) afterCheck();
        return result;
    }

    // A checker of this EUT, for the run's channel.
    std::unique_ptr<monitor::ChannelChecker> checker() {
        class Channel final : public monitor::ChannelChecker {
        public:
            explicit Channel(FakeEut& eut) : eut_(eut) {}
            monitor::ChannelResult check(const monitor::CheckPoint&) override { return eut_.check(); }

        private:
            FakeEut& eut_;
        };
        return std::make_unique<Channel>(*this);
    }

private:
    monitor::ChannelResult verdict() {
        ++checks_;
        if (failAfterChecks >= 0 && checks_ > failAfterChecks)
            return {monitor::Verdict::Failed, std::nullopt, QStringLiteral("no end within 5000 ms")};
        const std::optional<testbench::GeneratorState> g = bench_.generatorState();
        if (deadAlways) return failing(g ? float(g->freqMhz) : 0);
        if (!g || !g->hasSignal()) return working();
        const float freq = float(g->freqMhz);
        if (!seen_.contains(freq)) {
            seen_.insert(freq);
            if (weak.contains(int(seen_.size()) - 1) || freq >= weakFromMhz - 0.0006 * std::max(1.0, weakFromMhz))
                thresholds_[freq] = g->levelDbm - belowDb;
            if (now) firstSeenMs_[freq] = now();
        }
        if (transientMs > 0 && now && now() - firstSeenMs_[freq] > transientMs) return working();
        const auto t = thresholds_.find(freq);
        if (t != thresholds_.end() && (deadUntilReset || g->levelDbm > t->second + 1e-3)) return failing(freq);
        return working();
    }
    monitor::ChannelResult working() { return {monitor::Verdict::Go, 12.0, QStringLiteral("12.0")}; }
    monitor::ChannelResult failing(float freq) {
        failedAt.insert(freq);
        if (!commandsAtFirstFailure.contains(freq))
            commandsAtFirstFailure[freq] = int(bench_.simulatorCommands().size());
        return {monitor::Verdict::NoGo, 0.4, QStringLiteral("0.4")};
    }
    const testbench::TestBench& bench_;
    std::set<float> seen_;
    std::map<float, double> thresholds_;
    std::map<float, qint64> firstSeenMs_;
    int checks_ = 0;
};

// One command channel, "Supply" in V, GO within 11..13 V; NOGO handled as `onNogo`.
inline model::EutMonitoring supplyWatched(model::OnNogo onNogo) {
    model::EutMonitoring m;
    model::MonitorChannel c;
    c.name = QStringLiteral("Supply");
    c.kind = model::ChannelKind::Command;
    c.program = QStringLiteral("eutcheck");
    c.criterion = model::Criterion::Window;
    c.low = 11;
    c.high = 13;
    c.unit = QStringLiteral("V");
    m.channels.push_back(c);
    m.onNogo = onNogo;
    return m;
}

// A table's rows on the bench of their application, this EUT behind the run's channels.
template <class Case>
class WithFakeEut : public levellings::OnBench<Case> {
protected:
    void SetUp() override {
        levellings::OnBench<Case>::SetUp();
        eut = std::make_unique<FakeEut>(this->bench->testBench());
        runcore::EutWatch::setCheckerFactory([this](const model::MonitorChannel&) { return eut->checker(); });
    }
    void TearDown() override {
        runcore::EutWatch::setCheckerFactory({});
        levellings::OnBench<Case>::TearDown();
    }
    // The test's report as it stands.
    QString report() const {
        QFile f(store().TestLogFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    std::unique_ptr<FakeEut> eut;
};

}  // namespace tarvo::eut
