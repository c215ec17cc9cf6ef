#pragma once
// The seam between the interlock table and the benches of the three applications (beside the whole-run
// seam of tests/runbenches, whose applications and run kinds it names): what every whole-run bench has
// (the simulated bench, the window, the bounded run, the boxes shown), and the few things each
// application does its own way (how its runs start, how its event log continues a test,
// what its record of a sweep must hold), so the interlock cases are one table whatever bench runs a row.
#include "platform/forms/clock.h"
#include "platform/forms/form.h"
#include "runcore/runphase.h"
#include "testbench/fixture/testbench.h"
#include "tests/runbenches/runbench.h"
#include "tests/support/benchview.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace tarvo::runcore::testing {

using runbenches::App;
using runbenches::RunKind;

// A sweep the interlock interrupts. `method` picks the application's run of that kind: radiated 1 a
// test from its level table, 0 a closed-loop test; conducted 0 a test from its table; automotive the
// window's TestMethod (2 bulk current injection from the table, 3 closed loop, 5 stripline, 4 and 6
// their calibrations). A calibration of the radiated and conducted windows takes no method.
struct StepCase {
    const char* name;
    App app;
    RunKind kind;
    int method;
};

// A CW hold the interlock interrupts: the single CW test, or the CW row of a multi-scan test (timed:
// held for its CW time, else until the operator aborts it). `method`: radiated 1 from the level table,
// 0 levelled; conducted 0; automotive 2, 3 or 5 as above.
struct HoldCase {
    const char* name;
    App app;
    int method;
    bool multiScanRow;
    bool timed;
};

// Where a hold began: the generator's commands from there on are all the hold's, and its clock time.
struct HoldStart {
    int fromCommand = 0;
    qint64 atMs = 0;
};

class InterlockBench : public testsupport::BenchView {
public:
    // ---- beyond what every whole-run bench has ---------------------------------------------------------
    virtual ::testing::AssertionResult runUntilIdle() = 0;
    // Lets `ms` of clock time pass with the window's timers running (also when none is armed).
    virtual void idleFor(qint64 ms) = 0;
    // A box whose text holds `part` is answered `answer`.
    virtual void answerBox(const QString& part, int answer) = 0;

    // ---- the application's own -------------------------------------------------------------------------
    // Opens the window and starts the sweep of `c`; false when it is not running.
    virtual bool startSweep(const StepCase& c) = 0;
    // Opens the window and starts the hold of `c` (a timed row: runs to its CW row).
    virtual HoldStart startHold(const HoldCase& c) = 0;
    // The CW frequency the hold of `c` holds, MHz.
    virtual double cwFrequency(const HoldCase& c) const = 0;
    // How far the level of a hold may move while it holds (a levelled hold levels on), dB.
    virtual double holdLevelTolerance(const HoldCase& c) const = 0;
    // The clock time a timed row must hold with RF on, from HoldStart::atMs, pauses not counted.
    virtual std::pair<qint64, qint64> timedRowHeldMs() const = 0;
    // The operator continues a paused test: its event-log entry written (or the log closed), then the
    // run's Continue.
    virtual void continueAtEventLog() = 0;
    // The operator aborts a hold held until aborted, its question answered.
    virtual void abortHold() = 0;
    // The box that ends the sweep of `c`.
    virtual QString finishedText(const StepCase& c) const {
        return c.kind == RunKind::Calibration ? QStringLiteral("Calibration Finished")
                                              : QStringLiteral("Test Finished");
    }
    // Every point of the sweep just ended recorded once, each with the field (or current) of its step.
    virtual void expectEachPointOnceWithItsField(const StepCase& c) = 0;

    // What an application checks beyond the table (its own controls and records); none by default.
    virtual void expectPausedByInterlock(const StepCase&, const QStringList& /*sinceTrip*/) {}
    virtual void expectSweepEnd(const StepCase&) {}
    virtual void expectHolding(const HoldCase&, const testbench::GeneratorState&) {}
    virtual void expectHoldPaused(const HoldCase&, int /*fromCommand*/) {}
    virtual void expectHoldResumed(const HoldCase&) {}
    virtual void expectHoldEnd(const HoldCase&, const HoldStart&, const testbench::GeneratorState&) {}
};

std::unique_ptr<InterlockBench> makeRadiatedInterlockBench();
std::unique_ptr<InterlockBench> makeConductedInterlockBench();
std::unique_ptr<InterlockBench> makeAutomotiveInterlockBench();

// The generic part of a seam over one application's bench class.
template <class Bench>
class InterlockSeam : public testsupport::SeamOver<Bench, InterlockBench> {
public:
    ::testing::AssertionResult runUntilIdle() override { return Bench::runUntilIdle(); }
    void idleFor(qint64 ms) override {
        const qint64 until = this->clock.nowMs() + ms;
        Bench::runUntil([this, until] { return this->clock.nowMs() >= until; }, ms + 1000);
        if (this->clock.nowMs() < until) this->clock.setNow(until);
        DoEventsOnce();
    }
    void answerBox(const QString& part, int answer) override { this->dialogs.whenText(part).answer(answer); }
};

}  // namespace tarvo::runcore::testing
