// The radiated window's costs, offscreen:
// - making the window (control table built, load with the default settings and the instrument list)
//   and its first activation (settings display, grids, dots, chart) through the launcher's maker, on a
//   program folder with a default settings file and an instrument list of a dozen instruments
//   (goal: under 200 ms);
// - filling the result grid with a table of 1701 points (goal: under 20 ms).
#include "model/instrumentlist.h"
#include "model/radtable.h"
#include "model/testsettings.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "radiated/window/aerixmainui.h"
#include "store/processstate.h"
#include "store/store.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvo;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_radiated";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

// A program folder with a default settings file and an instrument list; scripted boxes (none expected).
struct Folder {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    Folder() {
        app();
        resetProcessState();
        files::setProgramFolder(dir.path());
        setDialogService(&dialogs);
        store().FormWidthCorrection = 140;
        QDir(dir.path()).mkpath(QStringLiteral("Var"));
        model::TestSettings s;
        model::setDefaultSettings(model::App::Radiated, s, QStringLiteral("\\Var\\RadDisplaySetting.rid"),
                                  model::defaultTablePath());
        model::writeSettingsFile(files::programPath(model::defaultSettingsFile(model::App::Radiated)), s);
        for (int i = 0; i < 4; ++i) {
            const QString n = QString::number(i);
            model::Generators().Add("generator", "GEN" + n, "TARVOQ51", "RS232", 9, 3, 1000, 0.009f, 13, -107, nullptr,
                                    "", "", "SN", "", 0, 0, "GEN" + n);
            model::PowerMeters().Add("power meter", "PM" + n, "TARVOM42DUAL", "USB", 0, 0, 18000, 10, 20, -60, nullptr,
                                     "", "", "NULL 1 2", "Null Forward Reverse", 0, 0, "PM" + n);
            model::FieldMeters().Add("field meter", "FM" + n, "TARVOHX750", "RS232", 0, 2, 6000, 0.08f, 200, 0.5f,
                                     nullptr, "", "P", "7", "", 0, 0, "FM" + n);
        }
        model::SaveInstrumentsFile(model::RadInstrumentsFile);
        model::ReleaseInstruments();
    }
    ~Folder() {
        setDialogService(nullptr);
        files::setProgramFolder({});
        resetProcessState();
    }
};

std::unique_ptr<radiated::AerixMainUi> openWindow() {
    std::unique_ptr<radiated::AerixMainUi> w(
        static_cast<radiated::AerixMainUi*>(radiated::makeRadiatedWindow(nullptr)));
    w->showForm();
    w->activate();
    return w;
}

void BM_WindowThroughFirstActivation(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        std::unique_ptr<radiated::AerixMainUi> w = openWindow();
        benchmark::DoNotOptimize(w->state().FormReady);
        state.PauseTiming();
        store().ExitAccepted = kTrue;
        w.reset();
        store().ExitAccepted = kFalse;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowThroughFirstActivation)->Unit(benchmark::kMillisecond);

void BM_ResultGridFill1701Points(benchmark::State& state) {
    Folder folder;
    std::unique_ptr<radiated::AerixMainUi> w = openWindow();
    model::RadTable& t = store().RadTableData;
    t.StartFreq = 1;
    t.StopFreq = 2000;
    t.Step = 1;  // 1 MHz steps from 1 MHz: all 1701 points, the last one short of the stop
    t.StepInPercent = 0;
    t.Kind.set(QStringLiteral("RAD"));
    for (std::size_t i = 0; i < t.Words.size(); ++i) t.Words[i] = model::encodeTableWord(-20.0 + double(i % 50) / 10);
    for (auto _ : state) {
        w->FillTableGrid(1500);
        benchmark::DoNotOptimize(w->grid(QStringLiteral("gridMakeTable"), 1)->rows());
    }
    if (w->grid(QStringLiteral("gridMakeTable"), 1)->rows() != 1702) state.SkipWithError("not 1701 points");
    store().ExitAccepted = kTrue;
}
BENCHMARK(BM_ResultGridFill1701Points)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
