// A re-test killed beside an earlier whole run of its title: the program runs a conducted test to its end,
// then the test again under its title, and is killed (SIGKILL) mid-run, or at the rename of the re-test's
// results after its last point; started again, it keeps the killed run's own points (a run appended to the
// report in the results its header names), found by what the files hold and never by how many points they have, whatever the earlier run's results hold (as many points or
// more), and leaves the earlier run's files as they were. The program is this test binary in a process of its
// own (KilledReTest.DISABLED_RunsTwiceUntilKilled), started again as TarvoFendra in its folder.
#include "model/results.h"
#include "model/testending.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/forms/clock.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "testbench/fixture/testbench.h"
#include "tests/retest_e2e/runparts.h"
#include "tests/runbenches/runbench.h"
#include "tests/support/killbeforerename.h"
#include "tests/support/wholerunbench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>
#include <csignal>

#include <gtest/gtest.h>

namespace tarvo::runbenches {
namespace {

constexpr const char* kHandoffVariable = "TARVO_RETEST_HANDOFF";
// Set: the re-test's question is answered Yes (the old report started anew), else No (kept, the run appended).
constexpr const char* kStartsAnewVariable = "TARVO_RETEST_STARTS_ANEW";
// Set: the re-test runs to its end after the handoff (killed at a rename by the preload).
constexpr const char* kToItsEndVariable = "TARVO_RETEST_TO_ITS_END";

const QString kTitle = QStringLiteral("Conducted run");  // the conducted bench's title

enum class Moment { MidRun, AtItsResultsRename };
struct KilledCase {
    bool startsAnew;
    Moment moment;
    const char* name;
};

// The program: a test to its end, then the test again under its title, the question answered as the row says;
// the bench handed over once the re-test is mid-run, then it waits to be killed.
TEST(KilledReTest, DISABLED_RunsTwiceUntilKilled) {
    const QString handoff = qEnvironmentVariable(kHandoffVariable);
    ASSERT_FALSE(handoff.isEmpty()) << "run by KilledReTest.KeepsTheKilledRunsOwnPoints";
    std::unique_ptr<RunBench> bench = makeBench(App::Conducted);
    bench->setUp();
    ASSERT_TRUE(bench->open(RunKind::Test));
    ASSERT_TRUE(bench->begin(RunKind::Test));
    ASSERT_TRUE(bench->runToRest() && bench->idle());
    const QDateTime firstEnded = model::theResults().events().back().at.time;
    Clock::instance().sleepMs(2000);  // the lab's pause before the re-test
    bench->boxes()
        .whenText(QStringLiteral("Would you like to cancel the old file?"))
        .answer(qEnvironmentVariableIsSet(kStartsAnewVariable) ? vbYes : vbNo);
    ASSERT_TRUE(bench->begin(RunKind::Test));
    const bool toItsEnd = qEnvironmentVariableIsSet(kToItsEndVariable);
    if (!toItsEnd) {
        ASSERT_TRUE(bench->runUntil([&] { return retest::measuredSince(firstEnded, 3); }) && !bench->idle());
    }
    const testbench::TestBench& b = bench->testBench();
    QFile out(handoff + QStringLiteral(".part"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write((b.folder() + '\n' + QString::number(b.processGroup()) + '\n').toLocal8Bit());
    out.close();
    ASSERT_TRUE(QFile::rename(handoff + QStringLiteral(".part"), handoff));
    if (toItsEnd) bench->runToRest();  // killed at the rename the preload names
    for (;;) QThread::sleep(1);        // killed here, mid-run
}

class KilledReTest : public ::testing::TestWithParam<KilledCase> {
protected:
    void TearDown() override {
        if (group_ <= 0) return;
        ::kill(pid_t(-group_), SIGKILL);  // the bench the program left
        for (int i = 0; i < 500 && !testbench::groupMembers(group_).isEmpty(); ++i) QThread::msleep(10);
        QDir(QFileInfo(folder_).absolutePath()).removeRecursively();
    }
    QDir reports() const { return QDir(folder_ + QStringLiteral("/Reports")); }
    QString report(const QString& name) const { return reports().filePath(name); }
    QStringList named(const QString& pattern) const {
        return reports().entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    }

    // The program of the row in a process of its own, until its handoff.
    void startRunUntilKilled(QProcess& program, QTemporaryDir& dir, const QProcessEnvironment& more) {
        const QString handoff = dir.filePath(QStringLiteral("bench"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : more.keys()) env.insert(name, more.value(name));
        env.insert(QLatin1String(kHandoffVariable), handoff);
        env.insert(QLatin1String(testsupport::kBenchOwnerVariable), QString::number(::getpid()));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                      {QStringLiteral("--gtest_filter=KilledReTest.DISABLED_RunsTwiceUntilKilled"),
                       QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(program.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(handoff) && program.state() == QProcess::Running && waited.elapsed() < 300000)
            program.waitForFinished(100);
        ASSERT_TRUE(QFileInfo::exists(handoff)) << "the re-test did not get on: " << program.readAll().toStdString();
        QFile in(handoff);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLocal8Bit(in.readAll()).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 2);
        folder_ = lines[0];
        group_ = lines[1].toLongLong();
    }

    // TarvoFendra started again in the killed program's folder, offscreen, until its standard error tells
    // `what`, or names the journal `journal` (a start that kept nothing of it), or a minute has passed; what it
    // told.
    QString startAgain(const QString& what, const QString& journal) {
        const QString tarvo = folder_ + QStringLiteral("/TarvoFendra");
        QFile::copy(QStringLiteral(TARVO_PROGRAM_DIR "/TarvoFendra"), tarvo);
        QFile::setPermissions(tarvo, QFile::permissions(tarvo) | QFileDevice::ExeOwner);
        QProcess next;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        next.setProcessEnvironment(env);
        next.setWorkingDirectory(folder_);
        next.start(tarvo, {});
        QString told;
        if (!next.waitForStarted(10000)) return told;
        QElapsedTimer waited;
        waited.start();
        const QString named = QDir::toNativeSeparators(journal);
        while (!told.contains(what) && !told.contains(named) && next.state() == QProcess::Running &&
               waited.elapsed() < 60000) {
            next.waitForReadyRead(100);
            told += QString::fromLocal8Bit(next.readAllStandardError());
        }
        told += QString::fromLocal8Bit(next.readAllStandardError());
        next.kill();
        next.waitForFinished(5000);
        return told;
    }

    QString folder_;
    qint64 group_ = 0;
};

TEST_P(KilledReTest, KeepsTheKilledRunsOwnPoints) {
    const KilledCase& c = GetParam();
    QProcessEnvironment more;
    if (c.startsAnew) more.insert(QLatin1String(kStartsAnewVariable), QStringLiteral("1"));
    // the re-test's own files: its report's when it starts the report anew, else those of the run appended
    const QString own = c.startsAnew ? kTitle : kTitle + QStringLiteral(" run 2");
    if (c.moment == Moment::AtItsResultsRename) {
        more.insert(QLatin1String(kToItsEndVariable), QStringLiteral("1"));
        more.insert(QStringLiteral("LD_PRELOAD"), testsupport::preloadPath(QStringLiteral(TARVO_KILL_BEFORE_RENAME)));
        more.insert(QStringLiteral("TARVO_KILL_BEFORE"), QLatin1Char('/') + own + QStringLiteral(".csv"));
    }
    QTemporaryDir dir;
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(startRunUntilKilled(program, dir, more));

    // the earlier whole run's results, with more points than the re-test has measured
    const QString earlier = report(kTitle + QStringLiteral(".csv"));
    const std::optional<QByteArray> earlierBytes = files::readFileWhole(earlier);
    ASSERT_TRUE(earlierBytes);
    model::RunResults earlierRun;
    ASSERT_TRUE(model::readResultsFile(earlier, earlierRun));
    const std::optional<QByteArray> earlierFacts = files::readFileWhole(report(kTitle + QStringLiteral(".facts")));

    if (c.moment == Moment::MidRun) program.kill();
    ASSERT_TRUE(program.waitForFinished(120000)) << "not killed at the rename of its results";
    ASSERT_EQ(program.exitStatus(), QProcess::CrashExit) << program.readAll().toStdString();
    const QString reportPath = report(kTitle + QStringLiteral(".txt"));
    const std::optional<QByteArray> reportBefore = files::readFileWhole(reportPath);
    ASSERT_TRUE(reportBefore);
    ASSERT_EQ(named(QStringLiteral("*.journal")), QStringList{own + QStringLiteral(".journal")});
    const QString journal = report(own + QStringLiteral(".journal"));
    model::RunResults measured;
    ASSERT_TRUE(model::parseResultsJournal(*files::readFileWhole(journal), measured));
    ASSERT_FALSE(measured.points().empty());
    ASSERT_GE(earlierRun.points().size(), measured.points().size());

    if (c.moment == Moment::AtItsResultsRename) {
        const QStringList left = named(QLatin1Char('.') + own + QStringLiteral(".csv.tmp-*"));
        ASSERT_EQ(left.size(), 1) << "the kill left no whole results";
        const QByteArray whole = *files::readFileWhole(report(left.first()));
        const QString told = startAgain(QStringLiteral("put in place"), journal);
        EXPECT_TRUE(told.contains(QStringLiteral("%1: the whole results a write left as its temporary are put in place")
                                      .arg(QDir::toNativeSeparators(report(own + QStringLiteral(".csv"))))))
            << told.toStdString();
        EXPECT_EQ(files::readFileWhole(report(own + QStringLiteral(".csv"))), std::optional<QByteArray>(whole));
        EXPECT_EQ(named(QStringLiteral("*.journal")), QStringList()) << told.toStdString();
        EXPECT_EQ(named(QStringLiteral("* partial results *")), QStringList()) << "the run's points kept twice";
    } else {
        const QString keptLine =
            QStringLiteral(
                "the run \"%1\" stopped before its end: the %2 points it measured are kept as its partial "
                "results ")
                .arg(own)
                .arg(measured.points().size());
        const QString told = startAgain(keptLine, journal);
        // a run appended to the report keeps its points in the results its header names
        const QStringList kept =
            c.startsAnew ? named(own + QStringLiteral(" partial results *.csv")) : named(own + QStringLiteral(".csv"));
        ASSERT_EQ(kept.size(), 1) << told.toStdString();
        EXPECT_EQ(named(QStringLiteral("* partial results *")), c.startsAnew ? kept : QStringList())
            << "the run's points kept twice";
        EXPECT_TRUE(told.contains(keptLine + QDir::toNativeSeparators(report(kept.first())))) << told.toStdString();
        model::RunResults read;
        ASSERT_TRUE(model::readResultsFile(report(kept.first()), read));
        EXPECT_EQ(read.points(), measured.points());
        EXPECT_TRUE(model::holdsEveryEntry(read, measured));
        EXPECT_EQ(named(QStringLiteral("*.journal")), QStringList());
        // the report's last run closed as an abort closes it, what was before it as it was
        const QByteArray now = *files::readFileWhole(reportPath);
        EXPECT_TRUE(now.startsWith(*reportBefore));
        const QString at = QString::number(double(measured.points().back().freq), 'f', 3) + QStringLiteral(" MHz");
        EXPECT_TRUE(model::reportEndOf(QString::fromLatin1(now))
                        .how.startsWith(QStringLiteral("Test stopped before its end at ") + at))
            << now.toStdString();
        // every file the report names is there
        static const QRegularExpression file(QStringLiteral("its (?:partial )?(?:results|facts) \"([^\"]+)\""));
        for (auto it = file.globalMatch(QString::fromLatin1(now)); it.hasNext();) {
            const QString name = it.next().captured(1);
            EXPECT_TRUE(QFileInfo(report(name)).isFile()) << name.toStdString() << " named, not there";
        }
    }
    // the earlier run's results as it left them (and its facts, when the re-test kept its report)
    EXPECT_EQ(files::readFileWhole(earlier), earlierBytes);
    if (!c.startsAnew) {
        EXPECT_EQ(files::readFileWhole(report(kTitle + QStringLiteral(".facts"))), earlierFacts);
    }

    // the report's PDF, made after the start: each run's part says how that run ended
    if (c.startsAnew || !pdfreadback::havePoppler()) return;
    testsupport::ensureApplication();
    files::setProgramFolder(folder_);
    const QString pdf = shell::savePdfReportOf(reportPath);
    ASSERT_FALSE(pdf.isEmpty());
    const QStringList parts = retest::runPartsOf(pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, "-"}), 2);
    ASSERT_EQ(parts.size(), 2);
    const bool killedMidRun = c.moment == Moment::MidRun;
    EXPECT_FALSE(parts[0].simplified().contains(QStringLiteral("How the test ended")));
    EXPECT_EQ(parts[1].simplified().contains(QStringLiteral("How the test ended Test stopped before its end at ")),
              killedMidRun)
        << parts[1].toStdString();
    EXPECT_EQ(
        retest::resultRowsIn(
            retest::runPartsOf(pdfreadback::tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"}), 2)
                .value(1)),
        int(measured.points().size()));
}

const KilledCase kKilledCases[] = {
    {false, Moment::MidRun, "AppendedMidRun"},
    {false, Moment::AtItsResultsRename, "AppendedAtItsResultsRename"},
    {true, Moment::MidRun, "StartedAnewMidRun"},
};

INSTANTIATE_TEST_SUITE_P(Killed, KilledReTest, ::testing::ValuesIn(kKilledCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::runbenches
