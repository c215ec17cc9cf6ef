// The settings-file steps the three windows share, on real files in a temporary program folder with
// scripted message boxes and dialogs: choosing a file, naming its display-settings file, writing the
// pair, Save As, the default pair and the texts a record holds before it is shown.
#include "windows/settingsfiles.h"

#include "shell/tests/guitest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace tarvo::windows {
namespace {

using model::App;

// The first text is the settings file's extension, the second that of the display file belonging
// to it, both without the dot.
const SettingsFileKind kRad{QStringLiteral("TST"), QStringLiteral("rid")};
const SettingsFileKind kAuto{QStringLiteral("TSA"), QStringLiteral("aid")};

// The three applications, named for the failure messages.
struct NamedApp {
    App app;
    const char* name;
};
// The order matters: the Save As test uses the position as index into its own arrays, and the
// default pair cases pick their application by it.
const NamedApp kApps[] = {{App::Radiated, "radiated"}, {App::Conducted, "conducted"}, {App::Automotive, "automotive"}};

// Gives each test a program folder with an empty Var folder and one file dialog; the scripted
// message boxes come from the base class.
class SettingsFilesTest : public shell::testing::ShellGuiTest {
protected:
    void SetUp() override {
        ShellGuiTest::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Var")));
    }

    // A folder standing where a file would go, so that writing it fails.
    void block(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(path(relative))); }
    // A folder made by block() does not count, so a blocked file reads as not written.
    bool isFile(const QString& relative) const { return QFileInfo(path(relative)).isFile(); }
    // A file that cannot be opened reads as empty, so a check of its size or content fails without
    // stopping the test.
    QByteArray read(const QString& relative) const {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The display file a settings file names (its 40 characters at 1298, without the padding).
    QString displayFileNamedBy(const QString& relative) const {
        // On a file shorter than this, mid() gives what is left or nothing, so a cut-off file
        // fails the comparison and nothing is read past its end.
        return QString::fromLatin1(read(relative).mid(1298, 40)).trimmed();
    }
    // Counts message boxes only; the file dialogs are recorded under the kinds "Open" and "Save".
    int messages() const { return dialogs.count(QStringLiteral("MsgBox")); }

    // One dialog for the whole test, so a name chosen in one call could still be in it at the
    // next.
    CommonDialog dialog;
};

// ---- choosing and naming ------------------------------------------------------------------------

TEST(windows_SettingsFiles, DisplayFileFollowsTheTitleOrOnlyTheEndingOfTheName) {
    struct Case {
        const char* chosen;
        const char* forTitle;   // the last settings extension anywhere in the title is swapped
        const char* forEnding;  // only an ending settings extension is swapped
    };
    // In "a.TST.old" the title rule swaps the inner extension and gives "a.rid.old", while the
    // ending rule finds none at the end and adds ".rid". In "x.tst.TsT" only the last one is
    // swapped. "Site.TSC" has another kind's extension, which counts as part of the name, so both
    // rules add ".rid".
    const Case cases[] = {
        {"LINE1.TST", "\\Var\\LINE1.rid", "\\Var\\LINE1.rid"},
        {"line2.tst", "\\Var\\line2.rid", "\\Var\\line2.rid"},
        {"Plain", "\\Var\\Plain.rid", "\\Var\\Plain.rid"},
        {"a.TST.old", "\\Var\\a.rid.old", "\\Var\\a.TST.old.rid"},
        {"x.tst.TsT", "\\Var\\x.tst.rid", "\\Var\\x.tst.rid"},
        {"Site.TSC", "\\Var\\Site.TSC.rid", "\\Var\\Site.TSC.rid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(displayFileForTitle(QLatin1String(c.chosen), kRad), QLatin1String(c.forTitle));
        EXPECT_EQ(displayFileForEnding(QLatin1String(c.chosen), kRad), QLatin1String(c.forEnding));
    }
    // the ending rule reads the file name of a whole path
    EXPECT_EQ(displayFileForEnding(QStringLiteral("/lab/Var/Bench.tsa"), kAuto), "\\Var\\Bench.aid");
}

TEST_F(SettingsFilesTest, OpenTakesOnlyAChosenNameWithTheSettingsExtension) {
    struct Case {
        const char* chosen;  // nullptr: the dialog is cancelled
        bool taken;
        const char* message;  // the message shown when nothing is taken
        int style;
    };
    // The extension is looked for in any case and need not end the name, so "Bench.TST.old" is
    // taken. The test creates none of these files: the name alone decides.
    const Case cases[] = {
        {"Var/Bench.TST", true, "", 0},
        {"Var/bench.tst", true, "", 0},
        {"Var/Bench.TST.old", true, "", 0},
        {"Var/Bench.txt", false, "Bad file extension", vbOKOnly},
        {"Var/Bench", false, "Bad file extension", vbOKOnly},
        {nullptr, false, "No File selected.", vbExclamation},
    };
    // The default extension is deliberately not that of kRad: "Bench.txt" is refused although the
    // dialog itself would offer "txt".
    const SettingsDialogTexts texts{QStringLiteral("Radiated (*.TST)|*.TST"), QStringLiteral("Opening"),
                                    QStringLiteral("txt")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen ? c.chosen : "cancelled");
        // The records are emptied for each case, so the message count below belongs to this choice
        // alone.
        dialogs.clearRecords();
        if (c.chosen)
            dialogs.queueFile(path(QLatin1String(c.chosen)));
        else
            dialogs.queueFileCancel();
        const QString name = chooseSettingsFileToOpen(dialog, texts, kRad);
        EXPECT_EQ(name, c.taken ? path(QLatin1String(c.chosen)) : QString());
        EXPECT_EQ(messages(), c.taken ? 0 : 1);
        if (c.taken) continue;
        const ScriptedDialogs::Record box = dialogs.last();
        EXPECT_EQ(box.text, QLatin1String(c.message));
        EXPECT_EQ(box.style, c.style);
        EXPECT_EQ(box.title, DefaultMsgTitle);
    }
}

TEST_F(SettingsFilesTest, BothDialogsOpenInTheVarFolderWithTheWindowsTexts) {
    // The doubled "&" of the title must reach the dialog as it stands, since the title is compared
    // unchanged below.
    const SettingsDialogTexts texts{QStringLiteral("Auto (*.tsa)|*.tsa"), QStringLiteral("Browsing && Saving"),
                                    QStringLiteral("tsa")};
    // A file is chosen first, so that the same dialog already holds a name when the Save dialog
    // opens; that name must be gone by then.
    dialogs.queueFile(path(QStringLiteral("Var/A.tsa")));
    chooseSettingsFileToOpen(dialog, texts, kAuto);
    dialogs.queueFileCancel();
    EXPECT_TRUE(chooseSettingsFileToSave(dialog, texts, {QStringLiteral("No File selected"), vbOKOnly}).isEmpty());
    // value(0) answers an empty record when a dialog was not shown, so the checks fail and the
    // list is not read out of range.
    const QList<ScriptedDialogs::Record> shown = {dialogs.recordsOf(QStringLiteral("Open")).value(0),
                                                  dialogs.recordsOf(QStringLiteral("Save")).value(0)};
    for (const ScriptedDialogs::Record& d : shown) {
        SCOPED_TRACE(d.kind.toStdString());
        // Both paths are cleaned first, so a closing slash or a doubled separator makes no
        // difference.
        EXPECT_EQ(QDir::cleanPath(d.folder), QDir::cleanPath(path(QStringLiteral("Var"))));
        EXPECT_EQ(d.filter, texts.filter);
        EXPECT_EQ(d.text, texts.title);
        EXPECT_EQ(d.defaultExt, texts.defaultExt);
        EXPECT_EQ(d.flags, cdlOFNOverwritePrompt | cdlOFNCreatePrompt);
        EXPECT_TRUE(d.defaultText.isEmpty()) << "the name chosen before is not offered again";
    }
    // Save reports a cancel with the text and style its caller passes in, here without the full
    // stop that the Open message has.
    EXPECT_EQ(dialogs.last().text, "No File selected");
    EXPECT_EQ(dialogs.last().style, vbOKOnly);
}

// ---- writing the pair ---------------------------------------------------------------------------

TEST_F(SettingsFilesTest, ThePairWritersDifferOnlyInWhatFollowsAFailedSettingsFile) {
    using Writer = std::function<void(const PairToWrite&)>;
    struct Case {
        const char* what;
        Writer write;
        const char* blocked;  // "" none
        bool settingsWritten, displayWritten;
    };
    // The lambdas drop what the writers answer, so both fit one signature; the answer of
    // writeSettingsThenDisplay() is checked after the loop.
    const Writer thenDisplay = [](const PairToWrite& p) { writeSettingsThenDisplay(p); };
    const Writer each = [](const PairToWrite& p) { writeEachFile(p); };
    // Case n writes the files Pn, so the number in `blocked` must be the position of its case,
    // counted from 1. A case put in between shifts the numbers of those after it. The writers part
    // ways in the second and fifth cases: with the settings file blocked, only writeEachFile()
    // still writes the display file.
    const Case cases[] = {
        {"then display, nothing blocked", thenDisplay, "", true, true},
        {"then display, settings blocked", thenDisplay, "Var/P2.TST", false, false},
        {"then display, display blocked", thenDisplay, "Var/P3.rid", true, false},
        {"each file, nothing blocked", each, "", true, true},
        {"each file, settings blocked", each, "Var/P5.TST", false, true},
        {"each file, display blocked", each, "Var/P6.rid", true, false},
    };
    const SettingsInUse inUse = settingsInUse(App::Radiated);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const QString settingsFile = QStringLiteral("Var/P%1.TST").arg(n);
        const QString displayFile = QStringLiteral("Var/P%1.rid").arg(n);
        if (*c.blocked) block(QLatin1String(c.blocked));
        dialogs.clearRecords();
        // The settings file is given by its whole path, the display file relative to the program
        // folder with backslashes; the checks below look for both in the same Var folder.
        c.write({path(settingsFile), inUse.settings, QStringLiteral("\\Var\\P%1.rid").arg(n), inUse.display});
        EXPECT_EQ(isFile(settingsFile), c.settingsWritten);
        EXPECT_EQ(isFile(displayFile), c.displayWritten);
        EXPECT_EQ(messages(), *c.blocked ? 1 : 0) << "each failed file is reported once";
    }
    // P2.TST is still blocked by the folder from the second case, which makes this call fail; the
    // next one, with a free name, succeeds.
    EXPECT_FALSE(writeSettingsThenDisplay(
        {path(QStringLiteral("Var/P2.TST")), inUse.settings, QStringLiteral("\\Var\\Q.rid"), inUse.display}));
    EXPECT_TRUE(writeSettingsThenDisplay(
        {path(QStringLiteral("Var/Q.TST")), inUse.settings, QStringLiteral("\\Var\\Q.rid"), inUse.display}));
}

TEST_F(SettingsFilesTest, SaveAsTakesOnlyAPairWrittenWholeIntoUse) {
    // The pointers below are taken once and read after each resetProcessState(), so the test
    // relies on the store keeping its address.
    const GlobalStore& g = store();
    // each application's files and settings in the store, in the order of kApps
    const QString* inStore[][2] = {{&g.RadSettingsFile, &g.RadDisplayFile},
                                   {&g.CondSettingsFile, &g.CondDisplayFile},
                                   {&g.AutoSettingsFile, &g.AutoDisplayFile}};
    const model::TestSettings* records[] = {&g.RadSettings, &g.CondSettings, &g.AutoSettings};
    for (int own = 0; own < 3; ++own) {
        // Three runs for each application: a whole pair, a failed settings file and a failed
        // display file.
        for (const char* blocked : {"", "Var/S.TST", "Var/S.rid"}) {  // "": nothing blocked
            SCOPED_TRACE(std::string(kApps[own].name) + " blocked: " + blocked);
            // Clears what the run before left, both in the store and on disk; a blocking folder or
            // a finished S.TST would otherwise decide the next result.
            resetProcessState();
            ASSERT_TRUE(QDir(path(QStringLiteral("Var"))).removeRecursively());
            ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Var")));
            if (*blocked) block(QLatin1String(blocked));
            // The members are references into the store: the object is const, yet the assignments
            // below write through it, and inStore and records see them.
            const SettingsInUse inUse = settingsInUse(kApps[own].app);
            inUse.settingsFile = path(QStringLiteral("Var/Before.TST"));
            inUse.displayFile = QStringLiteral("\\Var\\Before.rid");
            inUse.settings.DisplayFile.set(QStringLiteral("\\Var\\Before.rid"));
            // A copy, not a reference, so it still holds the old display file name after
            // saveAsPair().
            const model::TestSettings before = inUse.settings;

            const bool written = saveAsPair(inUse, path(QStringLiteral("Var/S.TST")), QStringLiteral("\\Var\\S.rid"));

            // One blocked half is enough for false. With S.rid blocked the settings file may
            // already be on disk, but the pair must still not come into use.
            EXPECT_EQ(written, !*blocked);
            if (written) {
                EXPECT_EQ(*inStore[own][0], path(QStringLiteral("Var/S.TST")));
                EXPECT_EQ(*inStore[own][1], "\\Var\\S.rid");
                EXPECT_EQ(records[own]->DisplayFile.trimmed(), "\\Var\\S.rid");
                // The file on disk must name its new display file as well, not only the record in
                // the store; otherwise loading it later would lead back to Before.rid.
                EXPECT_EQ(displayFileNamedBy(QStringLiteral("Var/S.TST")), "\\Var\\S.rid");
                EXPECT_EQ(read(QStringLiteral("Var/S.rid")).size(), 1244);
            } else {
                EXPECT_EQ(*inStore[own][0], path(QStringLiteral("Var/Before.TST")));
                EXPECT_EQ(*inStore[own][1], "\\Var\\Before.rid");
                // Compares the stored fields themselves, without trimming, so a change in the
                // padding would also fail.
                EXPECT_TRUE(records[own]->DisplayFile == before.DisplayFile)
                    << "the settings keep naming their own pair";
            }
            // the other applications' pairs are never touched
            for (int other = 0; other < 3; ++other) {
                // The store holds the three applications side by side, so a mix-up in
                // settingsInUse() would show up here.
                if (other == own) continue;
                EXPECT_FALSE(inStore[other][0]->endsWith(QLatin1String("S.TST")));
                EXPECT_NE(records[other]->DisplayFile.trimmed(), "\\Var\\S.rid");
            }
        }
    }
}

TEST_F(SettingsFilesTest, TheDefaultPairNamesTheDefaultDisplayFileAndLeavesTheRecordInUseAlone) {
    struct Case {
        NamedApp a;
        const char* settingsFile;
        const char* displayFile;
    };
    const Case cases[] = {
        {kApps[0], "\\Var\\RadDefault.tst", "\\Var\\RadDisplaySetting.rid"},
        {kApps[1], "\\Var\\CondDefault.TSC", "\\Var\\CondDisplaySetting.cid"},
        {kApps[2], "\\Var\\AutoDefault.TSA", "\\Var\\AutoDisplaySetting.aid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.name);
        const SettingsInUse inUse = settingsInUse(c.a.app);
        // Two marks on the record in use: the display file name must be replaced in the pair,
        // while the frequency 42 must be carried over.
        inUse.settings.DisplayFile.set(QStringLiteral("\\Var\\Mine.rid"));
        inUse.settings.StartFreq = 42;
        // The pair holds its own copy of the settings, which can name the default display file
        // without changing the record; the display record is not copied but referred to, as the
        // address check shows.
        const PairToWrite pair = defaultPair(inUse);
        // The settings path comes back whole, under the program folder, while the display path
        // keeps the relative form in which a settings file stores it.
        EXPECT_EQ(pair.settingsPath, files::programPath(QLatin1String(c.settingsFile)));
        EXPECT_EQ(pair.displayPath, QLatin1String(c.displayFile));
        EXPECT_EQ(pair.settings.DisplayFile.trimmed(), QLatin1String(c.displayFile));
        EXPECT_EQ(pair.settings.StartFreq, 42.0f) << "the settings in use, not the factory ones";
        EXPECT_EQ(&pair.display, &inUse.display);
        EXPECT_EQ(inUse.settings.DisplayFile.trimmed(), "\\Var\\Mine.rid");
    }
}

// ---- the texts of a record ----------------------------------------------------------------------

TEST_F(SettingsFilesTest, RecordTextsAreSettledBeforeTheyAreShown) {
    // A string of one NUL character, built from a QChar because a NUL in a plain literal would end
    // the text there.
    const QString nul(QChar(0));
    struct Case {
        QString stored;
        QString tablePath;  // after settleTablePath ("" the default table folder, in the record's form)
        QString tableName;  // settleTableName's answer
        QString amplifier;  // settleAmplifierName's answer
    };
    // NULs are taken out wherever they are and the text is not cut at them: "Ta", NUL, "ble" gives
    // "Table". Then the spaces at both ends go, so two NULs and three spaces leave nothing, just
    // like an empty field. Nothing left means the default folder for the path and the default name
    // for the amplifier, but an empty table name stays empty.
    const Case cases[] = {
        {QStringLiteral("C:\\Tables"), QStringLiteral("C:\\Tables"), QStringLiteral("C:\\Tables"),
         QStringLiteral("C:\\Tables")},
        {QStringLiteral("  Cal ") + nul + nul, QStringLiteral("Cal"), QStringLiteral("Cal"), QStringLiteral("Cal")},
        {QStringLiteral("Ta") + nul + QStringLiteral("ble"), QStringLiteral("Table"), QStringLiteral("Table"),
         QStringLiteral("Table")},
        {nul + nul + QStringLiteral("   "), QString(), QString(), QStringLiteral("TarvoQ70")},
        {QString(), QString(), QString(), QStringLiteral("TarvoQ70")},
    };
    for (const Case& c : cases) {
        // Works on a copy, since replace() changes its string, and writes each NUL as "<0>" so
        // that it can be seen in a failure message.
        SCOPED_TRACE(QString(c.stored).replace(nul, QStringLiteral("<0>")).toStdString());
        model::TestSettings s;
        model::DisplaySetting d;
        // The same text goes into three fields, so one case shows where their rules agree and
        // where they differ.
        s.TablePath.set(c.stored);
        s.TableName.set(c.stored);
        d.AmplifierName.set(c.stored);
        settleTablePath(s);
        EXPECT_EQ(s.TablePath.trimmed(), c.tablePath.isEmpty() ? QStringLiteral("Calibrations\\") : c.tablePath);
        EXPECT_EQ(settleTableName(s), c.tableName);
        EXPECT_FALSE(s.TableName.value().contains(nul)) << "the name is stored without its NULs";
        EXPECT_EQ(settleAmplifierName(d), c.amplifier);
        EXPECT_EQ(d.AmplifierName.trimmed().remove(nul), c.amplifier) << "an empty name is stored as the default";
    }
    // a folder inside the program folder, as a record written with its absolute path names it: kept
    // relative to the program folder; one outside it as it is
    const struct {
        QString stored, settled;
    } folders[] = {{path(QStringLiteral("Tables/Mine/")), QStringLiteral("Tables\\Mine\\")},
                   {QStringLiteral("/elsewhere/Tables/"), QStringLiteral("/elsewhere/Tables/")}};
    // The first folder lies in the temporary program folder and loses that part, its slashes
    // becoming backslashes; the second lies outside and must come back unchanged.
    for (const auto& f : folders) {
        model::TestSettings s;
        s.TablePath.set(f.stored);
        settleTablePath(s);
        EXPECT_EQ(s.TablePath.trimmed(), f.settled);
    }
}

TEST_F(SettingsFilesTest, LoadingSettingsIsRaisedOnlyWhileTheRecordIsShown) {
    store().LoadingSettings = kFalse;
    {
        // The object's lifetime is the loading time: the constructor raises the flag and the
        // destructor lowers it, so a caller that returns early lowers it too. The inner braces end
        // that lifetime before the last check.
        LoadingSettingsScope loading;
        EXPECT_TRUE(isSet(store().LoadingSettings));
    }
    EXPECT_FALSE(isSet(store().LoadingSettings));
}

}  // namespace
}  // namespace tarvo::windows
