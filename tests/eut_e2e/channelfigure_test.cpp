// A channel's value is one figure wherever the lab reads it: a radiated test from its table on the simulated
// bench, the EUT's supply read by the lab's check program through the real command channel, failing from
// its fourth check with a value outside its window written with more digits than a line gives ("14.0346 V")
// or more than a float holds exactly ("99999999999999999999 V"). Each NOGO point's value is the same text
// in the results file, the report's NOGO line and the PDF's table of NOGO points (pdftotext).
#include "model/results.h"
#include "runcore/eutwatch.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "store/store.h"
#include "tests/eut_e2e/labcheck.h"
#include "tests/levellings_e2e/levellingbench.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <string>

namespace tarvo::eut {
namespace {

using levellings::Kind;
using model::App;
using runcore::RunPhase;

struct FigureCase {
    const char* name;
    App app;
    const char* written;  // the check program's first line
    const char* figure;   // as the lab reads it everywhere
};

const FigureCase kFigures[] = {
    {"MoreDecimalsThanALineGives", App::Radiated, "14.0346 V", "14.035"},
    {"TwentyDigits", App::Radiated, "99999999999999999999 V", "100000000000000000000"},
};

void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }

class ChannelFigure : public levellings::OnBench<FigureCase> {
protected:
    void TearDown() override {
        runcore::EutWatch::setCheckerFactory({});
        levellings::OnBench<FigureCase>::TearDown();
    }
};

TEST_P(ChannelFigure, IsOneFigureInTheResultsTheReportAndThePdf) {
    const FigureCase& c = GetParam();
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
    const model::MonitorChannel working = workingSupply();
    const model::MonitorChannel out =
        supplyChannel({QStringLiteral("exit"), QStringLiteral("0"), QString::fromLatin1(c.written)});
    runcore::EutWatch::setCheckerFactory(
        [&](const model::MonitorChannel&) { return std::make_unique<WorksThen>(working, out, 4); });
    bench->monitoring.channels = {working};
    bench->monitoring.onNogo = model::OnNogo::Record;
    bench->boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
    ASSERT_TRUE(bench->start(Kind::TableTest, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    const QString figure = QLatin1String(c.figure);

    // the results file read back: each NOGO row's value
    const QString report = shell::lastRun().reportPath;
    ASSERT_FALSE(report.isEmpty()) << boxes();
    model::RunResults read;
    ASSERT_TRUE(model::readResultsFile(model::fileBesideReport(report, QStringLiteral("csv")), read));
    int nogo = 0;
    for (const model::ResultPoint& row : read.points()) {
        if (!row.eut || row.eut->verdict != model::EutNoGo) continue;
        ++nogo;
        ASSERT_EQ(row.eut->channels.size(), 1u);
        ASSERT_TRUE(row.eut->channels[0].value) << row.freq << " MHz";
        EXPECT_EQ(model::resultNumber(*row.eut->channels[0].value), figure) << row.freq << " MHz";
    }
    ASSERT_GT(nogo, 0) << boxes();
    QFile csv(model::fileBesideReport(report, QStringLiteral("csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(csv.readAll()).count(QLatin1Char(',') + figure + QLatin1Char(',')), nogo);

    // the report: each NOGO line
    QFile reportFile(report);
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(reportFile.readAll());
    EXPECT_EQ(text.count(QStringLiteral("EUT NOGO at ")), nogo);
    EXPECT_EQ(text.count(QStringLiteral("\"Supply\" ") + figure + QStringLiteral(" V")), nogo)
        << text.right(600).toStdString();

    // the PDF: the NOGO table, its report text
    const QString pdf = shell::savePdfReportOf(report);
    ASSERT_FALSE(pdf.isEmpty());
    const QString layout = pdfreadback::tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"});
    const QString nogoTable = layout.mid(layout.lastIndexOf(QStringLiteral("NOGO points\n")));
    const QRegularExpression cell(QStringLiteral("\\s") + QRegularExpression::escape(figure) +
                                  QStringLiteral("(\\s|$)"));
    EXPECT_EQ(nogoTable.count(cell), nogo) << nogoTable.toStdString();
    EXPECT_EQ(layout.count(QStringLiteral("\"Supply\" ") + figure + QStringLiteral(" V")), nogo)
        << "the report's lines in the PDF";
}

INSTANTIATE_TEST_SUITE_P(Tests, ChannelFigure, ::testing::ValuesIn(kFigures),
                         [](const ::testing::TestParamInfo<FigureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::eut
