// The limit editor left open beside a running calibration ("Fendra - Limits Setup", the way round the
// window's set-up greyed while it runs): its Apply changes nothing the calibration runs with. The
// calibration keeps levelling to the limit it started with, and its table and report state that level;
// the editor keeps what was typed, applied once the run has ended.
#include "autorunbench.h"

#include "automotive/window/autodialogs.h"
#include "dialogs/limiteditor.h"

#include <QRegularExpression>

namespace tarvo::automotive::testing {
namespace {

class LimitAppliedDuringARun : public AutoRunBench {
protected:
    void SetUp() override {
        AutoRunBench::SetUp();
        automotiveDialogs().limitEditor = [](Form&) -> Form* { return setup::showLimitEditor(); };
    }
    void TearDown() override {
        automotiveDialogs().limitEditor = {};
        AutoRunBench::TearDown();
    }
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

}  // namespace
}  // namespace tarvo::automotive::testing
