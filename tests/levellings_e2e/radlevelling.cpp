// The radiated bench behind the table: a four-position calibration (80-84 MHz) of the table MATRIX, or a
// closed-loop test (801-3-84, 80-100 MHz), both on the field probe TarvoHx75.
#include "levellingbench.h"
#include "model/radtable.h"
#include "tests/radiated_e2e/radbench.h"

namespace tarvo::radiated::e2e {
namespace {

using levellings::Kind;

// Drives the radiated window as a user would: settings and tables are written to disk first, then
// the window is opened and its buttons clicked. The table name MATRIX typed in startCalibration()
// is the one calibrationTableDb() reads back, so the two must change together.
class RadLevelling : public levellings::LevellingBenchOver<RadBench> {
public:
    bool start(Kind which, const model::LevellingChoices& choices) override {
        const bool calibration = which == Kind::Calibration;
        const bool tableRun = which == Kind::TableTest;
        RadSetup r;
        r.tableStandard = calibration || tableRun;
        // A calibration stops at calibrationStopMhz when that is above zero, else at 84 MHz; the
        // closed loop and the table test stop at 100 whatever it holds.
        r.stop = calibration ? float(calibrationStopMhz > 0 ? calibrationStopMhz : 84) : 100;
        r.positions = qint16(calibration ? radiatedPositions : 4);
        r.meterKind = tableRun ? 1 : 0;
        r.tableName = tableRun ? QStringLiteral("TA") : QStringLiteral("None");
        if (modulation) r.modIndex = *modulation;
        writeSettings(r);
        if (tableRun) writeTestTable(QStringLiteral("TA"));
        open();
        chooseBench(tableRun);
        // Has to follow open(), since the path of the run's settings file comes from the window's
        // own run.
        if (!writeRunFiles(window->run().context().settingsFilePath(), choices)) return false;
        if (calibration)
            startCalibration();
        else
            startKeepingTable();
        // Started means that the run has left idle by now, so a start the window turns down gives
        // false.
        return !idle();
    }
    // Starts a calibration without start(): no settings are written and no window is opened, so
    // all but the stop frequency stays as the window has it.
    bool calibrateInTheOpenWindow() override {
        auto* stop = window->textBox(QStringLiteral("tbFreqStop"));
        if (!stop) return false;
        stop->setText(QStringLiteral("84"));  // the calibration's own range
        stop->fire(Event::LostFocus);
        startCalibration();
        return !idle();
    }
    void startCalibration() {
        openCalibrationPanel();
        setText(QStringLiteral("tbMakeFile"), QStringLiteral("MATRIX"));
        click(QStringLiteral("cmdMakeExec"));
    }
    // The flat table of a test, its odd points stepped up as asked.
    void writeTestTable(const QString& name) {
        // The flat table goes to disk first, then is read back, stepped and saved under the same
        // name. A failed ASSERT_TRUE leaves only this function: the failure is recorded, but
        // start() still goes on to open the window.
        writeFlatTable(name, -30);
        const QString file = testBench().path(QStringLiteral("Calibrations/") + name + QStringLiteral(".FAC"));
        model::RadTable t;
        ASSERT_TRUE(model::RadReadTableFile(file, t));
        levellings::stepUpOddPoints(t.Words, tableStepUpDb);
        ASSERT_TRUE(model::RadSaveTableFile(file, t));
    }
    std::vector<double> calibrationTableDb(Kind) override { return tableDb(QStringLiteral("MATRIX.FAC")); }
    // an aborted calibration's table made anyway is kept under its own name
    std::vector<double> abortedTableDb(Kind) override { return tableDb(QStringLiteral("MATRIX_Aborted.FAC")); }
    // A table that can't be read gives an empty list, so a caller comparing tables should check
    // for empty first.
    std::vector<double> tableDb(const QString& file) {
        model::RadTable t;
        if (!model::RadReadTableFile(testBench().path(QStringLiteral("Calibrations/") + file), t)) return {};
        return levellings::tableWordsDb({t.Words.begin(), t.Words.end()});
    }
    QString meterProgram(Kind which) const override {
        return which == Kind::TableTest ? QStringLiteral("TarvoM42Pair") : QStringLiteral("TarvoHx75");
    }
    std::vector<testsupport::RowColumn> closedLoopColumns() const override { return {probeFieldColumn()}; }
    std::vector<testsupport::RowColumn> calibrationColumns(Kind) const override { return {probeFieldColumn()}; }
    std::vector<testsupport::RowColumn> tableTestColumns() const override {
        return {testsupport::replyColumn(QStringLiteral("Reverse"), QStringLiteral("dBm"),
                                         QStringLiteral("TarvoM42Pair"), 1, testsupport::ReplyAs::Dbm)};
    }
    void continueRun() override {
        // a test's pause opens the event log, saved before the continue; a calibration's has none
        if (shell::EventLogWindow* log = shell::existingLogUi())
            if (auto* save = log->button(QStringLiteral("cmdSave"))) save->fire(Event::Click);
        click(QStringLiteral("cmdPause"));
    }
    float generatorMinimum() const override { return store().RadSettings.GenMinLevel; }
};

}  // namespace
}  // namespace tarvo::radiated::e2e

namespace tarvo::levellings {
// The class has internal linkage, so other files can get this bench only through this function.
std::unique_ptr<LevellingBench> makeRadiatedBench() { return std::make_unique<radiated::e2e::RadLevelling>(); }

std::unique_ptr<LevellingBench> makeBench(App app) {
    switch (app) {
        case App::Radiated: return makeRadiatedBench();
        case App::Conducted: return makeConductedBench();
        case App::Automotive: return makeAutomotiveBench();
    }
    // Reached only by a value outside the three enumerators; with no default case, a compiler can
    // warn when a new App is left out of the switch.
    return nullptr;
}
}  // namespace tarvo::levellings
