// The limit editor left open beside a running calibration or test ("Fendra - Limits Setup", the way round the
// window's set-up greyed while it runs): its Apply changes nothing the run runs with, from START's first
// question (the test information still open) to the run's end. The calibration keeps levelling to the limit it
// started with, and its table and report state that level; a closed-loop test levels to the limit its START
// confirmed, and its report states that one; the editor keeps what was typed, applied once the run has ended.
#include "limiteditorbench.h"

#include "shell/pdfreport.h"

#include <QRegularExpression>

namespace tarvo::automotive::testing {
namespace {

class LimitAppliedDuringARun : public LimitEditorBench {
protected:
    // The operator types `ma` over both currents of the limit's first band and presses Apply, answering
    // "Do you want to save limit?" No.
    static void applyCurrent(setup::SetLimitsUI& editor, const QString& ma) {
        forms::Grid* bands = editor.grid(QStringLiteral("gridLimits"));
        for (int column : {1, 3}) {
            bands->operatorClick(1, column);
            editor.textBox(QStringLiteral("tbInsert"))->operatorType(ma);
        }
        editor.button(QStringLiteral("cmdApply"))->click();
    }
};

TEST_F(LimitAppliedDuringARun, TheCalibrationLevelsToTheLimitItStartedWithAndItsTableAndReportSaySo) {
    dialogs.whenText(QStringLiteral("Do you want to save limit?")).answer(vbNo);
    open();
    bciSettings();
    store().AutoSettings.StopFreq = 20;
    choose(kTerMeter);
    window->option(QStringLiteral("optTable"), 1)->operatorClick();  // table making: method 4
    // the editor open beside the window, showing the limit in use (FLAT100, 100 mA)
    window->button(QStringLiteral("cmdShowLimit"))->click();
    setup::SetLimitsUI* editor = setup::limitEditor();
    ASSERT_NE(editor, nullptr);
    window->button(QStringLiteral("cmdMakeExec"))->click();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    ASSERT_TRUE(runUntil([] { return store().CurFreq > 3.0f; }));
    ASSERT_TRUE(run().isRunOn());

    applyCurrent(*editor, QStringLiteral("150"));
    EXPECT_EQ(countHolding(QStringLiteral("The limit is not applied")), 1) << texts().join(" | ").toStdString();
    EXPECT_FLOAT_EQ(model::LimitAt(store().LimitData, 10), 100) << "the limit in use changed under the run";
    ASSERT_TRUE(runToEnd());

    // every point of the table gives the jig the 100 mA the calibration started with (within its 10 %
    // tolerance below it and the generator's tenth above it)
    model::AutoTable t;
    ASSERT_TRUE(
        model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")), QStringLiteral("tab_FLAT100.A4T"), t))
        << texts().join(" | ").toStdString();
    const std::vector<float> freqs = sweepFreqs(1, 20, 10);
    const testbench::BenchModel model = bench->model();
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        const double ma = model.bciCurrent(freqs[i], tableLevel(t, int(i))) * 1000;
        EXPECT_GE(ma, 90.0 - 0.5) << freqs[i] << " MHz";
        EXPECT_LE(ma, 100.0 * std::pow(10.0, 0.1 / 20) + 0.5) << freqs[i] << " MHz";
    }
    EXPECT_EQ(t.LimitName.trimmed(), QStringLiteral("FLAT100"));

    // the report: the limit's file it was made for, and each row's current at that limit
    const QStringList reports = reportFiles();
    ASSERT_EQ(reports.size(), 1) << reports.join(",").toStdString();
    const QStringList lines = files::readTextLines(bench->path(QStringLiteral("Reports/") + reports[0]));
    EXPECT_EQ(lines.filter(QStringLiteral("Test limit's file: ")).join("").trimmed(),
              QStringLiteral("Test limit's file: FLAT100"));
    const int header = int(lines.indexOf(QRegularExpression(QStringLiteral(".*Current\\(mA\\)$"))));
    ASSERT_GE(header, 0);
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        const double reported = lines.value(header + 1 + int(i)).mid(65).trimmed().toDouble();
        EXPECT_GE(reported, 90.0 - 0.5) << freqs[i] << " MHz: " << lines.value(header + 1 + int(i)).toStdString();
        EXPECT_LE(reported, 101.5) << freqs[i] << " MHz: " << lines.value(header + 1 + int(i)).toStdString();
    }

    // the run over, the editor's Apply takes what was typed
    ASSERT_EQ(setup::limitEditor(), editor);
    editor->button(QStringLiteral("cmdApply"))->click();
    EXPECT_FLOAT_EQ(model::LimitAt(store().LimitData, 10), 150);
    EXPECT_EQ(countHolding(QStringLiteral("The limit is not applied")), 1);
}

// Between START and the test information's Done the run holds the limit its START confirmed (FLAT100, 100 mA):
// an Apply of 150 mA then is refused, the closed loop on the monitoring probe levels to 100 mA, and the report's
// limit table under the name FLAT100 states the 100 mA its file holds.
TEST_F(LimitAppliedDuringARun, AnApplyWhileTheTestInformationIsOpenLeavesTheClosedLoopAtTheConfirmedLimit) {
    dialogs.whenText(QStringLiteral("Do you want to save limit?")).answer(vbNo);
    bciTestSetUp(3);
    store().AutoSettings.StopFreq = 20;
    window->button(QStringLiteral("cmdShowLimit"))->click();
    setup::SetLimitsUI* editor = setup::limitEditor();
    ASSERT_NE(editor, nullptr);
    testsupport::RowWatch rows(*bench);
    dialogs.whenText(QStringLiteral("Selected Calibration Table is")).answer(vbNo);
    dialogs.whenText(QStringLiteral("Table settings are")).answer(vbNo);
    window->button(QStringLiteral("cmdExec"))->click();
    ASSERT_TRUE(shell::existingInfoUi() && shell::existingInfoUi()->initialised()) << texts().join(" | ").toStdString();

    applyCurrent(*editor, QStringLiteral("150"));
    EXPECT_EQ(countHolding(QStringLiteral("The limit is not applied")), 1) << texts().join(" | ").toStdString();
    EXPECT_FLOAT_EQ(model::LimitAt(store().LimitData, 10), 100) << "the limit START confirmed changed";
    answerInfo();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    ASSERT_TRUE(runToEnd());

    // every point levelled to the 100 mA (within its 10 % tolerance below it and the generator's tenth above)
    const testbench::BenchModel model = bench->model();
    ASSERT_EQ(rows.rows().size(), sweepFreqs(1, 20, 10).size()) << texts().join(" | ").toStdString();
    for (const testsupport::WatchedRow& r : rows.rows()) {
        ASSERT_TRUE(r.generator);
        const double ma = model.bciCurrent(r.point.freq, r.generator->levelDbm) * 1000;
        EXPECT_GE(ma, 90.0 - 0.5) << r.point.freq << " MHz";
        EXPECT_LE(ma, 100.0 * std::pow(10.0, 0.1 / 20) + 0.5) << r.point.freq << " MHz";
    }
    // the report's limit: FLAT100 at the 100 mA of its file
    const QStringList lines = files::readTextLines(shell::lastRun().reportPath);
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^\\s*Limit:\\s+FLAT100$"))).size(), 1)
        << lines.join("\n").toStdString();
    const int table = int(lines.indexOf(QRegularExpression(QStringLiteral("^\\s*Limit Table:$"))));
    ASSERT_GE(table, 0) << lines.join("\n").toStdString();
    EXPECT_EQ(lines.value(table + 2).simplified(), QStringLiteral("1.000 100.00 400.000 100.00"))
        << lines.join("\n").toStdString();
    // the test values: the limit each point was levelled to
    const int values = int(lines.indexOf(QStringLiteral("Test values:")));
    ASSERT_GE(values, 0) << lines.join("\n").toStdString();
    for (const QString& line : lines.mid(values + 2)) {
        if (line.trimmed().isEmpty()) break;
        EXPECT_EQ(line.simplified().section(QLatin1Char(' '), 2, 2), QStringLiteral("100.000")) << line.toStdString();
    }
}

}  // namespace
}  // namespace tarvo::automotive::testing
