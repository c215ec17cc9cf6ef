// The automotive bench behind the table: the bulk-current-injection calibration of tab_FLAT100 on
// TarvoM42TER (method 4), the closed loop on the monitoring probe from that table (method 3), and the
// stripline's calibration on the field probe TarvoK81Strip (method 6); 1-400 MHz at 10 %.
#include "levellingbench.h"
#include "tests/autorun_e2e/autorunbench.h"

namespace tarvo::automotive::testing {
namespace {

using levellings::Kind;

// Drives the automotive window for the shared levelling cases: start() sets up the bench and
// starts the run, and the other overrides tell those cases which meter, columns and table files
// belong to each kind.
class AutoLevelling : public levellings::LevellingBenchOver<AutoRunBench> {
public:
    // Each kind is first set up in the window, then the run files and the modulation are written,
    // and only then is the run started. A failed setup step or file write returns false before
    // anything starts.
    bool start(Kind which, const model::LevellingChoices& choices) override {
        switch (which) {
            case Kind::ClosedLoop:
                bciTestSetUp(3);
                if (closedLoopStopMhz > 0) store().AutoSettings.StopFreq = closedLoopStopMhz;
                if (!setClosedLoopBench()) return false;
                break;
            case Kind::TableTest:
                bciTestSetUp(2);
                // Changes the table file on disk, so it has to be done before the test starts.
                if (!stepUpTable(QStringLiteral("tab_FLAT100.A4T"))) return false;
                // The answer is registered ahead of the run, ready for when the question comes up.
                dialogs.whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
                break;
            case Kind::Calibration:
                open();
                calibrationSettings();
                calibrationStop();
                break;
            case Kind::StriplineCalibration:
                open();
                striplineSettings();
                // Follows the settings so that the shortened stop frequency is the last one
                // written.
                calibrationStop();
                choose(kDualMeter, kStripProbe);
                window->option(QStringLiteral("optTable"), 1)->operatorClick();  // method 6
                window->SetUpTable();
                break;
        }
        if (!writeRunFiles(run().context().settingsFilePath(), choices)) return false;
        // Replaces the index only where the case asks for one; otherwise the setup's own value
        // stays.
        if (modulation) store().AutoSettings.ModIndex = *modulation;
        // Tests start through startTest(), the two calibrations through the window's own button.
        if (which == Kind::ClosedLoop || which == Kind::TableTest)
            startTest();
        else
            window->button(QStringLiteral("cmdMakeExec"))->click();
        return run().isRunOn();
    }
    // the calibration's sweep, cut short where the case asks
    void calibrationStop() {
        // Zero, or less, leaves the sweep at its full length.
        if (calibrationStopMhz > 0) store().AutoSettings.StopFreq = float(calibrationStopMhz);
    }
    // Needs a window that is already open. It neither writes run files nor shortens the sweep, so
    // those stay as the run before left them.
    bool calibrateInTheOpenWindow() override {
        calibrationSettings();
        window->button(QStringLiteral("cmdMakeExec"))->click();
        return run().isRunOn();
    }
    // The bulk-current-injection calibration chosen in the window (method 4) on the TER meter.
    void calibrationSettings() {
        // The same option click gives method 4 here and method 6 after the stripline settings, so
        // what it selects depends on the settings made before it.
        bciSettings();
        choose(kTerMeter);
        window->option(QStringLiteral("optTable"), 1)->operatorClick();
    }
    // The table's odd points stepped up as asked; false when it could not be read or written.
    bool stepUpTable(const QString& name) {
        // Reads, changes and saves under the same name, so a second call would step up the already
        // raised levels.
        model::AutoTable t;
        if (!model::AutoReadTableFile(testBench().path(QStringLiteral("Calibrations/")), name, t)) return false;
        levellings::stepUpOddPoints(t.Levels, tableStepUpDb);
        return model::AutoSaveTableFile(testBench().path(QStringLiteral("Calibrations/") + name), t);
    }
    std::vector<double> calibrationTableDb(Kind which) override {
        return tableDb(which == Kind::StriplineCalibration ? QStringLiteral("tab_100.A5T")
                                                           : QStringLiteral("tab_FLAT100.A4T"));
    }
    std::vector<double> abortedTableDb(Kind which) override {
        return tableDb(which == Kind::StriplineCalibration ? QStringLiteral("tab_100_Aborted.A5T")
                                                           : QStringLiteral("tab_FLAT100_Aborted.A4T"));
    }
    std::vector<double> tableDb(const QString& file) {
        model::AutoTable t;
        // An unreadable file gives an empty list, which a caller cannot tell from a table without
        // levels.
        if (!model::AutoReadTableFile(testBench().path(QStringLiteral("Calibrations/")), file, t)) return {};
        return levellings::tableWordsDb({t.Levels.begin(), t.Levels.end()});
    }
    QString meterProgram(Kind which) const override {
        switch (which) {
            case Kind::StriplineCalibration: return QStringLiteral("TarvoK81Strip");
            case Kind::TableTest: return QStringLiteral("TarvoM42DUAL");
            // Covers both the closed loop and the bulk-current-injection calibration.
            default: return QStringLiteral("TarvoM42TER");
        }
    }
    // Read from the live settings, so it is meaningful once start() has set them up.
    float generatorMinimum() const override { return store().AutoSettings.GenMinLevel; }
    std::vector<testsupport::RowColumn> closedLoopColumns() const override {
        return powerColumns(QStringLiteral("TarvoM42TER"), 0.0051);
    }
    std::vector<testsupport::RowColumn> tableTestColumns() const override {
        return powerColumns(QStringLiteral("TarvoM42DUAL"), 0.0051);
    }
    // a stripline's row shows its field too
    std::vector<testsupport::RowColumn> calibrationColumns(Kind which) const override {
        if (which != Kind::StriplineCalibration) return powerColumns(QStringLiteral("TarvoM42TER"), 0.0051);
        // The stripline takes its power columns from the dual meter, as the table test does, and
        // adds the field probe's reply as one more.
        std::vector<testsupport::RowColumn> columns = powerColumns(QStringLiteral("TarvoM42DUAL"), 0.0051);
        columns.push_back(testsupport::replyColumn(QStringLiteral("Field"), QStringLiteral("V/m"),
                                                   QStringLiteral("TarvoK81Strip"), 0, testsupport::ReplyAs::Number, 0,
                                                   0.0051));
        return columns;
    }
    void continueRun() override {
        shell::closeEventLog();  // a test's pause opens the event log; a calibration's has none
        window->button(QStringLiteral("cmdPause"))->click();
    }
};

}  // namespace
}  // namespace tarvo::automotive::testing

namespace tarvo::levellings {
// The class is local to this source, so callers get it only through this function, as an owned
// pointer to the common base.
std::unique_ptr<LevellingBench> makeAutomotiveBench() { return std::make_unique<automotive::testing::AutoLevelling>(); }
}  // namespace tarvo::levellings
