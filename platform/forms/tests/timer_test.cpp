/*
 * Drives Timer controls through the scheduler and checks when and how often their handlers run.
 * The forms_Timer fixture installs a fake clock and builds three timers whose handlers log a name
 * and the time since t0. A test then arms timers, moves the clock, runs event passes and compares
 * the log or a counter; moving the clock alone fires nothing. The last test uses the real clock
 * and the Qt event loop instead.
 */
#include "platform/forms/form.h"
#include "platform/forms/timers.h"
#include "support.h"

#include <QElapsedTimer>

namespace tarvo {
namespace {

using forms::TimerScheduler;
using test::FormsTest;

// Timers on a fake clock: time moves only when the test moves it.
class forms_Timer : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        useFakeClock();
        form = std::make_unique<Form>("frmTimers");
        ASSERT_TRUE(form->build({
            row::timer("TimerDwell").interval(100).disabled(),
            row::timer("TimerStep").interval(30).disabled(),
            row::timer("TimerProbe").interval(0),
        }));
        for (const char* n : {"TimerDwell", "TimerStep", "TimerProbe"}) {
            const QString name = n;
            // t0 is read when the tick happens, not when the handler is set, so assigning it after
            // this loop is early enough.
            form->onTimer(name, [this, name] { ticks << QStringLiteral("%1@%2").arg(name).arg(fake.nowMs() - t0); });
        }
        t0 = fake.nowMs();
    }
    void TearDown() override {
        form.reset();
        FormsTest::TearDown();
    }
    void advanceAndRun(qint64 ms) {
        fake.advance(ms);
        DoEventsOnce();
    }
    forms::Timer* timer(const char* name) { return form->timer(name); }
    std::unique_ptr<Form> form;
    QStringList ticks;
    qint64 t0 = 0;
};

TEST_F(forms_Timer, ANewIntervalRestartsTheCountdown) {
    timer("TimerDwell")->setEnabled(true);
    advanceAndRun(60);
    timer("TimerDwell")->setInterval(100);
    advanceAndRun(60);  // 120 ms after enabling, 60 after the re-arm
    EXPECT_TRUE(ticks.isEmpty());
    advanceAndRun(40);
    EXPECT_EQ(ticks, QStringList({"TimerDwell@160"}));
}

TEST_F(forms_Timer, EnablingAgainRestartsAndDisablingStops) {
    timer("TimerDwell")->setEnabled(true);
    advanceAndRun(90);
    // Moves the due time from 100 to 190, so the pass at 180 finds nothing and the one at 190
    // fires.
    timer("TimerDwell")->setEnabled(true);
    advanceAndRun(90);
    EXPECT_TRUE(ticks.isEmpty());
    advanceAndRun(10);
    EXPECT_EQ(ticks.size(), 1);
    timer("TimerDwell")->setEnabled(false);
    advanceAndRun(1000);
    EXPECT_EQ(ticks.size(), 1);
}

TEST_F(forms_Timer, IntervalZeroIsOff) {
    timer("TimerProbe")->setEnabled(true);
    advanceAndRun(10000);
    EXPECT_TRUE(ticks.isEmpty());
    EXPECT_FALSE(timer("TimerProbe")->armed());
}

TEST_F(forms_Timer, LateTicksDoNotQueueUp) {
    timer("TimerStep")->setEnabled(true);
    fake.advance(1000);  // 33 intervals pass without an event pass
    DoEventsOnce();
    DoEventsOnce();
    EXPECT_EQ(ticks, QStringList({"TimerStep@1000"}));
    // By 1030 a further full interval has passed since the late tick, so one more is delivered;
    // the other 32 missed ones stay lost.
    advanceAndRun(30);
    EXPECT_EQ(ticks.size(), 2);
}

TEST_F(forms_Timer, ATickIsNotDeliveredAgainWhileItsHandlerRuns) {
    int depth = 0, maxDepth = 0, calls = 0;
    form->onTimer("TimerStep", [&] {
        ++calls;
        maxDepth = std::max(maxDepth, ++depth);
        if (calls == 1) {
            // Time is now 530 and the timer is overdue again, but dueTimers() passes over a
            // running timer, so the nested passes leave it alone.
            fake.advance(500);  // the handler outlives many intervals and yields
            DoEventsOnce();
            DoEventsOnce();
        }
        --depth;
    });
    timer("TimerStep")->setEnabled(true);
    advanceAndRun(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(maxDepth, 1);
    DoEventsOnce();
    EXPECT_EQ(calls, 2) << "the missed tick comes once after the handler returned";
}

TEST_F(forms_Timer, DueTimersFireInOrderOfDueTime) {
    timer("TimerDwell")->setEnabled(true);  // due at 100
    advanceAndRun(50);
    timer("TimerStep")->setEnabled(true);  // due at 80
    fake.advance(100);
    DoEventsOnce();
    // TimerDwell was created first, so only the due times 80 and 100 can give this order.
    EXPECT_EQ(ticks, QStringList({"TimerStep@150", "TimerDwell@150"}));
}

TEST_F(forms_Timer, AChainOfTimersRunsWithoutRealTimePassing) {
    // A sweep of 200 steps: dwell arms step, step arms dwell, as the runs do.
    int steps = 0;
    form->onTimer("TimerDwell", [&] {
        timer("TimerDwell")->setEnabled(false);
        Wait(300);  // a fixed delay inside the step
        timer("TimerStep")->setEnabled(true);
    });
    form->onTimer("TimerStep", [&] {
        timer("TimerStep")->setEnabled(false);
        if (++steps < 200) timer("TimerDwell")->setEnabled(true);
    });
    timer("TimerDwell")->setInterval(2000);
    timer("TimerDwell")->setEnabled(true);
    QElapsedTimer real;
    real.start();
    EXPECT_TRUE(TimerScheduler::instance().runUntil([&] { return steps == 200; }, 24 * 3600 * 1000));
    EXPECT_LT(real.elapsed(), 5000);
    // One step takes 2000 dwell, 300 wait and 30 step time, 2330 ms in all; 200 of them make
    // 466000 ms, well inside the one-day limit.
    EXPECT_EQ(fake.nowMs() - t0, 200 * (2000 + 300 + 30));
    EXPECT_EQ(TimerScheduler::instance().nextDueMs(), -1);
}

TEST_F(forms_Timer, RunUntilStopsWhenNothingIsArmed) {
    // Two timers are disabled and TimerProbe has interval 0, so nextDueMs() gives -1 and the loop
    // ends without moving the clock.
    EXPECT_FALSE(TimerScheduler::instance().runUntil([] { return false; }, 1000));
}

TEST(forms_RealTimer, TicksInTheEventLoopWithTheRealClock) {
    // Without the fixture the application must be made by hand, because rearm() does nothing until
    // there is one.
    test::app();
    Form form("frmReal");
    form.build({row::timer("Timer1").interval(20)});
    int ticks = 0;
    form.onTimer("Timer1", [&] {
        if (++ticks == 3) form.timer("Timer1")->setEnabled(false);
    });
    EXPECT_TRUE(TimerScheduler::instance().runUntil([&] { return ticks == 3; }, 5000));
}

}  // namespace
}  // namespace tarvo
