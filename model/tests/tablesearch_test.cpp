// The level-table search of the three applications on real table folders:
// named or searched, the 98-file folder, one, none or two matches, the reasons
// and values of a table that does not fit, the device question, and the
// folder a found table is read from.
#include "model/tablesearch.h"
#include "model/tests/testsupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <functional>
#include <memory>

using namespace tarvo;
using namespace tarvo::model;

namespace {

// Builds a conducted table record that fits condSetup() when called with 0.15, 230 and 10. The
// rest of the record keeps its defaults, so a test changes only the field it is about.
CondTable condTable(float start, float stop, float level, const char* device = "CDN M3") {
    CondTable t;
    t.StartFreq = start;
    t.StopFreq = stop;
    t.Step = 1;
    t.TestLevel = level;
    t.Device.set(QString::fromLatin1(device));
    t.StepType = 1;
    // -1 is shown as 150 ohm in the values text and 0 as 50 ohm. It must equal the -1 in
    // condSetup() or the table is refused for its impedance.
    t.EnvImpedance = -1;
    // The kind decides what is compared: with "CND" the step type and the impedance count, with
    // another kind such as "XYZ" in ConductedReasonsAndValues they are ignored.
    t.Kind.set("CND");
    // Levels are stored in tenths of a dB, so -200 is -20 dB.
    t.Levels.fill(-200);
    return t;
}

// The radiated counterpart, fitting radSetup() when called with 80, 1000 and 10. Its percent flag
// is -1 where the conducted table uses 1.
RadTable radTable(float start, float stop, float level) {
    RadTable t;
    t.StartFreq = start;
    t.StopFreq = stop;
    t.Step = 1;
    t.Level = level;
    t.StepInPercent = -1;
    t.Kind.set("RAD");
    return t;
}

// An automotive table in 1 % steps for a current limit.
std::unique_ptr<AutoTable> autoTable(float start, float stop, float level, const char* limit) {
    // The device name stays unset here. A table without a device can bring up the "continue
    // anyway" question, so tests that count message boxes set Device themselves.
    auto t = std::make_unique<AutoTable>();
    t->StartFreq = start;
    t->StopFreq = stop;
    t->Step = 1;
    t->TestLevel = level;
    t->LimitName.set(QString::fromLatin1(limit));
    return t;
}

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

class model_TableSearch : public tarvo::model::testing::ProgramFolderTest {
protected:
    // The base class prepares the program folder first, then the two table folders are made under
    // it. Both start empty, which the tests that expect "not found" rely on.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        QDir(path("")).mkpath(QStringLiteral("Calibrations"));
        QDir(path("")).mkpath(QStringLiteral("Tables/Mine"));
    }
    // Writes the record's raw bytes as the whole file, replacing a file of the same name, so a
    // test can change a table between two calls.
    template <class T>
    void put(const QString& rel, const T& table) {
        putFile(rel, recordBytes(table));
    }
    // Settings that agree with condTable(0.15f, 230, 10) on range, step, level, impedance and
    // device, and with an automotive table for the limit "ISO_A". A refusal in a test therefore
    // comes from the field that test changed. The default name "None" asks for a search.
    TestSettings condSetup(const char* tableName = "None") const {
        TestSettings s;
        s.StartFreq = 0.15f;
        s.StopFreq = 230;
        s.StepFreq = 1;
        s.StepPercent = 1;
        s.StepInPercent = 1;  // the table step type in use
        // Both percent flags have to agree with the table: clearing either one alone gives "STEP
        // TYPE is different" against a percent table.
        s.CondStepInPercent = 1;
        s.TestLevel = 10;
        s.EnvImpedance = -1;
        s.DeviceName.set("CDN M3");
        s.LimitFile.set("ISO_A");
        s.TablePath.set(path("Calibrations/"));
        s.TableName.set(QString::fromLatin1(tableName));
        return s;
    }
    // Keeps the step, level and names of condSetup() and moves the range to 80 to 1000 MHz, with
    // the percent flag -1 that radTable() stores.
    TestSettings radSetup(const char* tableName = "None") const {
        TestSettings s = condSetup(tableName);
        s.StartFreq = 80;
        s.StopFreq = 1000;
        s.StepInPercent = -1;
        return s;
    }
    // The text of the newest box only. Where it is streamed into a failed expectation of zero
    // boxes, it is evaluated only on failure, when there is a box to read.
    QString lastText() const { return boxes.last().text; }

    CondTable condData;
    RadTable radData;
    std::unique_ptr<AutoTable> autoData = std::make_unique<AutoTable>();
};

TEST_F(model_TableSearch, NamedTableOrSearch) {
    // Calibrations is empty in this test, so every call fails and the box text alone tells which
    // way was taken: a named file that is missing, or a search without a match.
    enum class Form { Rad, Cond, AutoFind, AutoRow };
    struct Case {
        QByteArray name;                    // raw bytes of the 50-character field
        bool rad, cond, autoFind, autoRow;  // true: taken as a named file
    };
    // The start of the name decides. "None" in any letter case, also as a prefix as in "NONE_OLD",
    // means search, and so does a first byte that is a blank, a digit or a NUL. The applications
    // differ on the others: "a1" is a file name except in the automotive row check, and "_x" is a
    // file name only for the radiated search.
    const Case cases[] = {
        {"None", false, false, false, false},     {"none", false, false, false, false},
        {"NONE_OLD", false, false, false, false}, {" x", false, false, false, false},
        {"0abc", false, false, false, false},     {QByteArray(50, '\0'), false, false, false, false},
        {"10V_TABLE", true, true, true, true},    {"A1", true, true, true, true},
        {"a1", true, true, true, false},          {"[x", true, true, true, true},
        {"\\x", true, false, false, false},       {"_x", true, false, false, false},
    };
    for (const Case& c : cases) {
        for (Form form : {Form::Rad, Form::Cond, Form::AutoFind, Form::AutoRow}) {
            TestSettings s = form == Form::Rad ? radSetup() : condSetup();
            // Set as raw bytes so that the NULs reach the field unchanged. Shorter names are
            // padded with blanks to the full 50; the name of 50 NULs is already full and gets
            // none.
            s.TableName.setRaw(c.name.leftJustified(50, ' '));
            boxes.clearRecords();
            bool named = false;
            switch (form) {
                case Form::Rad:
                    EXPECT_FALSE(FindCalTable(s, radData));
                    named = c.rad;
                    break;
                case Form::Cond:
                    EXPECT_FALSE(CondFindMatchingTable(s, condData));
                    named = c.cond;
                    break;
                case Form::AutoFind:
                    EXPECT_FALSE(AutoFindMatchingTable(s, *autoData, AutoBciTableExt, 2, 0));
                    named = c.autoFind;
                    break;
                case Form::AutoRow:
                    // The first argument is the row whose name is tested; the second is the set-up
                    // it belongs to, here with the name "None".
                    EXPECT_FALSE(CheckTableParams(s, condSetup(), *autoData, AutoBciTableExt, 2, 0));
                    named = c.autoRow;
                    break;
            }
            // Exactly one box, and an assertion rather than an expectation, because the checks
            // below read the last box.
            ASSERT_EQ(boxes.count(), 1) << c.name.constData() << " form " << int(form);
            if (named) {
                EXPECT_EQ(lastText(), QStringLiteral("This TABLE cannot be found")) << c.name.constData() << int(form);
                // Only the start is compared, since the radiated title goes on with the full path
                // and the conducted one with the bare file name.
                EXPECT_TRUE(boxes.last().title.startsWith(QStringLiteral("FILE "))) << int(form);
            } else {
                EXPECT_TRUE(lastText().startsWith(QStringLiteral("NO tables with matching")))
                    << c.name.constData() << " form " << int(form);
                EXPECT_EQ(boxes.last().title, QStringLiteral("Tarvo Fendra"));
            }
            EXPECT_EQ(boxes.last().icon, vbCritical);
        }
    }
}

TEST_F(model_TableSearch, NamedTableTitles) {
    TestSettings s = condSetup("A1  ");
    EXPECT_FALSE(CondFindMatchingTable(s, condData));
    EXPECT_EQ(boxes.last().title, QStringLiteral("FILE A1.FCT"));
    // A failed lookup does not reset the name to "None": the settings still hold "A1", padded to
    // the field's 50 characters.
    EXPECT_EQ(s.TableName.value(), QStringLiteral("A1").leftJustified(50));  // trimmed and kept
    TestSettings r = radSetup("A1");
    EXPECT_FALSE(FindCalTable(r, radData));
    EXPECT_EQ(boxes.last().title, QStringLiteral("FILE ") + path("Calibrations/A1.FAC"));
}

// The table a test runs on is the file its name names: a name kept with its extension is the table of the name
// without it (kept so by an older version) or its own file with the extension twice (the file an older version
// wrote for it, chosen in a dialog): either alone is the table, beside each other neither ("CAL4.FAC" beside
// "CAL4.FAC.FAC" names both); a name answered by two files
// ("CAL4.fac" beside "CAL4.FAC") takes neither and names both; a searched table is taken only when the name
// the settings will keep is its file alone. Each application's search, levels -20 dB in the file the name
// names and -5 dB (on a head the settings do not fit) in every other.
TEST_F(model_TableSearch, ANamedOrFoundTableIsTheOneFileItsNameNames) {
    // The values index extensions[] below, so the order here and there must stay the same.
    enum class Kind { Rad, Cond, Auto };
    struct Case {
        const char* what;
        const char* tableName;  // "None": searched
        QStringList files;      // first: the one the name names (-20 dB); the others -5 dB
        bool found;
        const char* kept;  // the settings' name after a conducted or automotive success
    };
    // "EXT" stands for the application's extension and "ext" for the same in lower case: for a
    // conducted run "CAL4.EXT" becomes "CAL4.FCT" and "Table.ext" becomes "Table.fct". Pairs that
    // differ only in letter case need a file system that tells them apart; elsewhere the second
    // file would overwrite the first and the name would no longer be ambiguous.
    const Case cases[] = {
        {"KeptWithItsExtension", "CAL4.EXT", {"CAL4.EXT"}, true, "CAL4"},
        {"KeptWithItsExtensionBesideItsDoubledFile", "CAL4.EXT", {"CAL4.EXT", "CAL4.EXT.EXT"}, false, ""},
        {"TheDoubledFileAlone", "CAL4.EXT", {"CAL4.EXT.EXT"}, true, "CAL4.EXT"},
        {"KeptWithItsExtensionInAnotherCase", "CAL4.ext", {"CAL4.EXT"}, true, "CAL4"},
        {"ExactBeforeAnotherCase", "CAL4", {"CAL4.EXT", "cal4.EXT"}, true, "CAL4"},
        {"AnotherCaseAlone", "cal4", {"CAL4.EXT"}, true, "CAL4"},
        {"TwoExtensionCases", "Table", {"Table.ext", "Table.EXT"}, false, ""},
        {"TwoOtherCases", "Cal4", {"cal4.EXT", "CAL4.EXT"}, false, ""},
        {"SearchedAlone", "None", {"CAL4.ext"}, true, "CAL4"},
        {"SearchedBesideAnotherCaseOfIt", "None", {"CAL4.ext", "CAL4.EXT"}, false, ""},
    };
    auto tableOf = [](Kind kind, qint16 dbm) -> QByteArray {
        // The level doubles as the marker of the right file. At -20 dB the head fits the settings;
        // at -5 dB it has level 3 instead of 10, or the limit "ISO_B" for an automotive table, so
        // taking the wrong file shows up as a refusal or as different bytes.
        const bool fits = dbm == -20;
        switch (kind) {
            case Kind::Rad: {
                RadTable t = radTable(80, 1000, fits ? 10 : 3);
                t.Words.fill(qint16(dbm * 10));
                return recordBytes(t);
            }
            case Kind::Cond: {
                CondTable t = condTable(0.15f, 230, fits ? 10 : 3);
                t.Levels.fill(qint16(dbm * 10));
                return recordBytes(t);
            }
            // Leaves the switch for the automotive table built below, which lives on the heap.
            case Kind::Auto: break;
        }
        auto t = autoTable(0.15f, 230, 10, fits ? "ISO_A" : "ISO_B");
        // Without a device the search could ask whether to continue, and that box would break the
        // count of zero boxes after a success.
        t->Device.set("CDN M3");
        t->Levels.fill(qint16(dbm * 10));
        return recordBytes(*t);
    };
    const QString extensions[] = {RadTableExt, CondTableExt, AutoBciTableExt};
    for (const Case& c : cases) {
        for (Kind kind : {Kind::Rad, Kind::Cond, Kind::Auto}) {
            const QString ext = extensions[int(kind)];
            SCOPED_TRACE(std::string(c.what) + " " + ext.toStdString());
            // the radiated search lists Calibrations, the others the settings' table folder: both one here
            QDir(path("Calibrations")).removeRecursively();
            QDir(path("")).mkpath(QStringLiteral("Calibrations"));
            // Both replacements are case-sensitive, so each leaves the other placeholder alone. A
            // name without one, such as "None", comes back unchanged.
            auto named = [&ext](QString file) {
                file.replace(QLatin1String("EXT"), ext).replace(QLatin1String("ext"), ext.toLower());
                return file;
            };
            // The first file gets the -20 dB table and the others the -5 dB one, whatever the
            // order in which the folder is listed later.
            for (const QString& f : c.files)
                putFile(QStringLiteral("Calibrations/") + named(f), tableOf(kind, f == c.files.front() ? -20 : -5));
            TestSettings s = kind == Kind::Rad ? radSetup() : condSetup();
            s.TableName.set(named(QString::fromLatin1(c.tableName)));
            boxes.clearRecords();
            bool found = false;
            QByteArray read;
            switch (kind) {
                case Kind::Rad:
                    found = FindCalTable(s, radData);
                    // The record is turned into bytes so that one comparison below serves all
                    // three record types.
                    read = recordBytes(radData);
                    break;
                case Kind::Cond:
                    found = CondFindMatchingTable(s, condData);
                    read = recordBytes(condData);
                    break;
                case Kind::Auto:
                    found = AutoFindMatchingTable(s, *autoData, AutoBciTableExt, 2, 0);
                    read = recordBytes(*autoData);
                    break;
            }
            // A wrong result can come without a box, so the message checks the count before it
            // reads the last text.
            ASSERT_EQ(found, c.found) << (boxes.count() ? lastText().toStdString() : "no box");
            if (found) {
                EXPECT_EQ(read, tableOf(kind, -20));
                EXPECT_EQ(boxes.count(), 0) << lastText().toStdString();
                if (kind != Kind::Rad) {
                    // The name kept is the file's own spelling without its last extension: "cal4"
                    // answered by "CAL4.FCT" becomes "CAL4", while "CAL4.FCT.FCT" leaves
                    // "CAL4.FCT".
                    EXPECT_EQ(s.TableName.trimmed(), named(QString::fromLatin1(c.kept)));
                }
                continue;
            }
            // At least one box, not exactly one: only the last has to be the report of the two
            // files.
            ASSERT_GE(boxes.count(), 1);
            EXPECT_TRUE(lastText().contains(QStringLiteral("names 2 files"))) << lastText().toStdString();
            // Each file must appear in quotes with its exact letter case, because the case can be
            // all that separates the two.
            for (const QString& f : c.files)
                EXPECT_TRUE(lastText().contains(QLatin1Char('"') + named(f) + QLatin1Char('"')))
                    << lastText().toStdString();
        }
    }
}

TEST_F(model_TableSearch, AtMost98TableFilesInTheFolder) {
    struct Case {
        int files;  // one of them matches
        bool found;
    };
    // The two sides of the limit: 98 files are still searched, 99 are refused even though one of
    // them fits.
    for (const Case& c : {Case{98, true}, Case{99, false}}) {
        QDir(path("Calibrations")).removeRecursively();
        QDir(path("")).mkpath(QStringLiteral("Calibrations"));
        // Writes one file less than the case's count, since the match is added after the loop: for
        // 98 these are other000 to other096. Their level of 3 against the settings' 10 keeps them
        // from matching.
        for (int i = 0; i < c.files - 1; ++i)
            put(QStringLiteral("Calibrations/other%1.FCT").arg(i, 3, 10, QLatin1Char('0')), condTable(0.15f, 230, 3));
        // The lower-case extension shows that letter case does not matter for being listed and
        // counted. By name the file comes after all the others, so a search that stopped early in
        // name order would miss it.
        put(QStringLiteral("Calibrations/zz_match.fct"), condTable(0.15f, 230, 10));
        TestSettings s = condSetup();
        boxes.clearRecords();
        EXPECT_EQ(CondFindMatchingTable(s, condData), c.found) << c.files;
        if (c.found) {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(s.TableName.trimmed(), QStringLiteral("zz_match"));
            EXPECT_EQ(condData, condTable(0.15f, 230, 10));
        } else {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(lastText(), QStringLiteral("Too many table files"));
            // The refusal leaves the settings asking for a search.
            EXPECT_EQ(s.TableName.trimmed(), QStringLiteral("None"));
        }
    }
}

TEST_F(model_TableSearch, SeveralMatches) {
    put(QStringLiteral("Calibrations/a.FCT"), condTable(0.15f, 230, 10));
    // Its stop of 400 MHz is beyond the settings' 230, which still fits: a table has to cover the
    // range, not equal it.
    put(QStringLiteral("Calibrations/b.FCT"), condTable(0.15f, 400, 10, ""));  // no device matches any
    // Names a device other than the settings' one, so it is left out and the count in the text is
    // 2, not 3.
    put(QStringLiteral("Calibrations/c.FCT"), condTable(0.15f, 230, 10, "Other"));
    TestSettings s = condSetup();
    EXPECT_FALSE(CondFindMatchingTable(s, condData));
    EXPECT_EQ(lastText(), QStringLiteral("More than 1 table( 2) with matching PARAs were found\r\n"
                                         "You must load the one you want first"));

    put(QStringLiteral("Calibrations/a.FAC"), radTable(80, 1000, 10));
    put(QStringLiteral("Calibrations/b.FAC"), radTable(80, 2000, 10));
    TestSettings r = radSetup();
    EXPECT_FALSE(FindCalTable(r, radData));
    // The radiated text has its own wording and a lone carriage return where the conducted one has
    // CR LF, so the two cannot share one expected string.
    EXPECT_EQ(lastText(), QStringLiteral("More than 1 table( 2) with matching ChkParas were found\r"
                                         "You must load the one you want first"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Tarvo Fendra"));
}

TEST_F(model_TableSearch, AFoundTableIsReadInTheFolderSearched) {
    // Conducted: the set-up's table folder is searched.
    put(QStringLiteral("Tables/Mine/mine.FCT"), condTable(0.15f, 230, 10));
    TestSettings s = condSetup();
    s.TablePath.set(path("Tables/Mine/"));
    EXPECT_TRUE(CondFindMatchingTable(s, condData));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(s.TableName.trimmed(), QStringLiteral("mine"));
    EXPECT_EQ(condData, condTable(0.15f, 230, 10));

    // Radiated: the Calibrations folder is searched and the table read there,
    // whatever the settings' table folder.
    put(QStringLiteral("Calibrations/cal.FAC"), radTable(80, 1000, 10));
    TestSettings r = radSetup();
    r.TablePath.set(path("Tables/Mine/"));
    EXPECT_TRUE(FindCalTable(r, radData));
    EXPECT_EQ(radData, radTable(80, 1000, 10));
    // The radiated search does not write the found name back, whereas the conducted one above put
    // "mine" into its settings.
    EXPECT_EQ(r.TableName.trimmed(), QStringLiteral("None"));
    EXPECT_EQ(boxes.count(), 0);
}

// A lab with a table folder of its own beside Calibrations, each holding a table "T1" that fits the set-up
// (the table folder's 15 dB higher). A multi-scan row's table, named or searched, is read in Calibrations,
// where the multi-scan dialog lists it, in each application; a single scan reads its named table in the
// settings' table folder. A row whose table is only in the table folder is not found.
TEST_F(model_TableSearch, AMultiScanRowsTableIsReadInCalibrations) {
    enum class Kind { Rad, Cond, Auto };
    struct Case {
        const char* name;
        Kind kind;
        const char* tableName;  // "None": searched
        bool multiScan;
        bool fromCalibrations;  // else from the table folder
    };
    // A row is expected to read from Calibrations and a single scan from the table folder, named
    // or searched as listed. The kinds index extensions[] below.
    const Case cases[] = {
        {"RadiatedRowNamed", Kind::Rad, "T1", true, true},
        {"ConductedRowNamed", Kind::Cond, "T1", true, true},
        {"AutomotiveRowNamed", Kind::Auto, "T1", true, true},
        {"ConductedRowSearched", Kind::Cond, "None", true, true},
        {"AutomotiveRowSearched", Kind::Auto, "None", true, true},
        {"RadiatedSingleScanNamed", Kind::Rad, "T1", false, false},
        {"ConductedSingleScanNamed", Kind::Cond, "T1", false, false},
        {"AutomotiveSingleScanNamed", Kind::Auto, "T1", false, false},
    };
    // The table of the case's application, every level `dbm`.
    auto tableOf = [](Kind kind, qint16 dbm) -> QByteArray {
        switch (kind) {
            case Kind::Rad: {
                RadTable t = radTable(80, 1000, 10);
                t.Words.fill(qint16(dbm * 10));
                return recordBytes(t);
            }
            case Kind::Cond: {
                CondTable t = condTable(0.15f, 230, 10);
                t.Levels.fill(qint16(dbm * 10));
                return recordBytes(t);
            }
            case Kind::Auto: break;
        }
        auto t = autoTable(0.15f, 230, 10, "ISO_A");
        t->Device.set("CDN M3");
        t->Levels.fill(qint16(dbm * 10));
        return recordBytes(*t);
    };
    const QString extensions[] = {QStringLiteral(".FAC"), QStringLiteral(".FCT"), QStringLiteral(".A4T")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QStringLiteral("T1") + extensions[int(c.kind)];
        // Both folders get the file anew for each case, which also restores the copy removed at
        // the end of an earlier one.
        putFile(QStringLiteral("Calibrations/") + file, tableOf(c.kind, -20));
        putFile(QStringLiteral("Tables/Mine/") + file, tableOf(c.kind, -5));
        TestSettings s = c.kind == Kind::Rad ? radSetup(c.tableName) : condSetup(c.tableName);
        s.TablePath.set(path("Tables/Mine/"));
        // The flag is -1 for a multi-scan row and 0 for a single scan.
        s.MultiScan = c.multiScan ? -1 : 0;
        boxes.clearRecords();
        QByteArray read;
        switch (c.kind) {
            case Kind::Rad:
                ASSERT_TRUE(FindCalTable(s, radData));
                read = recordBytes(radData);
                break;
            case Kind::Cond:
                ASSERT_TRUE(CondFindMatchingTable(s, condData));
                read = recordBytes(condData);
                break;
            case Kind::Auto:
                ASSERT_TRUE(AutoFindMatchingTable(s, *autoData, AutoBciTableExt, 2, 0));
                read = recordBytes(*autoData);
                break;
        }
        EXPECT_EQ(read, tableOf(c.kind, c.fromCalibrations ? -20 : -5));
        EXPECT_EQ(boxes.count(), 0) << lastText().toStdString();

        // the row's table only in the table folder: not found, and no table of its name taken
        if (!c.multiScan || QLatin1String(c.tableName) != QLatin1String("T1")) continue;
        QFile::remove(path(QStringLiteral("Calibrations/") + file));
        boxes.clearRecords();
        // Starts as true so that a call which did not run could not pass for "not found".
        bool found = true;
        switch (c.kind) {
            case Kind::Rad: found = FindCalTable(s, radData); break;
            case Kind::Cond: found = CondFindMatchingTable(s, condData); break;
            case Kind::Auto: found = AutoFindMatchingTable(s, *autoData, AutoBciTableExt, 2, 0); break;
        }
        EXPECT_FALSE(found);
        EXPECT_EQ(lastText(), QStringLiteral("This TABLE cannot be found"));
    }
}

TEST_F(model_TableSearch, AnUnreadableListedTableIsSkipped) {
    // Cut to 3000 bytes from a table that would fit, so it is its failed loading and not its
    // values that keeps it out. Were it counted, there would be two matches and the search would
    // fail.
    putFile(QStringLiteral("Calibrations/bad.FCT"), recordBytes(condTable(0.15f, 230, 10)).left(3000));
    put(QStringLiteral("Calibrations/good.FCT"), condTable(0.15f, 230, 10));
    TestSettings s = condSetup();
    EXPECT_TRUE(CondFindMatchingTable(s, condData));
    // The search succeeds and still reports the file it skipped, so a box does not by itself mean
    // failure.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(lastText(), QStringLiteral("TABLE cannot be loaded"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("FILE bad.FCT"));
    EXPECT_EQ(s.TableName.trimmed(), QStringLiteral("good"));
    // The short file is neither completed nor rewritten by the search.
    EXPECT_EQ(fileBytes("Calibrations/bad.FCT").size(), 3000);
}

// The reasons a named conducted table is refused, and the values shown after them.
TEST_F(model_TableSearch, ConductedReasonsAndValues) {
    struct Case {
        const char* what;
        std::function<void(TestSettings&, CondTable&)> change;
        QString reasons;  // empty: the table is taken
        QString values;   // the expected values text; empty: not checked
    };
    // Opens with a line break because the values follow directly on the last reason. It describes
    // the unchanged table, so it serves the cases that change only the settings.
    const QString values150 = kCrLf + QStringLiteral(
                                          "Start is 0.150 MHz\r\nStop is 230.000 MHz\r\nStep is 1.0 %\r\n"
                                          "Limit is 10.0 V\r\nEnv. Imp. is 150 ohm\r\n");
    // The reasons add up in one text. Those after the start check bring their own leading line
    // break, which is why most expected strings begin with one and "Start is lower than Table"
    // does not. A start of 0.152 is accepted though the 1 % grid from 0.15 goes 0.1515, 0.1530:
    // the range counts, not the grid point. Device names are compared without regard to letter
    // case or trailing blanks, so "cdn m3 " fits "CDN M3".
    const Case cases[] = {
        {"fits", [](TestSettings&, CondTable&) {}, {}, {}},
        {"start between two grid points", [](TestSettings& s, CondTable&) { s.StartFreq = 0.152f; }, {}, {}},
        {"start below the table", [](TestSettings& s, CondTable&) { s.StartFreq = 0.1f; },
         QStringLiteral("Start is lower than Table"), values150},
        {"start above the table's stop",
         [](TestSettings& s, CondTable&) {
             // 300 MHz lies above the table's stop of 230, and the reason is the same as for a
             // start below the table. The stop of 350 adds the second one.
             s.StartFreq = 300;
             s.StopFreq = 350;
         },
         QStringLiteral("Start is lower than Table\r\nSTOP is higher than TABLECOND"),
         {}},
        {"shorter table, other level",
         [](TestSettings&, CondTable& t) {
             t.StopFreq = 200;
             t.TestLevel = 5;
         },
         kCrLf + QStringLiteral("STOP is higher than TABLECOND\r\nLIMIT is different"),
         kCrLf + QStringLiteral("Start is 0.150 MHz\r\nStop is 200.000 MHz\r\nStep is 1.0 %\r\nLimit is 5.0 V\r\n"
                                "Env. Imp. is 150 ohm\r\n")},
        {"other step type", [](TestSettings& s, CondTable&) { s.StepInPercent = 0; },
         kCrLf + QStringLiteral("STEP TYPE is different"), values150},
        {"percent flag -1 is percent", [](TestSettings& s, CondTable&) { s.StepInPercent = -1; }, {}, {}},
        {"sweep stepping in MHz over a percent table", [](TestSettings& s, CondTable&) { s.CondStepInPercent = 0; },
         kCrLf + QStringLiteral("STEP TYPE is different"), values150},
        {"other MHz step",
         [](TestSettings& s, CondTable& t) {
             // Both settings flags and the table are switched to MHz steps so that the step type
             // agrees and only the step itself differs, 1 against 0.5.
             s.StepInPercent = 0;
             s.CondStepInPercent = 0;
             t.StepType = 0;
             t.Step = 0.5f;
         },
         kCrLf + QStringLiteral("STEP is different"),
         kCrLf + QStringLiteral("Start is 0.150 MHz\r\nStop is 230.000 MHz\r\nStep is 0.500 MHz\r\n"
                                "Limit is 10.0 V\r\nEnv. Imp. is 150 ohm\r\n")},
        {"50 ohm table", [](TestSettings&, CondTable& t) { t.EnvImpedance = 0; },
         kCrLf + QStringLiteral("Environment IMPEDANCE is different"),
         kCrLf + QStringLiteral("Start is 0.150 MHz\r\nStop is 230.000 MHz\r\nStep is 1.0 %\r\n"
                                "Limit is 10.0 V\r\nEnv. Imp. is 50 ohm\r\n")},
        {"another kind: no step type or impedance, shown as 150 ohm",
         [](TestSettings&, CondTable& t) {
             // The cleared step type and impedance would both be refused in a "CND" table. Here
             // only the level of 3 is, and the text still says percent and 150 ohm.
             t.Kind.set("XYZ");
             t.StepType = 0;
             t.EnvImpedance = 0;
             t.TestLevel = 3;
         },
         kCrLf + QStringLiteral("LIMIT is different"),
         kCrLf + QStringLiteral("Start is 0.150 MHz\r\nStop is 230.000 MHz\r\nStep is 1.0 %\r\nLimit is 3.0 V\r\n"
                                "Env. Imp. is 150 ohm\r\n")},
        {"other device", [](TestSettings& s, CondTable&) { s.DeviceName.set("cdn m3 "); }, {}, {}},
        {"another device", [](TestSettings& s, CondTable&) { s.DeviceName.set("CDN M2"); },
         kCrLf + QStringLiteral("DEVICE is different"), values150},
    };
    for (const Case& c : cases) {
        TestSettings s = condSetup("T1");
        CondTable t = condTable(0.15f, 230, 10);
        c.change(s, t);
        put(QStringLiteral("Calibrations/T1.FCT"), t);
        // Cleared for each case, so that the comparison with t below proves this call read the
        // file.
        condData = CondTable();
        boxes.clearRecords();
        const bool taken = CondFindMatchingTable(s, condData);
        EXPECT_EQ(taken, c.reasons.isEmpty()) << c.what;
        // The record is filled even when the table is refused, so callers have to go by the return
        // value and not by what the record holds.
        EXPECT_EQ(condData, t) << c.what << ": the table read stays in the record";
        if (taken) {
            EXPECT_EQ(boxes.count(), 0) << c.what;
            EXPECT_EQ(s.TableName.trimmed(), QStringLiteral("T1")) << c.what;
            continue;
        }
        ASSERT_EQ(boxes.count(), 1) << c.what;
        EXPECT_EQ(boxes.last().title, QStringLiteral("TABLE T1.FCT")) << c.what;
        EXPECT_EQ(boxes.last().icon, vbCritical) << c.what;
        // Holds for all refusals, also where the case gives no values text to compare in full.
        EXPECT_TRUE(lastText().startsWith(c.reasons + kCrLf + QStringLiteral("Start is "))) << c.what << "\n"
                                                                                            << lastText().toStdString();
        if (!c.values.isEmpty()) {
            EXPECT_EQ(lastText(), c.reasons + c.values) << c.what;
        }
    }
}

TEST_F(model_TableSearch, TableWithoutADeviceAsks) {
    put(QStringLiteral("Calibrations/T1.FCT"), condTable(0.15f, 230, 10, ""));
    TestSettings s = condSetup("T1");
    // Cancel turns the table down, although everything else about it fits.
    boxes.queueAnswer(vbCancel);
    EXPECT_FALSE(CondFindMatchingTable(s, condData));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(lastText(), QStringLiteral("No device registered in this table, continue anyway ?"));
    EXPECT_EQ(boxes.last().icon, vbQuestion);
    EXPECT_EQ(boxes.last().buttons, vbOKCancel);
    boxes.queueAnswer(vbOK);
    EXPECT_TRUE(CondFindMatchingTable(s, condData));
    // The second call asks again: the earlier answer is not remembered.
    EXPECT_EQ(boxes.count(), 2);
}

TEST_F(model_TableSearch, RadiatedReasonsAndValues) {
    // Three differences at once: the stop of 900 against 1000, the level 3 against 10 and, below,
    // a step in MHz against percent. All three appear in one box.
    RadTable t = radTable(80, 900, 3);
    t.StepInPercent = 0;
    put(QStringLiteral("Calibrations/T1.FAC"), t);
    TestSettings s = radSetup("T1");
    EXPECT_FALSE(FindCalTable(s, radData));
    EXPECT_EQ(boxes.last().title, QStringLiteral("TABLE ") + path("Calibrations/T1.FAC"));
    EXPECT_EQ(lastText(), QStringLiteral("\r\nStop is higher than Table\r\nSTEP TYPE is different\r\nLIMIT is different"
                                         "\r\nStart is 80.000 MHz\r\nStop is 900.000 MHz\r\nStep is 1.000 MHz\r\n"
                                         "Limit is 3.0 V/m\r\n"));
    // The same name now holds a fitting table. The second call succeeds with the same settings, so
    // the file is read afresh and the refusal left the name in place.
    put(QStringLiteral("Calibrations/T1.FAC"), radTable(80, 1000, 10));
    EXPECT_TRUE(FindCalTable(s, radData));
    EXPECT_EQ(radData, radTable(80, 1000, 10));
}

TEST_F(model_TableSearch, AutomotiveMatchingByLimitOrLevel) {
    auto bci = std::make_unique<AutoTable>();
    bci->StartFreq = 1;
    bci->StopFreq = 400;
    bci->Step = 1;
    bci->TestLevel = 100;
    // The explicit length of 7 keeps the two NULs, which would otherwise end the literal; blanks
    // then fill the field to 50.
    bci->LimitName.setRaw(QByteArray("ISO_A\0\0", 7).leftJustified(50, ' '));
    bci->Device.set("Probe F-120");
    put(QStringLiteral("Calibrations/bci.A4T"), *bci);
    // Differs from the first table in its limit name alone, so what follows depends on whether
    // that name is compared.
    auto otherLimit = std::make_unique<AutoTable>(*bci);
    otherLimit->LimitName.set("ISO_B");
    put(QStringLiteral("Calibrations/other.A4T"), *otherLimit);

    TestSettings s = condSetup();
    s.StartFreq = 1;
    s.StopFreq = 400;
    s.TestLevel = 100;
    s.DeviceName.set("Probe F-120");
    s.LimitFile.setRaw(QByteArray("ISO_A\0", 6).leftJustified(40, ' '));
    // Bulk current injection: the limit names decide, NULs and blanks aside.
    EXPECT_TRUE(AutoFindMatchingTable(s, *autoData, AutoBciTableExt, 2, 0));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(s.TableName.trimmed(), QStringLiteral("bci"));
    // The NULs are removed from the settings and from the record read, not merely ignored while
    // comparing.
    EXPECT_FALSE(s.LimitFile.raw().contains('\0'));
    EXPECT_FALSE(autoData->LimitName.raw().contains('\0'));
    // Stripline test: the level decides, so both tables match.
    s.TableName.set("None");
    // With the last argument 1 the limit names no longer count. Both tables have the level 100 of
    // the settings, so neither is taken.
    EXPECT_FALSE(AutoFindMatchingTable(s, *autoData, AutoBciTableExt, 5, 1));
    EXPECT_EQ(lastText(), QStringLiteral("More than 1 table( 2) with matching PARAs were found\r\n"
                                         "You must load the one you want first"));
}

TEST_F(model_TableSearch, AutomotiveValuesText) {
    // Too short for the settings' 230 MHz in all cases, so each one is refused and shows its
    // values. The level 90 against 100 is a reason only where levels are compared, and no device
    // is set.
    auto t = autoTable(0.15f, 200, 90, "ISO_A");
    put(QStringLiteral("Calibrations/T1.A5T"), *t);
    TestSettings s = condSetup("T1");
    s.TestLevel = 100;
    s.LimitFile.set("ISO_A");

    struct Case {
        const char* what;
        bool rowCheck;
        qint16 striplineMode;
        QString text;  // the device question never comes: OK is the default answer
    };
    const QString values = QStringLiteral("Start is .1500 MHz\r\nStop is 200.00 MHz\r\nStep is 1.00 %\r\n");
    // The automotive text formats numbers in its own way, ".1500" without a leading zero where the
    // conducted one has "0.150". In the first case the differing level goes unreported, since both
    // sides name "ISO_A".
    const Case cases[] = {
        {"bulk current injection names the limit", false, 0,
         QStringLiteral("\r\nSTOP is higher than TABLEAuto\r\n") + values + QStringLiteral("Limit is ISO_A\r\n")},
        {"stripline compares and shows the level", false, 1,
         QStringLiteral("\r\nSTOP is higher than TABLEAuto\r\nLIMIT is different\r\n") + values +
             QStringLiteral("Limit is 90.0 V\r\n")},
        {"row check: the level, the step", true, 1,
         QStringLiteral("\r\nSTOP is higher than TABLEAuto\r\nSTEP is different\r\nLIMIT is different\r\n") + values +
             QStringLiteral("Limit is 90.0 V\r\n")},
    };
    for (const Case& c : cases) {
        TestSettings row = s;
        // A step of 2 % against the table's 1 % gives the row check its "STEP is different"; the
        // search cases keep the matching step.
        row.StepPercent = c.rowCheck ? 2 : 1;
        boxes.clearRecords();
        const bool taken = c.rowCheck ? CheckTableParams(row, s, *autoData, AutoStripTableExt, 5, c.striplineMode)
                                      : AutoFindMatchingTable(row, *autoData, AutoStripTableExt, 5, c.striplineMode);
        EXPECT_FALSE(taken) << c.what;
        // A table without a device asks, except in a stripline row check.
        const int questions = c.rowCheck ? 0 : 1;
        // Two boxes for the search, the question and then the reasons, but one for the row check.
        // The question must come first, as the last box is compared below.
        ASSERT_EQ(boxes.count(), questions + 1) << c.what;
        EXPECT_EQ(boxes.last().title, QStringLiteral("TABLE T1.A5T")) << c.what;
        EXPECT_EQ(lastText(), c.text) << c.what;
    }
}

// A CW multi-scan row: its own named table, checked over the CW frequency alone (its step, -1, is not
// compared) and for its level.
TEST_F(model_TableSearch, CwRowTakesItsOwnTable) {
    struct Case {
        const char* name;
        float cwFreq, tableLevel;
        bool found;
        const char* reason;
    };
    // The table covers 80 to 900 MHz and its start counts as inside: 80 is taken and 70 is not. A
    // CW frequency of 950 is refused for the stop, as a sweep reaching beyond the table would be.
    const Case cases[] = {
        {"Inside", 100, 10, true, ""},
        {"AtTheTableStart", 80, 10, true, ""},
        {"BelowTheTable", 70, 10, false, "Start is lower than Table"},
        {"AboveTheTable", 950, 10, false, "Stop is higher than Table"},
        {"OtherLevel", 100, 3, false, "LIMIT is different"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(QStringLiteral("Calibrations/CW.FAC"), radTable(80, 900, c.tableLevel));
        TestSettings row = radSetup("CW");
        // All sweep fields are -1, so only CWFreq can supply the frequency to check. If the start
        // of -1 were used, even the case "Inside" would be below the table.
        row.StartFreq = row.StopFreq = row.StepFreq = row.StepPercent = -1;
        row.CWOn = -1;
        row.CWFreq = c.cwFreq;
        // Cleared so that the comparison after a success cannot pass on the table left by the
        // previous case.
        radData = RadTable{};
        boxes.clearRecords();
        EXPECT_EQ(FindCwCalTable(row, radData), c.found);
        if (c.found) {
            EXPECT_EQ(radData, radTable(80, 900, c.tableLevel));
            EXPECT_TRUE(boxes.records().isEmpty());
        } else {
            ASSERT_FALSE(boxes.records().isEmpty());
            EXPECT_TRUE(lastText().contains(QLatin1String(c.reason))) << lastText().toStdString();
            // The search is case-sensitive: it rules out the reasons "STEP is different" and "STEP
            // TYPE is different" but not the line "Step is" among the values.
            EXPECT_FALSE(lastText().contains(QLatin1String("STEP"))) << lastText().toStdString();
        }
    }
}
