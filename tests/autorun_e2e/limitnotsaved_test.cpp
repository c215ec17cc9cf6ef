// A current limit applied in the limit editor and not saved ("Do you want to save limit?" No) is a limit
// no file holds: a BCI table names the limit it was made at by its file, so a calibration is not made on
// it, and a test from a table is not run with it: its START says so before the test information, naming the
// currents in use and those of the limit's file and what to do. A limit applied as its file holds it (the
// same currents), or saved, goes on as before; so do multi-scan rows, each of which takes its own limit's file.
#include "limiteditorbench.h"


#include <QRegularExpression>

namespace tarvo::automotive::testing {
namespace {

const QString kNotSavedBox = QStringLiteral("Limit \"FLAT100\" in use is not saved.");
const QString kNotSavedReason = QStringLiteral("LIMIT is different: FLAT100 in use is not saved");
// The currents of FLAT100 applied at 150 mA, and those of its file.
const QString kCurrentsAt150 = QStringLiteral("\r\nIn use: 1-400 MHz: 150 mA\r\nIn its file: 1-400 MHz: 100 mA\r\n");

class LimitNotSaved : public LimitEditorBench {
protected:
    // The operator opens the editor from the window's "..." button, types `ma` over both currents of the
    // limit's first band and `name` as the limit's name, and presses Apply, answering "Do you want to save
    // limit?" with `save` (and Yes to overwriting its file).
    void applyLimit(const QString& name, const QString& ma, int save) {
        dialogs.whenText(QStringLiteral("Do you want to save limit?")).answer(save);
        dialogs.whenText(QStringLiteral("Limit already present, do you want overwrite it?")).answer(vbYes);
        window->button(QStringLiteral("cmdShowLimit"))->click();
        setup::SetLimitsUI* editor = setup::limitEditor();
        ASSERT_NE(editor, nullptr);
        forms::Grid* bands = editor->grid(QStringLiteral("gridLimits"));
        for (int column : {1, 3}) {
            bands->operatorClick(1, column);
            editor->textBox(QStringLiteral("tbInsert"))->operatorType(ma);
        }
        forms::TextBox* limitName = editor->textBox(QStringLiteral("tbLimitName"));
        limitName->operatorType(name);
        EventArgs enter;  // Enter takes the name into the limit
        enter.keyAscii = 13;
        limitName->fire(Event::KeyPress, enter);
        editor->button(QStringLiteral("cmdApply"))->click();
        ASSERT_FLOAT_EQ(model::LimitAt(store().LimitData, 10), ma.toFloat()) << messages().join(" | ").toStdString();
        window->SetUpTable();  // the table to make is named after the limit, as the editor's Close has it
    }
    // The current (mA) each point of a table gives the jig, by the bench's own numbers.
    std::vector<double> tableCurrents(const model::AutoTable& t, const std::vector<float>& freqs) const {
        const testbench::BenchModel model = bench->model();
        std::vector<double> ma;
        for (std::size_t i = 0; i < freqs.size(); ++i)
            ma.push_back(model.bciCurrent(freqs[i], tableLevel(t, int(i))) * 1000);
        return ma;
    }
};

// ---- the calibration ------------------------------------------------------------------------------------

struct CalibrationCase {
    const char* name;
    const char* limit;    // the limit's name typed in the editor
    const char* current;  // mA, typed over the first band's currents of FLAT100 (100 mA)
    int save;             // the answer to "Do you want to save limit?"
    bool refused;         // the calibration says so and makes nothing
};

class CalibrationOnAnAppliedLimit : public LimitNotSaved, public ::testing::WithParamInterface<CalibrationCase> {};

TEST_P(CalibrationOnAnAppliedLimit, IsMadeOnlyAtTheLimitItsTableNames) {
    const CalibrationCase& c = GetParam();
    open();
    bciSettings();
    store().AutoSettings.StopFreq = 20;
    choose(kTerMeter);
    window->option(QStringLiteral("optTable"), 1)->operatorClick();  // table making: method 4
    applyLimit(QString::fromLatin1(c.limit), QString::fromLatin1(c.current), c.save);
    if (HasFatalFailure()) return;
    const QString table = QStringLiteral("tab_") + QString::fromLatin1(c.limit);
    ASSERT_EQ(window->textBox(QStringLiteral("tbMakeFile"))->text().trimmed(), table);
    window->button(QStringLiteral("cmdMakeExec"))->click();

    if (c.refused) {
        // told before anything is set up or sent: no run, no table, no report, no level at the generator
        EXPECT_EQ(countHolding(kNotSavedBox), 1) << messages().join(" | ").toStdString();
        EXPECT_EQ(messages().last(), kNotSavedBox + kCurrentsAt150 +
                                         QStringLiteral("A table made now would name a limit it was not made at: "
                                                        "save the limit before the calibration."));
        EXPECT_EQ(dialogs.last().title, QStringLiteral("Tarvo Fendra"));
        EXPECT_TRUE(idle()) << phaseText().toStdString();
        EXPECT_FALSE(isSet(store().MakingTable));
        EXPECT_FALSE(exists(QStringLiteral("Calibrations/") + table + QStringLiteral(".A4T")));
        EXPECT_TRUE(reportFiles().isEmpty()) << reportFiles().join(",").toStdString();
        EXPECT_TRUE(generatorStates().empty());
        EXPECT_EQ(lastCommandHolding(QStringLiteral("#SRFO ON")), -1);
        return;
    }
    ASSERT_TRUE(run().isRunOn()) << messages().join(" | ").toStdString();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(countHolding(kNotSavedBox), 0);
    EXPECT_EQ(countExactly(QStringLiteral("Calibration Finished")), 1) << messages().join(" | ").toStdString();

    // the table names the limit whose file holds the current it was made at (10 % tolerance below it, the
    // generator's tenth above it)
    model::AutoTable t;
    ASSERT_TRUE(model::AutoReadTableFile(path(QStringLiteral("Calibrations/")), table + QStringLiteral(".A4T"), t));
    EXPECT_EQ(t.LimitName.trimmed(), QString::fromLatin1(c.limit));
    model::LimitRecord named;
    ASSERT_TRUE(model::LoadLimitFile(model::limitFilePath(t.LimitName.trimmed()), named));
    const std::vector<float> freqs = sweepFreqs(1, 20, 10);
    const std::vector<double> made = tableCurrents(t, freqs);
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        const double limit = model::LimitAt(named, freqs[i]);
        EXPECT_GE(made[i], limit * 0.9 - 0.5) << freqs[i] << " MHz";
        EXPECT_LE(made[i], limit * std::pow(10.0, 0.1 / 20) + 0.5) << freqs[i] << " MHz";
    }
    const QStringList reports = reportFiles();
    ASSERT_EQ(reports.size(), 1) << reports.join(",").toStdString();
    const QStringList lines = files::readTextLines(path(QStringLiteral("Reports/") + reports[0]));
    EXPECT_EQ(lines.filter(QStringLiteral("Test limit's file: ")).join("").trimmed(),
              QStringLiteral("Test limit's file: ") + QString::fromLatin1(c.limit));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CalibrationOnAnAppliedLimit,
    ::testing::Values(CalibrationCase{"AnotherCurrentNotSaved", "FLAT100", "150", vbNo, true},
                      CalibrationCase{"TheSameCurrentNotSaved", "FLAT100", "100", vbNo, false},
                      CalibrationCase{"AnotherCurrentSavedOverItsFile", "FLAT100", "150", vbYes, false},
                      CalibrationCase{"AnotherCurrentSavedUnderItsOwnName", "FLAT150", "150", vbYes, false}),
    [](const ::testing::TestParamInfo<CalibrationCase>& info) { return std::string(info.param.name); });

// ---- the test from a table ------------------------------------------------------------------------------

struct TestCase {
    const char* name;
    int method;           // 2 from the table, 3 in closed loop
    const char* current;  // mA, typed over FLAT100's 100 mA and applied, not saved
    bool multiScan;       // two rows 1-10 MHz, each of limit FLAT100
    bool refused;         // START says the limit in use is not saved, and nothing goes out
};

class TestOnAnAppliedLimit : public LimitNotSaved, public ::testing::WithParamInterface<TestCase> {};

// The table tab_FLAT100 was made at FLAT100's file (100 mA, 95 mA on the jig).
TEST_P(TestOnAnAppliedLimit, RunsOnlyWhenItsTableWasMadeAtTheLimitInUse) {
    const TestCase& c = GetParam();
    bciTestSetUp(c.method);
    if (HasFatalFailure()) return;
    store().AutoSettings.StopFreq = 20;
    if (c.multiScan) {
        sweepThenCwRows(store().AutoSettings, -1, QStringLiteral("tab_FLAT100"));
        for (std::size_t row = 0; row < 2; ++row) store().AutoDisplay.MsLimitFile[row].set(QStringLiteral("FLAT100"));
    }
    applyLimit(QStringLiteral("FLAT100"), QString::fromLatin1(c.current), vbNo);
    if (HasFatalFailure()) return;

    if (c.refused) {
        dialogs.whenText(QStringLiteral("Selected Calibration Table is")).answer(vbNo);
        window->button(QStringLiteral("cmdExec"))->click();
        // told at START, before its table question and the test information: the currents and the remedy
        const auto boxes = dialogs.recordsOf(QStringLiteral("MsgBox"));
        const auto told =
            std::find_if(boxes.begin(), boxes.end(), [](const auto& r) { return r.text.startsWith(kNotSavedBox); });
        ASSERT_NE(told, boxes.end()) << messages().join(" | ").toStdString();
        EXPECT_EQ(told->text, kNotSavedBox + kCurrentsAt150 +
                                  QStringLiteral("Save the limit in the limit editor, or apply the saved one again, "
                                                 "before the test."));
        EXPECT_EQ(told->title, QStringLiteral("Tarvo Fendra"));
        EXPECT_EQ(countHolding(QStringLiteral("Selected Calibration Table is")), 0);
        const shell::InfoDialog* info = shell::existingInfoUi();
        EXPECT_TRUE(info == nullptr || !info->isVisible()) << "the test information was asked";
        EXPECT_TRUE(idle()) << phaseText().toStdString();
        // nothing of the table went out: no level, RF never on
        EXPECT_TRUE(generatorStates().empty());
        EXPECT_EQ(lastCommandHolding(QStringLiteral("#SRFO ON")), -1);
        EXPECT_TRUE(reportFiles().isEmpty()) << reportFiles().join(",").toStdString();
        EXPECT_TRUE(model::theTrace().Points.empty());
        return;
    }
    startTest();
    ASSERT_TRUE(run().isRunOn()) << messages().join(" | ").toStdString();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(countHolding(QStringLiteral("LIMIT is different")), 0) << messages().join(" | ").toStdString();
    EXPECT_EQ(countHolding(kNotSavedBox), 0) << messages().join(" | ").toStdString();
    EXPECT_EQ(countExactly(QStringLiteral("Test Finished")), 1) << messages().join(" | ").toStdString();
    if (c.multiScan) return;
    model::AutoTable t;
    ASSERT_TRUE(model::AutoReadTableFile(path(QStringLiteral("Calibrations/")), QStringLiteral("tab_FLAT100.A4T"), t));
    const std::vector<float> freqs = sweepFreqs(1, 20, 10);
    for (std::size_t i = 0; i < freqs.size(); ++i)
        EXPECT_TRUE(generatorHeld(freqs[i], tableLevel(t, int(i)))) << freqs[i] << " MHz";
}

INSTANTIATE_TEST_SUITE_P(Limits, TestOnAnAppliedLimit,
                         ::testing::Values(TestCase{"AnotherCurrent", 2, "150", false, true},
                                           TestCase{"AnotherCurrentInClosedLoop", 3, "150", false, true},
                                           TestCase{"TheSameCurrent", 2, "100", false, false},
                                           TestCase{"AnotherCurrentInMultiScanRows", 2, "150", true, false}),
                         [](const ::testing::TestParamInfo<TestCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::automotive::testing
