#include "platform/forms/form.h"
#include "platform/forms/timers.h"
#include "support.h"

#include <QElapsedTimer>
#include <QWidget>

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
    EXPECT_EQ(ticks, 1) << "the late tick comes once, not once per missed interval";
}

// A widget that counts its paint events.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST_F(forms_Clock, PassesInQuickSuccessionPaintOnceAndNothingIsLost) {
    PaintCounter w;
    w.resize(100, 40);
    w.show();
    QElapsedTimer real;
    real.start();
    while (real.elapsed() < 100) QCoreApplication::processEvents();  // shown and painted
    const int shown = w.paints;
    // A run's step lets the event loop run many times; the window is painted by the first pass only.
    real.restart();
    for (int i = 0; i < 20; ++i) {
        w.update();
        DoEventsOnce();
    }
    const qint64 burstMs = real.elapsed();  // a loaded machine may take more than one interval
    EXPECT_LE(w.paints - shown, 2 + burstMs / 16);
    EXPECT_LT(w.paints - shown, 20);
    EXPECT_GE(w.paints - shown, 1);
    // The update held back is painted once the interval is over, by the event loop or the next pass.
    const int afterBurst = w.paints;
    w.update();
    DoEventsOnce();
    real.restart();
    while (real.elapsed() < 100 && w.paints == afterBurst) QCoreApplication::processEvents();
    EXPECT_GT(w.paints, afterBurst);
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
