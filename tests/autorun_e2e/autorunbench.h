#pragma once
// An automotive run on the simulated bench: a fresh program folder laid out on the bench (the real
// TarvoQ51 on the generator simulator, the meter programs the driver link starts), the automotive window
// opened from the real launcher on Qt's offscreen platform, the replaceable clock (a run's waits and
// timers take no real time), and scripted message boxes.
#include <gtest/gtest.h>

#include "automotive/run/parts.h"
#include "automotive/window/vurizormainui.h"
#include "charts/windowchart.h"
#include "driverlink/driverlink.h"
#include "model/leveltables.h"
#include "model/limitrecord.h"
#include "model/runsteps.h"
#include "model/tracefile.h"
#include "platform/exchange/client.h"
#include "platform/files/fileio.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/timers.h"
#include "platform/forms/units.h"
#include "shell/infodialog.h"
#include "shell/launcher.h"
#include "store/processstate.h"
#include "store/store.h"
#include "testbench/fixture/testbench.h"
#include "tests/support/rowsagree.h"
#include "tests/support/wholerunbench.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <memory>

namespace tarvo::automotive::testing {

// The bench's instruments as the automotive grids list them.
inline const QString kGenerator = QStringLiteral("BENCH Q51");
inline const QString kTerMeter = QStringLiteral("BENCH BCI METER");
inline const QString kDualMeter = QStringLiteral("BENCH DUAL METER");
inline const QString kStripProbe = QStringLiteral("BENCH STRIPLINE PROBE");
inline const QString kBciDevice = QStringLiteral("BENCH BCI PROBE");
inline const QString kMonitorProbe = QStringLiteral("BENCHBCI");

// The bench's harness without the band where 100 mA cannot be reached.
inline const QString kReachableBench = QStringLiteral("[automotive]\ninjection-loss = 1:11, 10:12, 100:15, 400:16\n");

// The frequencies of a percent sweep from start to stop, the last on stop.
inline std::vector<float> sweepFreqs(float start, float stop, float percent) {
    std::vector<float> f;
    for (float x = start;; x = model::nextSweepFreq(x, true, percent, 0)) {
        if (x >= stop) {
            f.push_back(stop);
            break;
        }
        f.push_back(x);
    }
    return f;
}

class AutoRunBench : public testsupport::WholeRunBench {
protected:
    // The bench file of the test (only what differs from the default bench).
    QString benchText() const override { return kReachableBench; }
    int linkTimeoutMs() const override { return 0; }
    runcore::RunPhase runPhase() const override { return AutoRun::of(*window)->phase(); }

    void SetUp() override {
        WholeRunBench::SetUp();
        if (HasFatalFailure()) return;
        dialogs.whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
        writeLimit(QStringLiteral("FLAT100"), {{1, 400, 100, 100}});
    }

    void TearDown() override {
        if (launcher) {
            store().ExitAccepted = kTrue;  // the window closes without its question
            launcher.reset();
        }
        setClock(nullptr);
        setDialogService(nullptr);
        bench->tearDown();
        resetProcessState();
    }

    // A current-limit file in Limits: its bands, 10 % tolerance below the limit.
    void writeLimit(const QString& name, const std::vector<model::LimitBand>& bands, float tolerance = 10,
                    qint16 position = 2) {
        model::LimitRecord r;
        r.LimitName.set(name);
        float maxLevel = 0, minFreq = 1e9f, maxFreq = 0;
        for (std::size_t i = 0; i < bands.size(); ++i) {
            r.Bands[i] = bands[i];
            maxLevel = std::max({maxLevel, bands[i].StartLevel, bands[i].StopLevel});
            minFreq = std::min(minFreq, bands[i].StartFreq);
            maxFreq = std::max(maxFreq, bands[i].StopFreq);
        }
        r.MaxLevel = maxLevel;
        r.MinFreq = minFreq;
        r.MaxFreq = maxFreq;
        r.Tolerance = tolerance;
        r.TolerancePosition = position;
        QDir().mkpath(bench->path(QStringLiteral("Limits")));
        ASSERT_TRUE(model::SaveLimitFile(bench->path(QStringLiteral("Limits/") + name + QStringLiteral(".lts")), r));
    }

    // Opens the automotive window from the launcher and lets it activate.
    VurizorMainUi& open() {
        window = qobject_cast<VurizorMainUi*>(
            openApplication(model::App::Automotive,
                            shell::AppWindowMakers{.radiated = {}, .conducted = {}, .automotive = makeAutomotiveWindow},
                            QStringLiteral("VurizorMainUi")));
        return *window;
    }
    AutoRun& run() { return *AutoRun::of(*window); }

    // The instruments of a run, chosen as the window remembers them (grid rows by name).
    void choose(const QString& meter, const QString& fieldMeter = {}, bool probe = false) {
        model::DisplaySetting& d = store().AutoDisplay;
        d.AutoGridNames[0].set(kGenerator);
        d.AutoGridNames[1].set(meter);
        d.AutoGridNames[2].set(fieldMeter);
        d.AutoGridNames[3].set(fieldMeter.isEmpty() ? kBciDevice : QString());
        d.AutoGridNames[4].set(probe ? kMonitorProbe : QString());
        window->initComponentsGrid();
        window->initDevCPGrid();
        d.FwdCoupling = 40;  // the couplers of the bench
        d.RevCoupling = 40;
    }

    // A bulk-current-injection set-up: 1-400 MHz at 10 %, the flat 100 mA limit; `method` 2 or 3 is
    // chosen first (its standard defaults are then replaced).
    void bciSettings(int method = 0, float dwellMs = 500) {
        window->option(QStringLiteral("optAuto06"))->operatorClick();
        if (method == 2 || method == 3) window->option(QStringLiteral("optVurizor"), method)->operatorClick();
        model::TestSettings& s = store().AutoSettings;
        s.StartFreq = 1;
        s.StopFreq = 400;
        s.StepPercent = 10;
        s.StepInPercent = 1;
        s.CondStepInPercent = 0;
        s.Dwell = dwellMs;
        s.GenMinLevel = -107;
        s.GenMaxLevel = 10;
        s.ModIndex = 1;
        s.Depth = 80;
        s.PeakConservation = 0;
        s.MultiScan = 0;
        s.LimitFile.set(QStringLiteral("FLAT100"));
        ASSERT_TRUE(model::LoadLimitFile(bench->path(QStringLiteral("Limits/FLAT100.lts")), store().LimitData));
        window->textBox(QStringLiteral("tbLimit"))->setText(QStringLiteral("FLAT100"));
    }

    // START of a test from the level table named in the settings, through the test-information dialog.
    void startTest() {
        dialogs.whenText(QStringLiteral("Selected Calibration Table is")).answer(vbNo);
        dialogs.whenText(QStringLiteral("Table settings are")).answer(vbNo);
        window->button(QStringLiteral("cmdExec"))->click();
        answerInfo();
    }

    // Runs the window's timer chain until the run is over (or `maxMs` of clock time).
    ::testing::AssertionResult runToEnd(qint64 maxMs = 6 * 3600 * 1000) { return runUntilIdle(maxMs); }

    // The test-information dialog the START opened, filled in and closed with Done.
    void answerInfo() {
        shell::InfoDialog* info = shell::existingInfoUi();
        ASSERT_NE(info, nullptr) << "no test-information dialog";
        info->textBox(QStringLiteral("tbTitle"))->setText(QStringLiteral("Bench run"));
        info->textBox(QStringLiteral("tbEUT"))->setText(QStringLiteral("Harness"));
        info->textBox(QStringLiteral("tbOperator"))->setText(QStringLiteral("Tester"));
        info->Done();
    }

    QStringList texts(const QString& kind = QStringLiteral("MsgBox")) const {
        QStringList out;
        for (const auto& r : dialogs.recordsOf(kind)) out << r.text;
        return out;
    }
    int count(const QString& text) const { return int(texts().count(text)); }
    QStringList reportFiles() const {
        return QDir(bench->path(QStringLiteral("Reports"))).entryList({QStringLiteral("*.WHL")}, QDir::Files);
    }

    // The frequency and level the generator held after each of its frequency and level commands, as
    // the simulator received them; from command `from` on (a later run's commands alone), once that
    // run has sent both a frequency and a level.
    struct GenState {
        float freq = 0;
        float level = 0;
    };
    std::vector<GenState> generatorStates(int from = 0) const {
        std::vector<GenState> out;
        GenState now;
        int index = 0;
        bool freqSent = false, levelSent = false;
        for (const QString& c : bench->simulatorCommands()) {
            const bool counted = index++ >= from;
            const bool freq = c.startsWith(QLatin1String("#SCFR "));
            const bool level = c.startsWith(QLatin1String("#SCLV "));
            if (!freq && !level) continue;
            const float value = c.mid(6).chopped(1).section(QLatin1Char(' '), 0, 0).toFloat();
            (freq ? now.freq : now.level) = value;
            if (!counted) continue;
            (freq ? freqSent : levelSent) = true;
            if (freqSent && levelSent) out.push_back(now);
        }
        return out;
    }
    // Whether the generator held `level` (to the tenth it is sent in) at `freq` at some moment, from
    // command `from` on.
    bool generatorHeld(float freq, float level, int from = 0) const {
        for (const GenState& s : generatorStates(from))
            if (std::abs(s.freq - freq) < 0.0006f * std::max(1.0f, freq) && std::abs(s.level - level) < 0.051f)
                return true;
        return false;
    }
    // The frequencies the generator was set to, in order, without repeats.
    std::vector<float> frequenciesSent() const {
        std::vector<float> out;
        for (const QString& c : bench->simulatorCommands())
            if (c.startsWith(QLatin1String("#SCFR "))) {
                const float f = c.mid(6).chopped(1).section(QLatin1Char(' '), 0, 0).toFloat();
                if (out.empty() || out.back() != f) out.push_back(f);
            }
        return out;
    }
    // The results columns of the bench's power meters as an automotive run shows them: forward and
    // reverse, plain dBm after the monitor's ("TarvoM42TER": monitor|forward|reverse, "TarvoM42DUAL":
    // forward|reverse), with the display's couplings. `within`: the row's rounding (a test from the table
    // records its read-outs' tenth, a calibration and a closed loop the reading itself).
    static std::vector<testsupport::RowColumn> powerColumns(const QString& meterProgram, double within) {
        const int first = meterProgram == QLatin1String("TarvoM42TER") ? 1 : 0;
        const model::DisplaySetting& d = store().AutoDisplay;
        using testsupport::ReplyAs;
        return {testsupport::replyColumn(QStringLiteral("Forward"), QStringLiteral("dBm"), meterProgram, first,
                                         ReplyAs::Number, d.FwdCoupling, within),
                testsupport::replyColumn(QStringLiteral("Reverse"), QStringLiteral("dBm"), meterProgram, first + 1,
                                         ReplyAs::Number, d.RevCoupling, within)};
    }
    // A meter program heard "EXIT".
    bool meterToldExit(const QString& meter) const {
        for (const QStringList& line : bench->meterLog(meter))
            if (line.join(QLatin1Char(' ')).contains(QLatin1String("EXIT"))) return true;
        return false;
    }
    // The generator driver still serves (it ends on "EXIT").
    static bool generatorDriverServes() {
        exchange::Link probe;
        return probe.open(QStringLiteral("TarvoQ51"), QStringLiteral("FORM1"), 1000) == 0;
    }
    // A table's level at point i, dBm.
    static float tableLevel(const model::AutoTable& t, int i) {
        qint16 flag = 0;
        return float(model::AutoUnpackTableWord(t.Levels[std::size_t(i)], flag, -107)) / 10.0f;
    }
    // Two multi-scan rows on the table `table` at 100: one sweeps 1-10 MHz, the other (row `cwRow`) holds 50 MHz.
    static void sweepThenCwRows(model::TestSettings& s, int cwRow = 1,
                                const QString& table = QStringLiteral("tab_100")) {
        for (int row = 0; row < 2; ++row) {
            s.MsStartFreq[row] = 1;
            s.MsStopFreq[row] = 10;
            s.MsStepFreq[row] = 1;
            s.MsStepPercent[row] = 10;
            s.MsDwell[row] = 500;
            s.MsModIndex[row] = 1;
            s.MsDepth[row] = 80;
            s.MsTableName[row].set(table);
            s.MsTestLevel[row] = 100;
            s.MsCWOn[row] = row == cwRow ? kTrue : kFalse;
            s.MsCWFreq[row] = 50;
        }
        s.MsRowCount = 2;
        s.MultiScan = kTrue;
    }
    // The stripline standard (method 5) with a sweep 1-400 MHz at 10 %, 100 V/m within 10 V/m.
    void striplineSettings() {
        window->option(QStringLiteral("optStripLineAuto"))->operatorClick();
        model::TestSettings& s = store().AutoSettings;
        s.StartFreq = 1;
        s.StopFreq = 400;
        s.StepPercent = 10;
        s.StepInPercent = 1;
        s.CondStepInPercent = 0;
        s.Dwell = 500;
        s.TestLevel = 100;
        s.Toller = 10;
        s.GenMinLevel = -107;
        s.GenMaxLevel = 10;
        s.ModIndex = 1;
        s.Depth = 80;
        s.PeakConservation = 0;
        s.MultiScan = 0;
        s.CWOn = 0;
        store().AutoDisplay.VMRef = 100;  // the field axis around the test field
        store().AutoDisplay.VMSpan = 60;
    }

    // A stripline calibration (method 6) of 100 V/m run to its end; the table file's path.
    QString calibrateStripline() {
        open();
        striplineSettings();
        choose(kDualMeter, kStripProbe);
        window->option(QStringLiteral("optTable"), 1)->operatorClick();  // table making: method 6
        EXPECT_EQ(store().TestMethod, 6);
        window->SetUpTable();  // the name of the table to make, as a change of the test level gives it
        EXPECT_EQ(window->textBox(QStringLiteral("tbMakeFile"))->text().trimmed(), QStringLiteral("tab_100"));
        window->button(QStringLiteral("cmdMakeExec"))->click();
        EXPECT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
        EXPECT_TRUE(runToEnd());
        return bench->path(QStringLiteral("Calibrations/tab_100.A5T"));
    }

    // A level table of the flat 100 mA limit (tab_FLAT100), made from the bench's own numbers.
    void writeBciTable() {
        const testbench::BenchModel model = bench->model();
        model::AutoTable t;
        model::AutoClearTableArray(t);
        t.StartFreq = 1;
        t.StopFreq = 400;
        t.Step = 10;
        t.LimitName.set(QStringLiteral("FLAT100"));
        t.Device.set(kBciDevice);
        const std::vector<float> freqs = sweepFreqs(1, 400, 10);
        for (std::size_t i = 0; i < freqs.size(); ++i) {
            const double level = *model.levelFor(testbench::Quantity::BciCurrent, 0.095, freqs[i]);
            t.Levels[i] = model::tenthsOf(level);
            t.ForwardDbm[i] = float(model.forwardDbm(freqs[i], level));
            t.ReverseDbm[i] = float(model.reverseDbm(freqs[i], level));
        }
        ASSERT_TRUE(model::AutoSaveTableFile(bench->path(QStringLiteral("Calibrations/tab_FLAT100.A4T")), t));
    }
    // A bulk-current-injection test from the flat table (method 2 with the dual meter, method 3 on the
    // monitoring probe).
    void bciTestSetUp(int method, float dwellMs = 500) {
        writeBciTable();
        if (method == 3) {
            ASSERT_TRUE(bench->set(QStringLiteral("automotive.monitor"), QStringLiteral("probe")));
        }
        open();
        bciSettings(method, dwellMs);
        store().AutoSettings.TableName.set(QStringLiteral("tab_FLAT100"));
        method == 3 ? choose(kTerMeter, {}, true) : choose(kDualMeter);
    }
    // Each frequency of the 1-400 MHz sweep recorded once, with RF on: its forward power read, in a
    // test from the table the one the table was made with.
    void expectEveryPointWithItsField() {
        const std::vector<float> freqs = sweepFreqs(1, 400, 10);
        std::vector<model::TracePoint> got;
        for (const model::TracePoint& p : model::theTrace().Points)
            if (!p.isBreak()) got.push_back(p);
        ASSERT_EQ(got.size(), freqs.size());
        const int method = store().TestMethod;
        model::AutoTable t;
        if (method != 3) {
            const QString name = method == 2 ? QStringLiteral("tab_FLAT100.A4T") : QStringLiteral("tab_100.A5T");
            ASSERT_TRUE(model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")), name, t));
        }
        for (std::size_t i = 0; i < freqs.size(); ++i) {
            EXPECT_NEAR(got[i].GenFreq, freqs[i], freqs[i] * 1e-4) << i;
            EXPECT_GT(got[i].Forward, -60) << freqs[i] << " MHz";
            if (method != 3) {
                EXPECT_NEAR(got[i].Forward, t.ForwardDbm[i], 1.0) << freqs[i] << " MHz";
            }
        }
    }
    // The stripline test's records, a frequency each (the unused rest of the list left out).
    static std::vector<StripTestValue> recordedStripValues() {
        std::vector<StripTestValue> values;
        for (const StripTestValue& v : store().StripTestValues)
            if (v.Freq != 0) values.push_back(v);
        return values;
    }
    // The image of the chart, saved as test-artifacts/<name>.png.
    void saveChart(const QString& name) {
        QWidget* chart = window->find(QStringLiteral("pctGraph"))->widget();
        ASSERT_NE(chart, nullptr);
        EXPECT_TRUE(chart->grab().toImage().save(testsupport::artifactPath(name + QStringLiteral(".png"))));
    }

    VurizorMainUi* window = nullptr;
};

}  // namespace tarvo::automotive::testing
