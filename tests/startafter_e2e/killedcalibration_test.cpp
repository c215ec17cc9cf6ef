// A calibration killed (SIGKILL, as a crash or a power cut ends the program) before its first point (its name
// typed into the window's name box, or the one the window proposed), mid-sweep, or once its table is written
// and before its end, then the program started again on what the kill left: the window opens on the lab's
// settings as they were before the calibration (their table and their modulation), with the calibration's
// table in their place only once it was written, and its next START offers that table, never one the
// calibration did not make, and no "Warning, the modulation is off."; the conducted test that follows runs
// with the lab's modulation and its PDF says so.
//
// The calibration runs in a process of its own (this program's DISABLED_ case, on a bench of its own whose
// programs outlive it); the next start is this process's window on its own bench, given the settings files
// and tables the killed program left.
//
// A calibration whose window is closed with its X (ClosedCalibration) leaves the lab's settings in the
// default settings file the same way.
#include "tests/runbenches/runbench.h"
#include "tests/support/killbeforerename.h"
#include "tests/support/wholerunbench.h"

#include "model/calhistory.h"
#include "model/displaysetting.h"
#include "model/testsettings.h"
#include "shell/infodialog.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "testbench/fixture/testbench.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace tarvo::runbenches {
namespace {

enum class Moment {
    BeforeFirstPoint,  // its START done (the settings saved), no point measured
    MidSweep,          // three points measured
    AfterTable,        // its table written, killed at the next file put in place in Reports
};

struct KillCase {
    const char* name;
    App app;
    Moment moment;
    // The table the next START offers ("Selected Calibration Table is ..."); empty: none ("No Calibration
    // Table selected").
    const char* offered;
    bool nextTest;  // the next test runs to its end: its report's modulation, its PDF's deviations
    // The calibration's name typed into the window's name box, which the operator then leaves (the window's
    // own focus events), before Start Cal; else the name the bench put in the box.
    bool typed = false;
};

// The table the lab's settings name before the calibration, and the one the calibration makes (the bench's).
const QString kLabTable = QStringLiteral("LAB");

constexpr const char* kHandoffVariable = "TARVO_KILLED_CALIBRATION_HANDOFF";

// The killed calibration's bench: its program folder, its exchange folder and its process group (which
// outlives the program: the case owns it).
struct KilledBench {
    QString folder, exchange;
    qint64 group = 0;
};

// A file of the program folder named as the program names it ("\Var\CondDefault.TSC"), as a relative path.
QString relativePath(const QString& programPath) {
    QString p = programPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
    return p;
}

// The entry of `folder` named `name` without regard to case, as the program finds its files.
QString entryNoCase(const QString& folder, const QString& name) {
    for (const QString& entry : QDir(folder).entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return QDir(folder).filePath(entry);
    return {};
}

class KilledCalibration : public WholeRunCases<KillCase> {
protected:
    void TearDown() override {
        if (killed_.group > 0) {
            ::kill(pid_t(-killed_.group), SIGKILL);
            for (int i = 0; i < 500 && !testbench::groupMembers(killed_.group).isEmpty(); ++i) QThread::msleep(10);
            QDir(QFileInfo(killed_.folder).absolutePath()).removeRecursively();
        }
        WholeRunCases<KillCase>::TearDown();
    }

    // The case's calibration in a process of its own, until it is killed.
    void calibrateUntilKilled() {
        const KillCase& c = GetParam();
        const QString handoff = dir_.filePath(QStringLiteral("bench"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kHandoffVariable), handoff);
        env.insert(QLatin1String(testsupport::kBenchOwnerVariable), QString::number(::getpid()));
        if (c.moment == Moment::AfterTable) {
            // armed by the calibration once its bench is laid out (the bench lays a table out under its name)
            env.insert(QStringLiteral("LD_PRELOAD"),
                       testsupport::preloadPath(QStringLiteral(TARVO_KILL_BEFORE_RENAME)));
            env.insert(QStringLiteral("TARVO_KILL_AFTER"), QStringLiteral("/not yet/"));
        }
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                      {QStringLiteral("--gtest_filter=*KilledCalibration.DISABLED_CalibratesUntilKilled/") +
                           QString::fromLatin1(c.name),
                       QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(program.waitForStarted());
        const bool ended = program.waitForFinished(240000);
        const QString told = QString::fromLocal8Bit(program.readAll());
        ASSERT_TRUE(ended) << "the calibration was never killed: " << told.toStdString();
        ASSERT_EQ(program.exitStatus(), QProcess::CrashExit) << told.toStdString();
        QFile in(handoff);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << told.toStdString();
        const QStringList lines = QString::fromLocal8Bit(in.readAll()).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 3);
        killed_ = {lines[0], lines[1], lines[2].toLongLong()};
    }

    // This bench's program folder given the settings file and the tables the killed program left (the
    // display settings, with the instruments chosen, stay this bench's).
    void takeWhatTheKillLeft() {
        const testbench::TestBench& mine = bench_->testBench();
        const QFileInfo settings(relativePath(model::defaultSettingsFile(GetParam().app)));
        const QString left = entryNoCase(QDir(killed_.folder).filePath(settings.path()), settings.fileName());
        ASSERT_FALSE(left.isEmpty()) << settings.filePath().toStdString();
        QFile::remove(entryNoCase(mine.path(settings.path()), settings.fileName()));
        ASSERT_TRUE(QFile::copy(left, mine.path(settings.filePath()))) << settings.filePath().toStdString();
        const QDir tables(QDir(killed_.folder).filePath(QStringLiteral("Calibrations")));
        QDir().mkpath(mine.path(QStringLiteral("Calibrations")));
        for (const QString& table : tables.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(tables.filePath(table), mine.path(QStringLiteral("Calibrations/") + table)));
    }

    QStringList told(qsizetype from = 0) const { return bench_->messages().mid(from); }

    QTemporaryDir dir_;
    KilledBench killed_;
};

// The calibration of a case below, in a process of its own: the lab's settings name the table LAB and
// modulate ("Int AM 1kHz", 80 %); the calibration makes the bench's table and is killed at the case's moment.
TEST_P(KilledCalibration, DISABLED_CalibratesUntilKilled) {
    const KillCase& c = GetParam();
    const QString handoff = qEnvironmentVariable(kHandoffVariable);
    ASSERT_FALSE(handoff.isEmpty()) << "run by KilledCalibration.TheNextStartHasTheLabsSettings";
    RunBench& b = *bench_;
    const QString madeHere = b.useStartFile(RunKind::Calibration);
    ASSERT_TRUE(b.open(RunKind::Calibration));
    // the bench laid out the table under the calibration's name: it is the lab's, under a name of its own
    const QString lab = QFileInfo(b.testBench().path(madeHere)).absolutePath() + QLatin1Char('/') + kLabTable +
                        QLatin1Char('.') + QFileInfo(madeHere).suffix();
    ASSERT_TRUE(QFile::rename(b.testBench().path(madeHere), lab));
    model::TestSettings& s = shell::settingsOf(c.app);
    s.TableName.set(kLabTable);
    s.ModIndex = 1;
    s.Depth = 80;
    const testbench::TestBench& t = b.testBench();
    QFile out(handoff + QStringLiteral(".part"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write((t.folder() + '\n' + t.exchangeFolder() + '\n' + QString::number(t.processGroup()) + '\n').toLocal8Bit());
    out.close();
    ASSERT_TRUE(QFile::rename(handoff + QStringLiteral(".part"), handoff));
    if (c.typed) {
        b.showCalibrationPanel();
        ASSERT_TRUE(b.typeTableName(QFileInfo(madeHere).completeBaseName()));
    }

    if (c.moment == Moment::AfterTable) {
        // killed at the first file put in Reports after the calibration's table
        qputenv("TARVO_KILL_AFTER", ('/' + b.writtenFile(RunKind::Calibration)).toLocal8Bit());
        qputenv("TARVO_KILL_BEFORE", "/Reports/");
    }
    ASSERT_TRUE(b.begin(RunKind::Calibration)) << b.messages().join(" | ").toStdString();
    switch (c.moment) {
        case Moment::BeforeFirstPoint:
            ASSERT_EQ(store().PointIndex, 0);
            std::raise(SIGKILL);
            break;
        case Moment::MidSweep:
            ASSERT_TRUE(b.runToPoint(3));
            ASSERT_FALSE(b.idle());
            std::raise(SIGKILL);
            break;
        case Moment::AfterTable:
            b.runToRest();  // killed at the rename the preload names
            break;
    }
    FAIL() << "not killed: " << b.messages().join(" | ").toStdString();
}

TEST_P(KilledCalibration, TheNextStartHasTheLabsSettings) {
    const KillCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(calibrateUntilKilled());
    EXPECT_EQ(QFileInfo::exists(QDir(killed_.folder).filePath(bench_->writtenFile(RunKind::Calibration))),
              c.moment == Moment::AfterTable)
        << "the calibration's table is written only at the last moment";
    ASSERT_NO_FATAL_FAILURE(takeWhatTheKillLeft());
    RunBench& b = *bench_;
    ASSERT_TRUE(b.reopen());
    const model::TestSettings& s = shell::settingsOf(c.app);
    const QString offered = QString::fromLatin1(c.offered);
    EXPECT_EQ(s.TableName.trimmed(), offered.isEmpty() ? QStringLiteral("None") : offered);
    EXPECT_EQ(s.ModIndex, 1) << "the lab's modulation";

    b.chooseTest();
    const qsizetype before = b.messages().size();
    b.begin(RunKind::Test);
    const QStringList next = told(before);
    if (offered.isEmpty()) {
        EXPECT_EQ(next.filter(QStringLiteral("No Calibration Table selected")).size(), 1)
            << next.join(" | ").toStdString();
    } else {
        const QString question = QStringLiteral("Selected Calibration Table is \"%1\"").arg(offered);
        EXPECT_EQ(next.filter(question).size(), 1) << next.join(" | ").toStdString();
        EXPECT_TRUE(QDir(b.testBench().path(QStringLiteral("Calibrations")))
                        .entryList({offered + QStringLiteral(".*")})
                        .size() == 1)
            << "the table offered is there";
    }
    EXPECT_EQ(next.filter(QStringLiteral("TABLE cannot be loaded")).size(), 0) << next.join(" | ").toStdString();
    EXPECT_EQ(next.filter(QStringLiteral("Warning, the modulation is off.")).size(), 0)
        << next.join(" | ").toStdString();
    if (!c.nextTest) return;

    // the test runs modulated as the lab set it, and its PDF states no deviation
    ASSERT_TRUE(b.runToRest() && b.idle()) << told(before).join(" | ").toStdString();
    QFile report(b.testBench().path(b.writtenFile(RunKind::Test)));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << report.fileName().toStdString();
    const QString text = QString::fromLatin1(report.readAll());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Modulation type:\\s+Int AM 1kHz"))))
        << text.left(2000).toStdString();
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "pdftotext is not installed";
    const QString pdf = shell::savePdfReportOf(shell::lastRun().reportPath);
    ASSERT_FALSE(pdf.isEmpty());
    const QString words = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    EXPECT_TRUE(words.contains(QStringLiteral("Deviations from the method none"))) << words.left(2500).toStdString();
}

const KillCase kCases[] = {
    {"RadiatedBeforeItsFirstPoint", App::Radiated, Moment::BeforeFirstPoint, "LAB", false},
    {"RadiatedMidSweep", App::Radiated, Moment::MidSweep, "LAB", false},
    // its table written and named in the settings at once: a finished constant-field calibration's table is no
    // test's, so the settings name none
    {"RadiatedAfterItsTable", App::Radiated, Moment::AfterTable, "", false},
    {"ConductedBeforeItsFirstPoint", App::Conducted, Moment::BeforeFirstPoint, "LAB", true},
    {"ConductedMidSweep", App::Conducted, Moment::MidSweep, "LAB", false},
    // killed between its table and its report, before the settings name the table
    {"ConductedAfterItsTable", App::Conducted, Moment::AfterTable, "LAB", false},
    {"AutomotiveBeforeItsFirstPoint", App::Automotive, Moment::BeforeFirstPoint, "LAB", false},
    {"AutomotiveMidSweep", App::Automotive, Moment::MidSweep, "LAB", false},
    {"AutomotiveAfterItsTable", App::Automotive, Moment::AfterTable, "LAB", false},
    // the name typed into the window's name box before Start Cal is the calibration's, never the lab's table
    {"RadiatedNamedInItsBoxBeforeItsFirstPoint", App::Radiated, Moment::BeforeFirstPoint, "LAB", false, true},
    {"ConductedNamedInItsBoxBeforeItsFirstPoint", App::Conducted, Moment::BeforeFirstPoint, "LAB", false, true},
    {"AutomotiveNamedInItsBoxBeforeItsFirstPoint", App::Automotive, Moment::BeforeFirstPoint, "LAB", false, true},
};

INSTANTIATE_TEST_SUITE_P(Windows, KilledCalibration, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A calibration whose window is closed with its X (the exit question answered yes) before its first point or
// mid-sweep: the default settings file the next start reads holds the lab's modulation and table, never the
// table the calibration did not make; the "_Aborted" table of the points measured, where the window keeps one,
// is the lab's only when the operator says so (Abort Cal's "Make a table anyway?"), and nobody is asked at
// the window's close.
struct ClosedCase {
    const char* name;
    App app;
    int points;         // measured before the close
    bool abortedTable;  // the window keeps the "_Aborted" table of the points measured
};

class ClosedCalibration : public WholeRunCases<ClosedCase> {};

TEST_P(ClosedCalibration, TheDefaultSettingsFileKeepsTheLabsSettings) {
    const ClosedCase& c = GetParam();
    RunBench& b = *bench_;
    const QString madeHere = b.useStartFile(RunKind::Calibration);
    ASSERT_TRUE(b.open(RunKind::Calibration));
    const QFileInfo made(b.testBench().path(madeHere));
    ASSERT_TRUE(QFile::rename(made.filePath(),
                              made.absolutePath() + QLatin1Char('/') + kLabTable + QLatin1Char('.') + made.suffix()));
    model::TestSettings& s = shell::settingsOf(c.app);
    s.TableName.set(kLabTable);
    s.ModIndex = 1;
    s.Depth = 80;
    ASSERT_TRUE(b.begin(RunKind::Calibration)) << b.messages().join(" | ").toStdString();
    if (c.points > 0) {
        ASSERT_TRUE(b.runToPoint(c.points));
    }
    ASSERT_FALSE(b.idle());
    ASSERT_TRUE(b.closeWindow()) << b.messages().join(" | ").toStdString();

    const QFileInfo file(relativePath(model::defaultSettingsFile(c.app)));
    const QString left = entryNoCase(b.testBench().path(file.path()), file.fileName());
    model::TestSettings kept;
    ASSERT_EQ(model::readSettingsFile(c.app, left, kept), model::SettingsRead::Ok) << left.toStdString();
    const QString calibrated = QFileInfo(b.writtenFile(RunKind::Calibration)).completeBaseName();
    EXPECT_EQ(kept.TableName.trimmed(), kLabTable) << "the calibration's own " << calibrated.toStdString();
    EXPECT_EQ(kept.ModIndex, 1) << "the lab's modulation";
    const QDir tables(made.absolutePath());
    EXPECT_EQ(tables.entryList({kLabTable + QStringLiteral(".*")}).size(), 1) << "the table named is there";
    EXPECT_EQ(tables.entryList({model::abortedTableName(calibrated) + QStringLiteral(".*")}).size(),
              c.abortedTable ? 1 : 0);
}

const ClosedCase kClosed[] = {
    {"RadiatedBeforeItsFirstPoint", App::Radiated, 0, false},     {"RadiatedMidSweep", App::Radiated, 3, false},
    {"ConductedBeforeItsFirstPoint", App::Conducted, 0, false},   {"ConductedMidSweep", App::Conducted, 3, true},
    {"AutomotiveBeforeItsFirstPoint", App::Automotive, 0, false}, {"AutomotiveMidSweep", App::Automotive, 3, true},
};

INSTANTIATE_TEST_SUITE_P(Windows, ClosedCalibration, ::testing::ValuesIn(kClosed),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::runbenches
