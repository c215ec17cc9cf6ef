#pragma once
// The tables of whole-run cases (the end of a run and the fault matrix, the interlock, the first dwell
// and a recorded point) reach the three applications' whole-run benches each through a small interface
// of its own. What every bench answers alike is this view: a table's interface derives from it and adds
// what its rows need, and SeamOver answers the view once from the bench's WholeRunBench, so a seam over
// an application's bench writes only what that application does its own way.
//
//   class RunBench : public testsupport::BenchView { ... };           // a table's interface
//   template <class AppBench>
//   class BenchSeam : public testsupport::SeamOver<AppBench, RunBench> { ... };
#include "platform/forms/dialogs.h"
#include "runcore/runphase.h"
#include "testbench/fixture/testbench.h"
#include "tests/support/wholerunbench.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <type_traits>

namespace tarvo {
class Form;
}

namespace tarvo::testsupport {

// The bound of a run's clock time when a case names none: two days.
inline constexpr qint64 kRunBoundMs = 48LL * 3600 * 1000;

class BenchView {
public:
    virtual ~BenchView() = default;
    virtual void setUp() = 0;
    virtual void tearDown() = 0;
    virtual testbench::TestBench& testBench() = 0;
    virtual Form& form() = 0;              // the open window
    virtual ScriptedDialogs& boxes() = 0;  // the scripted message boxes, and what they showed
    virtual runcore::RunPhase phase() const = 0;
    virtual qint64 nowMs() const = 0;          // the fake clock's time
    virtual QStringList messages() const = 0;  // the message boxes' texts, in order
    // Runs the window's timers on the fake clock until `done` (bounded in clock and in real time).
    virtual bool runUntil(const std::function<bool()>& done, qint64 maxFakeMs = kRunBoundMs) = 0;
    // The bench's time follows the fake clock from now on (WholeRunBench::benchOnRunClock).
    virtual bool benchOnRunClock() = 0;
    // Told the fake clock's time after each move, within a wait of the run too (a case acting at that moment);
    // an empty function stops it.
    virtual void onClockMove(std::function<void(qint64 nowMs)> moved) = 0;
};

// An application's whole-run bench (`Bench`, which has its `window`) seen as a table's interface
// (`View`, a BenchView): the view answered from the bench.
template <class Bench, class View>
class SeamOver : public Bench, public View {
    static_assert(std::is_base_of_v<WholeRunBench, Bench>, "a seam stands over a whole-run bench");
    static_assert(std::is_base_of_v<BenchView, View>, "a seam answers a bench view");

public:
    void TestBody() override {}
    void setUp() override { Bench::SetUp(); }
    void tearDown() override { Bench::TearDown(); }
    testbench::TestBench& testBench() override { return *this->bench; }
    Form& form() override { return *this->window; }
    ScriptedDialogs& boxes() override { return this->dialogs; }
    runcore::RunPhase phase() const override { return this->runPhase(); }
    qint64 nowMs() const override { return this->clock.nowMs(); }
    QStringList messages() const override { return WholeRunBench::messages(); }
    bool runUntil(const std::function<bool()>& done, qint64 maxFakeMs = kRunBoundMs) override {
        return WholeRunBench::runUntil(done, maxFakeMs);
    }
    bool benchOnRunClock() override { return WholeRunBench::benchOnRunClock(); }
    void onClockMove(std::function<void(qint64 nowMs)> moved) override { this->clock.onMove(std::move(moved)); }
};

}  // namespace tarvo::testsupport
