// The multi-scan dialog left open beside its window while a multi-scan test runs (it is modeless): the
// operator's edit of row 2, while row 1 runs or while the test information of START is still open, is
// refused with its box. Row 2 runs as START took it: the generator is sent its modulation and its table's
// level, as row 1 was; the dialog shows the row as the run has it again; the record keeps it; and the report
// and its PDF state the rows as they ran. In the three applications, each test from its level table.
#include "automotive/window/autodialogs.h"
#include "conducted/window/parts.h"
#include "dialogs/multiscan.h"
#include "platform/files/fileio.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "tests/runbenches/runbench.h"
#include "tests/support/rowsagree.h"

#include <gtest/gtest.h>

namespace tarvo::runbenches {
namespace {

enum class Edit {
    ModulationOff,  // row 2's modulation chosen "OFF"
    OtherTable,     // row 2's table chosen: the other one, 6 dB higher
};
enum class When {
    RowOne,       // while row 1 runs
    Information,  // while the test information of START is open
};

struct RowsCase {
    const char* name;
    App app;
    Edit edit;
    When when;
};

const QString kRefused = QStringLiteral("The multi-scan rows are not changed");

// The lines of a report's "Multi scan setting n°<row>", without its frequencies (the rows' own).
QStringList rowSetting(const QStringList& report, int row) {
    QStringList out;
    bool in = false;
    for (const QString& line : report) {
        const QString l = line.trimmed();
        if (l.startsWith(QStringLiteral("Multi scan setting n"))) {
            in = l.endsWith(QString::number(row));
            continue;
        }
        if (in && l.isEmpty() && !out.isEmpty() && out.last().startsWith(QStringLiteral("Calibration Table"))) break;
        if (in && !l.isEmpty() && !l.contains(QStringLiteral("Frequency:"))) out << l.simplified();
    }
    return out;
}

class MultiScanRowsHeld : public WholeRunCases<RowsCase> {
protected:
    void SetUp() override {
        WholeRunCases<RowsCase>::SetUp();
        // the window's Setup button opens the dialog, as the program's main wires it
        conducted::condWindowDialogs().showMultiScan = [](auto&) { setup::showMultiScanDialog(App::Conducted); };
        automotive::automotiveDialogs().multiScan = [](Form&) -> Form* {
            return setup::showMultiScanDialog(App::Automotive);
        };
    }
    void TearDown() override {
        WholeRunCases<RowsCase>::TearDown();
        conducted::condWindowDialogs() = {};
        automotive::automotiveDialogs().multiScan = {};
    }
    QString told() const { return bench_->messages().join(QStringLiteral(" | ")); }

    // The operator's edit of row 2 in the dialog, after going through its entries without changing them
    // (which says nothing).
    static void editRowTwo(setup::MultiScanDialog& d, Edit edit, const QString& otherTable) {
        for (const char* entry : {"TextStartFr", "TextStopFr", "TextDwTime", "TextDepth", "ComboLevel"})
            d.find(QLatin1String(entry), 1)->fire(Event::LostFocus);
        if (edit == Edit::ModulationOff) {
            d.combo(QStringLiteral("ComboMod"), 1)->operatorSelect(0);
            return;
        }
        forms::ComboBox* tables = d.combo(QStringLiteral("ComboTable"), 1);
        const int other = int(tables->items().indexOf(otherTable));
        ASSERT_GE(other, 0) << otherTable.toStdString()
                            << " is not listed: " << tables->items().join(",").toStdString();
        tables->operatorSelect(other);
    }
};

TEST_P(MultiScanRowsHeld, AnEditOfARowTheRunHoldsIsRefusedAndTheRowRunsAsStartTookIt) {
    const RowsCase& c = GetParam();
    RunBench& b = *bench_;
    b.useStartFile(RunKind::Test);
    ASSERT_TRUE(b.open(RunKind::Test));
    const QString otherTable = b.twoRowsOfTheTable();
    const model::TestSettings started = shell::settingsOf(c.app);
    const QString startedTable = started.MsTableName[1].trimmed();

    // the dialog open beside the window, as the operator left it after setting the rows
    b.form().find(QStringLiteral("cmdSetupMultiscan"))->fire(Event::Click);
    QPointer<setup::MultiScanDialog> dialog = setup::multiScanDialog(c.app);
    ASSERT_FALSE(dialog.isNull()) << told().toStdString();
    b.boxes().whenText(QStringLiteral("The settings file will be changed")).answer(vbNo);

    testsupport::RowWatch rows(b.testBench());
    auto edit = [&] { editRowTwo(*dialog, c.edit, otherTable); };
    if (c.when == When::Information) b.whileInformationOpen = edit;
    ASSERT_TRUE(b.begin(RunKind::Test)) << told().toStdString();
    if (c.when == When::RowOne) {
        ASSERT_TRUE(b.runUntil([&] { return rows.rows().size() >= 2; })) << told().toStdString();
        ASSERT_EQ(rows.rows().back().point.row, 1) << "row 1 runs";
        edit();
    }
    EXPECT_EQ(b.messages().filter(kRefused).size(), 1) << told().toStdString();
    // the dialog shows row 2 as the run has it, its modulation AM 1 kHz (the list's second item) and its table
    EXPECT_EQ(dialog->combo(QStringLiteral("ComboMod"), 1)->listIndex(), 1);
    EXPECT_EQ(dialog->combo(QStringLiteral("ComboTable"), 1)->text().trimmed(), startedTable);
    // closed while the run is on: the rows it holds stay as they are
    dialog->button(setup::multiScanProfile(c.app).closeName)->fire(Event::Click);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    ASSERT_TRUE(b.runToRest() && b.idle()) << told().toStdString();

    // row 2 ran as row 1 did: the same modulation, the same level of the same flat table
    std::vector<testsupport::WatchedRow> rowOne, rowTwo;
    for (const testsupport::WatchedRow& r : rows.rows()) (r.point.row == 1 ? rowOne : rowTwo).push_back(r);
    ASSERT_FALSE(rowOne.empty());
    ASSERT_GE(rowTwo.size(), 2u) << told().toStdString();
    ASSERT_TRUE(rowOne.front().generator);
    const testbench::GeneratorState& asStarted = *rowOne.front().generator;
    EXPECT_TRUE(asStarted.modOn);
    for (const testsupport::WatchedRow& r : rowTwo) {
        ASSERT_TRUE(r.generator) << r.point.freq;
        EXPECT_TRUE(r.generator->rfOn) << r.point.freq << " MHz";
        EXPECT_EQ(r.generator->modOn, asStarted.modOn) << r.point.freq << " MHz";
        EXPECT_EQ(r.generator->modType, asStarted.modType) << r.point.freq << " MHz";
        EXPECT_EQ(r.generator->modDepth, asStarted.modDepth) << r.point.freq << " MHz";
        EXPECT_NEAR(r.generator->levelDbm, asStarted.levelDbm, 0.051) << r.point.freq << " MHz";
    }
    // the record keeps the rows START took
    const model::TestSettings& now = shell::settingsOf(c.app);
    ASSERT_EQ(now.MsRowCount, started.MsRowCount);
    for (std::size_t r = 0; r < std::size_t(started.MsRowCount); ++r) {
        EXPECT_EQ(now.MsModIndex[r], started.MsModIndex[r]) << "row " << r + 1;
        EXPECT_EQ(now.MsTableName[r].trimmed(), started.MsTableName[r].trimmed()) << "row " << r + 1;
    }

    // the report states row 2 as it ran: as row 1, its modulation and its table
    const QString report = shell::lastRun().reportPath;
    ASSERT_FALSE(report.isEmpty());
    const QStringList lines = files::readTextLines(report);
    const QStringList settingOne = rowSetting(lines, 1), settingTwo = rowSetting(lines, 2);
    EXPECT_FALSE(settingOne.filter(QStringLiteral("Modulation type:")).isEmpty()) << lines.join("\n").toStdString();
    EXPECT_EQ(settingTwo, settingOne) << lines.join("\n").toStdString();
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "pdftotext is not installed";
    const QString pdf = shell::savePdfReportOf(report);
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    EXPECT_FALSE(text.contains(otherTable, Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Modulation type:")), 2) << text.toStdString();
}

const RowsCase kCases[] = {
    {"RadiatedModulationInRowOne", App::Radiated, Edit::ModulationOff, When::RowOne},
    {"RadiatedTableInRowOne", App::Radiated, Edit::OtherTable, When::RowOne},
    {"ConductedModulationInRowOne", App::Conducted, Edit::ModulationOff, When::RowOne},
    {"ConductedTableInRowOne", App::Conducted, Edit::OtherTable, When::RowOne},
    {"ConductedTableInTheTestInformation", App::Conducted, Edit::OtherTable, When::Information},
    {"AutomotiveModulationInRowOne", App::Automotive, Edit::ModulationOff, When::RowOne},
    {"AutomotiveTableInRowOne", App::Automotive, Edit::OtherTable, When::RowOne},
    {"AutomotiveModulationInTheTestInformation", App::Automotive, Edit::ModulationOff, When::Information},
};

INSTANTIATE_TEST_SUITE_P(Windows, MultiScanRowsHeld, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::runbenches
