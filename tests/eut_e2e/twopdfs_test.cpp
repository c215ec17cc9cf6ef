// One run's two PDFs state the same facts: a test watching the EUT by a threshold search, run end to end, has
// its "PDF report of the last run" (its results, chart and level table as the run left them) and, once it is no
// longer the last run (the program started again, as after a kill), the report editor's "PDF report" of the same
// report, made from its files: both state the channel with its criterion, when it was checked and what a NOGO
// did, and the same NOGO points. The threshold's quantity there (a closed loop's read, a table's scaled) is the
// figure the report's line gives ("23.707 mA"), in the results and so in the PDF.
#include "fakeeut.h"
#include "model/results.h"
#include "shell/editor.h"
#include "shell/pdfjob.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "tests/levellings_e2e/levellingbench.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <string>

namespace tarvo::eut {
namespace {

using levellings::Kind;
using model::App;
using runcore::RunPhase;

struct RunCase {
    const char* name;
    App app;
    Kind kind;
};

const RunCase kRuns[] = {
    {"RadiatedClosedLoop", App::Radiated, Kind::ClosedLoop},
    {"AutomotiveBciClosedLoop", App::Automotive, Kind::ClosedLoop},
    {"ConductedTable", App::Conducted, Kind::TableTest},
};

class OneRunsTwoPdfs : public WithFakeEut<RunCase> {};

// The PDF's "EUT behaviour" and "NOGO points", as read back: from its heading to the statement of conformity,
// without the pages' feet (the two PDFs have their pages where their charts and tables put them).
QString eutSectionOf(const QString& pdf) {
    static const QRegularExpression foot(QStringLiteral("Report \\S*\\d\\S* ?|Page \\d+ of \\d+ ?"));
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    const qsizetype from = text.indexOf(QStringLiteral("EUT behaviour"));
    const qsizetype to = text.indexOf(QStringLiteral("Statement of conformity"), from);
    if (from < 0 || to < 0) return {};
    return text.mid(from, to - from).remove(foot);
}

TEST_P(OneRunsTwoPdfs, TheLastRunsAndTheEditorsFromItsFilesStateTheSameEutBehaviour) {
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
    eut->weak = {2};
    bench->monitoring = supplyWatched(model::OnNogo::ThresholdSearch);
    ASSERT_TRUE(bench->start(GetParam().kind, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    const QString reportPath = shell::lastRun().reportPath;
    ASSERT_FALSE(reportPath.isEmpty()) << boxes();

    // the NOGO point's threshold: its quantity in the results is the figure of the report's line
    const std::vector<model::ResultPoint>& points = model::theResults().points();
    const auto nogo = std::find_if(points.begin(), points.end(), [](const model::ResultPoint& p) {
        return p.eut && p.eut->verdict == model::EutNoGo;
    });
    ASSERT_NE(nogo, points.end()) << boxes();
    ASSERT_TRUE(nogo->eut->thresholdQuantity && nogo->eut->thresholdQuantity->value);
    const float quantity = *nogo->eut->thresholdQuantity->value;
    static const QRegularExpression lineFigure(QStringLiteral("EUT NOGO at .* dB below, ([-0-9.]+) "));
    const QRegularExpressionMatch said = lineFigure.match(report());
    ASSERT_TRUE(said.hasMatch()) << report().right(600).toStdString();
    EXPECT_EQ(quantity, said.captured(1).toFloat())
        << model::resultNumber(quantity).toStdString() << " where the report's line says "
        << said.captured(1).toStdString();

    // the launcher's "PDF report of the last run"
    const QString pdf = shell::savePdfReportOf(reportPath);
    ASSERT_FALSE(pdf.isEmpty());
    const QString lastRuns = eutSectionOf(pdf);
    for (const QString& stated : {QStringLiteral("within 11..13 V"), QStringLiteral("On NOGO: threshold search"),
                                  QStringLiteral("Checked at the end of each point's dwell")})
        EXPECT_TRUE(lastRuns.contains(stated)) << stated.toStdString() << "\n" << lastRuns.toStdString();
    const QString nogoPoints = lastRuns.mid(lastRuns.indexOf(QStringLiteral("NOGO points")));
    EXPECT_TRUE(nogoPoints.contains(QLatin1Char(' ') + model::resultNumber(quantity) + QLatin1Char(' ')))
        << nogoPoints.toStdString();

    // the program started again (a killed run's report is no last run either): the report editor's PDF report,
    // made from the report's files
    shell::lastRun() = shell::LastRun{};
    shell::EditorWindow editor;
    editor.ShowDataFile(reportPath);
    ASSERT_TRUE(editor.SavePdfReport());
    shell::waitForPdfReport();
    editor.close();
    EXPECT_EQ(eutSectionOf(pdf).toStdString(), lastRuns.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Tests, OneRunsTwoPdfs, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::eut
