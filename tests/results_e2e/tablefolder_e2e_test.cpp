// Where a calibration writes its level table and what a test states of the calibration it used, on the
// simulated bench through the applications' windows. A second station made by copying a program folder
// calibrates into its own Calibrations folder (the settings keep a table folder inside the program folder
// relative to it), each of the three applications; a table folder inside another program folder is asked
// about before anything is written there (Cancel: nothing starts; No: this program's folder; Yes: that
// one). A test from a table copied after its calibration states the date the calibration was made, not
// the date of the copy. A table's name the settings cannot keep as it is (longer than their 50 letters, a
// letter outside Windows-1252) is refused with its reason where the window takes it: chosen at START, saved
// by the table editor, typed as the table's name or given in a calibration's "..." dialog; the test then runs
// on the table the settings named, never on another table their cut of the name would name. A multi-scan row
// runs on the table its dialog listed in Calibrations, never on the table folder's of its name.
#include "automotive/window/autodialogs.h"
#include "dialogs/multiscan.h"
#include "model/calhistory.h"
#include "model/leveltables.h"
#include "model/testsettings.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "shell/infodialog.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "testbench/fixture/testbench.h"
#include "tests/radiated_e2e/radbench.h"
#include "tests/results_e2e/tablebench.h"
#include "tests/runbenches/runbench.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <span>

#include <unistd.h>

#include <gtest/gtest.h>

namespace tarvo {
namespace {

using model::App;
using runbenches::RunBench;
using runbenches::RunKind;
using tablebench::holdsLevel;
using tablebench::levelsSent;
using tablebench::openMultiScanDialog;
using tablebench::sweepAsTheRow;
using tablebench::throughTableWords;

const QString kQuestion = QStringLiteral("is inside another program folder");

// A program folder copied as a lab makes a second station: every folder and file, the programs as hard
// links (they are not changed), the data copied.
bool copyProgramFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() && !entry.isSymLink()) {
            if (!copyProgramFolder(entry.filePath(), target)) return false;
            continue;
        }
        const bool program = entry.isExecutable() && ::link(QFile::encodeName(entry.filePath()).constData(),
                                                            QFile::encodeName(target).constData()) == 0;
        if (!program && !QFile::copy(entry.filePath(), target)) return false;
    }
    return true;
}

// Every file under `folder`, by its path below it, with its bytes.
using Files = QMap<QString, QByteArray>;
Files filesUnder(const QString& folder) {
    Files found;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        found.insert(QDir(folder).relativeFilePath(file), files::readFileWhole(file).value_or(QByteArray()));
    }
    return found;
}

// The files under `folder` are those of `before`, byte for byte; else the files written, added or gone.
::testing::AssertionResult unchangedUnder(const QString& folder, const Files& before) {
    const Files now = filesUnder(folder);
    QStringList changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!before.contains(it.key()) || before.value(it.key()) != it.value()) changed << it.key();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!now.contains(it.key())) changed << it.key() + QStringLiteral(" (gone)");
    if (changed.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "written in " << folder.toStdString() << ": "
                                         << changed.join(QStringLiteral(", ")).toStdString();
}

// The calibration's time a *.WHL report's first line gives ("... Date: 12-15-2026   Time: 08:17:03").
QDateTime reportTime(const QString& report) {
    static const QRegularExpression at(QStringLiteral("Date: (\\d\\d-\\d\\d-\\d{4}) +Time: (\\d\\d:\\d\\d:\\d\\d)"));
    const auto m = at.match(files::readTextLines(report).value(0));
    return m.hasMatch() ? QDateTime::fromString(m.captured(1) + QLatin1Char(' ') + m.captured(2),
                                                QStringLiteral("MM-dd-yyyy HH:mm:ss"))
                        : QDateTime();
}

class TableFolders : public ::testing::TestWithParam<App> {
protected:
    void SetUp() override {
        bench_ = runbenches::makeBench(GetParam());
        bench_->setUp();
        first_ = files::programFolder();
        ASSERT_TRUE(second_.isValid());
    }
    void TearDown() override {
        if (bench_) bench_->tearDown();
    }
    model::TestSettings& settings() const { return shell::settingsOf(GetParam()); }
    // The table the calibration makes, in a program folder.
    QString tableIn(const QString& folder) const {
        return folder + QLatin1Char('/') + bench_->writtenFile(RunKind::Calibration);
    }
    QString calibrationsOf(const QString& folder) const { return folder + QStringLiteral("/Calibrations"); }
    // The second station: the first's program folder copied, the program running from the copy. The
    // bench's one simulated generator publishes its state in the first folder, and the test moves the
    // probe in the first folder's bench file: the copy's meter programs read both there.
    void makeSecondStation() {
        testbench::TestBench& bench = bench_->testBench();
        ASSERT_TRUE(bench.set(QStringLiteral("generator.state"), bench.path(bench.config().statePath)));
        ASSERT_TRUE(copyProgramFolder(first_, second_.path()));
        const QString benchFile = second_.path() + QLatin1Char('/') + testbench::BenchFilePath;
        ASSERT_TRUE(QFile::remove(benchFile));
        ASSERT_TRUE(QFile::link(bench.benchFile(), benchFile));
        files::setProgramFolder(second_.path());
    }
    // The table folder the window's settings take from the program folder's default settings file, as the
    // program reads it at its start.
    QString storedTableFolder() const {
        model::TestSettings s;
        const QString file = files::programPath(model::defaultSettingsFile(GetParam()));
        EXPECT_EQ(model::readSettingsFile(GetParam(), file, s), model::SettingsRead::Ok) << file.toStdString();
        return s.TablePath.trimmed();
    }
    // The operator's calibration from the window, run to its end.
    ::testing::AssertionResult calibrate() {
        RunBench& b = *bench_;
        if (!b.begin(RunKind::Calibration))
            return ::testing::AssertionFailure() << "no start: " << b.messages().join(" | ").toStdString();
        if (!b.runToRest() || !b.idle())
            return ::testing::AssertionFailure() << "not at rest: " << b.messages().join(" | ").toStdString();
        return ::testing::AssertionSuccess();
    }
    int generatorCommands() const { return int(bench_->testBench().simulatorCommands().size()); }
    bool rfOnSince(int commands) const {
        return !bench_->testBench().simulatorCommands().mid(commands).filter(QStringLiteral("#SRFO ON")).isEmpty();
    }

    std::unique_ptr<RunBench> bench_;
    QString first_;
    QTemporaryDir second_;
};

// The first station calibrates: its settings keep "Calibrations\", and the calibration is recorded by its
// report's time. The folder copied to a second station: the copy's calibration writes its table, the
// previous table kept in History and the record of calibrations in the copy's Calibrations folder; the
// first station's Calibrations folder is untouched.
TEST_P(TableFolders, ACopiedProgramFolderCalibratesIntoItsOwnCalibrationsFolder) {
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Calibration));
    ASSERT_TRUE(calibrate());
    EXPECT_EQ(storedTableFolder(), QStringLiteral("Calibrations\\"));
    // the calibration recorded by the table's content, at its report's time
    const std::optional<model::CalibrationMade> made = model::calibrationOfTable(tableIn(first_));
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->when, reportTime(first_ + QStringLiteral("/Reports/") + made->report))
        << made->report.toStdString();

    makeSecondStation();
    const Files firstStation = filesUnder(calibrationsOf(first_));
    const QByteArray copied = files::readFileWhole(tableIn(second_.path())).value_or(QByteArray());
    ASSERT_FALSE(copied.isEmpty());
    model::setTableFolder(settings(), storedTableFolder());  // as the copy's program reads its settings
    ASSERT_TRUE(calibrate());
    EXPECT_EQ(b.messages().filter(kQuestion).size(), 0);
    EXPECT_TRUE(unchangedUnder(calibrationsOf(first_), firstStation)) << "the first station's tables untouched";
    ASSERT_TRUE(QFileInfo::exists(tableIn(second_.path())));
    EXPECT_TRUE(QFileInfo::exists(model::calibrationRecordPath(calibrationsOf(second_.path()))));
    const QStringList kept = QDir(calibrationsOf(second_.path()) + QStringLiteral("/History"))
                                 .entryList({QFileInfo(tableIn(first_)).completeBaseName() + QStringLiteral(" *")});
    ASSERT_EQ(kept.size(), 1) << "the copy's previous table kept in the copy's History: "
                              << filesUnder(calibrationsOf(second_.path())).keys().join(" | ").toStdString() << "\n"
                              << b.messages().join(" | ").toStdString();
    EXPECT_EQ(files::readFileWhole(calibrationsOf(second_.path()) + QStringLiteral("/History/") + kept.front()),
              copied);
    EXPECT_EQ(storedTableFolder(), QStringLiteral("Calibrations\\"));
}

// The second station's settings name the first station's table folder by its absolute path (a record
// written before the folder was copied): each calibration asks first. Cancel: nothing starts, nothing is
// written in either folder. No: the table is made in this program's folder, which becomes the table
// folder. Yes: in the other program's folder.
TEST_P(TableFolders, ATableFolderInAnotherProgramFolderIsAskedAboutFirst) {
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Calibration));
    makeSecondStation();
    const QString elsewhere = calibrationsOf(first_) + QLatin1Char('/');
    settings().TablePath.set(elsewhere);
    const Files firstStation = filesUnder(calibrationsOf(first_));
    Files secondStation = filesUnder(calibrationsOf(second_.path()));

    int commands = generatorCommands();
    b.boxes().whenText(kQuestion).answer(vbCancel).times(1);
    EXPECT_FALSE(b.begin(RunKind::Calibration));
    EXPECT_TRUE(b.idle());
    const QStringList asked = b.messages().filter(kQuestion);
    ASSERT_EQ(asked.size(), 1) << b.messages().join(" | ").toStdString();
    EXPECT_TRUE(asked.front().contains(QDir::toNativeSeparators(first_))) << asked.front().toStdString();
    EXPECT_TRUE(asked.front().contains(QDir::toNativeSeparators(second_.path()))) << asked.front().toStdString();
    EXPECT_FALSE(rfOnSince(commands));
    EXPECT_TRUE(unchangedUnder(calibrationsOf(first_), firstStation));
    EXPECT_TRUE(unchangedUnder(calibrationsOf(second_.path()), secondStation));
    EXPECT_EQ(settings().TablePath.trimmed(), elsewhere);

    b.boxes().whenText(kQuestion).answer(vbNo).times(1);
    ASSERT_TRUE(calibrate());
    EXPECT_EQ(b.messages().filter(kQuestion).size(), 2);
    EXPECT_TRUE(unchangedUnder(calibrationsOf(first_), firstStation))
        << "nothing written in the other program's folder";
    EXPECT_TRUE(QFileInfo::exists(tableIn(second_.path())));
    EXPECT_TRUE(QFileInfo::exists(model::calibrationRecordPath(calibrationsOf(second_.path()))));
    EXPECT_EQ(settings().TablePath.trimmed(), QStringLiteral("Calibrations\\"));

    settings().TablePath.set(elsewhere);
    secondStation = filesUnder(calibrationsOf(second_.path()));
    b.boxes().whenText(kQuestion).answer(vbYes).times(1);
    ASSERT_TRUE(calibrate());
    EXPECT_EQ(b.messages().filter(kQuestion).size(), 3);
    EXPECT_TRUE(unchangedUnder(calibrationsOf(second_.path()), secondStation));
    EXPECT_TRUE(QFileInfo::exists(tableIn(first_)));
    EXPECT_TRUE(QFileInfo::exists(model::calibrationRecordPath(calibrationsOf(first_))));
    EXPECT_EQ(settings().TablePath.trimmed(), elsewhere);
}

// The table folder the settings name is not there (a stick taken out, a share not mounted) while the
// Calibrations folder holds a table of the same name: a test's START says the folder is not there and the
// test does not start (RF never on, no report), and no table is taken from the Calibrations folder in its
// place.
TEST_P(TableFolders, ATestFromATableFolderThatIsNotThereIsToldAndTakesNoOtherTable) {
    RunBench& b = *bench_;
    const QString table = b.useStartFile(RunKind::Test);
    ASSERT_TRUE(b.open(RunKind::Test));
    ASSERT_TRUE(QFileInfo::exists(files::programPath(table))) << table.toStdString();
    QTemporaryDir stick;
    const QString gone = QFileInfo(stick.path()).canonicalFilePath() + QStringLiteral("/Tables/");
    settings().TablePath.set(gone);
    const int commands = generatorCommands();
    EXPECT_FALSE(b.begin(RunKind::Test));
    EXPECT_TRUE(b.idle());
    const QStringList said = b.messages().filter(QStringLiteral("is not there"));
    ASSERT_EQ(said.size(), 1) << b.messages().join(" | ").toStdString();
    EXPECT_TRUE(said.front().contains(QDir::toNativeSeparators(gone))) << said.front().toStdString();
    EXPECT_FALSE(rfOnSince(commands));
    EXPECT_FALSE(QFileInfo::exists(files::programPath(b.writtenFile(RunKind::Test)))) << "no report";
    EXPECT_EQ(settings().TablePath.trimmed(), gone);
}

// A calibration whose table folder is not there does not start: its box names the folder it cannot write its
// table in, and no table is made in the Calibrations folder in its place.
TEST_P(TableFolders, ACalibrationIntoATableFolderThatIsNotThereIsToldAndMakesNoOtherTable) {
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Calibration));
    QTemporaryDir stick;
    const QString gone = QFileInfo(stick.path()).canonicalFilePath() + QStringLiteral("/Tables");
    settings().TablePath.set(gone + QLatin1Char('/'));
    const Files calibrations = filesUnder(calibrationsOf(first_));
    const int commands = generatorCommands();
    EXPECT_FALSE(b.begin(RunKind::Calibration));
    EXPECT_TRUE(b.idle());
    const QStringList said = b.messages().filter(QStringLiteral("cannot be written"));
    ASSERT_EQ(said.size(), 1) << b.messages().join(" | ").toStdString();
    EXPECT_TRUE(said.front().contains(QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(gone))))
        << said.front().toStdString();
    EXPECT_FALSE(rfOnSince(commands));
    EXPECT_TRUE(unchangedUnder(calibrationsOf(first_), calibrations));
}

// A calibration the operator aborts mid-run makes the table of the points it measured (the conducted and
// automotive "_Aborted" table, the radiated table made anyway from the positions finished), but no
// calibration is entered in the record for it: the record stands as the finished calibration before it left
// it, and no table the abort wrote names a calibration that made it.
TEST_P(TableFolders, AnAbortedCalibrationIsNotRecorded) {
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Calibration));
    ASSERT_TRUE(calibrate());
    const QString record = model::calibrationRecordPath(calibrationsOf(first_));
    const QStringList recorded = files::readTextLines(record);
    ASSERT_EQ(recorded.size(), 2) << "the finished calibration recorded";
    const Files before = filesUnder(calibrationsOf(first_));

    ASSERT_TRUE(b.begin(RunKind::Calibration)) << b.messages().join(" | ").toStdString();
    ASSERT_TRUE(b.runToFault(RunKind::Calibration)) << b.messages().join(" | ").toStdString();
    b.abortByOperator(RunKind::Calibration);
    ASSERT_TRUE(b.runToRest() && b.idle()) << b.messages().join(" | ").toStdString();

    EXPECT_EQ(files::readTextLines(record), recorded);
    QStringList written;
    for (const QString& name : QDir(calibrationsOf(first_)).entryList(QDir::Files)) {
        const QString table = calibrationsOf(first_) + QLatin1Char('/') + name;
        if (before.value(name) == files::readFileWhole(table).value_or(QByteArray())) continue;
        written << name;
        EXPECT_FALSE(model::calibrationOfTable(table).has_value()) << name.toStdString() << " stated as calibrated";
    }
    EXPECT_EQ(written.size(), 1) << "the aborted calibration's table: " << written.join(" | ").toStdString() << "\n"
                                 << b.messages().join(" | ").toStdString();
}

// ---- a multi-scan row's table ----------------------------------------------------------------------------------

// A lab with a table folder per chamber: the settings' table folder is "Tables/Chamber B/", which holds a table
// of the row's name 15 dB over the one in Calibrations. The multi-scan dialog lists the rows' tables of
// Calibrations (the name once, none of the chamber's); the row chosen there runs on that table, no level sent
// over it. That table taken away, the row's table is not found (its box, RF never on) and the chamber's table
// of its name is not taken in its place.
TEST_P(TableFolders, AMultiScanRowRunsOnTheTableItsDialogListed) {
    RunBench& b = *bench_;
    const QString listed = files::programPath(b.useStartFile(RunKind::Test));
    ASSERT_TRUE(b.open(RunKind::Test));
    model::TestSettings& s = settings();
    const QString name = s.TableName.trimmed();
    ASSERT_EQ(QFileInfo(listed).completeBaseName(), name);
    const QString chamber = first_ + QStringLiteral("/Tables/Chamber B/");
    ASSERT_TRUE(QDir().mkpath(chamber));
    double highest = -1000;  // the listed table's highest level, dBm
    ASSERT_TRUE(throughTableWords(GetParam(), listed, [&highest](std::span<qint16> words) {
        for (qint16 w : words)
            if (holdsLevel(w)) highest = std::max(highest, w / 10.0);
    }));
    const QString chamberTable = chamber + QFileInfo(listed).fileName();
    ASSERT_TRUE(throughTableWords(
        GetParam(), listed,
        [](std::span<qint16> words) {
            for (qint16& w : words)
                if (holdsLevel(w)) w = qint16(w + 150);
        },
        chamberTable));
    const QString chamberOnly = QStringLiteral("Chamber only");
    ASSERT_TRUE(QFile::copy(chamberTable, chamber + chamberOnly + QLatin1Char('.') + QFileInfo(listed).suffix()));
    model::setTableFolder(s, chamber);
    ASSERT_EQ(model::tableFolderOf(s), chamber);

    s.StandardMode = -1;  // the test's levels from level tables: the dialog's table column in use
    sweepAsTheRow(GetParam(), s);
    setup::MultiScanDialog* dialog = openMultiScanDialog(b.form(), GetParam());
    ASSERT_NE(dialog, nullptr);
    auto* tables = dialog->combo(QStringLiteral("ComboTable"), 0);
    ASSERT_EQ(tables->items().count(name), 1) << tables->items().join(" | ").toStdString();
    EXPECT_FALSE(tables->items().contains(chamberOnly)) << "a table of the table folder is listed";
    tables->operatorSelect(int(tables->items().indexOf(name)));
    b.boxes().whenText(QStringLiteral("The settings file will be changed")).answer(vbNo);
    dialog->button(dialog->profile().closeName)->operatorClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_EQ(s.MsRowCount, 1) << b.messages().join(" | ").toStdString();
    ASSERT_EQ(s.MsTableName[0].trimmed(), name);
    s.MultiScan = -1;

    // the row's run: every level sent within the listed table's, none of the chamber's 15 dB more
    int commands = generatorCommands();
    ASSERT_TRUE(b.begin(RunKind::Test)) << b.messages().join(" | ").toStdString();
    ASSERT_TRUE(b.runToRest() && b.idle()) << b.messages().join(" | ").toStdString();
    EXPECT_EQ(b.messages().filter(QStringLiteral("Test Finished")).size(), 1) << b.messages().join(" | ").toStdString();
    const QList<double> sent = levelsSent(b.testBench().simulatorCommands(), commands);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_LE(*std::max_element(sent.begin(), sent.end()), highest + 0.05) << "the listed table's highest " << highest;

    // the listed table taken away: not found, never the chamber's of its name
    ASSERT_TRUE(QFile::remove(listed));
    const int boxes = int(b.messages().size());
    commands = generatorCommands();
    b.begin(RunKind::Test);
    ASSERT_TRUE(b.runToRest() && b.idle()) << b.messages().join(" | ").toStdString();
    EXPECT_EQ(b.messages().mid(boxes).filter(QStringLiteral("This TABLE cannot be found")).size(), 1)
        << b.messages().mid(boxes).join(" | ").toStdString();
    EXPECT_FALSE(rfOnSince(commands));
}

INSTANTIATE_TEST_SUITE_P(Applications, TableFolders, ::testing::Values(App::Radiated, App::Conducted, App::Automotive),
                         [](const auto& info) { return std::string(runbenches::appName(info.param)); });

// ---- a table's name the settings cannot keep ------------------------------------------------------------------

// Two tables of one 50-letter stem: the settings would keep the longer one's name as the shorter one's. And a
// name with a letter Windows-1252 has not, which they would keep with "?".
const QString kStem = QStringLiteral("Front face, horizontal, 80-1000 MHz, 1 kHz AM 80 %");
const QString kLonger = kStem + QStringLiteral(" 3 V-m");
const QString kPolish = QStringLiteral("Komora \u0141\u00f3d\u017a");

struct RefusedName {
    QString name;
    const char* reason;
};
const RefusedName kRefusedNames[] = {
    {kLonger, "it is 56 characters long in the settings file, which holds 50"},
    {kPolish, "Windows-1252, which has no \"\u0141\""},
};

class TableNames : public ::testing::TestWithParam<App> {
protected:
    void SetUp() override {
        ASSERT_EQ(kStem.size(), 50);
        bench_ = runbenches::makeBench(GetParam());
        bench_->setUp();
        const QString table = files::programPath(bench_->useStartFile(RunKind::Test));
        ASSERT_TRUE(bench_->open(RunKind::Test));
        kept_ = settings().TableName.trimmed();
        ASSERT_FALSE(kept_.isEmpty());
        // the short one of the stem is another table (15 dB more) the cut name would name
        extension_ = QLatin1Char('.') + QFileInfo(table).suffix();
        for (const QString& name : {kStem, kLonger, kPolish})
            ASSERT_TRUE(QFile::copy(table, tablePath(name))) << name.toStdString();
    }
    void TearDown() override {
        if (bench_) bench_->tearDown();
    }
    model::TestSettings& settings() const { return shell::settingsOf(GetParam()); }
    QString tablePath(const QString& name) const {
        return files::programPath(QStringLiteral("\\Calibrations")) + QLatin1Char('/') + name + extension_;
    }
    // The name was refused with its reason, once since `boxes` boxes, and the settings still name the table
    // they named.
    void expectRefused(const RefusedName& c, int boxes, const char* where) {
        const QStringList said = bench_->messages().mid(boxes).filter(
            QStringLiteral("The table name \"%1\" cannot be kept in the settings").arg(c.name));
        ASSERT_EQ(said.size(), 1) << where << ": " << bench_->messages().mid(boxes).join(" | ").toStdString();
        EXPECT_TRUE(said.front().contains(QString::fromUtf8(c.reason))) << where << ": " << said.front().toStdString();
        EXPECT_EQ(settings().TableName.trimmed(), kept_) << where;
    }
    bool rfOnSince(int commands) const {
        return !bench_->testBench().simulatorCommands().mid(commands).filter(QStringLiteral("#SRFO ON")).isEmpty();
    }

    std::unique_ptr<RunBench> bench_;
    QString kept_, extension_;
};

// START's "would you like to change it?" answered Yes and the table of each name chosen in the file dialog:
// refused with the reason, RF never on, the window usable, the table the settings named kept; the same when
// no table is named and START asks for one. A START that keeps the table then runs on that table.
TEST_P(TableNames, ATableChosenAtStartUnderANameTheSettingsCannotKeepIsRefused) {
    RunBench& b = *bench_;
    const int commands = int(b.testBench().simulatorCommands().size());
    const int names = int(std::size(kRefusedNames));
    b.boxes().whenText(QStringLiteral("would you like to change it?")).answer(vbYes).times(names);
    for (const RefusedName& c : kRefusedNames) {
        const int boxes = int(b.messages().size());
        b.boxes().queueFile(tablePath(c.name));
        b.begin(RunKind::Test);
        expectRefused(c, boxes, "chosen at START");
        EXPECT_TRUE(b.usable()) << b.messages().join(" | ").toStdString();
    }
    // with no table named START asks for one in the file dialog: a name refused there gives the window back too
    settings().TableName.set(QStringLiteral("None"));
    const int boxes = int(b.messages().size());
    b.boxes().queueFile(tablePath(kLonger));
    b.begin(RunKind::Test);
    EXPECT_EQ(b.messages().mid(boxes).filter(QStringLiteral("cannot be kept in the settings")).size(), 1)
        << b.messages().mid(boxes).join(" | ").toStdString();
    EXPECT_TRUE(b.usable()) << b.messages().join(" | ").toStdString();
    EXPECT_FALSE(rfOnSince(commands));
    settings().TableName.set(kept_);
    ASSERT_TRUE(b.begin(RunKind::Test)) << b.messages().join(" | ").toStdString();
    EXPECT_EQ(settings().TableName.trimmed(), kept_);
}

// The table editor's Save under each name: refused with the reason, no file written, the settings naming
// the table they named. The table's name typed for the table to make, or given in the calibration's "..."
// dialog: refused the same, where it is given.
TEST_P(TableNames, ATableSavedOrNamedUnderANameTheSettingsCannotKeepIsRefused) {
    RunBench& b = *bench_;
    for (const RefusedName& c : kRefusedNames) {
        ASSERT_TRUE(QFile::remove(tablePath(c.name)));
        int boxes = int(b.messages().size());
        b.boxes().queueFile(tablePath(c.name));
        b.form().runClick(QStringLiteral("cmdEditSave"));
        expectRefused(c, boxes, "saved");
        EXPECT_FALSE(QFileInfo::exists(tablePath(c.name))) << "written under the name refused";

        boxes = int(b.messages().size());
        forms::TextBox* name = b.form().textBox(QStringLiteral("tbMakeFile"));
        ASSERT_NE(name, nullptr);
        name->setText(c.name);
        b.form().runLostFocus(QStringLiteral("tbMakeFile"));
        expectRefused(c, boxes, "typed as the table's name");

        // given in the calibration's "..." save dialog: refused there, the name box as it was
        name->setText(kept_ + QStringLiteral("  "));
        boxes = int(b.messages().size());
        b.boxes().queueFile(tablePath(c.name));
        b.form().runClick(QStringLiteral("cmdMakeFile"));
        expectRefused(c, boxes, "given in the \"...\" dialog");
        EXPECT_EQ(name->text(), kept_ + QStringLiteral("  "));
    }
}

INSTANTIATE_TEST_SUITE_P(Applications, TableNames, ::testing::Values(App::Radiated, App::Conducted, App::Automotive),
                         [](const auto& info) { return std::string(runbenches::appName(info.param)); });

// ---- the calibration a test used ------------------------------------------------------------------------------

using CalibrationUsed = radiated::e2e::RadBench;

// A four-position calibration CALX from the window, its table copied 24 minutes later as CALY (the copy's
// file dated then), a test from CALY: the PDF states CALY by the date the calibration was made, with its
// report, not by the date of the copy.
TEST_F(CalibrationUsed, ATestFromACopiedTableStatesTheDateItsCalibrationWasMade) {
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    startFourPositionCalibration(QStringLiteral("CALX"));
    ASSERT_TRUE(runUntilIdle());
    const QStringList reports = QDir(path(QStringLiteral("Reports"))).entryList({QStringLiteral("CALX *.WHL")});
    ASSERT_EQ(reports.size(), 1) << messages().join(" | ").toStdString();
    const QDateTime made = reportTime(path(QStringLiteral("Reports/") + reports.front()));
    ASSERT_TRUE(made.isValid());

    ASSERT_TRUE(
        QFile::copy(path(QStringLiteral("Calibrations/CALX.FAC")), path(QStringLiteral("Calibrations/CALY.FAC"))));
    const QDateTime copied = made.addSecs(24 * 60);
    {
        QFile copy(path(QStringLiteral("Calibrations/CALY.FAC")));
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        ASSERT_TRUE(copy.setFileTime(copied, QFileDevice::FileModificationTime));
    }
    model::TestSettings& s = store().RadSettings;
    s.TableName.set(QStringLiteral("CALY"));
    s.StandardMode = -1;
    const int finished = count(QStringLiteral("Test Finished"));
    startKeepingTable();
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(count(QStringLiteral("Test Finished")), finished + 1) << messages().join(" | ").toStdString();

    const QString pdf = shell::savePdfReportOf(shell::lastRun().reportPath);
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    const QString minute = QStringLiteral("yyyy-MM-dd HH:mm");
    const QString stated = QStringLiteral("Calibration used CALY.FAC of ") + made.toString(minute);
    EXPECT_TRUE(text.contains(stated)) << stated.toStdString() << "\n" << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("its report ") + reports.front())) << text.left(2000).toStdString();
    EXPECT_FALSE(text.contains(copied.toString(minute))) << text.left(2000).toStdString();
}

}  // namespace
}  // namespace tarvo
