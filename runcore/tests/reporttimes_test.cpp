// The times a run's report states, each one figure read once off the program's clock, through the three
// applications on the simulated bench (the real windows offscreen, the real TarvoQ51 on the generator
// simulator, the bench's meter programs), the operator taking his time in the test-information dialog and
// at the boxes of the end:
// - a test's date and time, in its report's header, its facts and its PDF's "Date of test", are those of
//   the dialog's Done, not of its opening;
// - its elapsed time is one figure: its report's end line, the progress the chart shows (and the PDF draws)
//   and the end row of its results say the same, counted to the run's end, not to the answer of a box
//   after it; the end line's time is the end's;
// - a calibration's report (*.WHL) is named by the time the calibration ended, not by the time its last
//   box was answered.
#include "tests/runbenches/runbench.h"

#include "model/results.h"
#include "model/testfacts.h"
#include "platform/forms/clock.h"
#include "platform/forms/dialogs.h"
#include "runcore/runresults.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "tests/support/fieldatboxes.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace tarvo::runcore::testing {
namespace {

using runbenches::App;
using runbenches::appName;
using runbenches::RunBench;
using runbenches::RunKind;

constexpr qint64 kTypingMs = 25000;  // the operator fills the test's information in
constexpr qint64 kReadingMs = 8000;  // ... reads a box of the end
constexpr qint64 kAwayMs = 180000;   // ... comes back to the calibration's last box
constexpr int kEndToBoxS = 3;        // from RF off at a run's end (confirmed, modulation off) to its first box

QDateTime wallNow() { return QDateTime::fromMSecsSinceEpoch(Clock::instance().wallMs()); }
QString timeOfDay(const QDateTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

// Seconds of "1:02:05", "0:37" or "00:00:37"; -1 when it is none.
int secondsOf(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3) return -1;
    int seconds = 0;
    for (const QString& p : parts) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (!ok) return -1;
        seconds = seconds * 60 + n;
    }
    return seconds;
}

// The first capture of `pattern` in `text`, empty when it does not match.
QString captured(const QString& text, const QString& pattern) {
    return QRegularExpression(pattern).match(text).captured(1);
}

// The operator, in front of the bench's scripted boxes: a box whose text holds one of `texts` stands open
// `ms` of the clock before it is answered as the script answers it; the wall time the first of them opened.
class SlowReader : public testsupport::DialogsInFront {
public:
    SlowReader(ScriptedDialogs& answers, QStringList texts, qint64 ms)
        : DialogsInFront(answers), texts_(std::move(texts)), ms_(ms) {}
    QDateTime firstOpened() const { return first_; }

    int MsgBox(const QString& text, int style, const QString& title) override {
        const bool read = std::any_of(texts_.begin(), texts_.end(), [&](const QString& t) { return text.contains(t); });
        if (read) {
            if (!first_.isValid()) first_ = wallNow();
            Clock::instance().sleepMs(ms_);
        }
        return answers_.MsgBox(text, style, title);
    }

private:
    QStringList texts_;
    qint64 ms_;
    QDateTime first_;
};

class ReportTimes : public ::testing::TestWithParam<App> {
protected:
    void TearDown() override {
        reader_.reset();
        if (bench_) bench_->tearDown();
    }
    std::string shown() const { return bench_->messages().join(QStringLiteral(" | ")).toStdString(); }
    std::unique_ptr<RunBench> bench_;
    std::optional<SlowReader> reader_;
};

TEST_P(ReportTimes, ATestIsDatedAtItsDoneAndItsElapsedTimeIsOneFigureToItsEnd) {
    bench_ = runbenches::benchOfRun(GetParam(), RunKind::Test);
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Test));
    QDateTime opened, done;
    b.whileInformationOpen = [&] {
        opened = wallNow();
        Clock::instance().sleepMs(kTypingMs);
        done = wallNow();
    };
    b.boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
    reader_.emplace(b.boxes(),
                    QStringList{QStringLiteral("Would you like to save this sweep?"), QStringLiteral("Test Finished")},
                    kReadingMs);
    ASSERT_TRUE(b.begin(RunKind::Test)) << shown();
    ASSERT_TRUE(b.runToRest()) << shown();
    ASSERT_TRUE(b.idle()) << shown();
    ASSERT_TRUE(done.isValid()) << "no test-information dialog";
    const QDateTime firstEndBox = reader_->firstOpened();
    ASSERT_TRUE(firstEndBox.isValid()) << shown();
    const QString report = b.testBench().path(b.writtenFile(RunKind::Test));
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << report.toStdString();
    const QString text = QString::fromLatin1(file.readAll());

    // the date and time of the test: the Done's, in the header and in the facts
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nTime: ") + timeOfDay(done) + QStringLiteral("\r\n")))
        << "the header's time, the Done at " << timeOfDay(done).toStdString() << ", the dialog opened at "
        << timeOfDay(opened).toStdString() << ":\n"
        << text.left(300).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Date: ") + QLocale().toString(done.date(), QLocale::ShortFormat)));
    const model::TestFacts facts = model::readTestFacts(model::testFactsPath(report)).facts;
    EXPECT_EQ(facts.testDate, done.date().toString(Qt::ISODate));
    EXPECT_EQ(facts.testTime, timeOfDay(done)) << "the dialog opened at " << timeOfDay(opened).toStdString();

    // the end line: the time of the end (RF off, its confirmation a moment before the first box of the
    // end opens) and the elapsed time to it
    const QString endLine = captured(text, QStringLiteral("(End Test - Time: [^\r\n]*)"));
    ASSERT_FALSE(endLine.isEmpty()) << text.right(600).toStdString();
    const QString endTime = captured(endLine, QStringLiteral("Time: (\\d\\d:\\d\\d:\\d\\d) "));
    const int elapsed = secondsOf(captured(endLine, QStringLiteral("Elapsed Time: ([0-9:]+)")));
    const int beforeBox = QTime::fromString(endTime, QStringLiteral("HH:mm:ss")).secsTo(firstEndBox.time());
    EXPECT_TRUE(beforeBox >= 0 && beforeBox <= kEndToBoxS)
        << endLine.toStdString() << ", the end's first box at " << timeOfDay(firstEndBox).toStdString();
    const double toBox = done.msecsTo(firstEndBox) / 1000.0;
    EXPECT_TRUE(elapsed <= toBox + 0.5 && elapsed >= toBox - kEndToBoxS - 0.5)
        << endLine.toStdString() << ", the end's first box " << toBox << " s after the Done";

    // the progress the chart shows at the end (the picture the PDF draws): the same figure
    const QString progress = b.form().find(QStringLiteral("lbProgress"))->caption();
    EXPECT_EQ(secondsOf(captured(progress, QStringLiteral("elapsed ([0-9:]+)"))), elapsed)
        << "the chart's \"" << progress.toStdString() << "\", the report's " << endLine.toStdString();

    // the results' end row: at the end's time, its elapsed seconds the same figure
    model::RunResults read;
    ASSERT_TRUE(model::readResultsFile(model::fileBesideReport(report, QStringLiteral("csv")), read));
    const model::ResultEvent* end = nullptr;
    for (const model::ResultEvent& e : read.events())
        if (e.kind == QLatin1String("End")) end = &e;
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(timeOfDay(end->at.time), endTime);
    EXPECT_EQ(qRound(end->at.elapsedS), elapsed);

    // the PDF's first page dates the test at its Done
    if (!pdfreadback::havePoppler()) return;
    const QString pdf = shell::savePdfReportOf(report);
    ASSERT_FALSE(pdf.isEmpty());
    const QString firstPage =
        pdfreadback::tool(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), pdf, "-"})
            .simplified();
    EXPECT_TRUE(firstPage.contains(QStringLiteral("Date of test ") + done.date().toString(Qt::ISODate) +
                                   QLatin1Char(' ') + timeOfDay(done)))
        << firstPage.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Apps, ReportTimes, ::testing::Values(App::Radiated, App::Conducted, App::Automotive),
                         [](const ::testing::TestParamInfo<App>& i) { return std::string(appName(i.param)); });

// ---- the calibration's report ----------------------------------------------------------------------------

struct CalibrationCase {
    App app;
    const char* firstEndBox;  // the first box after the calibration's last point
};
void PrintTo(const CalibrationCase& c, std::ostream* os) { *os << appName(c.app); }

class CalibrationReportTime : public ::testing::TestWithParam<CalibrationCase> {
protected:
    void TearDown() override {
        watchResultPoints({});
        if (bench_) bench_->tearDown();
    }
    std::unique_ptr<RunBench> bench_;
};

// The operator answers the first box after the calibration's last point three minutes later: the report
// (and the table's history, which takes the same time) is named by the calibration's end, its last point.
TEST_P(CalibrationReportTime, IsTheTimeTheCalibrationEnded) {
    const CalibrationCase& c = GetParam();
    bench_ = runbenches::benchOfRun(c.app, RunKind::Calibration);
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Calibration));
    QDateTime lastPoint;
    watchResultPoints([&](const model::ResultPoint&) { lastPoint = wallNow(); });
    b.boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
    SlowReader reader(b.boxes(), {QLatin1String(c.firstEndBox)}, kAwayMs);
    ASSERT_TRUE(b.begin(RunKind::Calibration)) << b.messages().join(" | ").toStdString();
    ASSERT_TRUE(b.runToRest());
    ASSERT_TRUE(b.idle()) << b.messages().join(" | ").toStdString();
    const QDateTime boxOpened = reader.firstOpened();
    ASSERT_TRUE(boxOpened.isValid()) << b.messages().join(" | ").toStdString();
    const QString report = QFileInfo(shell::lastRun().reportPath).fileName();
    ASSERT_TRUE(report.endsWith(QLatin1String(".WHL"))) << report.toStdString();
    const QTime named = QTime::fromString(captured(report, QStringLiteral("(\\d\\d_\\d\\d_\\d\\d)\\.WHL$")),
                                          QStringLiteral("HH_mm_ss"));
    ASSERT_TRUE(named.isValid()) << report.toStdString();
    // between the last point and the first box of the end, to the second
    EXPECT_GE(lastPoint.time().secsTo(named), -1) << report.toStdString();
    EXPECT_LE(named.secsTo(boxOpened.time()), 60) << report.toStdString();
    EXPECT_GE(named.secsTo(boxOpened.time()), -1)
        << report.toStdString() << ", the box opened at " << timeOfDay(boxOpened).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Apps, CalibrationReportTime,
                         ::testing::Values(CalibrationCase{App::Radiated, "Test Finished"},
                                           CalibrationCase{App::Conducted, "Calibration Finished"},
                                           CalibrationCase{App::Automotive, "Would you like to save this sweep?"}),
                         [](const ::testing::TestParamInfo<CalibrationCase>& i) {
                             return std::string(appName(i.param.app));
                         });

}  // namespace
}  // namespace tarvo::runcore::testing
