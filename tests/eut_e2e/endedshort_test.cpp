// A test that did not run to its end states no conformity, through the tests of the three applications on
// the simulated bench (the real windows, the real TarvoQ51 on the generator simulator): an EUT channel that
// fails partway (the lab's check program run by the real command channel, working at the first checks and
// then writing garbage, ending with exit status 2, never ending, ignoring SIGTERM, writing "nan V" or
// "1e400 V"), the operator's Abort, the unattended plan's end. The PDF the lab signs (read with pdftotext)
// states no PASS however the EUT behaved at the points it reached: its first page says how and where the
// test ended and which part of its range was not tested, its deviations from the method name that range,
// and its statement of conformity says why it states none. The results file read back says the same.
#include "driverlink/driverlink.h"
#include "model/results.h"
#include "model/testending.h"
#include "platform/forms/control.h"
#include "platform/forms/units.h"
#include "runcore/eutwatch.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "store/store.h"
#include "tests/eut_e2e/labcheck.h"
#include "tests/levellings_e2e/levellingbench.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvo::eut {
namespace {

using levellings::Kind;
using model::App;
using runcore::RunPhase;

enum class Ending { ChannelFails, Abort, PlanEnds };

struct EndCase {
    const char* name;
    App app;
    Kind kind;
    Ending ending;
    // the check program's words once the channel fails (tarvo-checkprog; "PIDFILE": a file in the bench's
    // folder), and the channel's time limit
    QStringList failing = {};
    int timeLimitMs = 5000;
};

// clang-format off
const EndCase kEnds[] = {
    {"RadiatedChannelWritesGarbage", App::Radiated, Kind::TableTest, Ending::ChannelFails, {"exit", "0", "#!@ ~~"}},
    {"ConductedChannelExitStatus2", App::Conducted, Kind::TableTest, Ending::ChannelFails,
     {"exit", "2", "cannot open /dev/ttyUSB0"}},
    {"AutomotiveChannelNeverEnds", App::Automotive, Kind::TableTest, Ending::ChannelFails,
     {"child-ignores-term", "PIDFILE"}, 300},
    {"RadiatedChannelIgnoresSigterm", App::Radiated, Kind::ClosedLoop, Ending::ChannelFails,
     {"ignore-term", "PIDFILE"}, 300},
    {"ConductedChannelNanVolt", App::Conducted, Kind::TableTest, Ending::ChannelFails, {"exit", "0", "nan V"}},
    {"AutomotiveChannel1e400Volt", App::Automotive, Kind::ClosedLoop, Ending::ChannelFails,
     {"exit", "0", "1e400 V"}},
    {"RadiatedAbortedByTheOperator", App::Radiated, Kind::TableTest, Ending::Abort},
    {"ConductedEndedByThePlan", App::Conducted, Kind::TableTest, Ending::PlanEnds},
};
// clang-format on

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

float stopFrequency(App app) {
    switch (app) {
        case App::Radiated: return store().RadSettings.StopFreq;
        case App::Conducted: return store().CondSettings.StopFreq;
        case App::Automotive: return store().AutoSettings.StopFreq;
    }
    return 0;
}

QString mhz(double f) { return QString::number(f, 'f', 3) + QStringLiteral(" MHz"); }

class EndedShort : public levellings::OnBench<EndCase> {
protected:
    void TearDown() override {
        runcore::EutWatch::setCheckerFactory({});
        levellings::OnBench<EndCase>::TearDown();
    }
    size_t rows() const { return model::theResults().points().size(); }
};

TEST_P(EndedShort, ThePdfStatesNoConformityAndSaysWhereTheTestEndedAndWhatItDidNotTest) {
    const EndCase& c = GetParam();
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
    QStringList failing = c.failing;
    failing.replaceInStrings(QStringLiteral("PIDFILE"), bench->testBench().path(QStringLiteral("check.pid")));
    const model::MonitorChannel working = workingSupply(c.timeLimitMs);
    std::optional<model::MonitorChannel> fails;
    if (c.ending == Ending::ChannelFails) fails = supplyChannel(failing, c.timeLimitMs);
    // the check before RF and the first three points' work; the channel fails at the fourth point's
    runcore::EutWatch::setCheckerFactory(
        [&](const model::MonitorChannel&) { return std::make_unique<WorksThen>(working, fails, 4); });
    bench->monitoring.channels = {working};
    bench->monitoring.onNogo = model::OnNogo::Record;
    bench->boxes().whenText(QStringLiteral("Sure you want ")).answer(vbOK);
    bench->boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
    ASSERT_TRUE(bench->start(c.kind, {})) << boxes();

    if (c.ending != Ending::ChannelFails) {
        ASSERT_TRUE(bench->runUntil([&] {
            return bench->phase() == RunPhase::Idle || (rows() >= 3 && bench->phase() == RunPhase::Dwelling);
        })) << boxes();
        ASSERT_EQ(bench->phase(), RunPhase::Dwelling) << boxes();
        if (c.ending == Ending::Abort)
            bench->form().find(QStringLiteral("cmdExec"))->fire(Event::Click);
        else
            driverlink::driverLink(c.app).endRunUnattended(QStringLiteral("no operator to continue"));
    }
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    if (c.ending == Ending::ChannelFails) {
        ASSERT_EQ(bench->messages().filter(QStringLiteral("The EUT monitor \"Supply\" failed")).size(), 1) << boxes();
    }
    const std::optional<testbench::GeneratorState> generator = bench->testBench().generatorState();
    ASSERT_TRUE(generator);
    ASSERT_LT(generator->freqMhz, stopFrequency(c.app) - 0.5) << "the test reached its last frequency";
    const QString endedAt = mhz(generator->freqMhz);
    const QString untested =
        QStringLiteral("Not tested: ") + endedAt + QStringLiteral(" to ") + mhz(stopFrequency(c.app));
    const char* how = c.ending == Ending::Abort      ? "Test aborted by the operator at "
                      : c.ending == Ending::PlanEnds ? "Test ended by the unattended plan at "
                                                     : "Test stopped by a fault at ";

    // the PDF: its first page, and the statement on its last
    const QString report = shell::lastRun().reportPath;
    ASSERT_FALSE(report.isEmpty()) << boxes();
    const QString pdf = shell::savePdfReportOf(report);
    ASSERT_FALSE(pdf.isEmpty());
    const QString firstPage =
        pdfreadback::tool(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), pdf, "-"})
            .simplified();
    const QString whole = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, "-"}).simplified();
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_FALSE(whole.contains(QStringLiteral("PASS"))) << whole.right(900).toStdString();
    EXPECT_TRUE(whole.contains(QStringLiteral("No statement of conformity: the test did not run to its end. ") +
                               QLatin1String(how) + endedAt))
        << whole.right(900).toStdString();
    EXPECT_TRUE(firstPage.contains(QStringLiteral("How the test ended ") + QLatin1String(how) + endedAt))
        << firstPage.toStdString();
    EXPECT_TRUE(firstPage.contains(untested)) << firstPage.toStdString();
    EXPECT_TRUE(firstPage.contains(QStringLiteral("Deviations from the method ") + untested +
                                   QStringLiteral(" (the test did not run to its end)")))
        << firstPage.toStdString();

    // the results file read back tells the same
    model::RunResults read;
    ASSERT_TRUE(model::readResultsFile(model::fileBesideReport(report, QStringLiteral("csv")), read));
    const std::optional<model::TestEnding> ending = model::endedShort(read);
    ASSERT_TRUE(ending);
    EXPECT_TRUE(ending->how.startsWith(QLatin1String(how) + endedAt)) << ending->how.toStdString();
    EXPECT_TRUE(ending->text().contains(untested)) << ending->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tests, EndedShort, ::testing::ValuesIn(kEnds),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::eut
