// A main window's worth of controls: 350 rows in the one table style, made and built into a
// window (goal: the window in well under 50 ms), and the same layout made as a base plus edits.

#include "bench/forms/benchapp.h"
#include "platform/forms/form.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tarvo;

// 350 controls as a main window has them: a tab strip with three pages, frames of settings
// boxes with their labels, option arrays, lists, buttons, a set-up diagram, timers and a menu.
ControlTable mainWindowTable() {
    ControlTable t{
        row::menu("mnuFile").caption("&File"),
        row::tabStrip("SSTConfig").at(120, 600, 14000, 9000).tabs({"Setups", "Components", "Settings"}),
    };
    for (int i = 0; i < 13; ++i) t.add(row::menu("mnuFileChilds", i).in("mnuFile").caption(i % 4 == 1 ? "-" : "Item"));
    for (int page = 0; page < 3; ++page) {
        for (int f = 0; f < 4; ++f) {
            const QString frame = QStringLiteral("frSet%1").arg(page * 4 + f);
            t.add(row::frame(frame).in("SSTConfig", page).at(120 + f * 3400, 500, 3300, 8000).caption(frame));
            for (int k = 0; k < 8; ++k) {
                const double top = 300 + k * 420;
                t.add(row::label(QStringLiteral("lb%1_%2").arg(frame).arg(k))
                          .in(frame)
                          .at(120, top + 30, 1400, 255)
                          .caption("Start freq. (MHz)"));
                t.add(row::textBox(QStringLiteral("tb%1_%2").arg(frame).arg(k))
                          .in(frame)
                          .at(1600, top, 1500, 315)
                          .text("80.000")
                          .maxLength(12));
            }
            t.add(row::option(QStringLiteral("opt%1").arg(frame), 0).in(frame).at(120, 3800, 1400, 255).value(1));
            t.add(row::option(QStringLiteral("opt%1").arg(frame), 1).in(frame).at(1600, 3800, 1400, 255));
            t.add(row::comboBox(QStringLiteral("cb%1").arg(frame))
                      .in(frame)
                      .at(120, 4200, 3000, 315)
                      .style(2)
                      .list({"OFF", "AM", "PM", "PULSE"}));
            t.add(row::checkBox(QStringLiteral("chk%1").arg(frame)).in(frame).at(120, 4600, 3000, 255).caption("On"));
            t.add(row::button(QStringLiteral("cmd%1").arg(frame)).in(frame).at(120, 5000, 1400, 375).caption("Apply"));
        }
    }
    // The set-up diagram of the components page: shapes joined by lines.
    for (int i = 0; i < 25; ++i) {
        t.add(row::shape("shComp", i).in("SSTConfig", 1).at(200 + i * 500, 7000, 400, 300).shape(i % 4).fillStyle(0));
        t.add(row::line("lnComp", i).in("SSTConfig", 1).ends(600 + i * 500, 7150, 700 + i * 500, 7150).borderWidth(2));
    }
    for (int i = 0; i < 8; ++i) t.add(row::timer(QStringLiteral("Timer%1").arg(i)).interval(1000).disabled());
    for (int i = 0; i < 13; ++i)
        t.add(row::label("lbStatus", i).at(120 + i * 1000, 9800, 950, 255).caption("-----").foreColor(0xFF));
    return t;
}

void BM_Make350RowTable(benchmark::State& state) {
    bench::app();
    for (auto _ : state) {
        ControlTable t = mainWindowTable();
        benchmark::DoNotOptimize(t.rows().data());
    }
    state.counters["rows"] = double(mainWindowTable().size());
}
BENCHMARK(BM_Make350RowTable)->Unit(benchmark::kMillisecond);

void BM_Build350ControlWindow(benchmark::State& state) {
    bench::app();
    const ControlTable t = mainWindowTable();
    for (auto _ : state) {
        auto* form = new Form("WirixMainUi");
        form->build(t);
        benchmark::DoNotOptimize(form->controls().size());
        state.PauseTiming();  // tearing the window down is not part of building it
        delete form;
        state.ResumeTiming();
    }
    state.counters["controls"] = double(t.size());
}
BENCHMARK(BM_Build350ControlWindow)->Unit(benchmark::kMillisecond);

// The radiated layout as the conducted one with differences.
void BM_BaseLayoutWithEdits(benchmark::State& state) {
    bench::app();
    const ControlTable base = mainWindowTable();
    for (auto _ : state) {
        ControlTable t = base;
        t.replace("tbfrSet0_3", row::comboBox("cbLimit").in("frSet0").at(1600, 1560, 1500, 315));
        t.remove("frSet5");
        t.insertAfter("cmdfrSet7", {row::button("cmdSetupMultiscan").in("frSet7").at(1600, 5000, 1400, 375)});
        t.row("lbStatus(3)").caption("Field");
        benchmark::DoNotOptimize(t.rows().data());
    }
}
BENCHMARK(BM_BaseLayoutWithEdits)->Unit(benchmark::kMillisecond);

}  // namespace
