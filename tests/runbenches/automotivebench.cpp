// The automotive bench behind the tables: a bulk-current-injection test from the flat table
// tab_FLAT100 with the dual meter (TarvoM42DUAL), or a calibration of that table with the BCI meter
// (TarvoM42TER), both 1-400 MHz at 10 %.
#include "runbench.h"

#include "platform/files/fileio.h"
#include "tests/autorun_e2e/autorunbench.h"

#include <optional>

namespace tarvo::automotive::testing {
namespace {

using runbenches::RunKind;

const QString kOtherLimit = QStringLiteral("FLAT50");

class AutomotiveSeam : public runbenches::BenchSeam<AutoRunBench> {
public:
    // A silent instrument is given up after the shortened link time-out the other applications' benches
    // have, not after the program's 50 s: its length is not what a row holds the program to.
    int linkTimeoutMs() const override { return testsupport::WholeRunBench::linkTimeoutMs(); }
    QString meterProgram(RunKind kind) const override {
        return kind == RunKind::Test ? QStringLiteral("TarvoM42DUAL") : QStringLiteral("TarvoM42TER");
    }
    QString meterName(RunKind kind) const override { return kind == RunKind::Test ? kDualMeter : kTerMeter; }
    QString writtenFile(RunKind kind) const override {
        // the test-information dialog's title names the test's report
        return kind == RunKind::Test ? QStringLiteral("Reports/Bench run.txt")
                                     : QStringLiteral("Calibrations/tab_FLAT100.A4T");
    }
    bool lastPointNext() override { return lastButOneSent(sweepFreqs(1, 400, 10)); }
    bool calibrationTableWhole() override {
        model::AutoTable t;
        return model::AutoReadTableFile(path(QStringLiteral("Calibrations/")), QStringLiteral("tab_FLAT100.A4T"), t) &&
               t.StopFreq == sweepFreqs(1, 400, 10).back();
    }
    int measuredToKeep() override { return store().PointIndex; }
    int keptOfCalibration() override {
        model::AutoTable t;
        if (!model::AutoReadTableFile(path(QStringLiteral("Calibrations/")), QStringLiteral("tab_FLAT100_Aborted.A4T"),
                                      t))
            return -1;
        int points = 0;
        for (float f : sweepFreqs(1, 400, 10))
            if (f <= t.StopFreq * 1.0001f) ++points;
        return points;
    }
    QString useStartFile(RunKind) override {
        startFile_ = true;
        return QStringLiteral("Calibrations/tab_FLAT100.A4T");
    }

    bool open(RunKind kind) override {
        if (kind == RunKind::Test || startFile_) writeBciTable();
        AutoRunBench::open();
        if (!window) return false;
        bciSettings();
        takeBreakPoint(store().AutoSettings);
        if (kind == RunKind::Test) {
            store().AutoSettings.TableName.set(QStringLiteral("tab_FLAT100"));
            choose(kDualMeter);
        } else {
            choose(kTerMeter);
            window->option(QStringLiteral("optTable"), 1)->operatorClick();  // table making: method 4
            if (store().TestMethod != 4) ADD_FAILURE() << "table making is method " << store().TestMethod;
        }
        return !HasFailure();
    }
    bool reopen() override {
        AutoRunBench::open();
        if (!window) return false;
        choose(kTerMeter);
        return !HasFailure();
    }
    bool begin(RunKind kind) override {
        if (kind == RunKind::Test) {
            dialogs.whenText(QStringLiteral("Selected Calibration Table is")).answer(vbNo);
            dialogs.whenText(QStringLiteral("Table settings are")).answer(vbNo);
            window->button(QStringLiteral("cmdExec"))->click();
            if (infoOpen()) {
                fillingInInformation();
                answerInfo();
            }
        } else {
            window->button(QStringLiteral("cmdMakeExec"))->click();
        }
        return run().isRunOn();
    }
    // the bulk-current-injection test from the table in place of the table making, with its dual meter
    void chooseTest() override {
        choose(kDualMeter);
        window->option(QStringLiteral("optVurizor"), 2)->operatorClick();
    }
    // 1-20 and 20-40 MHz in 10 % steps from tab_FLAT100 (made flat at -30 dBm) at the limit FLAT100;
    // tab_FLAT106 at -24 dBm, for the same limit
    QString twoRowsOfTheTable() override {
        const QString other = QStringLiteral("tab_FLAT106");
        writeFlatTable(QStringLiteral("tab_FLAT100"), -30);
        writeFlatTable(other, -24);
        model::TestSettings& s = store().AutoSettings;
        setTwoRows(s, {{{1, 20}, {20, 40}}, 10, 500, 100, 50, QStringLiteral("tab_FLAT100")});
        for (std::size_t r = 0; r < 2; ++r) store().AutoDisplay.MsLimitFile[r].set(QStringLiteral("FLAT100"));
        s.MultiScan = kTrue;
        return other;
    }
    // The flat table `name` over the bench's table tab_FLAT100 (its sweep, its limit), every level `dbm`.
    void writeFlatTable(const QString& name, float dbm) {
        model::AutoTable t;
        if (!model::AutoReadTableFile(path(QStringLiteral("Calibrations/")), QStringLiteral("tab_FLAT100.A4T"), t))
            return ADD_FAILURE() << "no table tab_FLAT100";
        for (std::size_t i = 0; i < sweepFreqs(1, 400, 10).size(); ++i) t.Levels[i] = model::tenthsOf(dbm);
        if (!model::AutoSaveTableFile(path(QStringLiteral("Calibrations/") + name + QStringLiteral(".A4T")), t))
            ADD_FAILURE() << "table " << name.toStdString() << " not written";
    }
    // the limit FLAT50: a limit file of its own, which the rows' table does not name
    QString rowTwoOffItsTable() override {
        writeLimit(kOtherLimit, {{1, 400, 50, 50}});
        store().AutoDisplay.MsLimitFile[1].set(kOtherLimit);
        return QStringLiteral("LIMIT is different");
    }
    QString tableOffTheRows() override {
        writeLimit(kOtherLimit, {{1, 400, 50, 50}});
        model::AutoTable t;
        if (!model::AutoReadTableFile(path(QStringLiteral("Calibrations/")), QStringLiteral("tab_FLAT100.A4T"), t))
            ADD_FAILURE() << "no table tab_FLAT100";
        t.LimitName.set(kOtherLimit);
        if (!model::AutoSaveTableFile(path(QStringLiteral("Calibrations/tab_FLAT100.A4T")), t))
            ADD_FAILURE() << "table tab_FLAT100 not written";
        return QStringLiteral("LIMIT is different");
    }
    QString rowTwoLimitNotThere() override {
        store().AutoDisplay.MsLimitFile[1].set(QStringLiteral("GONE"));
        return QStringLiteral("File not found.");
    }
    QString limitOfTheRowsCut() override {
        const QString file = path(QStringLiteral("Limits/FLAT100.lts"));
        const std::optional<QByteArray> bytes = files::readFileWhole(file);
        if (!bytes || !files::writeFileWhole(file, bytes->left(bytes->size() / 2)))
            ADD_FAILURE() << "the limit FLAT100 not cut";
        return QStringLiteral("File not found.");
    }
    void abortByOperator(RunKind kind) override {
        dialogs.whenText(QStringLiteral("Sure you want ")).answer(vbOK);
        window->button(kind == RunKind::Test ? QStringLiteral("cmdExec") : QStringLiteral("cmdMakeExec"))->click();
    }
    bool usable() override {
        // the start button reads "Start Test" after a run, "START" when none has run yet
        const QString exec = window->button(QStringLiteral("cmdExec"))->caption();
        return idle() && !run().isRunOn() && isSet(store().ControlsEnabled) &&
               (exec == QLatin1String("Start Test") || exec == QLatin1String("START")) &&
               window->textBox(QStringLiteral("tbFreqStart"))->enabled() &&
               !window->timer(QStringLiteral("TimerDwell"))->enabled() &&
               !window->timer(QStringLiteral("TimerProbe"))->enabled() && !isSet(store().MeasureActive);
    }
    bool closeWindow() override {
        dialogs.whenText(QStringLiteral("want to EXIT")).answer(vbOK);
        dialogs.whenText(QStringLiteral("Would you like to exit")).answer(vbYes);
        window->ExitWindow();
        QApplication::processEvents();
        const bool gone = launcher->childWindow(QStringLiteral("VurizorMainUi")) == nullptr;
        if (gone) window = nullptr;
        return gone;
    }
};

}  // namespace
}  // namespace tarvo::automotive::testing

namespace tarvo::runbenches {

std::unique_ptr<RunBench> makeAutomotiveBench() {
    return std::make_unique<tarvo::automotive::testing::AutomotiveSeam>();
}

}  // namespace tarvo::runbenches
