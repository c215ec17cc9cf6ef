// A level table of 1701 points written into a flex grid the way the table fills do it: cell by
// cell (current row, current column, text, picture). Goal: the whole fill well under 20 ms.

#include "bench/forms/benchapp.h"
#include "platform/forms/form.h"

#include <benchmark/benchmark.h>
#include <QTableView>

namespace {

using namespace tarvo;

void fill(forms::Grid* grid, const QImage& plain, const QImage& changed) {
    grid->setFixedRows(0);
    grid->setRows(1);
    grid->setRows(2);
    grid->setFixedRows(1);
    grid->setColWidth(0, 960);
    grid->setColWidth(1, 1500);
    grid->setColAlignment(1, 4);
    grid->setTextMatrix(0, 0, "Freq.(MHZ)");
    grid->setTextMatrix(0, 1, "Level (dBm)");
    grid->setRows(1702);
    for (int i = 0; i < 1701; ++i) {
        grid->setRow(i + 1);
        grid->setCol(0);
        grid->setText(QString::number(80.0 + i * 0.5, 'f', 3));
        grid->setCol(1);
        grid->setText(QString::number(-20.0 + (i % 50) * 0.1, 'f', 1));
        grid->setCellPicture(i % 7 ? plain : changed);
    }
}

void BM_Fill1701RowGrid(benchmark::State& state) {
    bench::app();
    Form form("WirixMainUi");
    form.build({row::grid("gridMakeTable", 1).at(0, 0, 3105, 6000).cells(2, 2, 1, 1)});
    form.on("gridMakeTable", Event::EnterCell, [](EventArgs&) {});  // a window that listens to the cell moves
    form.showForm();
    forms::Grid* grid = form.grid("gridMakeTable", 1);
    QImage changedImage(12, 16, QImage::Format_RGB32);
    changedImage.fill(Qt::red);
    QImage plainImage(12, 16, QImage::Format_RGB32);
    plainImage.fill(Qt::green);
    for (auto _ : state) {
        fill(grid, plainImage, changedImage);
        if (state.range(0)) grid->table()->viewport()->repaint();
        benchmark::DoNotOptimize(grid->rows());
    }
    state.SetItemsProcessed(state.iterations() * 1701);
}
BENCHMARK(BM_Fill1701RowGrid)->Arg(0)->Arg(1)->ArgName("repaint")->Unit(benchmark::kMillisecond);

}  // namespace
