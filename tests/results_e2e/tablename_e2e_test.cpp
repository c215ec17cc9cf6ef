// A level table's name is one file, on the simulated bench through the windows of the three applications.
// A calibration named with its table's extension ("MATRIX.FAC", as a lab types it) makes the table of the
// name without it, over the older table of that name, and the next test runs on it: every level it sends is
// the new table's, and its facts name that file and the calibration that made it. Two files that one name
// answers ("tabc_10.fct" beside "tabc_10.FCT") are refused with one box naming both wherever the name is
// kept, chosen, saved or calibrated under: RF never on, neither file touched, the settings' table as it was.
// A name typed into a calibration's name box (the box left by the window's own focus events) is the
// calibration's: aborted before its first point, START offers the lab's table and sends its levels, never the
// table not made nor the older table of the name. A calibration beside its table's case twin ("MATRIX.FAC"
// and "matrix.fac") writes the file of its exact name, and the next test runs on it. A table's name chosen in
// START's table dialog and the same name written as a plan step's Table are read by one rule in the three
// applications: the table loaded (every level sent its own) or one refusal, the plan naming a table not there.
#include "model/calhistory.h"
#include "model/leveltables.h"
#include "model/results.h"
#include "model/testfacts.h"
#include "model/testplan.h"
#include "model/testsettings.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "shell/infodialog.h"
#include "shell/plan/planrunner.h"
#include "tests/results_e2e/tablebench.h"
#include "tests/runbenches/runbench.h"
#include "windows/settingsfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cmath>
#include <functional>
#include <span>

#include <gtest/gtest.h>

namespace tarvo {
namespace {

using model::App;
using runbenches::RunBench;
using runbenches::RunKind;

// A table's level at a frequency, dBm; NaN where the table has none.
using TableLevels = std::function<double(float mhz)>;

template <class Table, class Words>
TableLevels levelsOf(const Table& table, const Words& words) {
    const model::TableGrid grid = model::gridOf(table);
    return [grid, words](float mhz) {
        if (mhz < grid.Start * 0.9999f || mhz > grid.Stop * 1.0001f) return double(NAN);
        const qint16 word = words[std::size_t(grid.indexOf(mhz))];
        return model::tableWordEmpty(word) ? double(NAN) : model::tableWordLevel(word) / 10.0;
    };
}

// The levels of the application's table at `path`, shifted by `shiftDb` and written back when it is not 0;
// empty when the table cannot be read (or written).
TableLevels throughTable(App app, const QString& path, double shiftDb = 0) {
    const QFileInfo file(path);
    auto use = [&](auto& table, auto& words, bool read, auto save) -> TableLevels {
        if (!read) return {};
        if (shiftDb == 0) return levelsOf(table, words);
        for (qint16& w : words)
            if (!model::tableWordEmpty(w)) w = model::encodeTableWord(model::tableWordLevel(w) / 10.0 + shiftDb);
        return save(path, table) ? levelsOf(table, words) : TableLevels();
    };
    switch (app) {
        case App::Radiated: {
            model::RadTable t;
            return use(t, t.Words, model::RadReadTableFile(path, t),
                       [](const QString& p, const model::RadTable& x) { return model::RadSaveTableFile(p, x); });
        }
        case App::Conducted: {
            model::CondTable t;
            return use(t, t.Levels, model::CondReadTableFile(file.path(), file.fileName(), t),
                       [](const QString& p, const model::CondTable& x) { return model::CondSaveTableFile(p, x); });
        }
        case App::Automotive: {
            auto t = std::make_unique<model::AutoTable>();
            return use(*t, t->Levels, model::AutoReadTableFile(file.path(), file.fileName(), *t),
                       [](const QString& p, const model::AutoTable& x) { return model::AutoSaveTableFile(p, x); });
        }
    }
    return {};
}

// The table files of a folder (its own files, not its History) with their bytes.
using Files = QMap<QString, QByteArray>;
Files tablesIn(const QString& folder) {
    Files found;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        const QString suffix = QFileInfo(name).suffix().toUpper();
        if (std::find(std::begin(model::TableExts), std::end(model::TableExts), suffix) == std::end(model::TableExts))
            continue;
        found.insert(name, files::readFileWhole(folder + QLatin1Char('/') + name).value_or(QByteArray()));
    }
    return found;
}
// The files of `now` that `before` lacked or held otherwise.
QStringList writtenSince(const Files& before, const Files& now) {
    QStringList written;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (before.value(it.key()) != it.value()) written << it.key();
    return written;
}

QString calibrations() { return files::programPath(QStringLiteral("\\Calibrations")); }

struct Calibrated {
    const char* name;
    App app;
    bool constantPower;  // a radiated calibration by the constant-power method
    bool keepsName;      // the calibration leaves its table named in the settings (else "None")
};

App appOf(App app) { return app; }
template <class Case>
App appOf(const Case& c) {
    return c.app;
}

// A table of cases, each on a fresh bench of its application.
template <class Param>
class TableNameBench : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        bench_ = runbenches::makeBench(app());
        bench_->setUp();
    }
    void TearDown() override {
        if (bench_) bench_->tearDown();
    }
    App app() const { return appOf(this->GetParam()); }
    model::TestSettings& settings() const { return shell::settingsOf(app()); }
    int commands() const { return int(bench_->testBench().simulatorCommands().size()); }
    bool rfOnSince(int commands) const {
        return !bench_->testBench().simulatorCommands().mid(commands).filter(QStringLiteral("#SRFO ON")).isEmpty();
    }
    std::string boxes(int from = 0) const { return bench_->messages().mid(from).join(" | ").toStdString(); }
    // Every point of the test just run went out at `levels` of its frequency, the levels of table `which`.
    void expectTestRanOn(const TableLevels& levels, const char* which) const {
        model::RunResults results;
        const QString report = files::programPath(bench_->writtenFile(RunKind::Test));
        ASSERT_TRUE(model::readResultsFile(model::fileBesideReport(report, QStringLiteral("csv")), results)) << boxes();
        ASSERT_FALSE(results.points().empty());
        for (const model::ResultPoint& p : results.points()) {
            ASSERT_FALSE(std::isnan(levels(p.freq))) << p.freq << " MHz: " << which << " has no level there";
            EXPECT_NEAR(p.level, levels(p.freq), 0.05) << p.freq << " MHz: " << which << "'s level";
        }
    }

    std::unique_ptr<RunBench> bench_;
};

// ---- a calibration named with its extension ------------------------------------------------------------------

using ACalibrationNamedWithItsExtension = TableNameBench<Calibrated>;

// The bench's calibration of its table, named "<name>.<EXT>" in the table-name box as the operator types it
// (its "..." dialog proposing "<name>.<Ext>", the extension once), the older table of the name present with
// every level 12 dB under the bench's. The calibration writes the table of the name (its overwrite question
// answered yes) and keeps no table of the name with the extension twice; the settings name it without its
// extension. The test that follows takes it (kept at START where the calibration leaves its name in the
// settings, else chosen at START by the name as typed): every level it sent is the new table's at its
// frequency, and its facts name the file, the calibration that made it and that calibration's report.
TEST_P(ACalibrationNamedWithItsExtension, MakesTheTableTheNextTestRunsOnAndItsFactsName) {
    RunBench& b = *bench_;
    const QString oldTable = files::programPath(b.useStartFile(RunKind::Calibration));
    ASSERT_TRUE(b.open(RunKind::Calibration));
    if (GetParam().constantPower) settings().CalMethod = 0;
    const App app = this->app();
    const QFileInfo oldFile(oldTable);
    const QString name = oldFile.completeBaseName();
    const QString typed = oldFile.fileName();  // "MATRIX.FAC"
    const TableLevels old = throughTable(app, oldTable, -12);
    ASSERT_TRUE(old) << oldTable.toStdString();
    const Files before = tablesIn(calibrations());

    // the operator opens the calibration panel (the table tab, "Make automatic table", where a window proposes
    // a name), types the table's name with its extension and presses Start Cal
    Form& w = b.form();
    w.tabStrip(QStringLiteral("SSTMain"))->setTab(0);
    w.option(QStringLiteral("optTable"), 1)->setValue(true);
    w.runClick(QStringLiteral("optTable"), 1);
    forms::TextBox* box = w.textBox(QStringLiteral("tbMakeFile"));
    ASSERT_NE(box, nullptr);
    box->setText(typed);
    w.runLostFocus(QStringLiteral("tbMakeFile"));
    // its "..." dialog (cancelled) proposes the table Start Cal makes: the name with the extension once
    b.boxes().whenTitle(QStringLiteral("Save FILE TABLE as")).cancel().times(1);
    b.boxes().whenText(QStringLiteral("No File table name selected")).answer(vbOK).times(1);
    w.runClick(QStringLiteral("cmdMakeFile"));
    ASSERT_FALSE(b.boxes().recordsOf(QStringLiteral("Save")).isEmpty()) << boxes();
    EXPECT_EQ(b.boxes().recordsOf(QStringLiteral("Save")).last().defaultText.toUpper(), typed.toUpper());
    EXPECT_EQ(box->text(), typed);
    b.boxes().whenText(QStringLiteral("allready exists")).answer(app == App::Automotive ? vbYes : vbOK);
    w.runClick(QStringLiteral("cmdMakeExec"));
    ASSERT_FALSE(b.idle()) << boxes();
    ASSERT_TRUE(b.runToRest() && b.idle()) << boxes();

    const QStringList written = writtenSince(before, tablesIn(calibrations()));
    ASSERT_EQ(written.size(), 1) << written.join(" | ").toStdString() << "\n" << boxes();
    EXPECT_EQ(written.front(), typed) << "the table of the name without its extension";
    const TableLevels made = throughTable(app, calibrations() + QLatin1Char('/') + written.front());
    ASSERT_TRUE(made);
    const QStringList reports = QDir(files::programPath(QStringLiteral("\\Reports")))
                                    .entryList({QStringLiteral("*.WHL")}, QDir::Files, QDir::Time);
    ASSERT_FALSE(reports.isEmpty()) << boxes();
    const QString calibrationReport = reports.front();
    EXPECT_TRUE(calibrationReport.startsWith(name + QLatin1Char(' '))) << calibrationReport.toStdString();

    // the test over the sweep calibrated (a window's test method brings its standard's sweep: the operator
    // sets the calibrated one again), its table kept where the settings name it, else chosen by the name the
    // operator gave it
    const model::TestSettings calibrated = settings();
    b.chooseTest();
    settings().StartFreq = calibrated.StartFreq;
    settings().StopFreq = calibrated.StopFreq;
    settings().StepPercent = calibrated.StepPercent;
    settings().StepInPercent = calibrated.StepInPercent;
    const bool named = settings().TableName.trimmed().toUpper() != QLatin1String("NONE");
    EXPECT_EQ(named, GetParam().keepsName) << settings().TableName.trimmed().toStdString();
    if (named) {
        EXPECT_EQ(settings().TableName.trimmed(), name);
    } else {
        b.boxes().queueFile(calibrations() + QLatin1Char('/') + typed);
    }
    const int from = commands();
    ASSERT_TRUE(b.begin(RunKind::Test)) << boxes();
    ASSERT_TRUE(b.runToRest() && b.idle()) << boxes();
    EXPECT_TRUE(rfOnSince(from));
    EXPECT_EQ(settings().TableName.trimmed(), name);

    const QString report = files::programPath(b.writtenFile(RunKind::Test));
    model::RunResults results;
    ASSERT_TRUE(model::readResultsFile(model::fileBesideReport(report, QStringLiteral("csv")), results)) << boxes();
    ASSERT_FALSE(results.points().empty());
    for (const model::ResultPoint& p : results.points()) {
        ASSERT_FALSE(std::isnan(made(p.freq))) << p.freq << " MHz: the new table has no level there";
        EXPECT_NEAR(p.level, made(p.freq), 0.05) << p.freq << " MHz (the older table's " << old(p.freq) << " dBm)";
    }
    const model::TestFactsRead facts = model::readTestFacts(model::testFactsPath(report));
    ASSERT_TRUE(facts.found);
    EXPECT_EQ(facts.facts.calibrationTable, typed);
    EXPECT_FALSE(facts.facts.calibrationMade.isEmpty()) << "the calibration that made the table";
    EXPECT_EQ(facts.facts.calibrationReport, calibrationReport);
    EXPECT_TRUE(files::readTextLines(report)
                    .filter(QStringLiteral("Calibration Table name:"))
                    .value(0)
                    .contains(name.toUpper()))
        << files::readTextLines(report).join(" | ").toStdString();
}

const Calibrated kCalibrated[] = {
    {"RadiatedConstantField", App::Radiated, false, false},
    {"RadiatedConstantPower", App::Radiated, true, true},
    {"Conducted", App::Conducted, false, true},
    {"Automotive", App::Automotive, false, true},
};
INSTANTIATE_TEST_SUITE_P(Applications, ACalibrationNamedWithItsExtension, ::testing::ValuesIn(kCalibrated),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- one name, two files -------------------------------------------------------------------------------------

using TwoFilesOfOneName = TableNameBench<App>;

// The test's table "<name>.<EXT>" and, beside it, "<name>.<ext>" 12 dB over it (a copy made on another
// system). Each way the name is taken: START's "change it" with the lower-case file chosen, START keeping the
// table the settings name, the editor's Load & Browse and Save of it, and a calibration named so. Each is
// refused in one box naming both files; RF is never on, neither file changes and the settings keep their
// table's name.
TEST_P(TwoFilesOfOneName, AreRefusedWithABoxNamingBothWhereverTheNameIsTaken) {
    RunBench& b = *bench_;
    const QString table = files::programPath(b.useStartFile(RunKind::Test));
    ASSERT_TRUE(b.open(RunKind::Test));
    const QFileInfo upper(table);
    const QString lower = upper.completeBaseName() + QLatin1Char('.') + upper.suffix().toLower();
    const QString lowerPath = upper.path() + QLatin1Char('/') + lower;
    ASSERT_TRUE(QFile::copy(table, lowerPath));
    ASSERT_TRUE(throughTable(app(), lowerPath, 12));
    const QString kept = settings().TableName.trimmed();
    ASSERT_EQ(kept, upper.completeBaseName());
    const Files tables = tablesIn(calibrations());

    const struct {
        const char* way;
        std::function<void()> take;
    } ways[] = {
        {"START choosing the lower-case file",
         [&b, &lowerPath] {
             b.boxes().whenText(QStringLiteral("would you like to change it?")).answer(vbYes).times(1);
             b.boxes().queueFile(lowerPath);
             b.begin(RunKind::Test);
         }},
        {"START keeping the table", [&b] { b.begin(RunKind::Test); }},
        {"Load & Browse",
         [&b, &lowerPath] {
             b.boxes().queueFile(lowerPath);
             b.form().runClick(QStringLiteral("cmdEditLoadBrowse"));
         }},
        {"Save",
         [&b, &lowerPath] {
             b.boxes().queueFile(lowerPath);
             b.form().runClick(QStringLiteral("cmdEditSave"));
         }},
        {"a calibration named so",
         [&b, &kept] {
             b.form().textBox(QStringLiteral("tbMakeFile"))->setText(kept);
             b.form().runClick(QStringLiteral("cmdMakeExec"));
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        const int from = int(b.messages().size());
        const int sent = commands();
        w.take();
        const QStringList told = b.messages().mid(from).filter(QStringLiteral("names 2 files"));
        ASSERT_EQ(told.size(), 1) << boxes(from);
        for (const QString& file : {upper.fileName(), lower})
            EXPECT_TRUE(told.front().contains(QLatin1Char('"') + file + QLatin1Char('"')))
                << told.front().toStdString();
        EXPECT_FALSE(rfOnSince(sent));
        EXPECT_TRUE(b.idle());
        EXPECT_EQ(tablesIn(calibrations()), tables) << "a table file written";
        EXPECT_EQ(settings().TableName.trimmed(), kept);
    }
    EXPECT_FALSE(QFileInfo::exists(files::programPath(b.writtenFile(RunKind::Test)))) << "no test report";
}

INSTANTIATE_TEST_SUITE_P(Applications, TwoFilesOfOneName,
                         ::testing::Values(App::Radiated, App::Conducted, App::Automotive),
                         [](const auto& info) { return std::string(runbenches::appName(info.param)); });

// ---- a name typed, a calibration aborted before its first point ---------------------------------------------

struct Typed {
    const char* name;
    App app;
    bool older;  // the name is an older table's, to be calibrated anew (its overwrite question answered yes)
};

using ANameTypedForACalibration = TableNameBench<Typed>;

// The lab's table LAB in use (6 dB under the bench's table); the operator types a name for a calibration into
// the panel's name box and leaves it (the window's own focus events), presses Start Cal and aborts before the
// first point (no table made of what was measured). The name typed is the calibration's, never the lab's
// table: START offers LAB (not the table never made, not the older table of the name, 12 dB over LAB's) and
// sends its levels. The older table is left as it was.
TEST_P(ANameTypedForACalibration, LeavesTheLabsTableInUseWhenTheCalibrationIsAbortedBeforeItsFirstPoint) {
    RunBench& b = *bench_;
    const QFileInfo made(files::programPath(b.useStartFile(RunKind::Calibration)));
    ASSERT_TRUE(b.open(RunKind::Calibration));
    const App app = this->app();
    const QString suffix = QLatin1Char('.') + made.suffix();
    const QString lab = made.path() + QStringLiteral("/LAB") + suffix;
    ASSERT_TRUE(QFile::rename(made.filePath(), lab));
    const TableLevels labLevels = throughTable(app, lab, -6);
    ASSERT_TRUE(labLevels);
    settings().TableName.set(QStringLiteral("LAB"));
    const QString typed = GetParam().older ? QStringLiteral("CAL4") : QStringLiteral("NEWCAL");
    const QString typedFile = made.path() + QLatin1Char('/') + typed + suffix;
    if (GetParam().older) {
        ASSERT_TRUE(QFile::copy(lab, typedFile));
        ASSERT_TRUE(throughTable(app, typedFile, 12));
    }
    const Files before = tablesIn(calibrations());

    b.showCalibrationPanel();
    ASSERT_TRUE(b.typeTableName(typed)) << "the name box took the name and lost the focus";
    b.boxes().whenText(QStringLiteral("allready exists")).answer(app == App::Automotive ? vbYes : vbOK);
    b.boxes().whenText(QStringLiteral("Sure you want ")).answer(vbOK);
    b.boxes().whenText(QStringLiteral("Make a table anyway?")).answer(vbCancel);
    b.form().runClick(QStringLiteral("cmdMakeExec"));
    ASSERT_FALSE(b.idle()) << boxes();
    ASSERT_EQ(store().PointIndex, 0);
    EXPECT_EQ(b.messages().filter(QStringLiteral("allready exists")).size(), GetParam().older ? 1 : 0) << boxes();
    b.form().runClick(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(b.runToRest() && b.idle()) << boxes();
    EXPECT_EQ(tablesIn(calibrations()).value(typed + suffix), before.value(typed + suffix))
        << "the table of the name typed";

    const model::TestSettings calibrated = settings();
    b.chooseTest();
    settings().StartFreq = calibrated.StartFreq;
    settings().StopFreq = calibrated.StopFreq;
    settings().StepPercent = calibrated.StepPercent;
    settings().StepInPercent = calibrated.StepInPercent;
    const int from = int(b.messages().size());
    ASSERT_TRUE(b.begin(RunKind::Test)) << boxes(from);
    const QStringList told = b.messages().mid(from);
    EXPECT_EQ(told.filter(QStringLiteral("Selected Calibration Table is \"LAB\"")).size(), 1) << boxes(from);
    EXPECT_EQ(told.filter(QStringLiteral("TABLE cannot be loaded")).size(), 0) << boxes(from);
    ASSERT_TRUE(b.runToRest() && b.idle()) << boxes(from);
    expectTestRanOn(labLevels, "the lab's table");
}

const Typed kTyped[] = {
    {"RadiatedNewTable", App::Radiated, false},     {"RadiatedOlderTable", App::Radiated, true},
    {"ConductedNewTable", App::Conducted, false},   {"ConductedOlderTable", App::Conducted, true},
    {"AutomotiveNewTable", App::Automotive, false}, {"AutomotiveOlderTable", App::Automotive, true},
};
INSTANTIATE_TEST_SUITE_P(Applications, ANameTypedForACalibration, ::testing::ValuesIn(kTyped),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a calibration beside its table's case twin -------------------------------------------------------------

struct Twin {
    const char* name;
    App app;
    bool upper;  // the calibration is named in capitals (else in small letters)
};

using ACalibrationBesideItsTablesCaseTwin = TableNameBench<Twin>;

// The bench's table twice, its name and extension in capitals and in small letters ("MATRIX.FAC" 12 dB under
// the bench's levels, "matrix.fac" 12 dB over them: two tables a folder copied from another system holds). A
// calibration named as one of them writes the file of exactly its name; its twin is left as it was, and the
// next test, its table kept at START, runs on the new table.
TEST_P(ACalibrationBesideItsTablesCaseTwin, WritesTheFileOfItsExactNameAndTheNextTestRunsOnIt) {
    RunBench& b = *bench_;
    const QFileInfo made(files::programPath(b.useStartFile(RunKind::Calibration)));
    ASSERT_TRUE(b.open(RunKind::Calibration));
    const App app = this->app();
    if (app == App::Radiated) settings().CalMethod = 0;  // constant power: the table stays named for the test
    const QString base = made.completeBaseName(), suffix = made.suffix();
    const QString upper = base.toUpper() + QLatin1Char('.') + suffix.toUpper();
    const QString lower = base.toLower() + QLatin1Char('.') + suffix.toLower();
    const QString folder = made.path() + QLatin1Char('/');
    ASSERT_TRUE(QFile::rename(made.filePath(), folder + QStringLiteral("twin.tmp")));
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("twin.tmp"), folder + upper));
    ASSERT_TRUE(QFile::rename(folder + QStringLiteral("twin.tmp"), folder + lower));
    ASSERT_TRUE(throughTable(app, folder + upper, -12));
    ASSERT_TRUE(throughTable(app, folder + lower, 12));
    const QString named = GetParam().upper ? upper : lower;
    const QString twin = GetParam().upper ? lower : upper;
    const QString name = QFileInfo(named).completeBaseName();
    const Files before = tablesIn(calibrations());
    ASSERT_EQ(before.size(), 2) << QStringList(before.keys()).join(" ").toStdString();

    b.showCalibrationPanel();
    ASSERT_TRUE(b.typeTableName(name));
    b.boxes().whenText(QStringLiteral("allready exists")).answer(app == App::Automotive ? vbYes : vbOK);
    b.form().runClick(QStringLiteral("cmdMakeExec"));
    ASSERT_FALSE(b.idle()) << boxes();
    ASSERT_TRUE(b.runToRest() && b.idle()) << boxes();
    const QStringList written = writtenSince(before, tablesIn(calibrations()));
    ASSERT_EQ(written, QStringList{named}) << written.join(" | ").toStdString() << "\n" << boxes();
    EXPECT_EQ(tablesIn(calibrations()).value(twin), before.value(twin)) << "the twin " << twin.toStdString();
    const TableLevels newTable = throughTable(app, folder + named);
    ASSERT_TRUE(newTable);

    const model::TestSettings calibrated = settings();
    b.chooseTest();
    settings().StartFreq = calibrated.StartFreq;
    settings().StopFreq = calibrated.StopFreq;
    settings().StepPercent = calibrated.StepPercent;
    settings().StepInPercent = calibrated.StepInPercent;
    ASSERT_EQ(settings().TableName.trimmed(), name);
    const int from = int(b.messages().size());
    ASSERT_TRUE(b.begin(RunKind::Test)) << boxes(from);
    ASSERT_TRUE(b.runToRest() && b.idle()) << boxes(from);
    expectTestRanOn(newTable, "the new table");
}

const Twin kTwins[] = {
    {"RadiatedInCapitals", App::Radiated, true},     {"RadiatedInSmallLetters", App::Radiated, false},
    {"ConductedInCapitals", App::Conducted, true},   {"ConductedInSmallLetters", App::Conducted, false},
    {"AutomotiveInCapitals", App::Automotive, true}, {"AutomotiveInSmallLetters", App::Automotive, false},
};
INSTANTIATE_TEST_SUITE_P(Applications, ACalibrationBesideItsTablesCaseTwin, ::testing::ValuesIn(kTwins),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- one rule reads a table's name, chosen or written in a plan ---------------------------------------------

// A table's name as the operator chooses it in START's table dialog or a lab writes it as a plan step's Table,
// with the files of the folder it is read in (each made from the bench's table: `lowered` with every level
// 12 dB under it, `raised` 15 dB over it) and what comes of it in both: the test runs on the table `loads`,
// or the name is refused with a box (the window) or a failure (the plan) saying so.
struct NameRow {
    QString what;
    QString written;
    QStringList lowered, raised;
    bool benchTableGone = false;  // the bench's own table, the one the settings name, is not there
    QString loads;                // empty: refused
    QString chosenSays, plannedSays;
};

// A lab's table name `length` characters long.
QString labTableName(int length) {
    QString name = QStringLiteral("Chamber B front 10 V-m 80 to 1000 MHz horizontal polarisation").left(length);
    if (name.endsWith(QLatin1Char(' '))) name[name.size() - 1] = QLatin1Char('x');
    return name;
}

// The rows for the tables of extension `ext`, the bench's own table being `benchFile` (its name in the folder).
std::vector<NameRow> nameRows(const QString& ext, const QString& benchFile) {
    const QString e = QLatin1Char('.') + ext;
    const QString s47 = labTableName(47), s50 = labTableName(50);
    const QString notLoaded = QStringLiteral("TABLE cannot be loaded");
    const auto notThere = [](const QString& file) {
        return QStringLiteral("the table file Calibrations/%1 is not there").arg(file);
    };
    return {
        {QStringLiteral("47 characters and the extension"), s47 + e, {s47 + e}, {}, false, s47 + e, {}, {}},
        {QStringLiteral("50 characters and the extension"), s50 + e, {s50 + e}, {}, false, s50 + e, {}, {}},
        {QStringLiteral("50 characters and the extension in small letters"),
         s50 + e.toLower(),
         {s50 + e},
         {},
         false,
         s50 + e,
         {},
         {}},
        {QStringLiteral("a blank before the extension"),
         QStringLiteral("Cal 1 ") + e,
         {},
         {QStringLiteral("Cal 1") + e},
         false,
         {},
         QStringLiteral("begins or ends with a blank"),
         QStringLiteral("begins or ends with a blank")},
        {QStringLiteral("the extension twice"),
         QStringLiteral("Cal 2") + e + e,
         {QStringLiteral("Cal 2") + e + e},
         {},
         false,
         QStringLiteral("Cal 2") + e + e,
         {},
         {}},
        {QStringLiteral("the extension twice beside the name with it once"),
         QStringLiteral("Cal 3") + e + e,
         {QStringLiteral("Cal 3") + e + e},
         {QStringLiteral("Cal 3") + e},
         false,
         {},
         QStringLiteral("names 2 files"),
         QStringLiteral("names 2 files")},
        {QStringLiteral("the extension once, only the file with it twice there"),
         QStringLiteral("Cal 4") + e,
         {},
         {QStringLiteral("Cal 4") + e + e},
         false,
         {},
         notLoaded,
         notThere(QStringLiteral("Cal 4") + e)},
        {QStringLiteral("a table not there"),
         QStringLiteral("Gone") + e,
         {},
         {},
         false,
         {},
         notLoaded,
         notThere(QStringLiteral("Gone") + e)},
        {QStringLiteral("the settings' own table not there"),
         QFileInfo(benchFile).completeBaseName(),
         {},
         {},
         true,
         {},
         notLoaded,
         notThere(benchFile)},
    };
}

// The settings file a plan's step opens, for each application.
QString stepSettingsFile(App app) {
    switch (app) {
        case App::Radiated: return QStringLiteral("Var/NameStep.tst");
        case App::Conducted: return QStringLiteral("Var/NameStep.TSC");
        case App::Automotive: break;
    }
    return QStringLiteral("Var/NameStep.TSA");
}

using ATableNameChosenOrWrittenInAPlan = TableNameBench<App>;

// Each row's files laid out in the folder of the bench's test table (its own table there unless the row has it
// gone, the settings naming it); the name chosen in START's table dialog, then written as the Table of a plan's
// one step run unattended through the plan runner on the settings the lab saved. Where the row loads a table,
// both run their test on it: every level the generator is sent is within that table's levels (12 dB under the
// bench's). Where it is refused, RF is never on: the window says why in a box, the plan in its refusal of the
// plan's line or in the step's failure, which names the table file it looked for when that is not there.
TEST_P(ATableNameChosenOrWrittenInAPlan, IsReadByOneRuleInTheWindowAndInThePlan) {
    RunBench& b = *bench_;
    const QString benchTable = files::programPath(b.useStartFile(RunKind::Test));
    ASSERT_TRUE(b.open(RunKind::Test));
    const QString folder = QFileInfo(benchTable).absolutePath() + QLatin1Char('/');
    const QByteArray benchBytes = files::readFileWhole(benchTable).value_or(QByteArray());
    ASSERT_FALSE(benchBytes.isEmpty());
    const QString settingsFile = stepSettingsFile(app());
    const windows::SettingsInUse inUse = windows::settingsInUse(app());
    if (app() != App::Radiated) {  // modulated, as the lab's immunity test is (its START asks nothing of it)
        inUse.settings.ModIndex = 1;
        inUse.settings.Depth = 80;
    }
    ASSERT_TRUE(
        windows::saveAsPair(inUse, b.testBench().path(settingsFile), windows::displayFileNamedIn(inUse.settings)));
    ASSERT_TRUE(QDir().mkpath(b.testBench().path(QStringLiteral("Plans"))));
    const QString report = files::programPath(b.writtenFile(RunKind::Test));
    const QString ext = QFileInfo(benchTable).suffix();

    // the levels of a table made from the bench's, `shift` tenths of a dB from its levels, written as `file`
    const auto lay = [&](const QString& file, int shift) {
        double highest = -1000;
        EXPECT_TRUE(tablebench::throughTableWords(
            app(), benchTable,
            [&](std::span<qint16> words) {
                for (qint16& w : words) {
                    if (!tablebench::holdsLevel(w)) continue;
                    w = qint16(w + shift);
                    highest = std::max(highest, w / 10.0);
                }
            },
            folder + file))
            << file.toStdString();
        return highest;
    };
    // what came of a name: the test's levels sent on the table loaded, or the refusal said
    const auto expectOutcome = [&](const NameRow& row, bool done, const QString& said, int sent, double highest,
                                   const QString& expectedSaid) {
        const QList<double> levels = tablebench::levelsSent(b.testBench().simulatorCommands(), sent);
        if (!row.loads.isEmpty()) {
            EXPECT_TRUE(done) << said.toStdString();
            ASSERT_FALSE(levels.isEmpty()) << said.toStdString();
            EXPECT_LE(*std::max_element(levels.begin(), levels.end()), highest + 0.05)
                << row.loads.toStdString() << "'s highest level " << highest << " dBm";
            return;
        }
        EXPECT_FALSE(done);
        EXPECT_TRUE(said.contains(expectedSaid)) << said.toStdString();
        EXPECT_FALSE(rfOnSince(sent)) << "levels sent: " << levels.size();
    };

    const std::vector<NameRow> rows = nameRows(ext, QFileInfo(benchTable).fileName());
    // the operator changes the table at every START (before the bench's own "keep it")
    b.boxes().whenText(QStringLiteral("would you like to change it?")).answer(vbYes);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const NameRow& row = rows[i];
        SCOPED_TRACE(row.what.toStdString() + ": \"" + row.written.toStdString() + "\"");
        for (const QString& name : QDir(folder).entryList(QDir::Files)) QFile::remove(folder + name);
        ASSERT_TRUE(files::writeFileWhole(benchTable, benchBytes));
        double highest = -1000;
        for (const QString& file : row.lowered) highest = lay(file, -120);
        for (const QString& file : row.raised) lay(file, 150);
        if (row.benchTableGone) {
            ASSERT_TRUE(QFile::remove(benchTable));
        }
        for (const QString& name : QDir(QFileInfo(report).absolutePath())
                                       .entryList({QFileInfo(report).completeBaseName() + QStringLiteral(".*")}))
            QFile::remove(QFileInfo(report).absolutePath() + QLatin1Char('/') + name);

        {
            SCOPED_TRACE("chosen in START's table dialog");
            const int from = int(b.messages().size());
            const int sent = commands();
            const qsizetype opened = b.boxes().recordsOf(QStringLiteral("Open")).size();
            b.boxes().queueFile(folder + row.written);
            b.begin(RunKind::Test);
            ASSERT_EQ(b.boxes().recordsOf(QStringLiteral("Open")).size(), opened + 1) << boxes(from);
            ASSERT_TRUE(b.runToRest() && b.idle()) << boxes(from);
            const bool done = b.messages().mid(from).filter(QStringLiteral("Test Finished")).size() == 1;
            expectOutcome(row, done, b.messages().mid(from).join(QStringLiteral(" | ")), sent, highest, row.chosenSays);
        }
        {
            SCOPED_TRACE("written as a plan step's Table");
            model::TestPlan plan;
            plan.title = QStringLiteral("Table names %1").arg(i + 1);
            plan.steps.push_back(
                {app(), model::PlanRun::Test, settingsFile, row.written, QStringLiteral("row %1").arg(i + 1), {}});
            const QString planPath = b.testBench().path(QStringLiteral("Plans/row%1.plan").arg(i + 1));
            ASSERT_TRUE(model::writeTestPlan(planPath, plan));
            const int sent = commands();
            const model::PlanRead read = model::readTestPlan(planPath);
            if (!read.plan) {
                expectOutcome(row, false, read.problem, sent, highest, row.plannedSays);
                continue;
            }
            shell::PlanRunner runner(planPath, *read.plan, model::freshState(*read.plan), {true, false});
            runner.start(0);
            ASSERT_TRUE(b.runUntil([&runner] { return runner.ended(); })) << runner.progressText().toStdString();
            const model::StepProgress& step = runner.state().steps[0];
            expectOutcome(row, step.state == model::StepState::Done, step.why, sent, highest, row.plannedSays);
        }
    }
}

using ANameChosenInTheCalibrationsSaveDialog = TableNameBench<App>;

// The calibration panel's "..." save dialog reads the name chosen as START's table dialog does: the extension
// taken off once, nothing trimmed; a name the settings cannot keep is refused with its reason and the name box
// keeps the name it had.
TEST_P(ANameChosenInTheCalibrationsSaveDialog, IsReadAsEveryTableNameIs) {
    RunBench& b = *bench_;
    const QFileInfo made(files::programPath(b.useStartFile(RunKind::Calibration)));
    ASSERT_TRUE(b.open(RunKind::Calibration));
    b.showCalibrationPanel();
    const QString e = QLatin1Char('.') + made.suffix();
    const QString s50 = labTableName(50);
    const struct {
        QString chosen;
        QString named;  // the name box's name; empty: refused, the box as it was
        QString says;
    } cases[] = {
        {s50 + e.toLower(), s50, {}},
        {QStringLiteral("Cal 2") + e + e, QStringLiteral("Cal 2") + e, {}},
        {QStringLiteral("Cal 1 ") + e, {}, QStringLiteral("begins or ends with a blank")},
        {s50 + QStringLiteral("x") + e, {}, QStringLiteral("it is 51 characters long")},
    };
    forms::TextBox* box = b.form().textBox(QStringLiteral("tbMakeFile"));
    ASSERT_NE(box, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        box->setText(QStringLiteral("LAB"));
        const int from = int(b.messages().size());
        b.boxes().queueFile(made.path() + QLatin1Char('/') + c.chosen);
        b.form().runClick(QStringLiteral("cmdMakeFile"));
        if (!c.named.isEmpty()) {
            EXPECT_EQ(box->text().trimmed(), c.named) << boxes(from);
            EXPECT_EQ(b.messages().size(), from) << boxes(from);
            continue;
        }
        EXPECT_EQ(box->text(), QStringLiteral("LAB"));
        const QStringList told = b.messages().mid(from);
        ASSERT_EQ(told.size(), 1) << boxes(from);
        EXPECT_TRUE(told.front().contains(c.says)) << told.front().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Applications, ANameChosenInTheCalibrationsSaveDialog,
                         ::testing::Values(App::Radiated, App::Conducted, App::Automotive),
                         [](const auto& info) { return std::string(runbenches::appName(info.param)); });

INSTANTIATE_TEST_SUITE_P(Applications, ATableNameChosenOrWrittenInAPlan,
                         ::testing::Values(App::Radiated, App::Conducted, App::Automotive),
                         [](const auto& info) { return std::string(runbenches::appName(info.param)); });

}  // namespace
}  // namespace tarvo
