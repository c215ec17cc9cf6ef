// The conducted bench behind the table: the operator's calibration of tabc_10 (10-30 MHz in 1 % steps) on
// the monitor of TarvoM42CdnTER, or a test levelled on the current-monitoring probe from that table (the
// monitor sensor on the probe, a 10 ohm load).
#include "levellingbench.h"
#include "tests/conducted_e2e/benchrun.h"

namespace tarvo::conducted::testing {
namespace {

using levellings::Kind;

class CondLevelling : public levellings::LevellingBenchOver<CondBench> {
public:
    CondLevelling() {
        CondBench::start = 10;
        stop = 30;
    }

    bool start(Kind which, const model::LevellingChoices& choices) override {
        if (which == Kind::TableTest) {
            writeTable(QStringLiteral("tabc_10"), -22, 10, 30);
            tableName = QStringLiteral("tabc_10");
            model::CondTable t = readTable(tableName);
            levellings::stepUpOddPoints(t.Levels, tableStepUpDb);
            if (!model::CondSaveTableFile(path(QStringLiteral("Calibrations/tabc_10.FCT")), t)) return false;
        }
        if (which == Kind::Calibration && calibrationStopMhz > 0) stop = float(calibrationStopMhz);
        if (which == Kind::ClosedLoop && closedLoopStopMhz > 0) stop = closedLoopStopMhz;
        if (which == Kind::ClosedLoop && closedLoopTableFromBench) {
            writeBenchTable();
            tableName = QStringLiteral("tabc_10");
        }
        if (closedLoopStartUnderDb > 0) {
            cpMode = 1;  // each point's start this far under its table level
            cpStep = qint16(closedLoopStartUnderDb);
        }
        openOnBench();
        if (which == Kind::ClosedLoop) {
            if (!closedLoopTableFromBench) calibrate();  // with the choices off: the table the closed loop levels under
            bench->set(QStringLiteral("conducted.eut-impedance"), QStringLiteral("10"));
            bench->set(QStringLiteral("conducted.current-probe"), QStringLiteral("10:0.5, 30:1.5"));
            bench->set(QStringLiteral("conducted.monitor"), QStringLiteral("probe"));
            choose(4, "BENCHCP");
            dialogs.whenText(QStringLiteral("Warning, the modulation is off.")).answer(vbYes);
            dialogs.whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
            dialogs.whenTitle(QStringLiteral("Save FILE TABLE as"))
                .file(path(QStringLiteral("Calibrations/tabc_10_cp.Fct")));
            dialogs.whenText(QStringLiteral("Would you like to start the second sweep")).answer(vbNo);
            if (!setClosedLoopBench()) return false;
        }
        if (!writeRunFiles(window->run().context().settingsFilePath(), choices)) return false;
        if (modulation) dialogs.whenText(QStringLiteral("Warning, the modulation is off.")).answer(vbYes);
        modulationIndex = modulation;
        if (which == Kind::ClosedLoop) {
            commandsBeforeRun = testBench().simulatorCommands().size();
            startTest(1);
        } else if (which == Kind::TableTest) {
            dialogs.whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
            startTest(0);
        } else {
            startCalibration();
        }
        return !idle();
    }
    // tabc_10 as a calibration on the jig would make it: at each point the level that gives the test level.
    void writeBenchTable() {
        writeTable(QStringLiteral("tabc_10"), -22, CondBench::start, stop);
        model::CondTable t = readTable(QStringLiteral("tabc_10"));
        const testbench::BenchModel model = bench->model();
        const std::vector<float> rows = model::CalGrid{CondBench::start, stop, 1, true}.points();
        for (std::size_t i = 0; i < rows.size(); ++i)
            t.Levels[i] = model::encodeTableWord(*model.levelFor(testbench::Quantity::ConductedVoltage, 10, rows[i]));
        ASSERT_TRUE(model::CondSaveTableFile(path(QStringLiteral("Calibrations/tabc_10.FCT")), t));
    }
    bool calibrateInTheOpenWindow() override {
        startCalibration();
        return !idle();
    }
    void startCalibration() {
        window->tabStrip(QStringLiteral("SSTMain"))->setTab(0);
        window->option(QStringLiteral("optTable"), 1)->setValue(true);
        click(QStringLiteral("optTable"), 1);
        click(QStringLiteral("cmdMakeExec"));
    }
    std::vector<double> calibrationTableDb(Kind) override { return tableDb(QStringLiteral("tabc_10.FCT")); }
    std::vector<double> abortedTableDb(Kind) override { return tableDb(QStringLiteral("tabc_10_Aborted.FCT")); }
    std::vector<double> tableDb(const QString& file) {
        model::CondTable t;
        if (!model::CondReadTableFile(testBench().path(QStringLiteral("Calibrations/")), file, t)) return {};
        return levellings::tableWordsDb({t.Levels.begin(), t.Levels.end()});
    }
    QString meterProgram(Kind) const override { return QStringLiteral("TarvoM42CdnTER"); }
    float generatorMinimum() const override { return store().CondSettings.GenMinLevel; }
    std::vector<testsupport::RowColumn> closedLoopColumns() const override { return meterColumns(); }
    std::vector<testsupport::RowColumn> tableTestColumns() const override { return meterColumns(); }
    // the forward and reverse powers, and the monitor's voltage: the EMF of its power across 50 ohm (twice its
    // voltage; six times on a 150 ohm set-up), read when the point was accepted, within 0.6 % of the
    // reading its powers were read with after the dwell
    std::vector<testsupport::RowColumn> calibrationColumns(Kind) const override {
        std::vector<testsupport::RowColumn> columns = meterColumns();
        testsupport::RowColumn voltage =
            testsupport::pairedColumn(QStringLiteral("Voltage"), QStringLiteral("V"), QStringLiteral("TarvoM42CdnTER"));
        const double emf = store().CondSettings.EnvImpedance != 0 ? 6 : 2;
        voltage.shows = [emf](const testbench::BenchReading& r) -> std::optional<double> {
            const std::optional<double> dbm = testsupport::replyPiece(r.reply, 0, testsupport::ReplyAs::Dbm);
            if (!dbm) return std::nullopt;
            return emf * std::sqrt(50 * std::pow(10.0, *dbm / 10) / 1000);
        };
        voltage.within = 0.06;
        columns.push_back(voltage);
        return columns;
    }
    void continueRun() override {
        shell::closeEventLog();  // a test's pause opens the event log; a calibration's has none
        click(QStringLiteral("cmdPause"));
    }
};

}  // namespace
}  // namespace tarvo::conducted::testing

namespace tarvo::levellings {
std::unique_ptr<LevellingBench> makeConductedBench() { return std::make_unique<conducted::testing::CondLevelling>(); }
}  // namespace tarvo::levellings
