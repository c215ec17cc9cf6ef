// Instruments, keyed lists and the tagged-text instrument list file.
#include "model/instruments.h"
#include "model/instrumentlist.h"
#include "model/modelmessages.h"
#include "model/tests/testsupport.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::model;

// Pins how one serial text is split into monitor, forward and reverse words. The split is at each
// single blank, and the words come back in upper case. The word NULL in any case marks a channel
// as absent, so its OK flag is false.
TEST(model_SerialNumbers, ChannelWordsAndDriverText) {
    struct Case {
        const char* serial;
        const char *monitor, *forward, *reverse;
        bool m, f, r;
        // GetSN2String joins the present words with "|" but gives an empty text for some
        // combinations, as the rows show: monitor with reverse but no forward, and reverse alone.
        const char* sn2;
    };
    // Rows worth tracing: "12345" has no blank, so all three words read NULL and the driver text
    // is the whole serial. "111  222" has two blanks, so the forward word is empty yet counts as
    // present, giving "111||222". A fourth word such as "extra" is ignored.
    const Case cases[] = {
        {"111 NULL 333", "111", "NULL", "333", true, false, true, ""},
        {"ab cd ef", "AB", "CD", "EF", true, true, true, "AB|CD|EF"},
        {"12345", "NULL", "NULL", "NULL", false, false, false, "12345"},
        {"111  222", "111", "", "222", true, true, true, "111||222"},
        {"Null nULL 333", "NULL", "NULL", "333", false, false, true, ""},
        {"NULL 222 333", "NULL", "222", "333", false, true, true, "222|333"},
        {"111 222 NULL", "111", "222", "NULL", true, true, false, "111|222"},
        {"111 NULL NULL", "111", "NULL", "NULL", true, false, false, "111"},
        {"NULL 222 NULL extra", "NULL", "222", "NULL", false, true, false, "222"},
        {"", "NULL", "NULL", "NULL", false, false, false, ""},
    };
    for (const Case& c : cases) {
        Instrument in;
        in.setSerialNumber(QString::fromLatin1(c.serial));
        // The stored serial keeps its spelling; only the channel words are upper-cased, so "ab cd
        // ef" reads back unchanged while MonitorSN gives "AB".
        EXPECT_EQ(in.serialNumber(), QString::fromLatin1(c.serial));
        EXPECT_EQ(in.MonitorSN(), QString::fromLatin1(c.monitor)) << c.serial;
        EXPECT_EQ(in.ForwardSN(), QString::fromLatin1(c.forward)) << c.serial;
        EXPECT_EQ(in.ReverseSN(), QString::fromLatin1(c.reverse)) << c.serial;
        EXPECT_EQ(in.MonitorOK(), c.m) << c.serial;
        EXPECT_EQ(in.ForwardOK(), c.f) << c.serial;
        EXPECT_EQ(in.ReverseOK(), c.r) << c.serial;
        EXPECT_EQ(in.GetSN2String(), QString::fromLatin1(c.sn2)) << c.serial;
    }
}

TEST(model_KeyedLists, KeysIgnoreCaseAndEmptyKeysAreUnkeyed) {
    InstrCollection list;
    auto mods = std::make_shared<ModCollection>();
    // The name is passed twice, as the instrument's name and, in the last argument, as its key in
    // the list. An empty name therefore also means an empty key.
    auto add = [&](const QString& name) {
        return list.Add("generator", name, "TarvoQ51", "USB", 0, 1, 1000, 0.009f, 10, -107, mods, "Tarvo", "", "", "",
                        0, 0, name);
    };
    ASSERT_TRUE(add("Gen A"));
    EXPECT_FALSE(add("GEN a")) << "names differing only in case share one key";
    EXPECT_EQ(list.Count(), 1);
    // Two entries with empty keys do not clash, so both go in and the count rises from 1 to 3.
    ASSERT_TRUE(add(""));
    ASSERT_TRUE(add(""));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item("gen A")->InstrName, QStringLiteral("Gen A"));
    // An empty key finds nothing even though two unkeyed entries exist; those can be reached only
    // by position or by iterating.
    EXPECT_EQ(list.Item(QString()), nullptr);
    // Positions start at 1, so 3 is the last entry and 4, one past the end, gives null instead of
    // failing.
    EXPECT_EQ(list.Item(3)->InstrName, QString());
    EXPECT_EQ(list.Item(4), nullptr);
    EXPECT_FALSE(list.Remove("missing"));
    EXPECT_TRUE(list.Remove("GEN A"));
    // Range iteration must see the list after the removal: three entries less "Gen A" leaves the
    // two unkeyed ones, neither of them null.
    int n = 0;
    for (const InstrumentPtr& in : list) n += in ? 1 : 0;
    EXPECT_EQ(n, 2);
}

TEST(model_KeyedLists, ChosenInstrumentOutlivesTheListAndIsReleased) {
    InstrumentSet set;
    set.Generators.Add("generator", "G", "", "", 0, 0, 0, 0, 0, 0, nullptr, "", "", "", "", 0, 0, "G");
    // The selection must hold the instrument by itself, because the next call empties the list it
    // came from. Clearing the collections leaves SelGenerator set; ReleaseInstruments is the step
    // that lets it go.
    set.SelGenerator = set.Generators.Item("g");
    set.clearCollections();
    ASSERT_TRUE(set.SelGenerator);
    EXPECT_EQ(set.SelGenerator->InstrName, QStringLiteral("G"));
    ReleaseInstruments(set);
    EXPECT_FALSE(set.SelGenerator);
}

// ---- the list file ---------------------------------------------------------

class model_InstrumentListFile : public tarvo::model::testing::ProgramFolderTest {};

namespace {

// A hand-made list with the cases the reader must get right.
const char* const kHandMade =
    "#Instruments Driver list\r\n"
    "<INSTR>\r\n"
    "<TYPE>Generator\r\n"  // capital first letter: still a generator
    "<NAME>  Gen One  \r\n"
    "<FILENAME>TarvoQ51\r\n"
    "<BUSTYPE>USB\r\n"
    "<COMMPORT>3\r\n"
    "<SPFREQ>1000\r\n"
    "<STFREQ>0.009\r\n"
    "<UPLEV> 10\r\n"
    "<LOWLEV>-107\r\n"
    "# a comment inside a section\r\n"
    "<MOD>\r\n"
    "<MODTYPE>AM\r\n"
    "<MODNAME>AM 1kHz\r\n"
    "# a comment inside a block\r\n"
    "<MODFREQ>1000\r\n"
    "<MODINEX>INT\r\n"
    "</MOD>\r\n"
    "<MOD>\r\n"
    "<MODNAME>am 1KHZ\r\n"  // duplicate name: dropped
    "</MOD>\r\n"
    "<UNKNOWN>ignored\r\n"
    "</INSTR>\r\n"
    "<INSTR>\n"  // bare LF accepted
    "<TYPE>generator\n"
    "<NAME>Gen Two\n"
    "<UPLEV>1,5\n"       // parse stops at the comma
    "<BUSADDR>abc\n"     // not a number: keeps the carried value 0
    "<COMMPORT>99999\n"  // out of 16 bits: keeps 3 from the first section
    "</INSTR>\n"
    "<INSTR>\r\n"
    "<TYPE>generator \r\n"  // kind word with a blank: dropped
    "<NAME>Dropped\r\n"
    "</INSTR>\r\n"
    " <INSTR>\r\n"  // blank before the tag: no section
    "<TYPE>field meter\r\n"
    "<NAME>Not Opened\r\n"
    "</INSTR>\r\n"
    "<INSTR>\r\n"
    "<TYPE>generator\r\n"
    "<NAME>GEN ONE\r\n"  // same name in other case: dropped
    "</INSTR>\r\n"
    "<INSTR>\r\n"
    "<TYPE>field meter\r\n"
    "<NAME>Probe X\r\n"
    "<UPLEV>letters\r\n"
    "<PROBE>\r\n"
    "<S/N> 42 \r\n"
    "<SWITCHOFF>10800\r\n"
    "</INSTR>\r\n"
    "<INSTR>\r\n"
    "<TYPE>device\r\n"
    "<NAME>Clamp\r\n"
    "<MOD>\r\n"
    "<MODNAME>Unclosed\r\n"  // a block without </MOD> ends with its section
    "</INSTR>\r\n"
    "<INSTR>\r\n"
    "<TYPE>device\r\n"
    "<NAME>Cut Off\r\n";  // the file ends inside the section

}  // namespace

// Loads the hand-made list and checks what survives. Values from one section carry over to the
// next unless a tag replaces them, so the order of sections in the text matters to the expected
// numbers.
TEST_F(model_InstrumentListFile, HandMadeFileEdgeCases) {
    putFile("Var/RadInstrumentsData.asc", kHandMade);
    InstrumentSet set;
    // Seeded so that the load has something to replace: if it appended instead, the Devices count
    // below would be 2.
    set.Devices.Add("device", "Old", "", "", 0, 0, 0, 0, 0, 0, nullptr, "", "", "", "", 0, 0, "Old");
    LoadInstrumentsFile(path("Var/RadInstrumentsData.asc"), set);

    // Four sections opened with a generator-like type, but the one with the trailing blank and the
    // second "GEN ONE" are dropped, leaving Gen One and Gen Two.
    ASSERT_EQ(set.Generators.Count(), 2);
    const InstrumentPtr one = set.Generators.Item(1);
    EXPECT_EQ(one->InstrName, QStringLiteral("Gen One"));
    // The kind is matched without regard to case, but the type text is kept as the file spells it.
    EXPECT_EQ(one->InstrType, QStringLiteral("Generator"));
    EXPECT_EQ(one->LevHLimit, 10.0f);
    EXPECT_EQ(one->FreqLLimit, 0.009f);
    ASSERT_TRUE(one->Modulations);
    ASSERT_EQ(one->Modulations->Count(), 1);
    // INT comes from the first block, so the later "am 1KHZ" duplicate neither replaced nor
    // altered it.
    EXPECT_EQ(one->Modulations->Item("am 1khz")->IntExt, QStringLiteral("INT"));

    const InstrumentPtr two = set.Generators.Item("gen two");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->LevHLimit, 1.0f);
    EXPECT_EQ(two->LevLLimit, -107.0f) << "a missing tag carries the previous section's value";
    EXPECT_EQ(two->FileName, QStringLiteral("TarvoQ51"));
    // Whole numbers that cannot be read leave the carried value alone: "abc" keeps 0, and 99999,
    // above the 16-bit limit, keeps the 3 set by Gen One.
    EXPECT_EQ(two->BusAddr, 0);
    EXPECT_EQ(two->ComPNum, 3);
    // Modulations do not carry over as the plain values do; a section without blocks gets an empty
    // list, not Gen One's.
    EXPECT_EQ(two->Modulations->Count(), 0);

    ASSERT_EQ(set.FieldMeters.Count(), 1);
    const InstrumentPtr probe = set.FieldMeters.Item(1);
    EXPECT_EQ(probe->InstrName, QStringLiteral("Probe X"));
    // A level behaves differently from a bus address: "letters" reads as 0 and does not keep the 1
    // that Gen Two's UPLEV left behind.
    EXPECT_EQ(probe->LevHLimit, 0.0f);
    EXPECT_EQ(probe->serialNumber(), QStringLiteral("42"));
    EXPECT_EQ(probe->SwitchOFFTime, 10800);
    ASSERT_EQ(set.Devices.Count(), 1) << "old list replaced; the cut-off section is dropped";
    EXPECT_EQ(set.Devices.Item(1)->InstrName, QStringLiteral("Clamp"));
    EXPECT_TRUE(set.Devices.Item(1)->Modulations->Item("Unclosed"));
}

// A missing file counts as an empty list: the collections are cleared, and loading must not create
// the file as a side effect.
TEST_F(model_InstrumentListFile, MissingFileEmptiesTheListsAndCreatesNothing) {
    InstrumentSet set;
    set.Generators.Add("generator", "G", "", "", 0, 0, 0, 0, 0, 0, nullptr, "", "", "", "", 0, 0, "G");
    set.SelGenerator = set.Generators.Item(1);
    LoadInstrumentsFile(path("Var/CondInstrumentsData.asc"), set);
    EXPECT_EQ(set.Generators.Count(), 0);
    EXPECT_TRUE(set.SelGenerator) << "the chosen instrument is not touched";
    EXPECT_FALSE(exists("Var/CondInstrumentsData.asc"));
}

TEST_F(model_InstrumentListFile, UnreadableListIsToldAndNotWrittenOver) {
    // A folder of that name makes the path exist yet be unreadable as a file, which is a different
    // case from the missing file above.
    QDir(path("Var")).mkpath("CondInstrumentsData.asc");  // a folder where the file should be
    InstrumentSet set;
    EXPECT_FALSE(LoadInstrumentsFile(path("Var/CondInstrumentsData.asc"), set));
    ASSERT_EQ(boxes.count("MsgBox"), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Cannot read the instrument list")));
    // After the failed load the set is empty, so a save here must be refused; otherwise it could
    // replace a list that was never read.
    EXPECT_FALSE(SaveInstrumentsFile(CondInstrumentsFile, set));
    EXPECT_TRUE(QFileInfo(path("Var/CondInstrumentsData.asc")).isDir());
    // Once the file reads again, saving works again.
    QDir(path("Var")).rmdir("CondInstrumentsData.asc");
    // A header line with no sections is enough for a successful load. That load has to come before
    // the save, since it is what allows saving again.
    putFile("Var/CondInstrumentsData.asc", "#Instruments Driver list\r\n");
    EXPECT_TRUE(LoadInstrumentsFile(path("Var/CondInstrumentsData.asc"), set));
    EXPECT_TRUE(SaveInstrumentsFile(CondInstrumentsFile, set));
}

// Saves one instrument in each of five collections, checks some raw bytes, then loads into a fresh
// set and compares entry by entry.
TEST_F(model_InstrumentListFile, SaveThenLoadRoundTrips) {
    InstrumentSet set;
    auto mods = std::make_shared<ModCollection>();
    mods->Add("AM 80%", "AM", 1000, "INT", "AM 80%");
    mods->Add("PM 1Hz", "PULSE", 1, "EXT", "PM 1Hz");
    // The probe name "gen probe" is set on purpose so the checks below can show that it is not
    // written for a generator.
    set.Generators.Add("generator", "Q51", "TarvoQ51", "USB", 0, 3, 1000, 0.009f, 10, -107, mods, "Tarvo", "gen probe",
                       "", "", 0, 0, "Q51");
    set.PowerMeters.Add("power meter", "PM", "PmDrv", "GPIB", 13, 0, 18000, 0.01f, 20, -60,
                        std::make_shared<ModCollection>(), "Brand", "", "111 NULL 333", "Monitor Null Reverse", 0, 2,
                        "PM");
    set.FieldMeters.Add("field meter", "FM", "FmDrv", "RS232", 0, 4, 6000, 0.1f, 300, 0.3f,
                        std::make_shared<ModCollection>(), "", "", "", "", 10800, 0, "FM");
    // This device has no modulation list at all, unlike the power meter, which has an empty one;
    // both must save and load as zero modulations.
    set.Devices.Add("device", "CDN", "", "", 0, 0, 230, 0.15f, 0, 0, nullptr, "", "P-80", "", "", 0, 0, "CDN");
    set.CurrentProbes.Add("cprobe", "CP", "", "", 0, 0, 400, 0.1f, 0, 0, nullptr, "", "cp.cpf", "", "", 0, 0, "CP");
    ASSERT_TRUE(SaveInstrumentsFile(AutoInstrumentsFile, set));

    const QByteArray bytes = fileBytes("Var/AutoInstrumentsData.asc");
    EXPECT_TRUE(bytes.startsWith("#Instruments Driver list\r\n<INSTR>\r\n<TYPE>generator\r\n"));
    EXPECT_FALSE(bytes.contains("<PROBE>gen probe")) << "generators carry no probe line";
    EXPECT_TRUE(bytes.contains("<PROBE>P-80\r\n"));
    EXPECT_TRUE(bytes.contains("<STFREQ>0.009\r\n"));

    InstrumentSet back;
    LoadInstrumentsFile(path("Var/AutoInstrumentsData.asc"), back);
    for (int k = 0; k < InstrKindCount; ++k) {
        const InstrCollection& a = set.collection(InstrKind(k));
        const InstrCollection& b = back.collection(InstrKind(k));
        ASSERT_EQ(a.Count(), b.Count()) << k;
        for (int i = 1; i <= a.Count(); ++i) {
            const Instrument& x = *a.Item(i);
            const Instrument& y = *b.Item(i);
            EXPECT_EQ(x.InstrName, y.InstrName);
            EXPECT_EQ(x.FileName, y.FileName);
            EXPECT_EQ(x.BusType, y.BusType);
            EXPECT_EQ(x.BusAddr, y.BusAddr);
            EXPECT_EQ(x.ComPNum, y.ComPNum);
            // Limits are compared exactly, so the text written for a float must read back as the
            // same float.
            EXPECT_EQ(x.FreqLLimit, y.FreqLLimit);
            EXPECT_EQ(x.FreqHLimit, y.FreqHLimit);
            EXPECT_EQ(x.LevLLimit, y.LevLLimit);
            EXPECT_EQ(x.LevHLimit, y.LevHLimit);
            EXPECT_EQ(x.serialNumber(), y.serialNumber());
            EXPECT_EQ(x.Position, y.Position);
            EXPECT_EQ(x.SwitchOFFTime, y.SwitchOFFTime);
            EXPECT_EQ(x.PMConfig, y.PMConfig);
            // A null list before saving comes back as an empty one, so null is counted as 0 here.
            // The loaded side is used without a check because the loader is expected to give every
            // instrument a list.
            const int mods1 = x.Modulations ? x.Modulations->Count() : 0;
            ASSERT_EQ(mods1, y.Modulations->Count());
            for (int m = 1; m <= mods1; ++m) {
                EXPECT_EQ(x.Modulations->Item(m)->NomeMod, y.Modulations->Item(m)->NomeMod);
                EXPECT_EQ(x.Modulations->Item(m)->Frequency, y.Modulations->Item(m)->Frequency);
            }
        }
    }
    EXPECT_EQ(back.Generators.Item(1)->ProbeName, QString()) << "not written for generators";
    EXPECT_EQ(back.Devices.Item(1)->ProbeName, QStringLiteral("P-80"));
}

// Saves into a folder that does not exist. The call must return false, fill in the error and show
// one box.
TEST_F(model_InstrumentListFile, FailedSaveKeepsTheOldFileAndSaysSo) {
    putFile("Var/RadInstrumentsData.asc", "#old\r\n");
    InstrumentSet set;
    files::FileError err;
    EXPECT_FALSE(SaveInstrumentsFile("\\NoSuchFolder\\RadInstrumentsData.asc", set, &err));
    EXPECT_NE(err.number, 0);
    EXPECT_EQ(boxes.count("MsgBox"), 1);
    // the box names the file that was not saved by its path, then the failure
    EXPECT_EQ(boxes.last().text, fileNotSavedText(path("NoSuchFolder/RadInstrumentsData.asc"), err));
    // A file of the same name in Var must stay as it was, so the failed save did not fall back to
    // the usual folder.
    EXPECT_EQ(fileBytes("Var/RadInstrumentsData.asc"), QByteArray("#old\r\n"));
}

TEST(model_SingleText, GeneralDecimalForm) {
    EXPECT_EQ(singleText(0.009f), QStringLiteral("0.009"));
    EXPECT_EQ(singleText(1000), QStringLiteral("1000"));
    EXPECT_EQ(singleText(-107), QStringLiteral("-107"));
    EXPECT_EQ(singleText(0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(singleText(2.5f), QStringLiteral("2.5"));
}
