// The radiated bench behind the interlock table: a test over 80-100 MHz from the climbing table TA or in
// closed loop, a four-position calibration over 80-90 MHz, and CW holds at 100 MHz (from the table TC
// or levelled; the single CW test, or a timed multi-scan row of 100 s).
#include "runcore/tests/interlockbench.h"
#include "tests/radiated_e2e/radbench.h"

#include "model/tracefile.h"
#include "shell/eventlog.h"

namespace tarvo::radiated::e2e {
namespace {

using runcore::testing::HoldCase;
using runcore::testing::HoldStart;
using runcore::testing::InterlockSeam;
using runcore::testing::RunKind;
using runcore::testing::StepCase;

const QString Told = QStringLiteral("The Interlock was activated");

class RadInterlock : public InterlockSeam<RadBench> {
public:
    bool startSweep(const StepCase& c) override {
        RadSetup r;
        if (c.kind == RunKind::Calibration) {
            r.stop = 90;
            r.positions = 4;
            writeSettings(r);
            open();
            chooseBench(false);
            openCalibrationPanel();
            setText(QStringLiteral("tbMakeFile"), QStringLiteral("ILK"));
            click(QStringLiteral("cmdMakeExec"));
            return !idle();
        }
        tableRun_ = c.method == 1;
        r.stop = 100;
        r.tableStandard = tableRun_;
        r.tableName = tableRun_ ? QStringLiteral("TA") : QStringLiteral("None");
        writeSettings(r);
        table_ = climbingTable(10, -30);
        saveTable(QStringLiteral("TA"), table_);
        open();
        chooseBench(tableRun_);
        if (tableRun_) {
            startKeepingTable();
        } else {
            click(QStringLiteral("cmdExec"));
            infoDone();
        }
        return !idle();
    }

    QString finishedText(const StepCase&) const override {
        return QStringLiteral("Test Finished");
    }  // also a calibration's

    // The operator presses the RF button of the paused test: told once, the button comes back up, RF
    // stays off.
    void expectPausedByInterlock(const StepCase& c, const QStringList&) override {
        if (c.kind != RunKind::Test) return;
        const int told = count(Told);
        window->check(QStringLiteral("cmdRF"))->setValue(1);
        click(QStringLiteral("cmdRF"));
        idleFor(30000);
        EXPECT_EQ(count(Told), told + 1) << messages().join('|').toStdString();
        EXPECT_EQ(window->check(QStringLiteral("cmdRF"))->value(), 0);
        EXPECT_EQ(caption(QStringLiteral("cmdRF")), "RF OFF");
        EXPECT_FALSE(bench->generatorState()->rfOn);
    }

    void expectEachPointOnceWithItsField(const StepCase& c) override {
        if (c.kind == RunKind::Calibration) {
            ASSERT_EQ(sizeOf(QStringLiteral("Calibrations/ILK.FAC")), 3503);
            // every point of position 1, before and after the pause, levelled to 18 V/m on the bench
            model::RadCalVector v;
            model::RadCalLevels l;
            ASSERT_NE(model::RadLoadCalVector(path(QStringLiteral("Temp/tab_10.VEC")), v, l), 0);
            const testbench::BenchModel m = bench->model();
            QList<double> freqs;
            for (double f = 80; f < 90; f *= 1.01) freqs << f;
            freqs << 90;  // the last point on the stop frequency
            for (int i = 0; i < freqs.size(); ++i) {
                const double need = *m.levelFor(testbench::Quantity::RadiatedField, 18, freqs[i], 1);
                EXPECT_GE(v.Readings[0][std::size_t(i)] / 10.0, need - 0.15) << freqs[i];
                EXPECT_LE(v.Readings[0][std::size_t(i)] / 10.0, need + 0.5) << freqs[i];
            }
            return;
        }
        // no frequency of the sweep was lost, none taken twice
        QList<double> freqs, levels;
        for (const model::TracePoint& p : model::theTrace().Points)
            if (!p.isBreak()) {
                freqs << p.GenFreq;
                levels << p.GenLevel;
            }
        ASSERT_FALSE(freqs.isEmpty());
        EXPECT_NEAR(freqs.last(), 100, 0.001);
        for (int i = 1; i + 1 < freqs.size(); ++i) EXPECT_NEAR(freqs[i] / freqs[i - 1], 1.01, 0.002) << i;
        // each point held the level of its own table point (the sweep starts on point 0 of the table)
        if (!tableRun_) return;
        for (int k = 0; k < levels.size(); ++k) EXPECT_NEAR(levels[k], table_.Words[std::size_t(k)] / 10.0, 0.001) << k;
    }

    HoldStart startHold(const HoldCase& c) override {
        tableRun_ = c.method == 1;
        RadSetup r;
        r.testLevel = 5;
        r.tableStandard = tableRun_;
        r.tableName = tableRun_ ? QStringLiteral("TC") : QStringLiteral("None");
        writeSettings(r);
        saveTable(QStringLiteral("TC"), climbingTable(5, -70));
        open();
        chooseBench(tableRun_);
        model::TestSettings& s = store().RadSettings;
        if (c.multiScanRow) {
            setRows(s, {{100, -1, tableRun_ ? "TC" : "None", 5}}, 100);
        } else {
            s.CWOn = -1;
            s.CWFreq = 100;
            s.CWTime = 100;
        }
        const HoldStart start{0, clock.nowMs()};
        if (tableRun_ && !c.multiScanRow) {
            startKeepingTable();
        } else {
            click(QStringLiteral("cmdExec"));
            infoDone();
        }
        return start;
    }
    double cwFrequency(const HoldCase&) const override { return 100; }
    double holdLevelTolerance(const HoldCase& c) const override { return c.method == 1 ? 0.001 : 1.0; }
    std::pair<qint64, qint64> timedRowHeldMs() const override { return {100000, 115000}; }
    void expectHolding(const HoldCase&, const testbench::GeneratorState&) override {
        EXPECT_TRUE(phase() == RunPhase::Dwelling || phase() == RunPhase::Levelling)
            << messages().join('|').toStdString();
    }
    void expectHoldEnd(const HoldCase&, const HoldStart&, const testbench::GeneratorState&) override {
        EXPECT_EQ(count(QStringLiteral("Test Finished")), 1) << messages().join('|').toStdString();
    }

    void continueAtEventLog() override {
        ASSERT_NE(shell::existingLogUi(), nullptr);
        shell::existingLogUi()->button(QStringLiteral("cmdSave"))->fire(Event::Click);
        click(QStringLiteral("cmdPause"));
    }
    void abortHold() override { click(QStringLiteral("cmdExec")); }  // Abort Test, OK at "to FINISH?"

private:
    bool tableRun_ = false;
    model::RadTable table_;
};

}  // namespace
}  // namespace tarvo::radiated::e2e

namespace tarvo::runcore::testing {

std::unique_ptr<InterlockBench> makeRadiatedInterlockBench() {
    return std::make_unique<tarvo::radiated::e2e::RadInterlock>();
}

}  // namespace tarvo::runcore::testing
