// The file a level table's name names, on the simulated bench through the windows of the three applications.
// A table file of a name with the extension twice ("tabc_10.FCT.FCT", as an older version wrote a name typed
// with its extension) is the file a test runs, wherever it is chosen or kept: START's table dialog, the
// editor's Load & Browse, a plan step's table naming the file, a multi-scan row's list, an older settings file
// keeping its name with the extension. Beside the table of the name without it ("tabc_10.FCT"), its name means
// either file: it is refused in one box naming both, RF never on. And the editor's Save under a name in another letter case
// ("TABC_10.FCT" for the table "tabc_10.FCT") asks before it replaces that table, and keeps it in History.
#include "model/calhistory.h"
#include "model/displaysetting.h"
#include "model/leveltables.h"
#include "model/testsettings.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "shell/infodialog.h"
#include "shell/plan/plandialogs.h"
#include "tests/results_e2e/tablebench.h"
#include "tests/runbenches/runbench.h"
#include "windows/settingsfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <functional>
#include <span>

#include <gtest/gtest.h>

namespace tarvo {
namespace {

using model::App;
using runbenches::RunBench;
using runbenches::RunKind;
using tablebench::holdsLevel;
using tablebench::levelsSent;
using tablebench::throughTableWords;

const QString kTwoFiles = QStringLiteral("names 2 files");

// Where the operator (or a plan, or a settings file) gives the test its table.
enum class Door { StartDialog, EditorOpen, PlanStepFile, MultiScanList, OlderSettings };

struct DoorCase {
    const char* name;
    App app;
    Door door;
};

// The bench's test table "<name>.<EXT>" and, made from it with every level 12 dB under, "<name>.<EXT>.<EXT>".
class DoubledExtension : public ::testing::TestWithParam<DoorCase> {
protected:
    void SetUp() override {
        bench_ = runbenches::makeBench(GetParam().app);
        bench_->setUp();
    }
    void TearDown() override {
        if (bench_) bench_->tearDown();
    }
    App app() const { return GetParam().app; }
    model::TestSettings& settings() const { return shell::settingsOf(app()); }
    int commands() const { return int(bench_->testBench().simulatorCommands().size()); }
    bool rfOnSince(int from) const {
        return !bench_->testBench().simulatorCommands().mid(from).filter(QStringLiteral("#SRFO ON")).isEmpty();
    }
    std::string boxes(int from = 0) const { return bench_->messages().mid(from).join(" | ").toStdString(); }

    // The table the test runs on, given through the case's door: the file `doubled` ("tabc_10.FCT.FCT", its name
    // "tabc_10.FCT" as the settings keep it); its START pressed where the door leads to one.
    void takeThroughDoor(const QFileInfo& doubled) {
        RunBench& b = *bench_;
        const QString kept = doubled.completeBaseName();  // "tabc_10.FCT"
        switch (GetParam().door) {
            case Door::StartDialog:
                b.boxes().queueFile(doubled.filePath());
                b.begin(RunKind::Test);
                return;
            case Door::EditorOpen: {
                const int from = int(b.messages().size());
                b.boxes().queueFile(doubled.filePath());
                b.form().runClick(QStringLiteral("cmdEditLoadBrowse"));
                if (b.messages().mid(from).filter(kTwoFiles).isEmpty()) b.begin(RunKind::Test);
                return;
            }
            case Door::PlanStepFile: {
                // the plan's START: its own answers, the step's table chosen in START's table dialog
                shell::PlanDialogs plan(false, false);
                plan.beginStart({QString(), doubled.fileName(), app()});
                if (app() == App::Conducted) {
                    startConductedStep(doubled);
                } else {
                    b.begin(RunKind::Test);
                }
                plan.endStart();
                return;
            }
            case Door::MultiScanList: {
                model::TestSettings& s = settings();
                s.StandardMode = -1;  // the test's levels from level tables: the dialog's table column in use
                tablebench::sweepAsTheRow(app(), s);
                setup::MultiScanDialog* dialog = tablebench::openMultiScanDialog(b.form(), app());
                ASSERT_NE(dialog, nullptr);
                auto* tables = dialog->combo(QStringLiteral("ComboTable"), 0);
                ASSERT_EQ(tables->items().count(kept), 1) << tables->items().join(" | ").toStdString();
                const int from = int(b.messages().size());
                tables->operatorSelect(int(tables->items().indexOf(kept)));
                b.boxes().whenText(QStringLiteral("The settings file will be changed")).answer(vbNo);
                dialog->button(dialog->profile().closeName)->operatorClick();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCoreApplication::processEvents();
                if (!b.messages().mid(from).filter(kTwoFiles).isEmpty()) return;
                s.MultiScan = -1;
                b.begin(RunKind::Test);
                return;
            }
            case Door::OlderSettings: {
                // File > Open of a settings file an older version wrote, keeping the table's name with its
                // extension
                model::TestSettings older = settings();
                older.TableName.set(kept);
                const QFileInfo lab(files::resolveNoCase(files::programPath(model::defaultSettingsFile(app()))));
                const QString file = lab.absolutePath() + QStringLiteral("/Older.") + lab.suffix();
                ASSERT_TRUE(model::writeSettingsFile(file, older));
                // with the display file it names, the bench's instruments chosen (as a lab saves its settings)
                ASSERT_EQ(model::SaveDisplaySetting(windows::displayFileNamedIn(older), shell::displayOf(app())), 0);
                b.boxes().queueFile(file);
                const bool conducted = app() == App::Conducted;
                forms::Control* open = b.form().findOptional(
                    conducted ? QStringLiteral("mnuOpen") : QStringLiteral("mnuFileChilds"), conducted ? -1 : 0);
                ASSERT_NE(open, nullptr);
                open->fire(Event::Click);
                b.begin(RunKind::Test);
                return;
            }
        }
    }

    // A conducted step's START as a plan presses it: the step's settings stand (START's offer of the table's is
    // answered no), their sweep the table's as a lab's step settings have it; the bench's own start would first
    // set its coupling's standard sweep.
    void startConductedStep(const QFileInfo& table) {
        model::CondTable t;
        ASSERT_TRUE(model::CondReadTableFile(table.path(), table.fileName(), t));
        settings().StartFreq = t.StartFreq;
        settings().StopFreq = t.StopFreq;
        bench_->form().runClick(QStringLiteral("cmdExec"));
        shell::InfoDialog* info = shell::existingInfoUi();
        if (!info || !info->isVisible()) return;
        info->textBox(QStringLiteral("tbTitle"))->setText(QStringLiteral("Conducted step"));
        info->find(QStringLiteral("cmdDone"))->fire(Event::Click);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<RunBench> bench_;
};

// Beside the table of the name without the extension twice, the name means either file: one box names both, RF
// is never on. Alone, it is the table the test runs on: every level the generator is sent is within its
// levels, 12 dB under the other's.
TEST_P(DoubledExtension, IsTheTableTheTestRunsOnOrBesideItsSingleTwinIsRefusedNamingBoth) {
    RunBench& b = *bench_;
    const QFileInfo single(files::programPath(b.useStartFile(RunKind::Test)));
    ASSERT_TRUE(b.open(RunKind::Test));
    // START's question whether to change the table: the operator changes it (before the bench's own "keep it")
    if (GetParam().door == Door::StartDialog)
        b.boxes().whenText(QStringLiteral("would you like to change it?")).answer(vbYes);
    const QFileInfo doubled(single.filePath() + QLatin1Char('.') + single.suffix());
    double highest = -1000;  // the doubled table's highest level, dBm
    ASSERT_TRUE(throughTableWords(
        app(), single.filePath(),
        [&highest](std::span<qint16> words) {
            for (qint16& w : words) {
                if (!holdsLevel(w)) continue;
                w = qint16(w - 120);
                highest = std::max(highest, w / 10.0);
            }
        },
        doubled.filePath()));

    {
        SCOPED_TRACE("beside " + single.fileName().toStdString());
        const int from = int(b.messages().size());
        const int sent = commands();
        takeThroughDoor(doubled);
        ASSERT_FALSE(HasFatalFailure());
        b.runToRest();
        const QStringList told = b.messages().mid(from).filter(kTwoFiles);
        ASSERT_EQ(told.size(), 1) << boxes(from);
        for (const QString& file : {single.fileName(), doubled.fileName()})
            EXPECT_TRUE(told.front().contains(QLatin1Char('"') + file + QLatin1Char('"')))
                << told.front().toStdString();
        EXPECT_FALSE(rfOnSince(sent)) << "levels sent: " << levelsSent(b.testBench().simulatorCommands(), sent).size();
        EXPECT_TRUE(b.idle());
    }

    ASSERT_TRUE(QFile::remove(single.filePath()));
    {
        SCOPED_TRACE("alone");
        const int from = int(b.messages().size());
        const int sent = commands();
        takeThroughDoor(doubled);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(b.runToRest() && b.idle()) << boxes(from);
        EXPECT_EQ(b.messages().mid(from).filter(QStringLiteral("Test Finished")).size(), 1) << boxes(from);
        const QList<double> levels = levelsSent(b.testBench().simulatorCommands(), sent);
        ASSERT_FALSE(levels.isEmpty()) << boxes(from);
        EXPECT_LE(*std::max_element(levels.begin(), levels.end()), highest + 0.05)
            << "the doubled table's highest " << highest << " dBm; " << boxes(from);
    }
}

const DoorCase kDoors[] = {
    {"RadiatedStartDialog", App::Radiated, Door::StartDialog},
    {"ConductedStartDialog", App::Conducted, Door::StartDialog},
    {"AutomotiveStartDialog", App::Automotive, Door::StartDialog},
    {"RadiatedEditorOpen", App::Radiated, Door::EditorOpen},
    {"ConductedEditorOpen", App::Conducted, Door::EditorOpen},
    {"AutomotiveEditorOpen", App::Automotive, Door::EditorOpen},
    {"RadiatedPlanStepFile", App::Radiated, Door::PlanStepFile},
    {"ConductedPlanStepFile", App::Conducted, Door::PlanStepFile},
    {"AutomotivePlanStepFile", App::Automotive, Door::PlanStepFile},
    {"RadiatedMultiScanList", App::Radiated, Door::MultiScanList},
    {"ConductedMultiScanList", App::Conducted, Door::MultiScanList},
    {"AutomotiveMultiScanList", App::Automotive, Door::MultiScanList},
    {"RadiatedOlderSettings", App::Radiated, Door::OlderSettings},
    {"ConductedOlderSettings", App::Conducted, Door::OlderSettings},
    {"AutomotiveOlderSettings", App::Automotive, Door::OlderSettings},
};
INSTANTIATE_TEST_SUITE_P(Doors, DoubledExtension, ::testing::ValuesIn(kDoors),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the editor's Save beside a table of the name in another case ----------------------------------------------

class SaveBesideCaseTwin : public ::testing::TestWithParam<App> {
protected:
    void SetUp() override {
        bench_ = runbenches::makeBench(GetParam());
        bench_->setUp();
    }
    void TearDown() override {
        if (bench_) bench_->tearDown();
    }
    std::unique_ptr<RunBench> bench_;
};

std::string shown(const RunBench& b, int from) { return b.messages().mid(from).join(" | ").toStdString(); }

// The files of a folder's History of a table (its kept copies), with their bytes.
QMap<QString, QByteArray> keptCopiesOf(const QFileInfo& table) {
    QMap<QString, QByteArray> kept;
    const QDir history(model::historyFolderOf(table.absolutePath()));
    for (const QString& name : history.entryList({table.completeBaseName() + QStringLiteral(" *")}, QDir::Files))
        kept.insert(name, files::readFileWhole(history.filePath(name)).value_or(QByteArray()));
    return kept;
}

// The table in use saved as its name in another letter case: the table there is replaced only once the operator
// has answered yes to a question naming both; answered no, nothing is written. Replaced, its bytes are kept in
// History, and no second file of the name is made.
TEST_P(SaveBesideCaseTwin, AsksNamingTheTableItReplacesAndKeepsItInHistory) {
    RunBench& b = *bench_;
    const QFileInfo table(files::programPath(b.useStartFile(RunKind::Test)));
    ASSERT_TRUE(b.open(RunKind::Test));
    // the lab's table on disk now differs from the one in use (its levels 1 dB under)
    ASSERT_TRUE(throughTableWords(
        GetParam(), table.filePath(),
        [](std::span<qint16> words) {
            for (qint16& w : words)
                if (holdsLevel(w)) w = qint16(w - 10);
        },
        table.filePath()));
    const QByteArray lab = files::readFileWhole(table.filePath()).value_or(QByteArray());
    const QString base = table.completeBaseName();
    const QString twin = (base.toLower() == base ? base.toUpper() : base.toLower()) + QLatin1Char('.') + table.suffix();
    const QString twinPath = table.absolutePath() + QLatin1Char('/') + twin;
    const QString question = QStringLiteral("already in");
    auto asked = [&](int from) { return b.messages().mid(from).filter(question); };

    // answered no: nothing written
    int from = int(b.messages().size());
    b.boxes().whenText(question).answer(vbNo).times(1);
    b.boxes().queueFile(twinPath);
    b.form().runClick(QStringLiteral("cmdEditSave"));
    ASSERT_EQ(asked(from).size(), 1) << shown(b, from);
    for (const QString& file : {twin, table.fileName()})
        EXPECT_TRUE(asked(from).front().contains(QLatin1Char('"') + file + QLatin1Char('"')))
            << asked(from).front().toStdString();
    EXPECT_EQ(files::readFileWhole(table.filePath()).value_or(QByteArray()), lab) << "the lab's table written over";
    EXPECT_TRUE(keptCopiesOf(table).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(twinPath));

    // answered yes: the table replaced, the lab's kept in History
    from = int(b.messages().size());
    b.boxes().whenText(question).answer(vbYes).times(1);
    b.boxes().queueFile(twinPath);
    b.form().runClick(QStringLiteral("cmdEditSave"));
    ASSERT_EQ(asked(from).size(), 1) << shown(b, from);
    EXPECT_NE(files::readFileWhole(table.filePath()).value_or(QByteArray()), lab) << "the table in use not saved";
    const QMap<QString, QByteArray> kept = keptCopiesOf(table);
    ASSERT_EQ(kept.size(), 1) << shown(b, from);
    EXPECT_EQ(kept.first(), lab) << kept.firstKey().toStdString();
    EXPECT_FALSE(QFileInfo::exists(twinPath));
}

// The table in use saved under its file's name with the extension twice ("TA.FAC.FAC"), which names that table:
// the question names both and says why the name chosen is that table (its extension given twice), not a letter
// case, and what Yes and No do; answered no, nothing is written and no file of the doubled name is made.
TEST_P(SaveBesideCaseTwin, AskedUnderTheNameWithItsExtensionTwiceItSaysSo) {
    RunBench& b = *bench_;
    const QFileInfo table(files::programPath(b.useStartFile(RunKind::Test)));
    ASSERT_TRUE(b.open(RunKind::Test));
    const QByteArray lab = files::readFileWhole(table.filePath()).value_or(QByteArray());
    const QString doubled = table.fileName() + QLatin1Char('.') + table.suffix();
    const QString doubledPath = table.absolutePath() + QLatin1Char('/') + doubled;
    const int from = int(b.messages().size());
    b.boxes().whenText(QStringLiteral("already in")).answer(vbNo).times(1);
    b.boxes().queueFile(doubledPath);
    b.form().runClick(QStringLiteral("cmdEditSave"));
    const QStringList asked = b.messages().mid(from).filter(QStringLiteral("already in"));
    ASSERT_EQ(asked.size(), 1) << shown(b, from);
    const QString question = asked.front();
    for (const QString& says :
         {QLatin1Char('"') + doubled + QStringLiteral("\" names the table \"") + table.fileName() + QLatin1Char('"'),
          QStringLiteral("a table's name is taken without its extension \".") + table.suffix() +
              QStringLiteral("\": given twice, it names the table of the name with it once"),
          QStringLiteral("Yes writes the table over it, kept in History first; No writes nothing.")})
        EXPECT_TRUE(question.contains(says)) << says.toStdString() << "\n" << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("letter case"))) << question.toStdString();
    EXPECT_EQ(files::readFileWhole(table.filePath()).value_or(QByteArray()), lab) << "the lab's table written over";
    EXPECT_TRUE(keptCopiesOf(table).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(doubledPath));
}

INSTANTIATE_TEST_SUITE_P(Applications, SaveBesideCaseTwin,
                         ::testing::Values(App::Radiated, App::Conducted, App::Automotive),
                         [](const auto& info) { return std::string(runbenches::appName(info.param)); });

}  // namespace
}  // namespace tarvo
