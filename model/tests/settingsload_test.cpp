// Loading settings files under each application's rules on real files: what is
// taken, what is refused, which message is shown and when the default file is
// written; the radiated table name and header data; the multi-scan summary.
#include "model/settingsload.h"
#include "model/leveltables.h"
#include "model/tests/testsupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLocale>
#include <functional>

using namespace tarvo;
using namespace tarvo::model;

namespace {

QString displayFileOf(App app) { return defaultDisplayFile(app); }

// The path is relative to the program folder, in the spelling the applications are expected to
// write. Automotive breaks out to the last return, so the switch needs no default and the function
// returns a path whatever value comes in.
const char* defaultRel(App app) {
    switch (app) {
        case App::Radiated: return "Var/RadDefault.tst";
        case App::Conducted: return "Var/CondDefault.TSC";
        case App::Automotive: break;
    }
    return "Var/AutoDefault.TSA";
}

const char* appName(App app) {
    return app == App::Radiated ? "radiated" : app == App::Conducted ? "conducted" : "automotive";
}

// The radiated text breaks its lines with a bare CR and ends in one; the other two applications
// use CR LF and end without a break. The box text is compared whole, so the two constants can't be
// merged.
const QString kRadCorrupt = QStringLiteral("File panel corrupt!\rDefault will be set\r");
const QString kCorrupt = QStringLiteral("File panel corrupt!\r\nDefault will be set");

}  // namespace

// Gives the tests a settings and a display record that the loader changes in place through a
// SettingsContext. Tests put known values in both, call load() or defaults(), then compare the
// records, the returned SettingsLoad, the files on disk and the recorded message boxes.
class model_SettingsLoad : public tarvo::model::testing::ProgramFolderTest {
protected:
    // The factory defaults as the application's loader sets them on a fresh record.
    TestSettings factory(App app) const {
        // Starts from a fresh record, so nothing a test left in the settings member gets into the
        // expected value. The two flags are set here, after setDefaultSettings, for conducted and
        // automotive alone; radiated keeps what that call gave.
        TestSettings s;
        setDefaultSettings(app, s, displayFileOf(app), defaultTablePath());
        if (app != App::Radiated) {
            s.StandardMode = 1;
            s.CondStepInPercent = 1;
        }
        return s;
    }
    // A valid record that differs from the defaults.
    TestSettings custom(App app, float level) const {
        // The level marks where a record came from: the tests use 3 for the default file, 5 for
        // what was in memory and 7 for the file being loaded. The tolerance of 0.5 stays below all
        // three, so the record passes the tolerance check.
        TestSettings s = factory(app);
        s.TestLevel = level;
        s.Toller = 0.5f;
        return s;
    }
    // Runs the loader on a file named relative to the program folder. The context is built anew
    // for the call, but the result lands in the settings and display members, which is where the
    // tests look for it.
    SettingsLoad load(App app, const QString& rel) {
        SettingsContext c{app, settings, display, displayFileOf(app)};
        return LoadTestSettings(c, path(rel));
    }
    // Runs the default procedure without naming a file; the use argument decides whether the
    // default file is read, rewritten or left alone.
    SettingsLoad defaults(App app, DefaultsFile use) {
        SettingsContext c{app, settings, display, displayFileOf(app)};
        return LoadDefaultSettings(c, use);
    }

    TestSettings settings;
    DisplaySetting display;
};

// What a loader does with each kind of file, and what becomes of the default file.
TEST_F(model_SettingsLoad, LoaderCasesPerApplication) {
    // State of the default file once the loader is done: Kept means byte for byte the level 3
    // record put there beforehand, Factory means the bytes of factory() for that application.
    enum class DefaultAfter { Kept, Factory, Absent };
    struct Case {
        const char* what;
        App app;
        bool loadDefaultFile;                    // load the default file itself, not "Var/user"
        std::function<QByteArray(App)> content;  // nullptr: no file
        // Expected return code. It is 1 just for the radiated file of a wrong length, the one
        // outcome where the file is refused and the defaults are not set either, so the settings
        // in memory stay.
        qint16 result;
        bool taken, defaultsSet;
        QString message;  // empty: no box
        DefaultAfter defaultAfter;
    };
    const auto good = [this](App app) { return recordBytes(custom(app, 7)); };
    // Resizes a valid record of 1865 bytes. The last argument of leftJustified allows truncation,
    // so -1 cuts it to 1864 bytes and +1 pads it with a NUL to 1866. Without that argument a
    // negative delta would leave the full record and the short file cases would test nothing.
    const auto lengthened = [this](int delta) {
        return [this, delta](App app) { return recordBytes(custom(app, 7)).leftJustified(1865 + delta, '\0', true); };
    };
    // Tolerance 8 against level 7: the record has the right length and fails on its values alone.
    const auto badTolerance = [this](App app) {
        TestSettings s = custom(app, 7);
        s.Toller = 8;
        return recordBytes(s);
    };
    // The cases use both sides of the limit: index 12 is accepted and 13 refuses the file.
    const auto modIndex = [this](qint16 index) {
        return [this, index](App app) {
            TestSettings s = custom(app, 7);
            s.ModIndex = index;
            return recordBytes(s);
        };
    };
    const auto noPercentStep = [this](App app) {
        TestSettings s = custom(app, 7);
        s.StepPercent = 0;
        return recordBytes(s);
    };
    const App R = App::Radiated, C = App::Conducted, A = App::Automotive;
    const DefaultAfter kept = DefaultAfter::Kept, factoryFile = DefaultAfter::Factory;
    // The applications part on three points. A wrong length makes radiated return 1 and keep its
    // settings, while conducted takes a longer file and answers a shorter one with the defaults. A
    // missing user file is silent in radiated and shows the corrupt message in the others. The
    // default file is rewritten only when it was itself the file that failed to load; a bad user
    // file leaves it as it was.
    const Case cases[] = {
        {"good file", R, false, good, 0, true, false, {}, kept},
        {"good file", C, false, good, 0, true, false, {}, kept},
        {"good file", A, false, good, 0, true, false, {}, kept},
        {"modulation Ext", C, false, modIndex(12), 0, true, false, {}, kept},
        {"modulation 13", A, false, modIndex(13), 0, false, true, kCorrupt, kept},
        {"longer file", C, false, lengthened(10), 0, true, false, {}, kept},
        {"missing user file", R, false, nullptr, 0, false, true, {}, kept},
        {"missing user file", C, false, nullptr, 0, false, true, kCorrupt, kept},
        {"missing user file", A, false, nullptr, 0, false, true, kCorrupt, kept},
        {"1864 bytes", R, false, lengthened(-1), 1, false, false, QStringLiteral("File panel corrupt!"), kept},
        {"1866 bytes", R, false, lengthened(1), 1, false, false, QStringLiteral("File panel corrupt!"), kept},
        {"1864 bytes", C, false, lengthened(-1), 0, false, true, kCorrupt, kept},
        {"tolerance above level", R, false, badTolerance, 0, false, true, kRadCorrupt, kept},
        {"tolerance above level", C, false, badTolerance, 0, false, true, kCorrupt, kept},
        {"step of 0 %", A, false, noPercentStep, 0, false, true, kCorrupt, kept},
        {"corrupt default file", R, true, badTolerance, 0, false, true, kRadCorrupt, factoryFile},
        {"corrupt default file", C, true, badTolerance, 0, false, true, kCorrupt, factoryFile},
        {"short default file", A, true, lengthened(-100), 0, false, true, kCorrupt, factoryFile},
        {"missing default file", R, true, nullptr, 0, false, true, {}, factoryFile},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(appName(c.app)) + ": " + c.what;
        // Every case starts from an empty Var folder, since an earlier case may have left a user
        // file or a rewritten default file that would change the result.
        QDir(path("Var")).removeRecursively();
        QDir(path("")).mkpath(QStringLiteral("Var"));
        // Level 3 lets the check below tell a default file that was left alone from one rewritten
        // with the factory record. It isn't written when the case loads the default file itself,
        // because the case's own content, or its absence, takes that place.
        const QByteArray customDefault = recordBytes(custom(c.app, 3));
        if (!c.loadDefaultFile) putFile(defaultRel(c.app), customDefault);
        const QString rel = c.loadDefaultFile ? QString::fromLatin1(defaultRel(c.app)) : QStringLiteral("Var/user.set");
        if (c.content) putFile(rel, c.content(c.app));

        settings = custom(c.app, 5);  // what the application held before
        // The recorder keeps its boxes from case to case, so the counts below hold only if it is
        // emptied first.
        boxes.clearRecords();
        const SettingsLoad r = load(c.app, rel);

        EXPECT_EQ(r.Result, c.result) << what;
        EXPECT_EQ(r.FileTaken, c.taken) << what;
        EXPECT_EQ(r.DefaultsSet, c.defaultsSet) << what;
        // Three outcomes, three sources: 7 from the file taken, the factory level when defaults
        // were set, or the 5 already in memory when the file was refused with neither.
        const float levelNow = c.taken ? 7.0f : c.defaultsSet ? factory(c.app).TestLevel : 5.0f;
        EXPECT_EQ(settings.TestLevel, levelNow) << what;
        if (c.defaultsSet) {
            EXPECT_EQ(settings, factory(c.app)) << what;
            // Once defaults are set, the current file becomes the default file and no longer the
            // one asked for, so a later save would not go to the rejected name.
            EXPECT_EQ(r.SettingsFile, path(defaultRel(c.app))) << what;
        } else if (c.taken) {
            EXPECT_EQ(r.SettingsFile, path(rel)) << what;
        } else {
            EXPECT_TRUE(r.SettingsFile.isEmpty()) << what;
        }
        if (c.message.isEmpty()) {
            EXPECT_EQ(boxes.count(), 0) << what;
        } else {
            // An assertion and not an expectation, because boxes.last() needs a recorded box. A
            // failure here ends the whole test, with the remaining cases not run.
            ASSERT_EQ(boxes.count(), 1) << what;
            EXPECT_EQ(boxes.last().text, c.message) << what;
            // The title names the file that was asked for, even where the defaults file has
            // replaced it as the current one.
            EXPECT_EQ(boxes.last().title, path(rel)) << what;
            EXPECT_EQ(boxes.last().icon, vbCritical) << what;
        }
        const QByteArray defaultNow = fileBytes(defaultRel(c.app));
        switch (c.defaultAfter) {
            case DefaultAfter::Kept: EXPECT_EQ(defaultNow, customDefault) << what; break;
            case DefaultAfter::Factory: EXPECT_EQ(defaultNow, recordBytes(factory(c.app))) << what; break;
            case DefaultAfter::Absent: EXPECT_FALSE(exists(defaultRel(c.app))) << what; break;
        }
        // A missing file is never created by reading it.
        if (!c.content && !c.loadDefaultFile) {
            EXPECT_FALSE(exists(rel)) << what;
        }
    }
}

// The default procedure reads an existing default file (found without case)
// and then puts the table switch and the percent flag back to 1.
TEST_F(model_SettingsLoad, DefaultFileIsReadAndTheTableFlagsSetBack) {
    struct Case {
        App app;
        const char* stored;
    };
    // The conducted and automotive names are stored in another letter case than defaultRel gives,
    // so the loader has to find them by a search that ignores case. The radiated name has its
    // usual spelling.
    for (const Case& c : {Case{App::Conducted, "Var/CondDefault.tsc"}, Case{App::Automotive, "Var/autodefault.tsa"},
                          Case{App::Radiated, "Var/RadDefault.tst"}}) {
        QDir(path("Var")).removeRecursively();
        QDir(path("")).mkpath(QStringLiteral("Var"));
        TestSettings stored = custom(c.app, 7);
        // All three flags go into the file as 0, so a 1 found after loading was set by the default
        // procedure and not read.
        stored.StandardMode = 0;
        stored.CondStepInPercent = 0;
        stored.StepInPercent = 0;
        const QByteArray bytes = recordBytes(stored);
        putFile(c.stored, bytes);

        const SettingsLoad r = defaults(c.app, DefaultsFile::LoadIfPresent);
        EXPECT_TRUE(r.FileTaken) << appName(c.app);
        EXPECT_EQ(settings.TestLevel, 7.0f) << appName(c.app);
        EXPECT_EQ(settings.StepInPercent, 0) << appName(c.app);
        // Conducted and automotive force both flags to 1 after reading; radiated keeps the stored
        // 0. StepInPercent isn't part of the reset and stays 0 in all three.
        const qint16 reset = c.app == App::Radiated ? 0 : 1;
        EXPECT_EQ(settings.StandardMode, reset) << appName(c.app);
        EXPECT_EQ(settings.CondStepInPercent, reset) << appName(c.app);
        // The file is read, not rewritten, and no second spelling appears.
        EXPECT_EQ(fileBytes(c.stored), bytes) << appName(c.app);
        // A loader that missed the stored spelling would create the default file under its own,
        // and on a file system that tells case apart the folder would then hold two files.
        EXPECT_EQ(QDir(path("Var")).entryList(QDir::Files).size(), 1) << appName(c.app);
        EXPECT_EQ(QFileInfo(r.SettingsFile).fileName(), QFileInfo(path(c.stored)).fileName()) << appName(c.app);
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(model_SettingsLoad, DefaultFileUse) {
    struct Case {
        const char* what;
        bool present;
        DefaultsFile use;
        bool factoryAfter;  // else: kept (present) or absent
    };
    // Covers what the previous test leaves out: a missing file under LoadIfPresent, and the two
    // uses that don't read the file. In all five cases memory ends up with the factory record;
    // they differ only in what is on disk afterwards.
    const Case cases[] = {
        {"load, missing: created", false, DefaultsFile::LoadIfPresent, true},
        {"rewrite, present", true, DefaultsFile::Rewrite, true},
        {"rewrite, missing", false, DefaultsFile::Rewrite, true},
        {"memory only, present", true, DefaultsFile::MemoryOnly, false},
        {"memory only, missing", false, DefaultsFile::MemoryOnly, false},
    };
    for (App app : {App::Radiated, App::Conducted, App::Automotive}) {
        for (const Case& c : cases) {
            const std::string what = std::string(appName(app)) + ": " + c.what;
            QFile::remove(path(defaultRel(app)));
            const QByteArray customDefault = recordBytes(custom(app, 3));
            if (c.present) putFile(defaultRel(app), customDefault);
            // Level 5 in memory makes sure the factory record compared below was set by this call
            // and not left from the case before.
            settings = custom(app, 5);
            const SettingsLoad r = defaults(app, c.use);
            EXPECT_TRUE(r.DefaultsSet) << what;
            EXPECT_EQ(settings, factory(app)) << what;
            // The default path is reported even under MemoryOnly with no such file on disk, so a
            // caller can't take a filled SettingsFile as proof that the file exists.
            EXPECT_EQ(r.SettingsFile, path(defaultRel(app))) << what;
            if (c.factoryAfter)
                EXPECT_EQ(fileBytes(defaultRel(app)), recordBytes(factory(app))) << what;
            else if (c.present)
                EXPECT_EQ(fileBytes(defaultRel(app)), customDefault) << what;
            else
                EXPECT_FALSE(exists(defaultRel(app))) << what;
        }
    }
}

// The three calls share one display record, so their order matters: each check sees what the
// earlier calls left. The values of 9 and the row names are markers that show which fields a call
// overwrites.
TEST_F(model_SettingsLoad, DefaultsOfTheDisplayRecordAndTheExtensions) {
    display = defaultDisplaySetting(App::Radiated);
    display.MsLimitFile[0].set("Row0");
    display.MsLimitFile[3].set("Row3");
    display.MsLimitFile[8].set("Single");
    display.EnvImpOption = -1;
    display.CondGridRows = {9, 9, 9, 9, 9};

    // The radiated defaults also reset the conducted grid rows, from five 9s to 1, 1, 0, 0, 0.
    SettingsLoad r = defaults(App::Radiated, DefaultsFile::MemoryOnly);
    EXPECT_EQ(display.RadGridRows, (std::array<qint16, 3>{1, 1, 1}));
    EXPECT_EQ(display.CondGridRows, (std::array<qint16, 5>{1, 1, 0, 0, 0}));
    EXPECT_TRUE(r.SettingsExt.isEmpty());

    r = defaults(App::Conducted, DefaultsFile::MemoryOnly);
    // The conducted defaults leave the impedance option at the -1 set above; the automotive call
    // below is the one that puts it to 0.
    EXPECT_EQ(display.EnvImpOption, -1);
    EXPECT_EQ(r.SettingsExt, QStringLiteral("TSC"));
    EXPECT_EQ(r.TableExt, QStringLiteral("FCT"));

    // Marked with 9 again so that the reset is seen to come from the automotive call. Rewrite is
    // used because the bytes of the file are checked further down.
    display.AutoGridRows = {9, 9, 9, 9, 9};
    r = defaults(App::Automotive, DefaultsFile::Rewrite);
    EXPECT_EQ(display.EnvImpOption, 0);
    EXPECT_EQ(display.AutoGridRows, (std::array<qint16, 5>{1, 1, 0, 0, 0}));
    EXPECT_EQ(display.MsLimitFile[0].trimmed(), QStringLiteral("Row0"));
    EXPECT_EQ(display.MsLimitFile[3].trimmed(), QString());
    // Of the limit names, slot 3 is cleared while slot 0 and slot 8 keep theirs.
    EXPECT_EQ(display.MsLimitFile[8].trimmed(), QStringLiteral("Single"));
    EXPECT_EQ(r.SettingsExt, QStringLiteral("TSA"));
    EXPECT_EQ(r.TableExt, QStringLiteral("FAT"));
    // The power limit in file order: factor 4, in watts 0, 25 W.
    const QByteArray file = fileBytes("Var/AutoDefault.TSA");
    // Checked first, as the offsets below mean something only in a record of the full length. The
    // values are 16-bit with the low byte first: 19 00 is 25. The explicit length of 2 is needed
    // because a QByteArray made from a plain literal ends at its first NUL.
    ASSERT_EQ(file.size(), 1865);
    EXPECT_EQ(file.mid(1382, 2), QByteArray("\x04\x00", 2));
    EXPECT_EQ(file.mid(1663, 2), QByteArray("\x00\x00", 2));
    EXPECT_EQ(file.mid(1665, 2), QByteArray("\x19\x00", 2));
    EXPECT_EQ(settings.Positions, 1);
}

// ---- radiated table name and header ------------------------------------------------------

TEST_F(model_SettingsLoad, RadiatedTableName) {
    QDir(path("")).mkpath(QStringLiteral("Calibrations"));
    RadTable onDisk;
    onDisk.StartFreq = 80;
    onDisk.StopFreq = 1000;
    onDisk.Kind.set("RAD");
    putFile("Calibrations/tab_10.FAC", recordBytes(onDisk));
    // a name two files answer names neither
    putFile("Calibrations/twin.FAC", recordBytes(onDisk));
    // This spelling differs from the one above only in the case of its extension, so the two exist
    // side by side only on a file system that tells case apart.
    putFile("Calibrations/twin.fac", recordBytes(onDisk));
    struct Case {
        const char* what;
        QByteArray name;  // raw bytes of the 50-character field
        bool shown;
        QString caption, nameAfter;
        bool read;
        // Start frequency of the table after the call: 80 if the file was read, 5 if the table was
        // left untouched, 0 if it was cleared, which only the name "None" does.
        float startAfter;
    };
    // An empty field and the name "None" end alike in the record but not on screen: the empty one
    // shows nothing and leaves the table alone, the other is shown and clears it. The literal with
    // a NUL is split in two because "\010" would be read as one octal escape, and its length of 7
    // keeps the NUL in the array.
    const Case cases[] = {
        {"never set", QByteArray(50, '\0'), false, {}, QStringLiteral("None"), false, 5},
        {"blanks", QByteArray(50, ' '), false, {}, QStringLiteral("None"), false, 5},
        {"a table on disk", "tab_10", true, QStringLiteral("tab_10"), QStringLiteral("tab_10"), true, 80},
        {"NULs inside",
         QByteArray("tab_\0"
                    "10",
                    7),
         true, QStringLiteral("tab_10"), QStringLiteral("tab_10"), true, 80},
        {"no such table", "tab_99", true, QStringLiteral("tab_99"), QStringLiteral("tab_99"), false, 5},
        {"None", "None", true, QStringLiteral("None"), QStringLiteral("None"), false, 0},
        // an older version's settings kept the name with its extension: the name without it
        {"kept with its extension", "tab_10.FAC", true, QStringLiteral("tab_10"), QStringLiteral("tab_10"), true, 80},
        {"kept with it in another case", "tab_10.fac", true, QStringLiteral("tab_10"), QStringLiteral("tab_10"), true,
         80},
        {"two files of the name", "twin", true, QStringLiteral("twin"), QStringLiteral("twin"), false, 5},
    };
    for (const Case& c : cases) {
        TestSettings s = factory(App::Radiated);
        s.TablePath.set(path("Calibrations/"));
        // The name goes in as bytes padded with blanks to the field's 50 characters, so the NULs
        // of the first and fourth case reach the function as a file would hold them.
        s.TableName.setRaw(c.name.leftJustified(50, ' '));
        RadTable table;
        table.StartFreq = 5;
        const TableNameShown shown = RadTableNameShown(s, table);
        EXPECT_EQ(shown.Shown, c.shown) << c.what;
        EXPECT_EQ(shown.Caption, c.caption) << c.what;
        EXPECT_EQ(shown.TableRead, c.read) << c.what;
        EXPECT_EQ(s.TableName.trimmed(), c.nameAfter) << c.what;
        EXPECT_EQ(table.StartFreq, c.startAfter) << c.what;
    }
    // A table that can't be found or is ambiguous is reported through TableRead alone, with no
    // message box.
    EXPECT_EQ(boxes.count(), 0);
}

TEST(model_RadTableData, BoxesAgainstTheSettings) {
    RadTable t;
    t.StartFreq = 80;
    t.StopFreq = 1000;
    t.Step = 1;
    t.Level = 10;
    t.StepInPercent = -1;
    t.Kind.set("RAD");
    t.Comment.set("made today");
    TestSettings same;
    same.StartFreq = 80;
    same.StopFreq = 1000;
    same.StepPercent = 1;
    // Has no effect while both sides step in percent; the MHz case below sets the table's step to
    // this same 5 and expects no difference.
    same.StepFreq = 5;
    same.StepInPercent = 1;  // a flag: 1 and -1 both say percent
    same.TestLevel = 10;

    TableDataView v = RadTableDataView(t, same, QStringLiteral("Loaded"));
    EXPECT_FALSE(v.differs());
    EXPECT_EQ(v.Boxes[0].Text, QStringLiteral("80.000 MHz"));
    EXPECT_EQ(v.Boxes[1].Text, QStringLiteral("1000.000 MHz"));
    EXPECT_EQ(v.Boxes[2].Text, QStringLiteral("1.0 %"));
    EXPECT_EQ(v.Boxes[3].Text, QStringLiteral("10.0 V/m"));
    EXPECT_EQ(v.Boxes[4].Text.trimmed(), QStringLiteral("made today"));
    EXPECT_EQ(v.Boxes[5].Text, QStringLiteral("Loaded"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v.Boxes[i].Color, BoxBlack) << i;

    // Each case changes one thing in a matching pair of settings and table, then names the box
    // that should change colour and the value expected in Differences.
    struct Case {
        const char* what;
        std::function<void(TestSettings&, RadTable&)> change;
        int box;
        qint32 color;
        int differences;
    };
    // The table covers 80 to 1000 MHz. Settings that start at 100 or stop at 900 lie within it,
    // giving blue and 2; a start at 70 lies outside, giving red and 1. A step or level that
    // doesn't match is red and 1 as well.
    const Case cases[] = {
        {"settings start inside the table", [](TestSettings& s, RadTable&) { s.StartFreq = 100; }, 0, BoxBlue, 2},
        {"settings start below the table", [](TestSettings& s, RadTable&) { s.StartFreq = 70; }, 0, BoxRed, 1},
        {"settings stop inside the table", [](TestSettings& s, RadTable&) { s.StopFreq = 900; }, 1, BoxBlue, 2},
        {"step in MHz in the settings", [](TestSettings& s, RadTable&) { s.StepInPercent = 0; }, 2, BoxRed, 1},
        {"other percent step", [](TestSettings& s, RadTable&) { s.StepPercent = 2; }, 2, BoxRed, 1},
        {"other level", [](TestSettings& s, RadTable&) { s.TestLevel = 3; }, 3, BoxRed, 1},
        {"MHz table, MHz settings, same step",
         [](TestSettings& s, RadTable& tb) {
             s.StepInPercent = 0;
             tb.StepInPercent = 0;
             tb.Step = 5;
         },
         2, BoxBlack, 0},
        {"another kind compares the percent step",
         [](TestSettings& s, RadTable& tb) {
             tb.Kind.set("XYZ");
             s.StepPercent = 1.5f;
         },
         2, BoxRed, 1},
    };
    for (const Case& c : cases) {
        // Copies, so that one case's change doesn't carry over into the next.
        TestSettings s = same;
        RadTable tb = t;
        c.change(s, tb);
        v = RadTableDataView(tb, s, QString());
        EXPECT_EQ(v.Boxes[c.box].Color, c.color) << c.what;
        EXPECT_EQ(v.Differences, c.differences) << c.what;
    }
    // Changes the shared table itself, which is harmless only because the loop above is done with
    // it. A step in MHz is written with three decimals, a percent step with one.
    t.StepInPercent = 0;
    t.Step = 0.5f;
    EXPECT_EQ(RadTableDataView(t, same, QString()).Boxes[2].Text, QStringLiteral("0.500 MHz"));
}

// ---- multi-scan summary -------------------------------------------------------------------

TEST(model_MultiScanSummary, RowsInUse) {
    // A CW row uses only cwFreq and level; the zeros in its other fields must not reach the
    // summary.
    struct Row {
        bool cw;
        float start, stop, step, dwell, cwFreq, level;
    };
    struct Case {
        const char* what;
        std::vector<Row> rows;
        MultiScanSummary expected;
    };
    // An empty text means that the rows disagree or that no row has such a value. In the case of
    // two sweeps the start is the lower of 10 and 0.15 and the stop the higher of 80 and 230.
    // Steps 1 and 2 differ, so the step is blank. Both sweeps dwell 500, and the CW row's 0 is
    // ignored. Levels 3, 3 and 10 leave the level blank, since CW rows count there.
    const Case cases[] = {
        {"no rows", {}, {{}, {}, {}, {}, {}, QStringLiteral("10"), {}}},
        {"one sweep row",
         {{false, 0.15f, 80, 1, 1000, 0, 10}},
         {QStringLiteral("0.15"),
          QStringLiteral("80"),
          QStringLiteral("1"),
          QStringLiteral("1000"),
          {},
          QStringLiteral("10"),
          {}}},
        {"only CW rows",
         {{true, 0, 0, 0, 0, 433, 3}, {true, 0, 0, 0, 0, 433, 3}},
         {{}, {}, {}, {}, QStringLiteral("433"), QStringLiteral("3"), {}}},
        {"two sweeps, other steps, other levels",
         {{false, 10, 80, 1, 500, 0, 3}, {true, 0, 0, 0, 0, 27, 3}, {false, 0.15f, 230, 2, 500, 0, 10}},
         {QStringLiteral("0.15"), QStringLiteral("230"), {}, QStringLiteral("500"), QStringLiteral("27"), {}, {}}},
        {"CW frequencies differ",
         {{true, 0, 0, 0, 0, 27, 3}, {true, 0, 0, 0, 0, 40, 3}},
         {{}, {}, {}, {}, {}, QStringLiteral("3"), {}}},
    };
    for (const Case& c : cases) {
        TestSettings s;
        // Seen only in the case without rows, where the level still comes from slot 0 as "10";
        // otherwise the loop overwrites it.
        s.MsTestLevel[0] = 10;
        s.MsRowCount = qint16(c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const Row& r = c.rows[i];
            s.MsCWOn[i] = r.cw ? -1 : 0;
            s.MsStartFreq[i] = r.start;
            s.MsStopFreq[i] = r.stop;
            s.MsStepFreq[i] = r.step;
            s.MsDwell[i] = r.dwell;
            s.MsCWFreq[i] = r.cwFreq;
            s.MsTestLevel[i] = r.level;
        }
        const MultiScanSummary m = CondSettingsSummary(s);
        EXPECT_EQ(m.FreqStart, c.expected.FreqStart) << c.what;
        EXPECT_EQ(m.FreqStop, c.expected.FreqStop) << c.what;
        EXPECT_EQ(m.FreqStep, c.expected.FreqStep) << c.what;
        EXPECT_EQ(m.Dwell, c.expected.Dwell) << c.what;
        EXPECT_EQ(m.CW, c.expected.CW) << c.what;
        EXPECT_EQ(m.Level, c.expected.Level) << c.what;

        DisplaySetting d;
        d.MsLimitFile[0].set("ISO_A");
        const MultiScanSummary a = AutoSettingsSummary(s, d);
        EXPECT_EQ(a.Level, c.expected.Level) << c.what;
        // The limit name goes with the level: it is shown when the rows agree on one and blank
        // when they don't. Only slot 0 is given a name here, and it is shown for several rows too.
        EXPECT_EQ(a.LimitName, c.expected.Level.isEmpty() ? QString() : QStringLiteral("ISO_A")) << c.what;
    }
}

TEST(model_MultiScanSummary, RowCountBeyondTheSlotsReadsEightRows) {
    TestSettings s;
    s.MsRowCount = 300;
    // Fills all nine slots with rising stops, 20 to 28. Slots 0 to 7 give 27 as the highest, so a
    // result of 28 would mean that slot 8 had been read as a row.
    for (int i = 0; i < 9; ++i) {
        s.MsStartFreq[i] = 10.0f + float(i);
        s.MsStopFreq[i] = 20.0f + float(i);
        s.MsTestLevel[i] = 1;
    }
    EXPECT_EQ(CondSettingsSummary(s).FreqStop, QStringLiteral("27"));  // row 8 is the run's own slot
}

TEST(model_MultiScanSummary, NumbersInTheSystemFormat) {
    // A default-constructed QLocale is a copy of the current default. That default is shared by
    // the whole process, so it is put back as soon as the summary is made; otherwise later tests
    // that expect "0.15" would get a decimal comma.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TestSettings s;
    s.MsRowCount = 1;
    s.MsStartFreq[0] = 0.15f;
    s.MsStopFreq[0] = 230;
    s.MsTestLevel[0] = 2.5f;
    const MultiScanSummary m = CondSettingsSummary(s);
    QLocale::setDefault(saved);
    EXPECT_EQ(m.FreqStart, QStringLiteral("0,15"));
    EXPECT_EQ(m.Level, QStringLiteral("2,5"));
}
