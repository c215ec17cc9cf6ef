// The conducted and automotive table records at their offsets, the table grids
// with the worked values of the runs, table words, table names, the table and
// probe readers on real files, and the head of the radiated vector.
#include "model/leveltables.h"
#include "model/tests/testsupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <memory>

using namespace tarvo;
using namespace tarvo::model;
using tarvo::model::testing::firstDifference;
using tarvo::model::testing::Image;

// ---- byte layouts ---------------------------------------------------------------------

TEST(model_TableLayout, CondTableFieldsSitAtTheirOffsets) {
    CondTable t;
    t.StartFreq = 0.15f;
    t.StopFreq = 230;
    t.Step = 1;
    t.TestLevel = 10;
    for (int i = 0; i < TablePoints; ++i) t.Levels[i] = qint16(i - 900);
    t.Comment.set("made at 10 V");
    t.Device.set("CDN M3");
    t.StepType = 1;
    t.EnvImpedance = -1;
    t.Kind.set("CND");

    Image m(3525);
    m.f32(0, 0.15f).f32(4, 230).f32(8, 1).f32(12, 10);
    for (int i = 0; i < TablePoints; ++i) m.i16(16 + 2 * i, qint16(i - 900));
    m.text(3418, 80, "made at 10 V").text(3498, 20, "CDN M3").i16(3518, 1).i16(3520, -1).text(3522, 3, "CND");
    EXPECT_EQ(firstDifference(recordBytes(t), m.bytes), -1);
    EXPECT_EQ(recordFromBytes<CondTable>(m.bytes), t);
}

TEST(model_TableLayout, AutoTableFieldsSitAtTheirOffsets) {
    auto t = std::make_unique<AutoTable>();
    t->StartFreq = 1;
    t->StopFreq = 400;
    t->Step = 10;
    t->TestLevel = 100;
    t->LimitName.set("ISO_A");
    for (int i = 0; i < TablePoints; ++i) {
        t->Levels[i] = qint16(-i);
        t->ForwardDbm[i] = 0.5f * float(i);
        t->ReverseDbm[i] = -0.25f * float(i);
    }
    t->Comment.set("bci");
    t->Device.set("Probe F-120");

    Image m(17176);
    m.f32(0, 1).f32(4, 400).f32(8, 10).f32(12, 100).text(16, 50, "ISO_A");
    for (int i = 0; i < TablePoints; ++i) {
        m.i16(66 + 2 * i, qint16(-i)).f32(3468 + 4 * i, 0.5f * float(i)).f32(10272 + 4 * i, -0.25f * float(i));
    }
    m.text(17076, 80, "bci").text(17156, 20, "Probe F-120");
    EXPECT_EQ(firstDifference(recordBytes(*t), m.bytes), -1);
    EXPECT_EQ(recordFromBytes<AutoTable>(m.bytes), *t);
}

// ---- grids ---------------------------------------------------------------------------

TEST(model_TableGrid, IndexAndGridFrequency) {
    struct Case {
        const char* what;
        TableGrid grid;
        float f;
        qint16 index;
        float freq;  // grid frequency of f; 0 outside
    };
    const TableGrid rad1 = {80, 1000, 1, true};
    const TableGrid cond1 = {0.15f, 230, 1, true};
    const TableGrid mhz = {80, 1000, 1, false};
    const Case cases[] = {
        {"100 MHz in an 80 MHz / 1 % table", rad1, 100, 22, 99.577f},
        {"the start itself", rad1, 80, 0, 80},
        {"nearer the start", rad1, 80.3f, 0, 80},
        {"nearer point 1", rad1, 80.5f, 1, 80.8f},
        {"just below the start", rad1, 79.99f, 0, 0},
        {"just above the stop", rad1, 1000.1f, 0, 0},
        {"0.1515 MHz in a 0.15 MHz / 1 % table", cond1, 0.1515f, 1, 0.1515f},
        {"the stop is inside", cond1, 230, 737, 229.585f},
        {"MHz grid on a point", mhz, 100, 20, 100},
        {"MHz grid below the middle", mhz, 100.4f, 20, 100},
        {"MHz grid above the middle", mhz, 100.6f, 21, 101},
        {"past the last of 1701 points", {0.15f, 1000, 0.1f, true}, 1000, 0, 1000},
        {"a table without a start", {0, 1000, 1, true}, 100, 0, 0},
        {"a table without a step", {80, 1000, 0, true}, 100, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.grid.indexOf(c.f), c.index) << c.what;
        EXPECT_NEAR(c.grid.freqAt(c.f), c.freq, 0.002 * std::max(1.0f, c.freq)) << c.what;
    }
}

TEST(model_TableGrid, EachTableKindStepsByItsOwnFlag) {
    RadTable rad;
    rad.StartFreq = 80;
    rad.StopFreq = 1000;
    rad.Step = 1;
    CondTable cond;
    cond.StartFreq = 80;
    cond.StopFreq = 1000;
    cond.Step = 1;
    AutoTable autom;
    autom.StartFreq = 80;
    autom.StopFreq = 1000;
    autom.Step = 1;
    // Flags clear: MHz grids (100 MHz is point 20); the automotive table has no flag and steps in percent.
    EXPECT_EQ(RadTableIndexOf(rad, 100), 20);
    EXPECT_EQ(CondTableIndexOf(cond, 100), 20);
    EXPECT_FLOAT_EQ(CondTableFreqAt(cond, 100.4f), 100);
    EXPECT_EQ(AutoTableIndexOf(autom, 100), 22);
    rad.StepInPercent = -1;
    cond.StepType = 1;
    EXPECT_EQ(RadTableIndexOf(rad, 100), 22);
    EXPECT_EQ(CondTableIndexOf(cond, 100), 22);
    EXPECT_NEAR(AutoTableFreqAt(autom, 100), 99.577, 0.001);
}

// ---- table words ------------------------------------------------------------------------

TEST(model_TableWords, ConductedAndAutomotiveDecoders) {
    struct Case {
        int word;
        qint16 level, flag;
    };
    const Case cases[] = {
        {TableWordEmpty, -1000, TableFlagEmpty},  // GenMinLevel -100 in tenths
        {100, 100, TableFlagPlain},
        {100 ^ 0x4000, 100, TableFlagChanged},
        {-100, -100, TableFlagPlain},
        {qint16(-100 ^ 0x4000), -100, TableFlagChanged},
        {-2000, -2000, TableFlagPlain},
        {-2001, -1000, TableFlagEmpty},
    };
    for (const Case& c : cases) {
        qint16 flag = 99;
        EXPECT_EQ(CondUnpackTableWord(qint16(c.word), flag, -100.0f), c.level) << c.word;
        EXPECT_EQ(flag, c.flag) << c.word;
        flag = 99;
        EXPECT_EQ(AutoUnpackTableWord(qint16(c.word), flag, -100.0f), c.level) << c.word;
        EXPECT_EQ(flag, c.flag) << c.word;
    }
}

TEST(model_TableWords, StoringALevelOverAnOldWord) {
    struct Case {
        const char* what;
        int oldWord;
        double level;
        int word;
    };
    const Case cases[] = {
        {"same level stays plain", 100, 10.0, 100},
        {"a new level is marked changed", 100, 10.5, 105 ^ 0x4000},
        {"a lower negative level is marked changed", -300, -31.2, -312 ^ 0x4000},
        {"a changed word with the same level becomes plain", 100 ^ 0x4000, 10.0, 100},
        {"an empty point taking the generator minimum is plain", TableWordEmpty, -100.0, -1000},
        {"an empty point taking a level is changed", TableWordEmpty, -20.0, -200 ^ 0x4000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TableWordOver(qint16(c.oldWord), c.level, -100.0f), qint16(c.word)) << c.what;
    }
}

TEST(model_TableWords, ClearingFillsOnlyTheLevels) {
    CondTable c;
    c.StartFreq = 0.15f;
    c.Levels[7] = 5;
    c.Kind.set("CND");
    CondClearTableArray(c);
    auto a = std::make_unique<AutoTable>();
    a->ForwardDbm[3] = 1.5f;
    a->Levels[1700] = 9;
    AutoClearTableArray(*a);
    for (int i = 0; i < TablePoints; ++i) {
        ASSERT_EQ(c.Levels[i], TableWordEmpty);
        ASSERT_EQ(a->Levels[i], TableWordEmpty);
    }
    EXPECT_EQ(c.StartFreq, 0.15f);
    EXPECT_EQ(c.Kind.value(), QStringLiteral("CND"));
    EXPECT_EQ(a->ForwardDbm[3], 1.5f);
}

// ---- names ------------------------------------------------------------------------------

TEST(model_TableNames, PerApplication) {
    TestSettings s;
    s.TestLevel = 10;
    EXPECT_EQ(RadTableFileName(QString(), 0, s), QStringLiteral("tab_010"));
    EXPECT_EQ(RadTableFileName(QStringLiteral(".FAC"), 3, s), QStringLiteral("tab_310.FAC"));
    EXPECT_EQ(CondTableName(QString(), s), QStringLiteral("tabc_10"));
    s.TestLevel = 10.5f;
    EXPECT_EQ(CondTableName(QStringLiteral("_Aborted"), s), QStringLiteral("tabc_10_Aborted"));
    s.TestLevel = 11.5f;
    EXPECT_EQ(CondTableName(QString(), s), QStringLiteral("tabc_12"));

    s.TestLevel = 30;
    EXPECT_EQ(AutoTableName(QString(), s, 1), QStringLiteral("tab_30"));
    EXPECT_EQ(AutoTableName(QString(), s, 2), QString());
    s.LimitFile.set(QStringLiteral("  ISO_A"));
    EXPECT_EQ(AutoTableName(QStringLiteral(".A4T"), s, 0),
              QStringLiteral("tab_ISO_A") + QString(35, QLatin1Char(' ')) + QStringLiteral(".A4T"));
    EXPECT_EQ(s.LimitFile.value(), QStringLiteral("ISO_A") + QString(35, QLatin1Char(' ')));
}

// A table's name as the settings keep it: a name typed, chosen (a path) or kept by an older version loses
// its application's extension, in either case, and nothing else (a lab's "Cal 1.5 dB" keeps its dots, another
// application's extension is part of the name); a new table of the name is written with the extension as the
// program spells it; two names are one table's name only letter for letter (a folder may hold "CAL4" and
// "cal4").
TEST(model_TableNames, ANameLosesItsApplicationsExtensionAndNothingElse) {
    struct Case {
        const char* given;
        const QString& ext;
        const char* kept;     // the name the settings keep (tableNameOf)
        const char* stored;   // a settings record holding `given` names this table (storedTableName)
        const char* written;  // the file a new table of the kept name is written as
    };
    const Case cases[] = {
        {"TA", RadTableExt, "TA", "TA", "TA.FAC"},
        {"TA.FAC", RadTableExt, "TA", "TA", "TA.FAC"},
        {"ta.fac", RadTableExt, "ta", "ta", "ta.FAC"},
        {"CAL4.Fac", RadTableExt, "CAL4", "CAL4", "CAL4.FAC"},
        {"CAL4.FAC.FAC", RadTableExt, "CAL4.FAC", "CAL4.FAC", "CAL4.FAC.FAC"},
        {"Cal 1.5 dB", RadTableExt, "Cal 1.5 dB", "Cal 1.5 dB", "Cal 1.5 dB.FAC"},
        {"Cal 1.5 dB.Fac", RadTableExt, "Cal 1.5 dB", "Cal 1.5 dB", "Cal 1.5 dB.FAC"},
        {"Horn 3.5 m.fct", CondTableExt, "Horn 3.5 m", "Horn 3.5 m", "Horn 3.5 m.FCT"},
        {"Probe 1.0.A4T", AutoBciTableExt, "Probe 1.0", "Probe 1.0", "Probe 1.0.A4T"},
        {"Strip 2.5 V-m.a5t", AutoStripTableExt, "Strip 2.5 V-m", "Strip 2.5 V-m", "Strip 2.5 V-m.A5T"},
        // another application's extension is part of the name: no table of this one is named so
        {"TA.FCT", RadTableExt, "TA.FCT", "TA.FCT", "TA.FCT.FAC"},
        {"TA.A4T", AutoStripTableExt, "TA.A4T", "TA.A4T", "TA.A4T.A5T"},
        // a path (a file dialog's, a plan's): its folder is not the name
        {"/lab/Calibrations/Cal 1.5 dB.FAC", RadTableExt, "Cal 1.5 dB", "/lab/Calibrations/Cal 1.5 dB",
         "Cal 1.5 dB.FAC"},
        {"/lab/Cal.v2/Cal 1", RadTableExt, "Cal 1", "/lab/Cal.v2/Cal 1", "Cal 1.FAC"},
        // a settings record's padding
        {"CAL4.FAC  ", RadTableExt, "CAL4.FAC  ", "CAL4", "CAL4.FAC  .FAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const QString given = QString::fromUtf8(c.given);
        EXPECT_EQ(tableNameOf(given, c.ext), QString::fromUtf8(c.kept));
        EXPECT_EQ(storedTableName(given, c.ext), QString::fromUtf8(c.stored));
        EXPECT_EQ(tableFileName(tableNameOf(given, c.ext), c.ext), QString::fromUtf8(c.written));
        EXPECT_TRUE(sameTableName(given, QString::fromUtf8(c.written), c.ext));
    }
    struct Pair {
        const char *a, *b;
        bool same;
    };
    const Pair pairs[] = {
        {"Cal 1.5 dB", "Cal 1.2 dB", false},     {"Cal 1.5 dB", "Cal 1", false}, {"Cal 1.5 dB", "Cal 1.5 dB.fac", true},
        {"Cal 1.5 dB", "cal 1.5 DB.fac", false}, {"CAL4", "cal4", false},        {"Horn 3.5 m", "Horn 3.5", false},
        {"TA", "Calibrations/TA.FAC", true},     {"TA.FCT", "TA", false},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(sameTableName(QString::fromUtf8(p.a), QString::fromUtf8(p.b), RadTableExt), p.same)
            << p.a << " / " << p.b;
    EXPECT_EQ(tableExtension(App::Radiated, AutoMethodOption::Stripline), RadTableExt);
    EXPECT_EQ(tableExtension(App::Conducted, AutoMethodOption::Bci), CondTableExt);
    EXPECT_EQ(tableExtension(App::Automotive, AutoMethodOption::Bci), AutoBciTableExt);
    EXPECT_EQ(tableExtension(App::Automotive, AutoMethodOption::Stripline), AutoStripTableExt);
}

// ---- files ---------------------------------------------------------------------------------

class model_TableFiles : public tarvo::model::testing::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        QDir(path("")).mkpath(QStringLiteral("Calibrations"));
        QDir(path("")).mkpath(QStringLiteral("Current Probes"));
    }

    // Reads a file of `size` bytes cut from a good record through `read`; the
    // record must change only for whole (or longer) files, and every refusal
    // shows "TABLE cannot be loaded" titled `title`.
    template <class T, class Read>
    void checkReader(const char* what, const T& good, const QString& rel, const QString& title, Read read) {
        const QByteArray image = recordBytes(good);
        struct Case {
            int size;  // -1: no file
            bool taken;
        };
        const Case cases[] = {{-1, false}, {0, false}, {T::Size - 1, false}, {T::Size, true}, {T::Size + 40, true}};
        for (const Case& c : cases) {
            QFile::remove(path(rel));
            if (c.size >= 0) putFile(rel, image.leftJustified(c.size, 'x', true));
            auto held = std::make_unique<T>();
            held->StartFreq = 1234;
            boxes.clearRecords();
            EXPECT_EQ(read(*held), c.taken) << what << " size " << c.size;
            EXPECT_EQ(held->StartFreq, c.taken ? good.StartFreq : 1234.0f) << what << " size " << c.size;
            if (c.taken) {
                EXPECT_EQ(*held, good) << what << " size " << c.size;
                EXPECT_EQ(boxes.count(), 0) << what;
            } else {
                ASSERT_EQ(boxes.count(), 1) << what << " size " << c.size;
                EXPECT_EQ(boxes.last().text, QStringLiteral("TABLE cannot be loaded"));
                EXPECT_EQ(boxes.last().title, title) << what;
                EXPECT_EQ(boxes.last().icon, vbCritical);
            }
            if (c.size < 0) {
                EXPECT_FALSE(exists(rel)) << what << ": a read created the file";
            }
        }
    }
};

TEST_F(model_TableFiles, ReadersTakeOnlyWholeRecords) {
    RadTable rad;
    rad.StartFreq = 80;
    rad.Words.fill(55);
    rad.Kind.set("RAD");
    checkReader("radiated", rad, "Calibrations/t.FAC", QStringLiteral("FILE ") + path("Calibrations/t.FAC"),
                [&](RadTable& t) { return RadReadTableFile(path("Calibrations/t.FAC"), t); });

    CondTable cond;
    cond.StartFreq = 0.15f;
    cond.Levels.fill(-300);
    cond.Kind.set("CND");
    checkReader("conducted", cond, "Calibrations/t.FCT", QStringLiteral("FILE t.FCT"),
                [&](CondTable& t) { return CondReadTableFile(path("Calibrations"), QStringLiteral("t.FCT"), t); });

    auto autom = std::make_unique<AutoTable>();
    autom->StartFreq = 1;
    autom->ForwardDbm.fill(33.5f);
    autom->LimitName.set("ISO_A");
    checkReader("automotive", *autom, "Calibrations/t.A4T", QStringLiteral("FILE t.A4T"),
                [&](AutoTable& t) { return AutoReadTableFile(path("Calibrations/"), QStringLiteral("t.A4T"), t); });
}

TEST_F(model_TableFiles, ReadersFindNamesWithoutCase) {
    CondTable cond;
    cond.StartFreq = 0.15f;
    putFile("Calibrations/tabc_10.fct", recordBytes(cond));
    CondTable back;
    EXPECT_TRUE(CondReadTableFile(path("calibrations"), QStringLiteral("TABC_10.FCT"), back));
    EXPECT_EQ(back, cond);
}

// The file a table's name names in a folder: the file of exactly that name (the extension in either case,
// as the settings never hold it), else the one file of the name in another case, else the file a new table of
// the name is written as. A name that two files answer is refused with one box naming both: the lab who chose
// "Table.fac" beside "Table.FAC" never gets either silently.
TEST_F(model_TableFiles, ANameInAFolderIsOneFileOrIsRefused) {
    struct Case {
        const char* name;  // as the settings hold it (or an older version did)
        const QString& ext;
        QStringList present;  // the folder's files
        const char* file;     // the file taken or written; empty: refused
        bool exists;
    };
    const Case cases[] = {
        {"CAL4", RadTableExt, {"CAL4.FAC"}, "CAL4.FAC", true},
        {"CAL4", RadTableExt, {}, "CAL4.FAC", false},
        {"CAL4", RadTableExt, {"CAL4.FAC.FAC"}, "CAL4.FAC", false},
        // a name kept with the extension is its own table's or, as an older version kept it, the table's without
        {"CAL4.FAC", RadTableExt, {"CAL4.FAC", "CAL4.FAC.FAC"}, "", false},
        {"CAL4.FAC", RadTableExt, {"CAL4.FAC.FAC"}, "CAL4.FAC.FAC", true},
        {"CAL4.FAC", RadTableExt, {"CAL4.FAC"}, "CAL4.FAC", true},
        {"CAL4.FAC.FAC", RadTableExt, {"CAL4.FAC", "CAL4.FAC.FAC"}, "CAL4.FAC.FAC", true},
        {"CAL4 ", RadTableExt, {"CAL4.fac"}, "CAL4.fac", true},
        {"cal4", RadTableExt, {"CAL4.FAC"}, "CAL4.FAC", true},
        {"CAL4", RadTableExt, {"cal4.FAC", "CAL4.FAC"}, "CAL4.FAC", true},
        {"Cal4", RadTableExt, {"cal4.FAC", "CAL4.FAC"}, "", false},
        {"Table", RadTableExt, {"Table.fac", "Table.FAC"}, "", false},
        {"Table", RadTableExt, {"Table.fac", "TABLE.FAC"}, "Table.fac", true},
        {"Table", CondTableExt, {"Table.fct", "Table.FCT", "Table.FAC"}, "", false},
        {"Table", CondTableExt, {"Table.FAC"}, "Table.FCT", false},
        {"Cal 1.5 dB", AutoStripTableExt, {"Cal 1.5 dB.a5t", "Cal 1.5.A5T", "Cal 1.5 dB.A4T"}, "Cal 1.5 dB.a5t", true},
    };
    const QString folder = path("Calibrations/");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& f : c.present) putFile(QStringLiteral("Calibrations/") + f, "table");
        const TableFile found = findTableFile(folder, QString::fromUtf8(c.name), c.ext);
        EXPECT_EQ(found.fileName(), QString::fromUtf8(c.file));
        EXPECT_EQ(found.exists, c.exists);
        boxes.clearRecords();
        const QString taken = takeTableFile(folder, QString::fromUtf8(c.name), c.ext).path;
        if (*c.file) {
            EXPECT_EQ(taken, folder + QString::fromUtf8(c.file));
            EXPECT_FALSE(found.clash());
            EXPECT_EQ(boxes.count(), 0);
            continue;
        }
        EXPECT_TRUE(taken.isEmpty());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().icon, vbExclamation);
        for (const QString& f : found.clashing)
            EXPECT_TRUE(boxes.last().text.contains(QLatin1Char('"') + f + QLatin1Char('"')))
                << boxes.last().text.toStdString();
        EXPECT_EQ(found.clashing.size(), 2);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("names 2 files"))) << boxes.last().text.toStdString();
    }
}

// The name the settings keep of a name a settings file held: the reading that names the one file there (an
// older version's "CAL4.FAC" is "CAL4" where only CAL4.FAC is, and stays "CAL4.FAC" where only CAL4.FAC.FAC is);
// a name of two files stays as it is, to be refused where it is taken; with none, the name without the extension.
TEST_F(model_TableFiles, ANameKeptIsTheReadingThatNamesItsFile) {
    const struct {
        const char* stored;
        QStringList present;
        const char* kept;
    } cases[] = {
        {"CAL4.FAC", {"CAL4.FAC"}, "CAL4"},
        {"CAL4.fac ", {"CAL4.FAC.FAC"}, "CAL4.fac"},
        {"CAL4.FAC", {"CAL4.FAC", "CAL4.FAC.FAC"}, "CAL4.FAC"},
        {"CAL4.FAC", {}, "CAL4"},
        {"cal4", {"CAL4.FAC"}, "cal4"},
        {"Cal 1.5 dB", {"Cal 1.5 dB.FAC"}, "Cal 1.5 dB"},
    };
    const QString folder = path("Calibrations/");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& f : c.present) putFile(QStringLiteral("Calibrations/") + f, "table");
        EXPECT_EQ(keptTableName(folder, QString::fromUtf8(c.stored), RadTableExt), QString::fromUtf8(c.kept));
    }
}

TEST_F(model_TableFiles, WritersLeaveExactlyTheRecordOrTheOldFile) {
    putFile("Calibrations/a.FCT", QByteArray(5000, 'o'));
    CondTable cond;
    cond.Kind.set("CND");
    ASSERT_TRUE(CondSaveTableFile(path("Calibrations/a.FCT"), cond));
    EXPECT_EQ(fileBytes("Calibrations/a.FCT").size(), 3525);
    auto autom = std::make_unique<AutoTable>();
    ASSERT_TRUE(AutoSaveTableFile(path("Calibrations/a.A5T"), *autom));
    EXPECT_EQ(fileBytes("Calibrations/a.A5T").size(), 17176);

    files::FileError err;
    EXPECT_FALSE(CondSaveTableFile(path("NoFolder/a.FCT"), cond, &err));
    EXPECT_EQ(err.number, files::ErrPathNotFound);
    EXPECT_FALSE(exists("NoFolder"));
}

TEST_F(model_TableFiles, CurrentProbeNameNeverLeavesTheProbesFolder) {
    ProbeTable elsewhere;
    elsewhere.Freq[0] = 1e5f;
    QDir(path("")).mkpath(QStringLiteral("Current Probes"));
    putFile("Var/F-120.cpf", recordBytes(elsewhere));
    for (const char* name : {"../Var/F-120.cpf", "..\\Var\\F-120.cpf", "sub/F-120.cpf"}) {
        ProbeTable held;
        held.Freq[0] = 7;
        boxes.clearRecords();
        EXPECT_EQ(LoadCurrentProbe(QString::fromLatin1(name), held), 0) << name;
        EXPECT_EQ(held.Freq[0], 7.0f) << name;
        EXPECT_EQ(boxes.count(), 1) << name;
    }
}

TEST_F(model_TableFiles, CurrentProbeTable) {
    ProbeTable good;
    for (int i = 0; i < ProbeTable::Points; ++i) {
        good.Freq[i] = 1e5f * float(i + 1);
        good.Factor[i] = qint16(100 + i);
    }
    const QByteArray image = recordBytes(good);
    ProbeTable expected = good;
    expected.Factor[100] = 0;  // the look-up keeps its search position there

    struct Case {
        const char* what;
        const char* stored;  // file on disk; nullptr none
        QByteArray bytes;
        qint16 result;
    };
    const Case cases[] = {
        {"whole", "Current Probes/F-120.cpf", image, 1},
        {"name found without case", "Current Probes/f-120.CPF", image, 1},
        {"longer", "Current Probes/F-120.cpf", image + "tail", 1},
        {"short", "Current Probes/F-120.cpf", image.left(605), 0},
        {"missing", nullptr, {}, 0},
    };
    for (const Case& c : cases) {
        QDir(path("Current Probes")).removeRecursively();
        QDir(path("")).mkpath(QStringLiteral("Current Probes"));
        if (c.stored) putFile(c.stored, c.bytes);
        ProbeTable held;
        held.Freq[0] = 7;
        boxes.clearRecords();
        EXPECT_EQ(LoadCurrentProbe(QStringLiteral("F-120.cpf"), held), c.result) << c.what;
        if (c.result == 1) {
            EXPECT_EQ(held, expected) << c.what;
            EXPECT_EQ(boxes.count(), 0) << c.what;
        } else {
            EXPECT_EQ(held.Freq[0], 7.0f) << c.what;
            ASSERT_EQ(boxes.count(), 1) << c.what;
            EXPECT_EQ(boxes.last().text, QStringLiteral("File ") + path("Current Probes/F-120.cpf").toUpper() +
                                             QStringLiteral(" not found"));
            EXPECT_EQ(boxes.last().title, QStringLiteral("Loading probe"));
            EXPECT_EQ(boxes.last().icon, vbExclamation);
        }
    }
}

TEST(model_CalVectorHead, CopiedFromTheSettings) {
    TestSettings s;
    s.StartFreq = 80;
    s.StopFreq = 1000;
    s.StepFreq = 2;
    s.StepPercent = 1;
    s.TestLevel = 18;
    s.Positions = 16;
    s.CalMethod = -1;
    auto v = std::make_unique<RadCalVector>();
    v->PositionsDone = 5;
    v->Readings[0][0] = 77;
    for (qint16 flag : {qint16(-1), qint16(1)}) {
        s.StepInPercent = flag;
        SetTableHeader(s, *v);
        EXPECT_EQ(v->Step, 1.0f);
        EXPECT_EQ(v->StepInPercent, -1);
    }
    s.StepInPercent = 0;
    SetTableHeader(s, *v);
    EXPECT_EQ(v->Step, 2.0f);
    EXPECT_EQ(v->StepInPercent, 0);
    EXPECT_EQ(v->StartFreq, 80.0f);
    EXPECT_EQ(v->StopFreq, 1000.0f);
    EXPECT_EQ(v->Level, 18.0f);
    EXPECT_EQ(v->Positions, 16);
    EXPECT_EQ(v->CalMethod, -1);
    EXPECT_EQ(v->Kind.value(), QStringLiteral("RAD"));
    // The head only: the readings and the positions done stay.
    EXPECT_EQ(v->PositionsDone, 5);
    EXPECT_EQ(v->Readings[0][0], 77);
}
