// The radiated bench behind the tables: a closed-loop test (80-100 MHz), or a test from the level
// table MATRIXT when its start file is asked for, or a four-position calibration (80-84 MHz) of the
// table MATRIX; the field probe TarvoHx75.
#include "runbench.h"

#include "model/runsteps.h"
#include "tests/radiated_e2e/radbench.h"

#include <QPointer>

namespace tarvo::radiated::e2e {
namespace {

using runbenches::RunKind;

// Two names keep the level table a test reads apart from the file a calibration writes.
const QString kTestTable = QStringLiteral("MATRIXT");
const QString kCalibrationTable = QStringLiteral("MATRIX");

// The table a run of this kind reads at its start: the test's, the one the calibration makes.
QString tableOf(RunKind kind) { return kind == RunKind::Test ? kTestTable : kCalibrationTable; }

// The title the test-information dialog is given, and so the test's report.
const QString kReportTitle = QStringLiteral("Radiated run");

// Carries the seam's calls onto the radiated bench. A calibration here repeats its sweep at each
// of four positions, so what it has measured and kept is counted in positions, not points, and the
// last point needs the last position as well as the frequency.
class RadiatedSeam : public runbenches::BenchSeam<RadBench> {
public:
    QString meterProgram(RunKind) const override { return QStringLiteral("TarvoHx75"); }
    QString meterName(RunKind) const override { return QStringLiteral("BENCH FIELD PROBE"); }
    // The report's name holds only because begin() types the same title into the information
    // dialog.
    QString writtenFile(RunKind kind) const override {
        return kind == RunKind::Test ? QStringLiteral("Reports/") + kReportTitle + QStringLiteral(".txt")
                                     : QStringLiteral("Calibrations/") + kCalibrationTable + QStringLiteral(".FAC");
    }
    // To be called before open(). For a test it switches the run from closed loop to the level
    // table; for a calibration it only lays out the file that the run would overwrite.
    QString useStartFile(RunKind kind) override {
        startFile_ = true;
        return QStringLiteral("Calibrations/") + tableOf(kind) + QStringLiteral(".FAC");
    }

    // Settings and table file are written first, as the window opens on them; the instruments, the
    // break point and the calibration's table name are entered once it is there.
    bool open(RunKind kind) override {
        RadSetup r;
        // False for a calibration even when its start file is asked for: that file is there to be
        // overwritten, not to run from.
        const bool fromTable = kind == RunKind::Test && startFile_;
        if (kind == RunKind::Test) {
            r.tableStandard = fromTable;
            r.tableName = fromTable ? kTestTable : QStringLiteral("None");
            r.stop = 100;
        } else {
            r.stop = 84;
            // More than one position is needed: runToFault() goes into the second, so that the
            // first is finished and can be kept.
            r.positions = 4;
        }
        writeSettings(r);
        if (startFile_) writeFlatTable(tableOf(kind), -30);
        RadBench::open();
        if (!window) return false;
        chooseBench(fromTable);
        takeBreakPoint(store().RadSettings);
        if (kind == RunKind::Calibration) {
            openCalibrationPanel();
            // This name makes the calibration write the file that writtenFile() gives.
            setText(QStringLiteral("tbMakeFile"), kCalibrationTable);
        }
        return !HasFailure();
    }
    // Writes neither settings nor table, so the window opens on what the folder holds.
    bool reopen() override {
        RadBench::open();
        if (!window) return false;
        chooseBench(true);
        return !HasFailure();
    }
    // Presses the start button of the run and tells from the run's phase whether it took: a
    // refused start leaves it idle.
    bool begin(RunKind kind) override {
        if (kind == RunKind::Test) {
            // Both answers are laid ready before the click, because the questions come up while it
            // is being handled.
            dialogs.whenText(QStringLiteral("would you like to change it?")).answer(vbNo);
            dialogs.whenText(QStringLiteral("Would you like to use this setting for the test?")).answer(vbNo);
            click(QStringLiteral("cmdExec"));
            if (infoOpen()) {
                fillingInInformation();
                // Typed after the case's own step in the dialog, so the title stands whatever that
                // step entered, and the report gets its expected name.
                shell::existingInfoUi()->textBox(QStringLiteral("tbTitle"))->setText(kReportTitle);
                infoDone();
            }
        } else {
            click(QStringLiteral("cmdMakeExec"));
        }
        return !idle();
    }
    // Replaces the shared version, which asks for the two controls without an index.
    void setStartDelay(int seconds) override {
        // the window's pair of start delays, the test's first
        form().check(QStringLiteral("chkStartDelay"), 0)->setValue(1);
        form().textBox(QStringLiteral("tbStartDelay"), 0)->setText(QString::number(seconds));
    }
    // In the second position of a calibration, measuredToKeep() gives 2 - 1 = 1 finished position.
    bool runToFault(RunKind kind) override { return kind == RunKind::Test ? runToPoint(3) : runToPosition(2); }
    // Each position runs through the same frequencies, so the frequency alone would already match
    // in the first one; the position must be the last too.
    bool lastPointNext() override {
        return run().state().CalPosition == store().RadSettings.Positions && lastButOneSent(sweep());
    }
    // The stop frequency alone does not show that the table was filled to its end, so the word of
    // the last point must hold a value: for a sweep of 5 points that is Words[4].
    bool calibrationTableWhole() override {
        model::RadTable t;
        return model::RadReadTableFile(path(writtenFile(RunKind::Calibration)), t) &&
               t.StopFreq == store().RadSettings.StopFreq &&
               t.Words[std::size_t(pointsOfASweep() - 1)] != model::TableWordEmpty;
    }
    // The positions finished, which the resume vector keeps.
    int measuredToKeep() override { return run().state().CalPosition - 1; }
    // Reads the resume vector in Temp, not a table. -1 means that it did not load, which differs
    // from a vector with 0 positions done. The levels are read only because the loader gives them.
    int keptOfCalibration() override {
        model::RadCalVector v;
        model::RadCalLevels l;
        if (model::RadLoadCalVector(path(QStringLiteral("Temp/OLDVECT.OVT")), v, l) == 0) return -1;
        return v.PositionsDone;
    }
    // The frequencies of one position's sweep.
    std::vector<float> sweep() const {
        // Taken from the settings in force, so the sweep follows the stop that open() chose: 100
        // MHz for a test, 84 for a calibration.
        const model::TestSettings& s = store().RadSettings;
        return model::CalGrid{s.StartFreq, s.StopFreq, s.StepPercent, true}.points();
    }
    int pointsOfASweep() const { return int(sweep().size()); }
    // The pause is set on the run itself, without the Pause button. The RF switch is pressed only
    // once the run is paused, and rfLastOff() then tells whether RF came on.
    bool pauseWithOperatorRf() override {
        if (!runToPosition(2)) return false;
        run().setPause();
        if (!paused()) return false;
        window->check(QStringLiteral("cmdRF"))->operatorClick();
        return !rfLastOff();
    }
    // 80-90 and 90-100 MHz in 1 % steps from MATRIXT (-30 dBm); MATRIXU at -24 dBm
    QString twoRowsOfTheTable() override {
        const QString other = QStringLiteral("MATRIXU");
        // Only the second table is written here. MATRIXT comes from open(), and only when
        // useStartFile() was called before it.
        writeFlatTable(other, -24);
        model::TestSettings& s = store().RadSettings;
        setTwoRows(s, {{{80, 90}, {90, 100}}, 1, 1000, 10, -1, kTestTable});
        s.MultiScan = -1;
        return other;
    }
    // Call it after twoRowsOfTheTable(), which would set the level back to 10. Row 1 still fits
    // its table.
    QString rowTwoOffItsTable() override {
        store().RadSettings.MsTestLevel[1] = 5;  // the table's 10 V/m
        return QStringLiteral("LIMIT is different");
    }
    // The rows keep their 10 V/m and the file gets 5, so neither row fits it any more.
    QString tableOffTheRows() override {
        const QString file = path(QStringLiteral("Calibrations/") + kTestTable + QStringLiteral(".FAC"));
        model::RadTable t;
        if (!model::RadReadTableFile(file, t)) ADD_FAILURE() << "no table " << kTestTable.toStdString();
        t.Level = 5;
        if (!model::RadSaveTableFile(file, t)) ADD_FAILURE() << "table " << kTestTable.toStdString() << " not written";
        return QStringLiteral("LIMIT is different");
    }
    // The start button also ends the run, so this needs a run that is on; the answers are laid
    // ready before the click.
    void abortByOperator(RunKind kind) override {
        dialogs.whenText(QStringLiteral("Sure you want ")).answer(vbOK);
        dialogs.whenText(QStringLiteral("Make a table anyway?")).answer(vbOK);
        click(kind == RunKind::Test ? QStringLiteral("cmdExec") : QStringLiteral("cmdMakeExec"));
    }
    // The captions are checked because the same buttons start and abort: an enabled button alone
    // does not tell which it would do. A timer still running also counts as not usable.
    bool usable() override {
        AerixMainUi& w = *window;
        for (const char* t : {"TimerDwell", "TimerProbe", "TimerContinue", "TimerStart"})
            if (w.timer(QLatin1String(t))->enabled()) return false;
        return idle() && w.find(QStringLiteral("cmdExec"))->caption() == QLatin1String("Start Test") &&
               w.find(QStringLiteral("cmdMakeExec"))->caption() == QLatin1String("Start Cal") &&
               w.find(QStringLiteral("cmdExec"))->enabled() && isSet(store().ControlsEnabled) &&
               !isSet(store().SweepActive);
    }
    // Closes the window's parent when it has one, else the window. It counts as gone when it is
    // destroyed or when the launcher no longer has it as a child.
    bool closeWindow() override {
        dialogs.whenText(QStringLiteral("exit to the Fendra")).answer(vbYes);
        dialogs.whenText(QStringLiteral("want to EXIT")).answer(vbOK);
        QPointer<AerixMainUi> w = window;
        window->parentWidget() ? window->parentWidget()->close() : window->close();
        QApplication::processEvents();
        // Deletions put off with deleteLater() may still be waiting after the events above, so
        // they are carried out before the pointer is tested.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull() || launcher->childWindow(QStringLiteral("AerixMainUi")) == nullptr;
    }
};

}  // namespace
}  // namespace tarvo::radiated::e2e

namespace tarvo::runbenches {

std::unique_ptr<RunBench> makeRadiatedBench() { return std::make_unique<tarvo::radiated::e2e::RadiatedSeam>(); }

}  // namespace tarvo::runbenches
