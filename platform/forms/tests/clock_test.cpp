/*
 * Checks that Wait takes real time or moves the fake clock, that it runs no timer on the real
 * clock, and that a due tick comes with the next DoEventsOnce.
 */
#include "platform/forms/form.h"
#include "platform/forms/timers.h"
#include "support.h"

#include <QElapsedTimer>

namespace tarvo {
namespace {

using test::FormsTest;

class forms_Clock : public FormsTest {};

TEST_F(forms_Clock, WaitSleepsWithoutRunningADueTimer) {
    Form form("frmWait");
    form.build({row::timer("Timer1").interval(10)});
    int ticks = 0;
    form.onTimer("Timer1", [&] { ++ticks; });
    QElapsedTimer real;
    real.start();
    Wait(200);
    const qint64 elapsed = real.elapsed();
    EXPECT_GE(elapsed, 200);
    EXPECT_LT(elapsed, 2000);
    EXPECT_EQ(ticks, 0) << "a fixed delay must not let a timer run";
    DoEventsOnce();
    // Some twenty intervals of 10 ms fit into the 200 ms, yet ticks is 1.
    EXPECT_EQ(ticks, 1) << "the late tick comes once, not once per missed interval";
}

TEST_F(forms_Clock, WaitOfZeroOrLessReturnsAtOnce) {
    useFakeClock();
    const qint64 before = fake.nowMs();
    Wait(0);
    Wait(-5);
    EXPECT_EQ(fake.nowMs(), before);
    Wait(250);
    EXPECT_EQ(fake.nowMs(), before + 250);
}

TEST_F(forms_Clock, ArmedTimersKeepTheirTimeLeftWhenTheClockIsReplaced) {
    Form form("frmSwap");
    form.build({row::timer("TimerDwell").interval(10000)});
    int ticks = 0;
    form.onTimer("TimerDwell", [&] { ++ticks; });
    // The timer was armed on the real clock; its 10000 ms carry over, so 9000 ms leave it waiting
    // and 1000 more fire it.
    useFakeClock();
    fake.advance(9000);
    DoEventsOnce();
    EXPECT_EQ(ticks, 0);
    fake.advance(1000);
    DoEventsOnce();
    EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace tarvo
