// A multi-scan row that does not fit its level table, in the three applications: a multi-scan test of two
// rows of the bench's table.
// - Row 2 set up off its table (its level, the automotive row its limit): START refuses the test before
//   any RF, its box naming row 2; no report, no run left for the next start.
// - The table rewritten while row 1 runs, so that row 2 no longer fits it: row 1 runs to its end; row 2's
//   table box stands with RF and modulation off at the generator, names row 2 and says the test ends there,
//   keeping the search's own title and reasons; the report's end line and the results file (every point of
//   row 1, its end event) say that row 2 was refused at its start; the next start finds no run killed.
// - The same for an automotive row's limit file: one that is not there refuses the test at START, one cut
//   short while row 1 runs refuses row 2 at its start (a row never runs with another row's limit).
#include "model/filestowrite.h"
#include "model/results.h"
#include "model/testending.h"
#include "platform/files/fileio.h"
#include "tests/runbenches/runbench.h"
#include "tests/support/fieldatboxes.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <algorithm>
#include <ostream>
#include <string>

namespace tarvo::runcore::testing {
namespace {

using runbenches::App;
using runbenches::RunBench;
using runbenches::RunKind;

enum class When {
    AtStart,     // row 2 set up off before START
    AtRowStart,  // its file changed while row 1 runs
};
enum class Off {
    Table,  // the level table: row 2's level (the automotive row's limit) is not the table's
    Limit,  // the automotive row's limit file: not there, or cut short while row 1 runs
};

struct RowCase {
    App app;
    When when;
    Off off;
    const char* title;  // the title of the box that refuses the row, or how it begins
};

std::string caseName(const RowCase& c) {
    const char* const names[2][2] = {{"RowOffItsTableAtStart", "TableChangedWhileRowOneRuns"},
                                     {"RowsLimitNotThereAtStart", "LimitCutWhileRowOneRuns"}};
    return std::string(runbenches::appName(c.app)) + names[int(c.off)][int(c.when)];
}
void PrintTo(const RowCase& c, std::ostream* os) { *os << caseName(c); }

const QString kRowTwo = QStringLiteral("Multi-scan row 2 (");

class RowChecks : public runbenches::WholeRunCases<RowCase> {
protected:
    std::string boxes() const { return watch_->texts().join(QStringLiteral(" | ")).toStdString(); }
    QString reportsFolder() const { return bench_->testBench().path(QStringLiteral("Reports")); }
    QString report() const { return bench_->testBench().path(bench_->writtenFile(RunKind::Test)); }
    // The boxes that give the check's reason.
    QList<testsupport::FieldAtBoxes::Box> boxesSaying(const QString& reason) const {
        QList<testsupport::FieldAtBoxes::Box> saying;
        for (const testsupport::FieldAtBoxes::Box& b : watch_->boxes())
            if (b.text.contains(reason)) saying << b;
        return saying;
    }
    QString rowTwoOff(Off off) {
        return off == Off::Table ? bench_->rowTwoOffItsTable() : bench_->rowTwoLimitNotThere();
    }
    QString filesOffTheRows(Off off) {
        return off == Off::Table ? bench_->tableOffTheRows() : bench_->limitOfTheRowsCut();
    }
};

TEST_P(RowChecks, ARowOffItsFilesIsRefusedNamedWithTheFieldOffAndFiledAsRefused) {
    const RowCase& c = GetParam();
    RunBench& b = *bench_;
    b.useStartFile(RunKind::Test);
    ASSERT_TRUE(b.open(RunKind::Test));
    b.twoRowsOfTheTable();
    const model::TestSettings rows = shell::settingsOf(c.app);
    watch_.emplace(b.boxes(), b.testBench());

    if (c.when == When::AtStart) {
        const QString reason = rowTwoOff(c.off);
        EXPECT_FALSE(b.begin(RunKind::Test)) << "the test began: " << boxes();
        EXPECT_TRUE(b.rfNeverOn()) << "RF came on: " << boxes();
        const auto refusing = boxesSaying(reason);
        ASSERT_EQ(refusing.size(), 1) << boxes();
        EXPECT_TRUE(refusing.first().text.contains(kRowTwo)) << boxes();
        EXPECT_TRUE(refusing.first().text.contains(QStringLiteral("the test does not start"))) << boxes();
        EXPECT_TRUE(refusing.first().title.startsWith(QLatin1String(c.title))) << refusing.first().title.toStdString();
        EXPECT_FALSE(watch_->texts().join(QLatin1Char('|')).contains(QStringLiteral("Multi-scan row 1")))
            << "row 1 fits: " << boxes();
        EXPECT_TRUE(b.usable());
        EXPECT_FALSE(QFileInfo::exists(report())) << "a report of a test that never began";
        EXPECT_EQ(model::keepRunsStoppedShort(reportsFolder()), QStringList());
        return;
    }

    ASSERT_TRUE(b.begin(RunKind::Test)) << boxes();
    ASSERT_TRUE(b.runToPoint(2)) << boxes();
    const QString reason = filesOffTheRows(c.off);
    ASSERT_TRUE(b.runToRest()) << boxes();
    EXPECT_TRUE(b.idle()) << boxes();

    // row 2's box, the check's own title and reason: RF and modulation off at the generator while it stands,
    // the row named (a limit cut short is told again when the end gives the single scan its limit back)
    const auto refusing = boxesSaying(reason);
    ASSERT_EQ(refusing.size(), c.off == Off::Table ? 1 : 2) << boxes();
    const testsupport::FieldAtBoxes::Box& box = refusing.first();
    EXPECT_FALSE(box.rfOn) << "RF on while \"" << box.text.toStdString() << "\" stood";
    EXPECT_FALSE(box.modOn) << "modulation on while \"" << box.text.toStdString() << "\" stood";
    EXPECT_TRUE(box.rfToldOff);
    EXPECT_TRUE(box.text.contains(kRowTwo)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("the test ends here"))) << box.text.toStdString();
    EXPECT_TRUE(box.title.startsWith(QLatin1String(c.title))) << box.title.toStdString();
    EXPECT_TRUE(b.rfOffAtGenerator());

    // the report's end and the results say that row 2 was refused at its start; nothing is left for the next
    // start to file as a run killed
    const std::optional<QByteArray> text = files::readFileWhole(report());
    ASSERT_TRUE(text) << report().toStdString();
    const model::ReportEnd end = model::reportEndOf(QString::fromLatin1(*text));
    EXPECT_TRUE(end.ended);
    EXPECT_TRUE(end.how.contains(kRowTwo) && end.how.contains(QStringLiteral("refused at its start")) &&
                end.how.contains(reason))
        << end.how.toStdString();
    EXPECT_FALSE(QFileInfo::exists(model::resultsJournalPath(report())))
        << "the run's journal is left for the next start to file as a run killed";
    EXPECT_EQ(model::keepRunsStoppedShort(reportsFolder()), QStringList()) << "the next start finds a run killed";
    model::RunResults written;
    QString why;
    ASSERT_TRUE(model::readResultsFile(model::fileBesideReport(report(), QStringLiteral("csv")), written, &why))
        << why.toStdString();
    int rowOne = 0;
    float lastOfRowOne = 0;
    for (const model::ResultPoint& p : written.points()) {
        EXPECT_EQ(p.row, 1) << "a point of row 2 at " << p.freq << " MHz";
        if (p.row != 1) continue;
        ++rowOne;
        lastOfRowOne = std::max(lastOfRowOne, p.freq);
    }
    EXPECT_GT(rowOne, 2);
    EXPECT_NEAR(lastOfRowOne, rows.MsStopFreq[0], 0.001) << "row 1 ran to its end";
    bool endSaysSo = false;
    for (const model::ResultEvent& e : written.events())
        if (e.kind == model::kEndEvent) endSaysSo = e.text == end.how;
    EXPECT_TRUE(endSaysSo) << "the results' end event is the report's end line";
}

// clang-format off
const RowCase kCases[] = {
    // application    when              off what    the refusing box's title
    {App::Conducted,  When::AtStart,    Off::Table, "TABLE "},
    {App::Conducted,  When::AtRowStart, Off::Table, "TABLE "},
    {App::Automotive, When::AtStart,    Off::Table, "TABLE "},
    {App::Automotive, When::AtRowStart, Off::Table, "TABLE "},
    {App::Automotive, When::AtStart,    Off::Limit, "Tarvo Fendra"},
    {App::Automotive, When::AtRowStart, Off::Limit, "Tarvo Fendra"},
    {App::Radiated,   When::AtStart,    Off::Table, "TABLE "},
    {App::Radiated,   When::AtRowStart, Off::Table, "TABLE "},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, RowChecks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RowCase>& i) { return caseName(i.param); });

}  // namespace
}  // namespace tarvo::runcore::testing
