// The chart's worst redraw: four traces of 1701 points each, drawn as line
// pieces on a picture box with a user scale (goal: well under 10 ms), and a
// timer chain on the fake clock.

#include "bench/forms/benchapp.h"
#include "platform/forms/form.h"
#include "platform/forms/timers.h"
#include "platform/forms/units.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using tarvo::bench::app;

void BM_FourTracesOf1701Points(benchmark::State& state) {
    // The QApplication must exist before a form creates its widgets.
    app();
    tarvo::Form form("frmChart");
    form.build({tarvo::row::pictureBox("pctGrLin").at(0, 0, 9000, 5250)});
    tarvo::forms::Canvas* canvas = form.canvas("pctGrLin");
    canvas->Scale(80, 0, 1000, 100);  // MHz across, dB down
    canvas->setDrawWidth(int(state.range(0)));
    const int points = 1701;
    for (auto _ : state) {
        canvas->Cls();
        for (int trace = 0; trace < 4; ++trace) {
            const qint64 color = tarvo::RGB(60 * trace, 255 - 60 * trace, 128);
            double f0 = 80, y0 = 50;
            // 1701 points make 1700 pieces, each starting where the last one ended. f runs from 80
            // to 1000, for example 540 at i = 850, and y stays between 15 and 85, inside the
            // scale.
            for (int i = 1; i < points; ++i) {
                const double f = 80 + 920.0 * i / (points - 1);
                const double y = 50 + 30 * std::sin(i * 0.01 + trace) + 5 * std::sin(i * 0.3);
                canvas->Line(f0, y0, f, y, color);
                f0 = f;
                y0 = y;
            }
        }
        benchmark::DoNotOptimize(canvas->image().constBits());
    }
    // Counts line pieces: 4 × 1700 = 6800 per redraw.
    state.SetItemsProcessed(state.iterations() * 4 * (points - 1));
}
// The argument is the draw width.
BENCHMARK(BM_FourTracesOf1701Points)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Two timers hand over to each other, one enabled at a time: the dwell starts the step, and the
// step starts the next dwell. On the fake clock the 1701 rounds of 1000 + 50 pass without real
// waiting.
void BM_TimerChainOnFakeClock(benchmark::State& state) {
    app();
    tarvo::FakeClock clock;
    tarvo::setClock(&clock);
    tarvo::Form form("frmRun");
    form.build({tarvo::row::timer("TimerDwell").interval(1000).disabled(),
                tarvo::row::timer("TimerStep").interval(50).disabled()});
    int steps = 0;
    form.onTimer("TimerDwell", [&] {
        form.timer("TimerDwell")->setEnabled(false);
        form.timer("TimerStep")->setEnabled(true);
    });
    form.onTimer("TimerStep", [&] {
        form.timer("TimerStep")->setEnabled(false);
        // The last step leaves both timers off, so the next iteration can start the chain afresh
        // by enabling TimerDwell.
        if (++steps < 1701) form.timer("TimerDwell")->setEnabled(true);
    });
    for (auto _ : state) {
        steps = 0;
        form.timer("TimerDwell")->setEnabled(true);
        tarvo::forms::TimerScheduler::instance().runUntil([&] { return steps == 1701; }, 1LL << 40);
    }
    // clock is a local, so it must be taken out of use before the function returns.
    tarvo::setClock(nullptr);
    state.SetItemsProcessed(state.iterations() * 1701);
}
BENCHMARK(BM_TimerChainOnFakeClock)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
