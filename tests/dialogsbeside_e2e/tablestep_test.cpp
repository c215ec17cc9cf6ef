// A multi-scan row runs the step its dialog shows: the operator types another step for row 1 in the dialog
// opened from the window, then chooses the row's table again in its list; the dialog shows the table's step,
// and START, through the real window on the simulated bench, takes the rows without a table refused for its
// step and sweeps row 1 at the table's step.
#include "conducted/window/parts.h"
#include "dialogs/multiscan.h"
#include "tests/runbenches/runbench.h"
#include "tests/support/rowsagree.h"

#include <gtest/gtest.h>

namespace tarvo::runbenches {
namespace {

struct StepCase {
    const char* name;
    App app;
};

class TableStepOfARow : public WholeRunCases<StepCase> {
protected:
    void SetUp() override {
        WholeRunCases<StepCase>::SetUp();
        // the window's Setup button opens the dialog, as the program's main wires it
        conducted::condWindowDialogs().showMultiScan = [](auto&) { setup::showMultiScanDialog(App::Conducted); };
    }
    void TearDown() override {
        WholeRunCases<StepCase>::TearDown();
        conducted::condWindowDialogs() = {};
    }
    QString told() const { return bench_->messages().join(QStringLiteral(" | ")); }
};

TEST_P(TableStepOfARow, StartRunsTheStepTheDialogShows) {
    const StepCase& c = GetParam();
    RunBench& b = *bench_;
    b.useStartFile(RunKind::Test);
    ASSERT_TRUE(b.open(RunKind::Test));
    b.twoRowsOfTheTable();  // two rows in 1 % steps of a table made in 1 % steps
    const model::TestSettings& s = shell::settingsOf(c.app);
    const QString table = s.MsTableName[0].trimmed();

    b.form().find(QStringLiteral("cmdSetupMultiscan"))->fire(Event::Click);
    QPointer<setup::MultiScanDialog> dialog = setup::multiScanDialog(c.app);
    ASSERT_FALSE(dialog.isNull()) << told().toStdString();
    forms::TextBox* step = dialog->textBox(QStringLiteral("TextStepFr"), 0);
    step->setText(QStringLiteral("5"));
    step->fire(Event::LostFocus);
    ASSERT_FLOAT_EQ(s.MsStepPercent[0], 5);
    forms::ComboBox* tables = dialog->combo(QStringLiteral("ComboTable"), 0);
    const int item = int(tables->items().indexOf(table));
    ASSERT_GE(item, 0) << table.toStdString() << " is not listed: " << tables->items().join(",").toStdString();
    tables->operatorSelect(item);
    EXPECT_EQ(step->text(), QStringLiteral("1.0"));
    EXPECT_FLOAT_EQ(s.MsStepPercent[0], 1) << "the row runs the step shown";
    b.boxes().whenText(QStringLiteral("The settings file will be changed")).answer(vbNo);
    dialog->button(setup::multiScanProfile(c.app).closeName)->fire(Event::Click);
    ASSERT_TRUE(dialog.isNull() || !dialog->isVisible()) << told().toStdString();

    testsupport::RowWatch rows(b.testBench());
    ASSERT_TRUE(b.begin(RunKind::Test)) << told().toStdString();
    ASSERT_TRUE(b.runToRest() && b.idle()) << told().toStdString();
    EXPECT_TRUE(b.messages().filter(QStringLiteral("STEP is different")).isEmpty()) << told().toStdString();
    // row 1 swept at its table's 1 %, not at the 5 % typed before the table was chosen
    std::vector<float> rowOne;
    for (const testsupport::WatchedRow& r : rows.rows())
        if (r.point.row == 1) rowOne.push_back(r.point.freq);
    ASSERT_GE(rowOne.size(), 3u) << told().toStdString();
    EXPECT_NEAR(rowOne[1] / rowOne[0], 1.01, 0.002) << rowOne[0] << " then " << rowOne[1] << " MHz";
}

const StepCase kCases[] = {
    {"Radiated", App::Radiated},
    {"Conducted", App::Conducted},
};

INSTANTIATE_TEST_SUITE_P(Windows, TableStepOfARow, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::runbenches
