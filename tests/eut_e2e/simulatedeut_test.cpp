// The EUT watched on the simulated bench's own EUT (testbench/benchmodel/eut.h), through a real channel:
// its check program, started at every check as a lab's command channel would start it, or the strict
// SCPI multimeter on its supply read through the SCPI meter driver in Monitors/ (the supply falls out of
// its window while the EUT fails). Its susceptibility curve dips under what the test gives it over part of
// the sweep; each test reports NOGO at exactly the points where the curve lies under what reaches the EUT,
// and every searched threshold lies within one fine step under the curve there: the level the row
// records and the quantity it gives (V/m, V, mA) against the curve's value at that frequency. Checked in
// what the lab gets: the results file read back, the report's NOGO lines and the PDF's NOGO table read
// with pdftotext (a closed loop's threshold quantity read there, a table's scaled from the table). A
// radiated table and closed-loop test, a conducted test from the table and an automotive BCI test from
// the table, each through its window; and the same with an EUT that keeps failing 3 s of the run's clock
// after the field fell under its curve, weak in narrow bands between points it passes: the field at each
// NOGO frequency is left at the threshold found, and the next point is checked only once the EUT has
// recovered, so no point after a NOGO one is NOGO by the failure before it.
#include "model/conversions.h"
#include "model/results.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "store/store.h"
#include "testbench/benchmodel/benchmodel.h"
#include "testbench/benchmodel/eut.h"
#include "tests/eut_e2e/fieldatfrequency.h"
#include "tests/levellings_e2e/levellingbench.h"
#include "tests/support/eutchannels.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <string>

namespace tarvo::eut {
namespace {

using levellings::Kind;
using model::App;
using runcore::RunPhase;
using testbench::EutQuantity;

// How the run reads the EUT.
enum class Channel {
    CheckProgram,  // a command channel: Checks/tarvo-eutcheck, its exit status
    Multimeter,    // an instrument channel: the supply's voltage, GO within 11..13 V
};

struct SimCase {
    const char* name;
    App app;
    Kind kind;
    const char* quantity;  // the bench file's word
    EutQuantity what;
    // the curve: high at the sweep's ends, a dip in between (MHz: threshold in the quantity's unit)
    const char* curve;
    Channel channel = Channel::CheckProgram;
    int recoveryMs = 0;  // the EUT's and the monitoring's (the bench then runs on the run's clock)
};

// Narrow bands where the EUT is weak, each holding one point of the sweep with points it passes between
// them.
constexpr const char* kRadiatedBands =
    "80:40, 83.8:40, 84:0.3, 84.2:0.3, 84.5:40, 89:40, 89.2:0.3, 89.35:0.3, 89.6:40, 95.4:40, 95.6:0.3, 95.8:0.3, "
    "96.1:40, 100:40";
constexpr const char* kConductedBands =
    "10:400, 12.99:400, 13.03:2, 13.14:2, 13.18:400, 19:400, 19.05:2, 19.15:2, 19.2:400, 24.85:400, 24.93:2, 25.03:2, "
    "25.1:400, 30:400";
constexpr const char* kAutomotiveBands =
    "1:2000, 20.5:2000, 21:40, 21.3:40, 21.8:2000, 44:2000, 45:40, 45.6:40, 46.5:2000, 115:2000, 117:40, 118:40, "
    "120:2000, 400:2000";
constexpr int kRecoveringMs = 3000;

const SimCase kSims[] = {
    {"RadiatedTable", App::Radiated, Kind::TableTest, "field", EutQuantity::Field, "80:40, 86:0.3, 91:0.3, 100:40"},
    {"RadiatedClosedLoop", App::Radiated, Kind::ClosedLoop, "field", EutQuantity::Field, "80:40, 88:4, 100:40"},
    {"ConductedTable", App::Conducted, Kind::TableTest, "voltage", EutQuantity::Voltage, "10:400, 18:2, 30:400"},
    {"AutomotiveBciTable", App::Automotive, Kind::TableTest, "current", EutQuantity::Current,
     "1:2000, 30:40, 400:2000"},
    {"RadiatedClosedLoopOnTheMultimeter", App::Radiated, Kind::ClosedLoop, "field", EutQuantity::Field,
     "80:40, 88:4, 100:40", Channel::Multimeter},
    {"AutomotiveBciTableRecovering", App::Automotive, Kind::TableTest, "current", EutQuantity::Current,
     kAutomotiveBands, Channel::CheckProgram, kRecoveringMs},
    {"RadiatedTableRecovering", App::Radiated, Kind::TableTest, "field", EutQuantity::Field, kRadiatedBands,
     Channel::CheckProgram, kRecoveringMs},
    {"ConductedTableRecovering", App::Conducted, Kind::TableTest, "voltage", EutQuantity::Voltage, kConductedBands,
     Channel::CheckProgram, kRecoveringMs},
};

constexpr double kFineDb = 0.5;
// What the threshold's quantity may lie off the curve beyond a fine step, dB (a closed loop's levelled
// reading lies that close to what reaches the EUT).
constexpr double kQuantitySlackDb = 0.3;

class SimulatedEut : public levellings::OnBench<SimCase> {
protected:
    // The run's one channel, as the row reads the EUT.
    ::testing::AssertionResult channelOf(Channel how, model::MonitorChannel& check) {
        testbench::TestBench& b = bench->testBench();
        if (how == Channel::Multimeter) return testsupport::multimeterChannel(b, check);
        check = testsupport::checkProgramChannel(b);
        return ::testing::AssertionSuccess();
    }
};

// What a test from a table gives the EUT at a point by its table: the test level (the automotive limit's at
// the frequency), as the run's settings hold it.
double tableTestLevel(App app, float mhz) {
    switch (app) {
        case App::Radiated: return store().RadSettings.TestLevel;
        case App::Conducted: return store().CondSettings.TestLevel;
        case App::Automotive: return model::LimitAt(store().LimitData, mhz);
    }
    return 0;
}

// A figure of the results file written with at most `decimals` decimals.
::testing::AssertionResult writtenTo(float figure, int decimals) {
    const QString text = model::resultNumber(figure);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0 || text.size() - point - 1 <= decimals) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "written \"" << text.toStdString() << "\", more than " << decimals
                                         << " decimals";
}

// The report's line of the NOGO point at `mhz` (empty: none).
QString nogoLineAt(const QStringList& lines, float mhz) {
    const QString at = QStringLiteral("EUT NOGO at ") + QString::number(mhz, 'f', 3) + QStringLiteral(" MHz,");
    for (const QString& l : lines)
        if (l.startsWith(at)) return l;
    return {};
}

// The rows of the PDF's table of NOGO points (pdftotext -layout: a row a line, beginning with its
// frequency), up to the next section.
QStringList pdfNogoRows(const QString& layout) {
    const qsizetype from = layout.indexOf(QStringLiteral("NOGO points\n"));
    if (from < 0) return {};
    QStringList rows;
    for (const QString& line : layout.mid(from).split(QLatin1Char('\n')).mid(1)) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("Level table"))) break;
        if (QRegularExpression(QStringLiteral("^\\d+(\\.\\d+)?\\s+-?\\d")).match(t).hasMatch()) rows << t.simplified();
    }
    return rows;
}

TEST_P(SimulatedEut, NogoExactlyWhereTheCurveLiesUnderAndEachThresholdWithinAFineStep) {
    const SimCase& c = GetParam();
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
    testbench::TestBench& b = bench->testBench();
    ASSERT_TRUE(b.set(QStringLiteral("eut.quantity"), QLatin1String(c.quantity)));
    ASSERT_TRUE(b.set(QStringLiteral("eut.susceptibility"), QLatin1String(c.curve)));
    // a recovery counts the run's clock: the bench's processes read it
    if (c.recoveryMs > 0) {
        ASSERT_TRUE(bench->benchOnRunClock());
    }
    ASSERT_TRUE(b.set(QStringLiteral("eut.recovery-ms"), QString::number(c.recoveryMs)));
    model::MonitorChannel check;
    ASSERT_TRUE(channelOf(c.channel, check));
    bench->monitoring.channels = {check};
    bench->monitoring.onNogo = model::OnNogo::ThresholdSearch;
    bench->monitoring.fineStepDb = kFineDb;
    bench->monitoring.recoveryMs = c.recoveryMs;
    ASSERT_TRUE(bench->start(c.kind, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    EXPECT_TRUE(bench->messages().filter(QStringLiteral("The EUT monitor")).isEmpty()) << boxes();

    // the results file the run left beside its report, read back
    const QString report = shell::lastRun().reportPath;
    ASSERT_FALSE(report.isEmpty()) << boxes();
    model::RunResults read;
    QString why;
    ASSERT_TRUE(model::readResultsFile(model::fileBesideReport(report, QStringLiteral("csv")), read, &why))
        << why.toStdString();
    ASSERT_EQ(read.points().size(), model::theResults().points().size());

    const testbench::BenchModel model = b.model();
    const QStringList commands = b.simulatorCommands();
    ASSERT_TRUE(b.config().eut);
    const testbench::FreqTable curve = b.config().eut->susceptibility;
    const QString unit = testbench::eutUnit(c.what);
    std::vector<model::ResultPoint> nogoRows;
    int go = 0;
    for (const model::ResultPoint& row : read.points()) {
        ASSERT_TRUE(row.eut) << row.freq << " MHz: a row without the EUT's verdict";
        const double reaching = testbench::eutExposure(model, c.what, row.freq, row.level);
        const double under = curve.at(row.freq);
        const bool over = reaching > under;
        EXPECT_EQ(row.eut->verdict, over ? QStringLiteral("NOGO") : QStringLiteral("GO"))
            << row.freq << " MHz: " << reaching << " against the curve's " << under;
        if (!over) {
            ++go;
            EXPECT_FALSE(row.eut->thresholdDbm) << row.freq << " MHz";
            continue;
        }
        nogoRows.push_back(row);
        ASSERT_TRUE(row.eut->thresholdDbm) << row.freq << " MHz";
        // at the threshold the EUT works; a fine step above it, it would not
        const double atThreshold = testbench::eutExposure(model, c.what, row.freq, *row.eut->thresholdDbm);
        EXPECT_LE(atThreshold, under * (1 + 1e-6)) << row.freq << " MHz";
        EXPECT_GT(testbench::eutExposure(model, c.what, row.freq, *row.eut->thresholdDbm + kFineDb + 0.05), under)
            << row.freq << " MHz: the threshold more than a fine step under the curve";
        ASSERT_TRUE(row.eut->thresholdBelowDb) << row.freq << " MHz";
        // as the generator was sent them: the frequency to the kHz, the levels to the tenth of a dB
        EXPECT_TRUE(writtenTo(row.freq, 3)) << "frequency";
        EXPECT_TRUE(writtenTo(*row.eut->thresholdDbm, 1)) << row.freq << " MHz: threshold";
        EXPECT_TRUE(writtenTo(*row.eut->thresholdBelowDb, 1)) << row.freq << " MHz: threshold below";
        EXPECT_NEAR(*row.eut->thresholdBelowDb, row.level - *row.eut->thresholdDbm, 0.06) << row.freq << " MHz";
        // the field at that frequency left at the threshold, the next point's level sent at the next one
        const std::optional<double> left = lastLevelAt(commands, row.freq);
        ASSERT_TRUE(left) << row.freq << " MHz";
        EXPECT_LE(*left, *row.eut->thresholdDbm + 0.05) << row.freq << " MHz: the field went back above the threshold";
        // the quantity the row records at its threshold: the point's own quantity (a closed loop's levelled
        // reading, a table's test level) scaled by the search's steps, against the curve's value there. A
        // table gives the EUT what its level gives on this bench, not exactly its test level: the table's
        // error at the point (what reaches the EUT over the test level) shifts the comparison.
        ASSERT_TRUE(row.eut->thresholdQuantity && row.eut->thresholdQuantity->value) << row.freq << " MHz";
        EXPECT_EQ(row.eut->thresholdQuantity->unit, unit) << row.freq << " MHz";
        EXPECT_EQ(row.eut->thresholdQuantity->name,
                  c.kind == Kind::ClosedLoop ? model::kThresholdRead : model::kThresholdScaled)
            << row.freq << " MHz: a closed loop's reading, a table's figure scaled from the table";
        const double quantity = *row.eut->thresholdQuantity->value;
        double errorDb = 0;
        if (c.kind == Kind::ClosedLoop) {
            const double levelled = quantity * std::pow(10.0, *row.eut->thresholdBelowDb / 20.0);
            EXPECT_NEAR(20 * std::log10(reaching / levelled), 0, kQuantitySlackDb)
                << row.freq << " MHz: the levelled " << levelled << " " << unit.toStdString() << " against "
                << reaching;
        } else {
            errorDb = 20 * std::log10(reaching / tableTestLevel(c.app, row.freq));
        }
        const double underCurveDb = 20 * std::log10(under / quantity) - errorDb;
        EXPECT_GE(underCurveDb, -kQuantitySlackDb)
            << row.freq << " MHz: threshold " << quantity << " " << unit.toStdString() << " over the curve's " << under
            << " (the table's error " << errorDb << " dB)";
        EXPECT_LE(underCurveDb, kFineDb + kQuantitySlackDb)
            << row.freq << " MHz: threshold " << quantity << " " << unit.toStdString()
            << " more than a fine step under the curve's " << under << " (the table's error " << errorDb << " dB)";
        if (c.channel == Channel::Multimeter) {
            ASSERT_EQ(row.eut->channels.size(), 1u);
            EXPECT_EQ(row.eut->channels[0].unit, QStringLiteral("V"));
            EXPECT_NEAR(row.eut->channels[0].value.value_or(-1), 0.4, 1e-3) << "the failing EUT's supply";
        }
    }
    EXPECT_GT(int(nogoRows.size()), 0) << "the curve's dip was never reached";
    EXPECT_GT(go, 0) << "no point passed";

    // the report: one NOGO line a NOGO point, giving its threshold
    QFile reportFile(report);
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromLatin1(reportFile.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    EXPECT_EQ(int(lines.filter(QRegularExpression(QStringLiteral("^EUT NOGO at "))).size()), int(nogoRows.size()));
    for (const model::ResultPoint& row : nogoRows) {
        const QString line = nogoLineAt(lines, row.freq);
        EXPECT_TRUE(line.contains(QStringLiteral("; threshold ") + QString::number(*row.eut->thresholdDbm, 'f', 1) +
                                  QStringLiteral(" dBm")))
            << row.freq << " MHz: \"" << line.toStdString() << "\"";
        EXPECT_EQ(line.contains(QStringLiteral(" scaled from the table)")), c.kind != Kind::ClosedLoop)
            << row.freq << " MHz: \"" << line.toStdString() << "\"";
        // a table's figure is kept as the line gives it: the results file and the report state one number
        if (c.kind == Kind::ClosedLoop) continue;
        const QRegularExpressionMatch scaled =
            QRegularExpression(QStringLiteral(", (\\S+) \\S+ scaled from the table\\)")).match(line);
        ASSERT_TRUE(scaled.hasMatch()) << line.toStdString();
        EXPECT_EQ(scaled.captured(1).toFloat(), *row.eut->thresholdQuantity->value)
            << row.freq << " MHz: the results file's "
            << model::resultNumber(*row.eut->thresholdQuantity->value).toStdString() << ", the report's \""
            << line.toStdString() << "\"";
    }

    // the PDF: the run's verdict, and the NOGO table a row a NOGO point with its threshold and quantity
    const QString pdf = shell::savePdfReportOf(report);
    ASSERT_FALSE(pdf.isEmpty());
    const QString layout = pdfreadback::tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"});
    EXPECT_TRUE(layout.simplified().contains(QStringLiteral("EUT behaviour %1 NOGO point").arg(nogoRows.size())))
        << layout.mid(layout.indexOf(QStringLiteral("EUT behaviour")), 300).toStdString();
    // the NOGO table's heading (its words wrapped in the column) names a table's figure as scaled from it
    const QString heading = layout.mid(layout.lastIndexOf(QStringLiteral("NOGO points\nFrequency")))
                                .section(QRegularExpression(QStringLiteral("\n\\s+\\d")), 0, 0)
                                .simplified();
    EXPECT_EQ(heading.contains(QStringLiteral("scaled")) && heading.contains(QStringLiteral("from the table")),
              c.kind != Kind::ClosedLoop)
        << heading.toStdString();
    const QStringList pdfRows = pdfNogoRows(layout);
    EXPECT_EQ(pdfRows.size(), qsizetype(nogoRows.size())) << pdfRows.join(QStringLiteral(" / ")).toStdString();
    for (const model::ResultPoint& row : nogoRows) {
        const QStringList cells = {
            model::resultNumber(row.freq), model::resultNumber(row.level), model::resultNumber(*row.eut->thresholdDbm),
            model::resultNumber(*row.eut->thresholdBelowDb), model::resultNumber(*row.eut->thresholdQuantity->value)};
        const QStringList at = pdfRows.filter(
            QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(cells[0]) + QLatin1Char(' ')));
        ASSERT_EQ(at.size(), 1) << row.freq << " MHz in " << pdfRows.join(QStringLiteral(" / ")).toStdString();
        const QStringList got = at.first().split(QLatin1Char(' '));
        for (const QString& cell : cells)
            EXPECT_TRUE(got.contains(cell)) << cell.toStdString() << " in " << at.first().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Tests, SimulatedEut, ::testing::ValuesIn(kSims),
                         [](const ::testing::TestParamInfo<SimCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::eut
