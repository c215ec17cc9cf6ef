// The fixed-length records: every field at its offset (checked against byte
// images built from the field table), read-back, defaults, value checks and
// the handling of short, long and missing files.
#include "model/calvector.h"
#include "model/displaysetting.h"
#include "model/instrumentlist.h"
#include "model/limitrecord.h"
#include "model/radtable.h"
#include "model/tests/testsupport.h"
#include "model/testsettings.h"
#include "model/tracefile.h"
#include "platform/files/tests/bigfile.h"

#include <gtest/gtest.h>
#include <QDir>

#include <functional>

using namespace tarvo;
using namespace tarvo::model;
using tarvo::model::testing::firstDifference;
using tarvo::model::testing::Image;

namespace {

// A settings record with a distinct value in every field.
TestSettings sampleSettings() {
    // The samples use fractions a single holds exactly (80.5, 0.75, 1.25), so the byte comparison
    // with sampleSettingsImage never depends on rounding. The two functions list the same values
    // by hand: a field changed here must be changed there as well, or the layout test fails.
    TestSettings s;
    s.StartFreq = 80.5f;
    s.StopFreq = 1000.25f;
    s.StepFreq = 1.5f;
    s.Dwell = 2500;
    s.TestLevel = 10.5f;
    s.Toller = 0.75f;
    s.GenMinLevel = -99.5f;
    s.GenMaxLevel = 7.25f;
    // 70000 does not fit in 16 bits, so a ProbeInterval written as a 16-bit word would come out as
    // another number. The image expects it as a 32-bit word at offset 32.
    s.ProbeInterval = 70000;
    s.GenBusAddr = 9;
    s.MeterComPort = 3;
    s.GenName.set("GenA");
    s.GenDriver.set("TarvoQ51");
    s.CondPmName.set("PmCond");
    s.CondPmDriver.set("PmDrv");
    s.CondPmBusAddr = 11;
    s.DeviceName.set("CDN 801");
    s.CurrentProbeName.set("Probe7");
    s.MeterName.set("Field1");
    s.MeterDriver.set("FmDrv");
    s.MeterBusAddr = 12;
    s.PmName.set("Pm2");
    s.PmDriver.set("Pm2Drv");
    s.PmBusAddr = 13;
    s.PmComPort = 4;
    s.CWFreq = 900.5f;
    s.CWOn = -1;
    s.StandardMode = -1;
    s.Positions = 16;
    s.ModIndex = 12;
    s.Depth = 80;
    s.StepPercent = 1.25f;
    s.CondStepInPercent = 1;
    s.StepInPercent = -1;
    s.Unused280 = 7;
    for (int i = 0; i < 6; ++i) {
        s.BreakFreq[i] = 100.0f + i;
        s.BreakComment[i].set(QStringLiteral("Break %1").arg(i));
    }
    s.GenComPort = 5;
    s.TableName.set("CAL.A");
    s.MultiScan = -1;
    // Nine slots are filled although MsRowCount below is 3. The record stores the whole arrays
    // whatever the count says, so slots past the count must keep their values too.
    for (int i = 0; i < 9; ++i) {
        s.MsStartFreq[i] = 10.0f + i;
        s.MsStopFreq[i] = 20.0f + i;
        s.MsStepFreq[i] = 30.0f + i;
        s.MsStepPercent[i] = 40.0f + i;
        s.MsDwell[i] = 50.0f + i;
        s.MsModIndex[i] = qint16(i);
        s.MsDepth[i] = 60.0f + i;
        s.MsTableName[i].set(QStringLiteral("Row%1").arg(i));
        s.MsTestLevel[i] = 70.0f + i;
        s.MsCWOn[i] = qint16(i % 2 ? -1 : 0);
        s.MsCWFreq[i] = 80.0f + i;
    }
    s.MsRowCount = 3;
    s.CWTime = 100;
    // The length is given so that the array holds just these four bytes, without the literal's
    // closing NUL. The image places them one by one at 1258 to 1261.
    s.Unused1258 = QByteArray("\x01\x02\x03\x04", 4);
    s.Attenuation = 40.5f;
    s.MeterKind = 1;
    s.SeptumDistance = 0.5f;
    s.Unused1272 = -1;
    s.CalMethod = -1;
    s.StandardName.set("EN 61000-04-03");
    s.EnvImpedance = -1;
    s.DisplayFile.set("\\Var\\RadDisplaySetting.rid");
    s.PmAttenuation = 20;
    s.PmAttOn = -1;
    s.LimitFile.set("Default");
    s.PowerLimitFactor = 4;
    s.GenBusType.set("USB");
    s.MeterBusType.set("RS232");
    s.CondPmBusType.set("GPIB");
    s.PmBusType.set("RS485");
    s.AttOn = -1;
    s.Dwell2Step = 1500;
    s.TablePath.set("/opt/tarvo/Calibrations/");
    s.PeakConservation = -1;
    s.Unused1662 = 0xAB;
    s.PowerLimitInWatt = -1;
    s.PowerLimit = 25;
    // A different number in each of the 99 words shows any shift by a word. They also close the
    // record: 1667 + 2 * 99 = 1865, its whole length.
    for (int i = 0; i < 99; ++i) s.Unused1667[i] = qint16(1000 + i);
    return s;
}

// The same values placed at the offsets of the settings field table.
QByteArray sampleSettingsImage() {
    // The offsets are written out as numbers and not taken from the struct, so this image stands
    // apart from the code that writes and reads the record. The fields follow each other without
    // padding: the single at 122 is not on a multiple of 4, and the word at 1663 is on an odd
    // offset.
    Image m(1865);
    m.f32(0, 80.5f)
        .f32(4, 1000.25f)
        .f32(8, 1.5f)
        .f32(12, 2500)
        .f32(16, 10.5f)
        .f32(20, 0.75f)
        .f32(24, -99.5f)
        .f32(28, 7.25f)
        .i32(32, 70000)
        .f32(36, 9)
        .i16(40, 3)
        .text(42, 20, "GenA")
        .text(62, 20, "TarvoQ51")
        .text(82, 20, "PmCond")
        .text(102, 20, "PmDrv")
        .f32(122, 11)
        .text(126, 20, "CDN 801")
        .text(146, 20, "Probe7")
        .text(166, 20, "Field1")
        .text(186, 20, "FmDrv")
        .f32(206, 12)
        .text(210, 20, "Pm2")
        .text(230, 20, "Pm2Drv")
        .f32(250, 13)
        .i16(254, 4)
        .f32(256, 900.5f)
        .i16(260, -1)
        .i16(262, -1)
        .i16(264, 16)
        .i16(266, 12)
        .f32(268, 80)
        .f32(272, 1.25f)
        .i16(276, 1)
        .i16(278, -1)
        .i16(280, 7);
    // The six frequencies come first as one block, then the six comments, not in pairs. The sums
    // close: 282 + 4 * 6 = 306 where the comments begin, and 306 + 20 * 6 = 426 where GenComPort
    // follows.
    for (int i = 0; i < 6; ++i) {
        m.f32(282 + 4 * i, 100.0f + i);
        m.text(306 + 20 * i, 20, QStringLiteral("Break %1").arg(i).toLatin1().constData());
    }
    m.i16(426, 5).text(428, 50, "CAL.A").i16(478, -1);
    // The multi-scan values lie column by column: nine start frequencies, then nine stop
    // frequencies and so on. A slot is therefore not one run of bytes. Slot 2, for example, has
    // its start frequency at 488, its modulation at 664 and its table name at 814. The last column
    // ends at 1218 + 4 * 9 = 1254, where MsRowCount sits.
    for (int i = 0; i < 9; ++i) {
        m.f32(480 + 4 * i, 10.0f + i)
            .f32(516 + 4 * i, 20.0f + i)
            .f32(552 + 4 * i, 30.0f + i)
            .f32(588 + 4 * i, 40.0f + i)
            .f32(624 + 4 * i, 50.0f + i)
            .i16(660 + 2 * i, qint16(i))
            .f32(678 + 4 * i, 60.0f + i)
            .text(714 + 50 * i, 50, QStringLiteral("Row%1").arg(i).toLatin1().constData())
            .f32(1164 + 4 * i, 70.0f + i)
            .i16(1200 + 2 * i, qint16(i % 2 ? -1 : 0))
            .f32(1218 + 4 * i, 80.0f + i);
    }
    // From here the offsets pass through single bytes and 5-character bus names, which is where
    // alignment would first shift them: the byte at 1662 puts the next word at 1663. Aligning the
    // struct's members would move everything behind it.
    m.i16(1254, 3)
        .i16(1256, 100)
        .u8(1258, 1)
        .u8(1259, 2)
        .u8(1260, 3)
        .u8(1261, 4)
        .f32(1262, 40.5f)
        .i16(1266, 1)
        .f32(1268, 0.5f)
        .i16(1272, -1)
        .i16(1274, -1)
        .text(1276, 20, "EN 61000-04-03")
        .i16(1296, -1)
        .text(1298, 40, "\\Var\\RadDisplaySetting.rid")
        .i16(1338, 20)
        .i16(1340, -1)
        .text(1342, 40, "Default")
        .i16(1382, 4)
        .text(1384, 5, "USB")
        .text(1389, 5, "RS232")
        .text(1394, 5, "GPIB")
        .text(1399, 5, "RS485")
        .i16(1404, -1)
        .f32(1406, 1500)
        .text(1410, 250, "/opt/tarvo/Calibrations/")
        .i16(1660, -1)
        .u8(1662, 0xAB)
        .i16(1663, -1)
        .i16(1665, 25);
    for (int i = 0; i < 99; ++i) m.i16(1667 + 2 * i, qint16(1000 + i));
    return m.bytes;
}

// Fills the display record with the values that sampleDisplayImage places by hand. Flags are -1
// when on, as in the settings record. The two functions have to be changed together.
DisplaySetting sampleDisplay() {
    DisplaySetting d;
    d.Tag.set("4231$VRN");
    d.AppKind = 2;
    d.MethodOption = 1;
    d.PresetOption = 3;
    d.Unused14 = 1;
    // The colour 0x10203 has three different bytes, so a swapped byte order shows up, and the
    // factor i + 1 tells the five styles apart: the last one is 0x50A0F.
    for (int i = 0; i < 5; ++i) d.TraceStyles[i] = TraceStyle{qint16(i + 1), 0x10203 * (i + 1)};
    d.CursorColor = 0xC04000;
    d.BreakColor = 0x8080FF;
    d.ChartColors = {0xF0FFFF, 0x808080};
    d.LevelSpan = 100;
    d.RefLevel = -10.5f;
    d.RefDivision = 6;
    d.Unused74 = 40;
    d.FwdCoupling = 40.25f;
    d.RadDistance = 3;
    d.VmUnitSelected = -1;
    d.VMSpan = 20;
    d.VMRef = 10;
    d.RevCoupling = 39.5f;
    d.VSpan = 11;
    d.VRef = 12;
    d.ASpan = 13;
    d.ARef = 0.005f;
    d.EnvImpOption = -1;
    d.RadGridRows = {1, 2, 3};
    d.CondGridRows = {4, 5, 6, 7, 8};
    d.AutoGridRows = {9, 10, 11, 12, 13};
    for (int i = 0; i < 9; ++i) d.MsLimitFile[i].set(QStringLiteral("Lim%1").arg(i));
    d.LimitColor = 0x80;
    d.OperatorName.set("Op");
    d.CompanyName.set("Co");
    d.EutName.set("Eut");
    d.TitleName.set("Title");
    d.SerialNumber.set("SN1");
    for (int i = 0; i < 3; ++i) d.RadGridNames[i].set(QStringLiteral("R%1").arg(i));
    for (int i = 0; i < 5; ++i) d.CondGridNames[i].set(QStringLiteral("C%1").arg(i));
    for (int i = 0; i < 5; ++i) d.AutoGridNames[i].set(QStringLiteral("A%1").arg(i));
    d.AmplifierName.set("Amp");
    d.SatTest = -1;
    d.CPMode = 1;
    d.CPModeStep = 6;
    return d;
}

// Builds the 1244 bytes of the display record from offsets alone, without asking the record for
// its layout, so it can contradict both the writer and the reader.
QByteArray sampleDisplayImage() {
    Image m(1244);
    m.text(0, 8, "4231$VRN").i16(8, 2).i16(10, 1).i16(12, 3).i16(14, 1);
    // A trace style takes 6 bytes, a word and then a 32-bit colour with no gap between them. Five
    // styles fill 16 to 45, and CursorColor follows at 46.
    for (int i = 0; i < 5; ++i) m.i16(16 + 6 * i, qint16(i + 1)).i32(18 + 6 * i, 0x10203 * (i + 1));
    m.i32(46, 0xC04000)
        .i32(50, 0x8080FF)
        .i32(54, 0xF0FFFF)
        .i32(58, 0x808080)
        .f32(62, 100)
        .f32(66, -10.5f)
        .f32(70, 6)
        .f32(74, 40)
        .f32(78, 40.25f)
        .f32(82, 3)
        .i16(86, -1)
        .f32(88, 20)
        .f32(92, 10)
        .f32(96, 39.5f)
        .f32(100, 11)
        .f32(104, 12)
        .f32(108, 13)
        .f32(112, 0.005f)
        .i16(116, -1);
    // The grid rows are three arrays on end: 3 words from 118, 5 from 124 and 5 from 134. They
    // finish at 144, where the limit file names start.
    for (int i = 0; i < 3; ++i) m.i16(118 + 2 * i, qint16(1 + i));
    for (int i = 0; i < 5; ++i) m.i16(124 + 2 * i, qint16(4 + i)).i16(134 + 2 * i, qint16(9 + i));
    for (int i = 0; i < 9; ++i) m.text(144 + 50 * i, 50, QStringLiteral("Lim%1").arg(i).toLatin1().constData());
    m.i32(594, 0x80)
        .text(598, 50, "Op")
        .text(648, 50, "Co")
        .text(698, 50, "Eut")
        .text(748, 50, "Title")
        .text(798, 20, "SN1");
    // The grid names follow the same order as the grid rows, 30 characters a name: 818 + 3 * 30 =
    // 908, 908 + 5 * 30 = 1058, and 1058 + 5 * 30 = 1208 for the amplifier name.
    for (int i = 0; i < 3; ++i) m.text(818 + 30 * i, 30, QStringLiteral("R%1").arg(i).toLatin1().constData());
    for (int i = 0; i < 5; ++i) m.text(908 + 30 * i, 30, QStringLiteral("C%1").arg(i).toLatin1().constData());
    for (int i = 0; i < 5; ++i) m.text(1058 + 30 * i, 30, QStringLiteral("A%1").arg(i).toLatin1().constData());
    m.text(1208, 30, "Amp").i16(1238, -1).i16(1240, 1).i16(1242, 6);
    return m.bytes;
}

}  // namespace

// ---- byte layouts ----------------------------------------------------------

TEST(model_RecordLayout, SettingsFieldsSitAtTheirOffsets) {
    // Both directions are held against the hand-built image. Writing and reading back alone would
    // pass even if both used the same wrong offset, since the two would still agree with each
    // other.
    const QByteArray written = recordBytes(sampleSettings());
    const QByteArray expected = sampleSettingsImage();
    // The length is asserted first, because a record of another length would make the place of the
    // first difference misleading.
    ASSERT_EQ(written.size(), 1865);
    EXPECT_EQ(firstDifference(written, expected), -1);
    EXPECT_EQ(recordFromBytes<TestSettings>(expected), sampleSettings());
}

TEST(model_RecordLayout, DisplayFieldsSitAtTheirOffsets) {
    const QByteArray written = recordBytes(sampleDisplay());
    ASSERT_EQ(written.size(), 1244);
    EXPECT_EQ(firstDifference(written, sampleDisplayImage()), -1);
    EXPECT_EQ(recordFromBytes<DisplaySetting>(sampleDisplayImage()), sampleDisplay());
}

TEST(model_RecordLayout, RadTableFieldsSitAtTheirOffsets) {
    RadTable t;
    t.StartFreq = 80;
    t.StopFreq = 1000;
    t.Step = 1;
    t.Level = 10;
    // The 1701 words run from -850 to 850, so negative words and zero are covered, and two points
    // swapped or shifted cannot look alike. They take 16 to 3417, with the comment next at 3418.
    for (int i = 0; i < TablePoints; ++i) t.Words[i] = qint16(i - 850);
    t.Comment.set("made today");
    t.StepInPercent = -1;
    t.Kind.set("RAD");
    Image m(3503);
    m.f32(0, 80).f32(4, 1000).f32(8, 1).f32(12, 10);
    for (int i = 0; i < TablePoints; ++i) m.i16(16 + 2 * i, qint16(i - 850));
    m.text(3418, 80, "made today").i16(3498, -1).text(3500, 3, "RAD");
    EXPECT_EQ(firstDifference(recordBytes(t), m.bytes), -1);
    EXPECT_EQ(recordFromBytes<RadTable>(m.bytes), t);
}

TEST(model_RecordLayout, CalVectorAndLevelsSitAtTheirOffsets) {
    // The two records take about 58 and 54 kB, so they are kept on the heap and not on the test's
    // stack.
    auto v = std::make_unique<RadCalVector>();
    auto lv = std::make_unique<RadCalLevels>();
    v->StartFreq = 80;
    v->StopFreq = 1000;
    v->Step = 1;
    v->Level = 18;
    v->Positions = 16;
    v->PositionsDone = 3;
    // A reading near the start and the very last one (position 16, point 1701) pin down the order
    // of the two indexes and the end of the block.
    v->Readings[2][10] = 1234;
    v->Readings[15][1700] = -7;
    v->GenLevels.fill(CalLevelUnset);
    v->GenLevels[5] = -300;
    v->CalMethod = -1;
    v->StepInPercent = -1;
    v->Kind.set("RAD");
    lv->Levels[0][0] = 11;
    lv->Levels[15][1700] = -22;
    Image m(57861);
    m.f32(0, 80).f32(4, 1000).f32(8, 1).f32(12, 18).i16(16, 16).i16(18, 3);
    // Readings go position by position, 1701 points to a position. Readings[2][10] is point 2 *
    // 1701 + 10 = 3412, at byte 20 + 6824 = 6844. The last reading is at 20 + 54430 = 54450, so
    // GenLevels starts at 54452.
    m.i16(20 + 2 * (2 * 1701 + 10), 1234).i16(20 + 2 * (15 * 1701 + 1700), -7);
    for (int i = 0; i < TablePoints; ++i) m.i16(54452 + 2 * i, i == 5 ? -300 : -9999);
    m.i16(57854, -1).i16(57856, -1).text(57858, 3, "RAD");
    // The levels are a record of their own with no header: 16 * 1701 words of 2 bytes make 54432.
    // The indexes run as in the readings, but from byte 0.
    Image l(54432);
    l.i16(0, 11).i16(2 * (15 * 1701 + 1700), -22);
    EXPECT_EQ(firstDifference(recordBytes(*v), m.bytes), -1);
    EXPECT_EQ(firstDifference(recordBytes(*lv), l.bytes), -1);
}

TEST(model_RecordLayout, LimitFieldsSitAtTheirOffsets) {
    LimitRecord r;
    r.LimitName.set("ISO");
    r.Bands[0] = {1, 10, 20, 40};
    // Bands[50] is the last of 51 bands of 16 bytes. It lies at 40 + 16 * 50 = 840 and ends at
    // 856, where MaxLevel begins, so a record with a band more or less moves the fields behind it.
    r.Bands[50] = {500, 600, 70, 80};
    r.MaxLevel = 200;
    r.MinFreq = 1;
    r.MaxFreq = 600;
    r.Tolerance = 2.5f;
    r.TolerancePosition = 2;
    r.LogScale = -1;
    Image m(876);
    m.text(0, 40, "ISO")
        .f32(40, 1)
        .f32(44, 10)
        .f32(48, 20)
        .f32(52, 40)
        .f32(40 + 16 * 50, 500)
        .f32(44 + 16 * 50, 600)
        .f32(48 + 16 * 50, 70)
        .f32(52 + 16 * 50, 80)
        .f32(856, 200)
        .f32(860, 1)
        .f32(864, 600)
        .f32(868, 2.5f)
        .i16(872, 2)
        .i16(874, -1);
    EXPECT_EQ(firstDifference(recordBytes(r), m.bytes), -1);
    EXPECT_EQ(recordFromBytes<LimitRecord>(m.bytes), r);
}

TEST(model_RecordLayout, NeverSetTextsAreZeroBytesAndSetTextsBlankPadded) {
    TestSettings s;
    s.GenName.set("None");
    const QByteArray b = recordBytes(s);
    // Setting a text fills the field to its full width with blanks, while a field nobody set stays
    // NUL bytes. The written file keeps the two apart, so a default text must be set explicitly if
    // blanks are expected in the file.
    EXPECT_EQ(b.mid(42, 20), QByteArray("None") + QByteArray(16, ' '));
    EXPECT_EQ(b.mid(62, 20), QByteArray(20, '\0'));
    EXPECT_EQ(b.mid(1410, 250), QByteArray(250, '\0'));
}

TEST(model_RecordLayout, SinglesStaySingle) {
    TestSettings s;
    s.StepPercent = 0.1f;  // not exactly representable: must round-trip bit for bit
    const TestSettings back = recordFromBytes<TestSettings>(recordBytes(s));
    EXPECT_EQ(std::memcmp(&back.StepPercent, &s.StepPercent, 4), 0);
}

// ---- files ------------------------------------------------------------------

class model_RecordFiles : public tarvo::model::testing::ProgramFolderTest {};

TEST_F(model_RecordFiles, SettingsFileIsExactlyTheRecordAndReadsBack) {
    const TestSettings s = sampleSettings();
    putFile("Var/x.tst", QByteArray(4000, 'z'));  // a longer old file is replaced whole
    ASSERT_TRUE(writeSettingsFile(path("Var/x.tst"), s));
    EXPECT_EQ(fileBytes("Var/x.tst").size(), 1865);
    TestSettings back;
    EXPECT_EQ(readRecordFile(path("Var/x.tst"), back), ReadStatus::Ok);
    EXPECT_EQ(back, s);
}

TEST_F(model_RecordFiles, RadiatedReaderRefusesWrongLengthsAndKeepsTheRecord) {
    TestSettings good;
    // The paths are given here because the defaults store them in the record. The record has to be
    // one the radiated checks accept, or the case of the right length could not read as Ok.
    setDefaultSettings(App::Radiated, good, "\\Var\\RadDisplaySetting.rid", "/x/Calibrations/");
    const QByteArray image = recordBytes(good);
    struct Case {
        int size;
        SettingsRead expected;
    };
    // The lengths are one byte short, one byte long, empty and exact. The 1866-byte file starts
    // with a complete valid record and is refused all the same: for this application the length
    // has to match exactly.
    for (const Case& c : {Case{1864, SettingsRead::WrongLength}, Case{1866, SettingsRead::WrongLength},
                          Case{0, SettingsRead::WrongLength}, Case{1865, SettingsRead::Ok}}) {
        // With true as its last argument leftJustified also cuts, so one call makes the shorter
        // images and, padded with a NUL, the longer one.
        QByteArray bytes = image.leftJustified(c.size, '\0', true);
        putFile("Var/r.tst", bytes);
        // The record held beforehand differs from the one in the file. That is what lets the
        // checks below tell a record that was read from one left as it was.
        TestSettings held = sampleSettings();
        EXPECT_EQ(readSettingsFile(App::Radiated, path("Var/r.tst"), held), c.expected) << c.size;
        EXPECT_EQ(held == good, c.expected == SettingsRead::Ok) << c.size;
        if (c.expected != SettingsRead::Ok) {
            EXPECT_EQ(held, sampleSettings()) << c.size;
        }
    }
}

TEST_F(model_RecordFiles, ConductedReaderTakesLongFilesAndRefusesShortOnes) {
    TestSettings good;
    setDefaultSettings(App::Conducted, good, "\\Var\\CondDisplaySetting.cid", "/x/");
    // The 100 bytes after the record are ignored: the conducted reader takes the first 1865 and
    // does not mind the rest. The radiated reader refuses such a file.
    putFile("Var/c.tsc", recordBytes(good) + QByteArray(100, 'x'));
    TestSettings held;
    EXPECT_EQ(readSettingsFile(App::Conducted, path("Var/c.tsc"), held), SettingsRead::Ok);
    EXPECT_EQ(held, good);
    // A short file gives Corrupt here, where the radiated reader answers WrongLength. A caller has
    // to expect both answers.
    putFile("Var/c.tsc", recordBytes(good).left(1000));
    TestSettings kept = sampleSettings();
    EXPECT_EQ(readSettingsFile(App::Conducted, path("Var/c.tsc"), kept), SettingsRead::Corrupt);
    EXPECT_EQ(kept, sampleSettings());
}

TEST_F(model_RecordFiles, ReadingAMissingFileCreatesNothing) {
    TestSettings s = sampleSettings();
    // The records are filled before the calls, so the comparisons further down show that a missing
    // file leaves them as they were, without falling back to defaults.
    EXPECT_EQ(readSettingsFile(App::Automotive, path("Var/none.tsa"), s), SettingsRead::Missing);
    DisplaySetting d = sampleDisplay();
    EXPECT_EQ(LoadDisplaySetting("\\Var\\none.aid", d), DisplayMissing);
    RadTable t;
    EXPECT_FALSE(readRadTableFile(path("Var/none.fac"), t));
    EXPECT_EQ(s, sampleSettings());
    EXPECT_EQ(d, sampleDisplay());
    // Opening a file for reading and writing would leave an empty one behind, and the next read
    // would then find a file of the wrong length instead of none.
    EXPECT_EQ(QDir(path("Var")).entryList(QDir::Files).size(), 0);
}

TEST_F(model_RecordFiles, SettingsFileIsFoundWithoutCase) {
    TestSettings good;
    setDefaultSettings(App::Conducted, good, "\\Var\\CondDisplaySetting.cid", "/x/");
    putFile("Var/CondDefault.tsc", recordBytes(good));
    TestSettings held;
    EXPECT_EQ(readSettingsFile(App::Conducted, files::programPath(defaultSettingsFile(App::Conducted)), held),
              SettingsRead::Ok);
}

TEST_F(model_RecordFiles, TableFolderOfTheSettings) {
    // The folder has to exist with this spelling, because one of the cases names it as tables/MINE
    // and expects the spelling on disk back.
    QDir(path("")).mkpath("Tables/Mine");
    TestSettings s;
    const QString calibrations = path("Calibrations/");
    struct Case {
        QString stored;
        QString folder;
    };
    // A stored path beginning with "/" is absolute, while one beginning with a backslash counts
    // from the program folder, as does one with a drive letter. The answer ends in "/" whether or
    // not the stored path did, so callers can append a file name directly. An empty path means the
    // Calibrations folder.
    const Case cases[] = {
        {path("Tables/Mine/"), path("Tables/Mine/")},
        {path("Tables/Mine"), path("Tables/Mine/")},
        {path("tables/MINE/"), path("Tables/Mine/")},
        // the record's own form of a folder in the program folder, and the spec's form of it
        {"Tables\\Mine\\", path("Tables/Mine/")},
        {"\\Tables\\Mine\\", path("Tables/Mine/")},
        {"Calibrations\\", calibrations},
        {".\\", path("")},
        // a folder that is not there stays the one named, never the Calibrations folder in its place
        {"Tables\\Gone\\", path("Tables/Gone/")},
        {"/media/stick/Tables/", "/media/stick/Tables/"},
        {"C:\\Tarvo\\Calibrations\\", path("C:/Tarvo/Calibrations/")},
        {"", calibrations},
    };
    for (const Case& c : cases) {
        s.TablePath.set(c.stored);
        EXPECT_EQ(tableFolderOf(s), c.folder) << c.stored.toStdString();
    }
    EXPECT_EQ(defaultTablePath(), calibrations);
}

// A table folder inside the program folder is kept relative to it, so a program folder copied elsewhere
// names its own tables; a folder outside it stays absolute; the record's form read back names the folder.
TEST_F(model_RecordFiles, TheTableFolderIsKeptRelativeToTheProgramFolder) {
    QDir(path("")).mkpath("Tables/Mine");
    // A real folder outside the program folder, so that the read-back below also covers a path
    // stored as absolute.
    QTemporaryDir outside;
    struct Case {
        QString folder;
        QString stored;
    };
    // Inside the program folder the stored form has backslashes and a closing one, with "." and
    // ".." resolved first: Tables/./Mine/../Mine becomes Tables\Mine\. The program folder itself
    // is stored as ".\" because an empty text would read back as the Calibrations folder.
    const Case cases[] = {
        {path("Calibrations/"), "Calibrations\\"},
        {path("Calibrations"), "Calibrations\\"},
        {path("Tables/Mine/"), "Tables\\Mine\\"},
        {path("Tables/./Mine/../Mine"), "Tables\\Mine\\"},
        {path(""), ".\\"},
        {outside.path(), outside.path() + "/"},
        {outside.path() + "/", outside.path() + "/"},
        {"/elsewhere/Calibrations/", "/elsewhere/Calibrations/"},
        {"Calibrations\\", "Calibrations\\"},  // already the record's form
        {"", ""},
    };
    for (const Case& c : cases) {
        TestSettings s;
        setTableFolder(s, c.folder);
        EXPECT_EQ(s.TablePath.trimmed(), c.stored) << c.folder.toStdString();
        // The read-back is tried for absolute folders that exist. The empty case is left out since
        // it reads back as Calibrations, and the relative form because it is not a path to compare
        // with.
        if (c.folder.startsWith(QLatin1Char('/')) && QFileInfo(c.folder).isDir()) {
            // cleanPath drops the closing "/", which the given folders have in some cases and not
            // in others, while the folder read back has it.
            EXPECT_EQ(QDir::cleanPath(tableFolderOf(s)), QDir::cleanPath(c.folder)) << c.folder.toStdString();
        }
    }
    // the defaults name the program's Calibrations folder in the record's form
    TestSettings d;
    setDefaultSettings(App::Conducted, d, "\\Var\\CondDisplaySetting.cid", defaultTablePath());
    EXPECT_EQ(d.TablePath.trimmed(), "Calibrations\\");
    // the same record read in a copy of the folder names the copy's folder
    QTemporaryDir copy;
    // The copy gets a Calibrations folder of its own. The record d is not touched, so a different
    // answer can come only from the changed program folder.
    QDir(copy.path()).mkpath("Calibrations");
    files::setProgramFolder(copy.path());
    EXPECT_EQ(tableFolderOf(d), copy.path() + "/Calibrations/");
    // The program folder is shared by everything that runs in the process. It is set back here,
    // before the copy's temporary folder is deleted at the end of the test.
    files::setProgramFolder(path(""));
}

// A folder the record keeps is one its TablePath reads back as the same folder: a Windows-1252 letter, a
// path of 250 characters (the field; the reader puts the closing "/" back), a blank inside a name. One the
// record would read as another is refused with the reason: a letter outside the code page, 251 characters,
// a "\" in a name, a name in the program folder beginning with a blank.
TEST_F(model_RecordFiles, AFolderTheTablePathCannotReadBackIsRefusedWithItsReason) {
    QTemporaryDir outside;
    // The canonical path has symbolic links resolved. The lengths below are counted from it, so
    // the path has to be the one that is finally stored; a link in the temporary path would change
    // the count.
    const QString top = QFileInfo(outside.path()).canonicalFilePath();
    // Makes a path of exactly the given length from one long folder name. With a top of 20
    // characters, 250 gives 20 + 1 + 229. One name of that size still fits the usual limit of 255
    // bytes for a file name.
    const auto longest = [&](int chars) { return top + "/" + QString(chars - top.size() - 1, 'd'); };
    struct Case {
        QString folder;
        const char* reason;  // empty: kept
    };
    const Case cases[] = {
        {path("Calibrations"), ""},
        {top + QStringLiteral("/Caf\u00e9 Tables"), ""},
        {top + "/Tables ", ""},
        {longest(250), ""},
        {longest(251), "it is 251 characters long in the settings file, which holds 250"},
        {top + QStringLiteral("/\u0141\u00f3d\u017a"), "Windows-1252, which has no \"\u0141\""},
        {top + "/a\\b", "a name in it holds \"\\\", which the settings file reads as a separator"},
        {path(" Tables"), "a name in it begins or ends with a blank"},
    };
    for (const Case& c : cases) {
        // The folder is really created because canonicalFilePath gives an empty text for a path
        // that is not there. Without it, the comparison at the end of the loop would hold for two
        // empty texts and prove nothing.
        ASSERT_TRUE(QDir().mkpath(c.folder)) << c.folder.toStdString();
        const QString why = tableFolderProblem(c.folder);
        // A kept case has an empty reason, and every text contains the empty text, so this line
        // passes for it regardless. The next line is what demands that no problem was reported.
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << c.folder.toStdString() << ": " << why.toStdString();
        EXPECT_EQ(why.isEmpty(), !*c.reason) << c.folder.toStdString() << ": " << why.toStdString();
        if (!why.isEmpty()) continue;
        TestSettings s;  // kept: the record names the folder itself
        // The closing "/" makes the 250-character path one of 251, which the field cannot hold in
        // full. The case still has to read back as the same folder.
        setTableFolder(s, c.folder + "/");
        EXPECT_EQ(QFileInfo(tableFolderOf(s)).canonicalFilePath(), QFileInfo(c.folder).canonicalFilePath())
            << c.folder.toStdString();
    }
}

// A table's name the record keeps is one its TableName reads back as that name: 50 Windows-1252 letters, a
// "?" that is the name's own. One it would read as another table's is refused with the reason: 51 letters
// (the first 50 another table's name), a letter outside the code page (kept as "?"), an outer blank.
TEST_F(model_RecordFiles, ATableNameTheRecordCannotReadBackIsRefusedWithItsReason) {
    struct Case {
        QString name;
        const char* reason;  // empty: kept
    };
    // Cases come in pairs around a limit: 50 letters against 51, a letter the code page has
    // against one it lacks. The "?" in the third name is a real character of it and must not be
    // taken for a replaced letter.
    const Case cases[] = {
        {"TA", ""},
        {QString(50, 'x'), ""},
        {QStringLiteral("Caf\u00e9 3 V-m?"), ""},
        {QString(50, 'x') + "y", "it is 51 characters long in the settings file, which holds 50"},
        {QStringLiteral("\u0141\u00f3d\u017a"), "Windows-1252, which has no \"\u0141\""},
        {" TA", "it begins or ends with a blank"},
    };
    for (const Case& c : cases) {
        const QString why = tableNameProblem(c.name);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << c.name.toStdString() << ": " << why.toStdString();
        EXPECT_EQ(why.isEmpty(), !*c.reason) << c.name.toStdString() << ": " << why.toStdString();
        TestSettings s;
        s.TableName.set(c.name);
        // Checks the verdict against the record itself: the name survives being set and read back
        // exactly when no problem was reported. Fifty letters x and a y, for example, come back as
        // the fifty x, and " TA" comes back as "TA".
        EXPECT_EQ(s.TableName.trimmed() == c.name, why.isEmpty()) << c.name.toStdString();
    }
}

TEST_F(model_RecordFiles, DisplayReaderCodes) {
    const DisplaySetting d = sampleDisplay();
    // Saving answers 0 when it worked and otherwise the error number, the opposite sense of the
    // writers that return a bool.
    ASSERT_EQ(SaveDisplaySetting("\\Var\\RadDisplaySetting.rid", d), 0);
    EXPECT_EQ(fileBytes("Var/RadDisplaySetting.rid").size(), 1244);
    DisplaySetting back;
    EXPECT_EQ(RadLoadDisplaySetting(back), DisplayReadOk);
    EXPECT_EQ(back, d);
    // A different tag still loads; a short file is refused with the record kept.
    QByteArray other = recordBytes(d);
    // The tag is the first 8 bytes of the record. It is replaced by a text of the same length so
    // that the file keeps its 1244 bytes and just the tag differs.
    other.replace(0, 8, "XXXXXXXX");
    putFile("Var/o.rid", other);
    EXPECT_EQ(LoadDisplaySetting("\\Var\\o.rid", back), DisplayReadOk);
    EXPECT_EQ(back.Tag.value(), QStringLiteral("XXXXXXXX"));
    putFile("Var/short.rid", recordBytes(d).left(600));
    // The defaults differ from the sample record in the file, so a partial read of the 600 bytes
    // would be seen.
    DisplaySetting kept = defaultDisplaySetting(App::Radiated);
    EXPECT_EQ(LoadDisplaySetting("\\Var\\short.rid", kept), DisplayUnreadable);
    EXPECT_EQ(kept, defaultDisplaySetting(App::Radiated));
}

TEST_F(model_RecordFiles, DisplayFilesStayInsideTheProgramFolder) {
    DisplaySetting d = sampleDisplay();
    EXPECT_EQ(LoadDisplaySetting("\\..\\..\\etc\\passwd", d), DisplayUnreadable);
    EXPECT_EQ(d, sampleDisplay());
    // The first ".." leads from Var back to the program folder and the second leaves it. The path
    // is refused with an error number, and the check below looks one folder up to see that nothing
    // was written there.
    EXPECT_EQ(SaveDisplaySetting("\\Var\\..\\..\\x.rid", d), files::ErrPathFileAccess);
    EXPECT_FALSE(QFile::exists(QDir(path("")).absoluteFilePath("../x.rid")));
}

TEST_F(model_RecordFiles, FailedWritesAreReported) {
    files::FileError err;
    // The error number comes back twice, as the result and in err. The missing folder is not
    // created on the way.
    EXPECT_EQ(SaveDisplaySetting("\\NoFolder\\x.rid", sampleDisplay(), &err), files::ErrPathNotFound);
    EXPECT_EQ(err.number, files::ErrPathNotFound);
    EXPECT_FALSE(exists("NoFolder"));
    EXPECT_FALSE(writeSettingsFile(path("NoFolder/x.tst"), sampleSettings(), &err));
    EXPECT_FALSE(SaveLimitFile(path("NoFolder/x.lts"), defaultLimitRecord()));
    RadCalLevels levels;
    // Saving a vector writes two files, so a caller needs to be told which one failed. Here it is
    // the first, the vector itself.
    QString failed;
    EXPECT_FALSE(RadSaveCalVector(path("NoFolder/x.VEC"), RadCalVector(), levels, &err, &failed));
    EXPECT_EQ(failed, path("NoFolder/x.VEC"));
}

TEST_F(model_RecordFiles, CalVectorPairAndTheMissingLevelFile) {
    auto v = std::make_unique<RadCalVector>();
    auto lv = std::make_unique<RadCalLevels>();
    v->Positions = 16;
    v->PositionsDone = 4;
    v->Readings[2][10] = 55;
    v->Kind.set("RAD");
    lv->Levels[3][7] = -123;
    ASSERT_TRUE(RadSaveCalVector(path("Temp/OLDVECT.OVT"), *v, *lv));
    EXPECT_EQ(fileBytes("Temp/OLDVECT.OVT").size(), 57861);
    // The levels go to a second file whose name is the vector's full name with .lev appended, not
    // put in place of its extension. Moving or deleting a vector means handling both.
    EXPECT_EQ(fileBytes("Temp/OLDVECT.OVT.lev").size(), 54432);
    // 55 is 0x37, low byte first. The length 2 is given because the second byte is NUL and would
    // otherwise end the text.
    EXPECT_EQ(fileBytes("Temp/OLDVECT.OVT").mid(20 + 2 * (2 * 1701 + 10), 2), QByteArray("\x37\x00", 2));

    auto v2 = std::make_unique<RadCalVector>();
    auto l2 = std::make_unique<RadCalLevels>();
    // The loader answers -1 for success and 0 for failure, so its result must not be compared with
    // 1.
    EXPECT_EQ(RadLoadCalVector(path("Temp/OLDVECT.OVT"), *v2, *l2), -1);
    EXPECT_EQ(*v2, *v);
    EXPECT_EQ(*l2, *lv);

    // Without its level file the levels read as unset.
    QFile::remove(path("Temp/OLDVECT.OVT.lev"));
    EXPECT_EQ(RadLoadCalVector(path("Temp/OLDVECT.OVT"), *v2, *l2), -1);
    // l2 still held -123 at this place from the load before. Finding it unset shows that a missing
    // level file clears the old levels, which would otherwise be taken for those of this vector.
    EXPECT_EQ(l2->Levels[3][7], CalLevelUnset);
    EXPECT_EQ(l2->Levels[0][0], CalLevelUnset);

    // A missing or short vector: 0 and both records unchanged.
    const RadCalVector before = *v2;
    // It starts as the opposite of the expected answer, so the check also fails if the loader
    // leaves it alone. The flag separates the two reasons for a 0: a file that is not there gives
    // false, one that is there but too short gives true.
    bool unreadable = true;
    EXPECT_EQ(RadLoadCalVector(path("Temp/none.VEC"), *v2, *l2, &unreadable), 0);
    EXPECT_FALSE(unreadable);
    putFile("Temp/short.VEC", QByteArray(1000, '\1'));
    EXPECT_EQ(RadLoadCalVector(path("Temp/short.VEC"), *v2, *l2, &unreadable), 0);
    EXPECT_TRUE(unreadable);
    EXPECT_EQ(*v2, before);
}

TEST_F(model_RecordFiles, LimitFileTakenOnlyWhenExactlyOneRecord) {
    LimitRecord r = defaultLimitRecord();
    ASSERT_TRUE(SaveLimitFile(path("Var/a.lts"), r));
    EXPECT_EQ(fileBytes("Var/a.lts").size(), 876);
    LimitRecord back;
    EXPECT_TRUE(LoadLimitFile(path("Var/a.lts"), back));
    EXPECT_EQ(back, r);
    EXPECT_EQ(boxes.count(), 0);

    // One byte less and one byte more than the 876 of the record. Both are refused, with the same
    // box text as for a file that does not exist, and the record held before stays.
    for (int size : {875, 877}) {
        putFile("Var/b.lts", recordBytes(r).leftJustified(size, '\0', true));
        LimitRecord held;
        held.LimitName.set("Held");
        EXPECT_FALSE(LoadLimitFile(path("Var/b.lts"), held)) << size;
        EXPECT_EQ(held.LimitName.trimmed(), QStringLiteral("Held"));
        EXPECT_EQ(boxes.last().text, QStringLiteral("File not found."));
        EXPECT_EQ(boxes.last().icon, vbCritical);
    }
    LimitRecord held;
    EXPECT_FALSE(LoadLimitFile(path("Var/missing.lts"), held));
    EXPECT_FALSE(exists("Var/missing.lts"));
}

// A limit in use is not saved when it asks for other currents than the limit its name stands for: its file
// in Limits, or the default limit when there is none. Only the currents count: the bands in use and how
// they are drawn between their ends; a name, a tolerance or the extremes kept beside the bands do not.
TEST_F(model_RecordFiles, ALimitInUseIsNotSavedWhenItsCurrentsAreNotItsFiles) {
    // Two bands that meet at 10 MHz, the first flat at 100 and the second rising to 150. The cases
    // below change one thing at a time in a copy of this record.
    LimitRecord file;
    file.LimitName.set("L1");
    file.Bands[0] = LimitBand{1, 10, 100, 100};
    file.Bands[1] = LimitBand{10, 400, 100, 150};
    file.MaxLevel = 150;
    file.MinFreq = 1;
    file.MaxFreq = 400;
    file.Tolerance = 10;
    file.TolerancePosition = 2;
    ASSERT_TRUE(QDir(path("")).mkpath(QStringLiteral("Limits")));
    ASSERT_TRUE(SaveLimitFile(limitFilePath(QStringLiteral("L1")), file));
    // One byte short of a record, so the file exists but cannot be read. The last case shows that
    // it then counts as no file, and the limit in use is compared with the default limit.
    putFile("Limits/Short.lts", QByteArray(875, '\0'));

    struct Case {
        const char* what;
        QString name;
        LimitRecord inUse;
        bool notSaved;
    };
    // The record is taken by value, so the change is made to a copy and the original stays the
    // same for the other cases.
    auto changed = [](LimitRecord r, const std::function<void(LimitRecord&)>& change) {
        change(r);
        return r;
    };
    // The name is trimmed of blanks and NULs before the file is looked up. For a name without a
    // file the default limit takes its place, so the same record can be saved under L1 and not
    // saved under Default.
    const Case cases[] = {
        {"its file's", QStringLiteral("L1"), file, false},
        {"its name with blanks and NULs", QStringLiteral(" L1") + QChar(0) + QLatin1Char(' '), file, false},
        {"another current", QStringLiteral("L1"), changed(file, [](LimitRecord& r) { r.Bands[1].StopLevel = 151; }),
         true},
        {"another band end", QStringLiteral("L1"),
         changed(file, [](LimitRecord& r) { r.Bands[0].StopFreq = r.Bands[1].StartFreq = 20; }), true},
        {"a band less", QStringLiteral("L1"), changed(file, [](LimitRecord& r) { r.Bands[1] = LimitBand{}; }), true},
        {"drawn on the log scale", QStringLiteral("L1"), changed(file, [](LimitRecord& r) { r.LogScale = -1; }), true},
        {"another tolerance", QStringLiteral("L1"),
         changed(file, [](LimitRecord& r) { r.Tolerance = 25, r.TolerancePosition = 1; }), false},
        {"another name inside, other extremes", QStringLiteral("L1"),
         changed(file, [](LimitRecord& r) { r.LimitName.set("X"), r.MaxLevel = 999, r.MinFreq = 0; }), false},
        {"a band after the end of its bands", QStringLiteral("L1"),
         changed(file,
                 [](LimitRecord& r) {
                     // Bands[2] is empty, and the bands in use end at the first empty one. A band
                     // behind it draws no current and so does not make the limit differ.
                     r.Bands[3] = LimitBand{5, 6, 7, 8};
                 }),
         false},
        {"no file: the default limit", QStringLiteral("Default"), defaultLimitRecord(), false},
        {"no file: another limit", QStringLiteral("Default"), file, true},
        {"a file that cannot be read: the default limit", QStringLiteral("Short"), defaultLimitRecord(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(limitNotSaved(c.name, c.inUse), c.notSaved);
    }
    EXPECT_EQ(boxes.count(), 0) << "the files are read without a box";
}

// The lines telling a limit in use not saved name it, its currents band after band (a flat band by one current,
// a sloped one by both, the log scale said) and those of its file, or that no file holds it.
TEST_F(model_RecordFiles, ALimitNotSavedIsToldByItsCurrentsAndItsFiles) {
    LimitRecord file;
    // One flat band, told in the text as a single current: "1-400 MHz: 100 mA". Its Short.lts
    // neighbour is again a byte too short to be read.
    file.Bands[0] = LimitBand{1, 400, 100, 100};
    ASSERT_TRUE(QDir(path("")).mkpath(QStringLiteral("Limits")));
    ASSERT_TRUE(SaveLimitFile(limitFilePath(QStringLiteral("FLAT100")), file));
    putFile("Limits/Short.lts", QByteArray(875, '\0'));

    LimitRecord twoBands;
    twoBands.Bands[0] = LimitBand{0.15f, 10, 100, 60};
    twoBands.Bands[1] = LimitBand{10, 400, 60, 60};
    // The same bands as twoBands, so the expected text differs in nothing but the closing "(log
    // scale)".
    LimitRecord logScale = twoBands;
    logScale.LogScale = -1;
    struct Case {
        const char* what;
        QString name;
        LimitRecord inUse;
        QString text;
    };
    // The text has three parts on lines of their own, parted by CR and LF. The name appears
    // trimmed, as the case given " FLAT100 " with blanks around it shows.
    const QString head = QStringLiteral("Limit \"FLAT100\" in use is not saved.\r\nIn use: ");
    const QString itsFile = QStringLiteral("\r\nIn its file: 1-400 MHz: 100 mA");
    const Case cases[] = {
        {"a sloped band and a flat one", QStringLiteral("FLAT100"), twoBands,
         head + QStringLiteral("0.15-10 MHz: 100-60 mA; 10-400 MHz: 60 mA") + itsFile},
        {"drawn on the log scale", QStringLiteral(" FLAT100 "), logScale,
         head + QStringLiteral("0.15-10 MHz: 100-60 mA; 10-400 MHz: 60 mA (log scale)") + itsFile},
        {"no bands", QStringLiteral("FLAT100"), LimitRecord{}, head + QStringLiteral("no bands") + itsFile},
        {"no file", QStringLiteral("New"), twoBands,
         QStringLiteral("Limit \"New\" in use is not saved.\r\nIn use: 0.15-10 MHz: 100-60 mA; 10-400 MHz: 60 mA"
                        "\r\nIn its file: no file holds it")},
        {"a file that cannot be read", QStringLiteral("Short"), file,
         QStringLiteral("Limit \"Short\" in use is not saved.\r\nIn use: 1-400 MHz: 100 mA\r\nIn its file: no file "
                        "holds it")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(limitNotSavedText(c.name, c.inUse), c.text);
    }
    EXPECT_EQ(boxes.count(), 0) << "the files are read without a box";
}

// A 40 GB file given to a reader fills no memory: a record reader reads its record and one byte more
// (the conducted settings reader takes the record at the start of a longer file, the limit reader
// refuses any other length), the other readers refuse a file beyond their cap with its reason.
TEST_F(model_RecordFiles, HugeFilesAreReadNoFurtherThanTheReaderNeeds) {
    using tarvo::testing::FortyGigabytes;
    TestSettings good;
    setDefaultSettings(App::Conducted, good, "\\Var\\CondDisplaySetting.cid", "/x/");
    const LimitRecord limit = defaultLimitRecord();
    // A sparse file has the full length but takes next to no space on a file system that supports
    // it. The valid record at its start lets the conducted reader succeed, and shows that the
    // limit reader refuses by length and not by content.
    ASSERT_TRUE(tarvo::testing::makeSparseFile(path("Var/huge.tsc"), FortyGigabytes, recordBytes(good)));
    ASSERT_TRUE(tarvo::testing::makeSparseFile(path("Var/huge.lts"), FortyGigabytes, recordBytes(limit)));
    ASSERT_TRUE(tarvo::testing::makeSparseFile(path("Var/huge.swr"), FortyGigabytes));
    ASSERT_TRUE(tarvo::testing::makeSparseFile(path("Var/huge.lst"), FortyGigabytes, "[Generators]\r\n"));
    // The checks inside are gathered into one bool and returned, so the four readers have to hold
    // together under the same memory limit.
    EXPECT_TRUE(tarvo::testing::runsWithinMemory([&] {
        TestSettings settings;
        const bool settingsTaken =
            readSettingsFile(App::Conducted, path("Var/huge.tsc"), settings) == SettingsRead::Ok && settings == good;
        LimitRecord held;
        held.LimitName.set("Held");
        const bool limitRefused = !LoadLimitFile(path("Var/huge.lts"), held) &&
                                  held.LimitName.trimmed() == QLatin1String("Held") &&
                                  boxes.last().text == QLatin1String("File not found.");
        RunTrace trace;
        // The trace holds one point before the call. An empty trace would look the same whether
        // the refused sweep had left it alone or cleared it.
        AddTracePoint(trace, 80, -20, 1, 0.1f, 3);
        const RunTrace before = trace;
        QString why;
        const bool sweepRefused =
            !LoadSweep(path("Var/huge.swr"), trace, &why) && trace == before && why.contains("File too large");
        // A refused list also leaves its mark on the set: the path of the file, as resolved on
        // disk, is kept in unreadableListFile.
        InstrumentSet set;
        const bool listRefused = !LoadInstrumentsFile(path("Var/huge.lst"), set) &&
                                 boxes.last().text.contains(QLatin1String("File too large")) &&
                                 set.unreadableListFile == files::resolveNoCase(path("Var/huge.lst"));
        return settingsTaken && limitRefused && sweepRefused && listRefused;
    }));
}

// ---- table words -----------------------------------------------------------

TEST(model_TableWords, DecodeTable) {
    struct Case {
        int word;
        qint16 level;
        qint16 flag;
    };
    // A word is the level in tenths, and a changed point has bit 14 inverted: 125 is 0x007D and
    // becomes 0x407D, -125 is 0xFF83 and becomes 0xBF83. A level below -2000 counts as empty and
    // is answered with the lowest generator level, here -100 * 10 = -1000. The empty word 0xB63C
    // is 0xF63C with bit 14 inverted, which is -2500 and so also below the limit.
    const Case cases[] = {
        {0, 0, TableFlagPlain},
        {125, 125, TableFlagPlain},
        {-125, -125, TableFlagPlain},
        {0x407D, 125, TableFlagChanged},           // 125 with bit 14 inverted
        {qint16(0xBF83), -125, TableFlagChanged},  // -125 with bit 14 inverted
        {-2000, -2000, TableFlagPlain},            // the lowest plain point
        {-2001, -1000, TableFlagEmpty},            // below: empty, GenMinLevel -100
        {TableWordEmpty, -1000, TableFlagEmpty},
    };
    for (const Case& c : cases) {
        // The flag starts at 99 so that a call which does not set it is noticed.
        qint16 flag = 99;
        EXPECT_EQ(RadUnpackTableWord(qint16(c.word), flag, -100.0f), c.level) << c.word;
        EXPECT_EQ(flag, c.flag) << c.word;
    }
}

TEST(model_TableWords, EncodeRoundsHalvesToEvenAndFlagsBit14) {
    EXPECT_EQ(encodeTableWord(12.5), 125);
    // The product is -122.5, and rounding a half to the even neighbour gives -122, where rounding
    // away from zero would give -123. In the same way 102.5 becomes 102 in the next line.
    EXPECT_EQ(encodeTableWord(-12.25), -122);
    EXPECT_EQ(encodeTableWord(10.25), 102);
    EXPECT_EQ(encodeChangedTableWord(12.5), 0x407D);
    // 0xBF83 is above the largest qint16, so the cast is needed to compare it as the negative word
    // the function returns.
    EXPECT_EQ(encodeChangedTableWord(-12.5), qint16(0xBF83));
    qint16 flag;
    EXPECT_EQ(RadUnpackTableWord(encodeChangedTableWord(-45.6), flag, 0), -456);
    EXPECT_EQ(flag, TableFlagChanged);
    EXPECT_EQ(quint16(TableWordEmpty), 0xB63C);
}

TEST(model_TableWords, ClearFillsWordsOnly) {
    RadTable t;
    t.Comment.set("keep");
    t.Kind.set("RAD");
    t.StartFreq = 80;
    t.Words[3] = 7;
    RadClearTableArray(t);
    // ASSERT stops at the first wrong word, where EXPECT could report up to 1701 of them. -18884
    // is the empty word 0xB63C read as a signed number.
    for (qint16 w : t.Words) ASSERT_EQ(w, -18884);
    EXPECT_EQ(t.Comment.trimmed(), QStringLiteral("keep"));
    EXPECT_EQ(t.StartFreq, 80.0f);
}

TEST(model_TableWords, PointFrequencies) {
    RadTable t;
    t.StartFreq = 80;
    t.Step = 1;
    // With -1 the step is a percentage: point 1 is 80 * 1.01 = 80.8. With 0 it is in MHz, and
    // point 4 is 80 + 4 * 0.5 = 82. Points therefore count from 0, which is the start frequency.
    t.StepInPercent = -1;
    EXPECT_NEAR(t.pointFreq(1), 80.8, 1e-4);
    t.StepInPercent = 0;
    t.Step = 0.5f;
    EXPECT_NEAR(t.pointFreq(4), 82.0, 1e-9);
}

// ---- defaults and checks ---------------------------------------------------

TEST(model_SettingsDefaults, PerApplication) {
    struct Case {
        App app;
        float start, stop, level, toller, genMax;
        qint16 standard, positions, envImp;
    };
    const Case cases[] = {
        {App::Radiated, 80, 1000, 10, 1, 10, -1, 16, 0},
        {App::Conducted, 0.15f, 230, 10, 2.5f, 10, 1, 1, -1},
        {App::Automotive, 0.15f, 400, 30, 2.5f, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        TestSettings s;
        setDefaultSettings(c.app, s, "\\Var\\x", "/p/Calibrations/");
        EXPECT_EQ(s.StartFreq, c.start);
        EXPECT_EQ(s.StopFreq, c.stop);
        EXPECT_EQ(s.TestLevel, c.level);
        EXPECT_EQ(s.Toller, c.toller);
        EXPECT_EQ(s.GenMaxLevel, c.genMax);
        EXPECT_EQ(s.GenMinLevel, -100.0f);
        EXPECT_EQ(s.StandardMode, c.standard);
        EXPECT_EQ(s.Positions, c.positions);
        EXPECT_EQ(s.EnvImpedance, c.envImp);
        EXPECT_EQ(s.Dwell, 1000.0f);
        EXPECT_EQ(s.ProbeInterval, 300);
        // value() returns the field with its padding, so the expected text is filled to 20
        // characters. The lines below use trimmed() and compare the bare text.
        EXPECT_EQ(s.GenName.value(), QStringLiteral("None").leftJustified(20));
        EXPECT_EQ(s.TableName.trimmed(), QStringLiteral("None"));
        EXPECT_EQ(s.TablePath.trimmed(), QStringLiteral("/p/Calibrations/"));
        // The defaults have to pass the checks of their own application. A default outside the
        // bounds would give new settings that the reader of the same application finds fault with.
        EXPECT_EQ(countSettingsFaults(c.app, s), 0) << int(c.app);
    }
    TestSettings a;
    setDefaultSettings(App::Automotive, a, {}, {});
    EXPECT_EQ(a.PowerLimitFactor, 4);
    EXPECT_EQ(a.PowerLimitInWatt, 0);
    EXPECT_EQ(a.PowerLimit, 25);
    EXPECT_EQ(a.LimitFile.trimmed(), QStringLiteral("Default"));
    TestSettings r;
    setDefaultSettings(App::Radiated, r, {}, {});
    EXPECT_EQ(r.MeterKind, 1);
    EXPECT_EQ(r.CalMethod, -1);
    EXPECT_EQ(r.StepInPercent, -1);
    EXPECT_EQ(r.Unused1272, -1);
}

TEST(model_SettingsChecks, BoundsPerApplication) {
    struct Case {
        const char* what;
        std::function<void(TestSettings&)> change;
        bool radFault, condFault;
        // The automotive checks mostly follow the conducted ones, so a case names its own answer
        // just where they part: a step of 0 or 150 MHz is a fault for conducted but not for
        // automotive.
        int autoFault = -1;  // -1: as the conducted reader
    };
    const Case cases[] = {
        {"Ext modulation", [](TestSettings& s) { s.ModIndex = 12; }, false, false},
        {"no modulation chosen", [](TestSettings& s) { s.ModIndex = -1; }, false, true},
        {"modulation 13", [](TestSettings& s) { s.ModIndex = 13; }, true, true},
        {"tolerance above level", [](TestSettings& s) { s.Toller = s.TestLevel + 1; }, true, true},
        {"start above stop", [](TestSettings& s) { s.StartFreq = s.StopFreq + 1; }, true, true},
        {"dwell 1,000,000", [](TestSettings& s) { s.Dwell = 1e6f; }, false, false},
        {"dwell 9", [](TestSettings& s) { s.Dwell = 9; }, true, true},
        {"step 0.01 MHz", [](TestSettings& s) { s.StepFreq = 0.01f; }, false, false},
        {"step 0.005 MHz", [](TestSettings& s) { s.StepFreq = 0.005f; }, false, false},
        {"step 0.01 %", [](TestSettings& s) { s.StepPercent = 0.01f; }, false, false},
        {"negative level",
         [](TestSettings& s) {
             // The tolerance is lowered along with the level. Left at its default it would lie
             // above the level of -1, and the case would be counted for that reason whether or not
             // a negative level is checked.
             s.TestLevel = -1;
             s.Toller = -2;
         },
         true, true},
        {"gen max 60", [](TestSettings& s) { s.GenMaxLevel = 60; }, true, false},
        {"depth 0", [](TestSettings& s) { s.Depth = 0; }, false, true},
        {"bus 200", [](TestSettings& s) { s.GenBusAddr = 200; }, true, false},
        {"NaN start", [](TestSettings& s) { s.StartFreq = std::nanf(""); }, true, true},
        {"step 0 MHz", [](TestSettings& s) { s.StepFreq = 0; }, true, true, false},
        {"step 150 MHz", [](TestSettings& s) { s.StepFreq = 150; }, true, true, false},
    };
    for (const Case& c : cases) {
        // Three fresh records for each case, so that changes do not add up from case to case.
        TestSettings rad, cond, autom;
        setDefaultSettings(App::Radiated, rad, {}, {});
        setDefaultSettings(App::Conducted, cond, {}, {});
        setDefaultSettings(App::Automotive, autom, {}, {});
        c.change(rad);
        c.change(cond);
        c.change(autom);
        // Turns the three-way value into a yes or no: -1 takes the conducted answer, 0 means no
        // fault and anything else a fault.
        const bool autoFault = c.autoFault < 0 ? c.condFault : c.autoFault != 0;
        EXPECT_EQ(countSettingsFaults(App::Radiated, rad) > 0, c.radFault) << c.what;
        EXPECT_EQ(countSettingsFaults(App::Conducted, cond) > 0, c.condFault) << c.what;
        EXPECT_EQ(countSettingsFaults(App::Automotive, autom) > 0, autoFault) << c.what;
    }
}

// A generator whose range reaches past what a settings file can say is taken narrowed to it, so the settings
// saved with it read back; a range the file holds is taken as it is.
TEST_F(model_RecordFiles, GeneratorRangeTakenSoTheSettingsReadBack) {
    struct Case {
        App app;
        float low, high;
        float min, max;
    };
    // The lower bound is -120 in the three applications, and the upper one is 50 for radiated and
    // 100 for conducted. The last two cases lie inside the bounds and must come through unchanged,
    // the fraction of -110.5 included.
    const Case cases[] = {
        {App::Radiated, -140, 60, -120, 50},        {App::Conducted, -140, 120, -120, 100},
        {App::Automotive, -130, 30, -120, 30},      {App::Radiated, -100, 10, -100, 10},
        {App::Conducted, -110.5f, 13, -110.5f, 13},
    };
    for (const Case& c : cases) {
        TestSettings s;
        setDefaultSettings(c.app, s, {}, {});
        takeGeneratorRange(c.app, s, c.low, c.high);
        EXPECT_EQ(s.GenMinLevel, c.min);
        EXPECT_EQ(s.GenMaxLevel, c.max);
        ASSERT_TRUE(writeSettingsFile(path("Var/range.set"), s));
        TestSettings back;
        // Reading the file back with the reader of the same application ties the narrowing to the
        // reader's own checks. If one bound is moved without the other, this is where it shows.
        EXPECT_EQ(readSettingsFile(c.app, path("Var/range.set"), back), SettingsRead::Ok) << c.low << " " << c.high;
    }
}

TEST(model_SettingsRows, RowCountClampedAndRowsApplied) {
    TestSettings s;
    for (qint16 n : {qint16(-3), qint16(0), qint16(5), qint16(9), qint16(300)}) {
        s.MsRowCount = n;
        // The arrays have nine slots, but the count stops at 8: 9 and 300 both give 8, and -3
        // gives 0. Loops over the rows should use the clamped count, since the stored one can be
        // any 16-bit number from a file.
        EXPECT_EQ(s.msRowCountClamped(), std::clamp(int(n), 0, 8));
    }
    s.MsStartFreq[1] = 10;
    s.MsStopFreq[1] = 20;
    s.MsCWOn[1] = 0;
    s.MsTestLevel[1] = 3;
    s.MsTableName[1].set("T1");
    // Copies the row into the single-scan fields of the same record. What was there before is
    // overwritten, so a caller that still needs the single scan has to work on a copy.
    applyMultiScanRow(s, 1);
    EXPECT_EQ(s.StartFreq, 10.0f);
    EXPECT_EQ(s.TestLevel, 3.0f);
    EXPECT_EQ(s.TableName.trimmed(), QStringLiteral("T1"));
    // The second row holds one frequency. Its StartFreq becomes -1 in place of the 10 left by row
    // 1, and the frequency to run is in CWFreq, so code after this has to look at CWOn before
    // using StartFreq.
    s.MsCWOn[2] = -1;
    s.MsCWFreq[2] = 433;
    applyMultiScanRow(s, 2);
    EXPECT_EQ(s.StartFreq, -1.0f);
    EXPECT_EQ(s.CWFreq, 433.0f);
    EXPECT_EQ(s.CWOn, -1);
}

TEST(model_DisplayDefaults, PerApplication) {
    const DisplaySetting r = defaultDisplaySetting(App::Radiated);
    const DisplaySetting c = defaultDisplaySetting(App::Conducted);
    const DisplaySetting a = defaultDisplaySetting(App::Automotive);
    // The tag is compared in the written bytes, since it has to be the first 8 bytes of the file,
    // without padding.
    EXPECT_EQ(recordBytes(r).left(8), QByteArray("4231$VRN"));
    EXPECT_EQ(r.AppKind, 0);
    EXPECT_EQ(c.AppKind, 1);
    EXPECT_EQ(a.AppKind, 2);
    EXPECT_EQ(a.PresetOption, 2);
    // Colours are stored with blue in the high byte and red in the low one, the reverse of the
    // usual web notation: 0xFF0000 is blue and 0x0000FF red.
    EXPECT_EQ(r.TraceStyles[0].Color, 0xFF0000);  // blue
    EXPECT_EQ(r.TraceStyles[1].Color, 0x00FF00);
    EXPECT_EQ(r.TraceStyles[2].Color, 0x0000FF);  // red
    EXPECT_EQ(r.TraceStyles[3].Color, 0xFF00FF);
    EXPECT_EQ(r.LevelSpan, 100.0f);
    EXPECT_EQ(r.RefLevel, 0.0f);
    EXPECT_EQ(r.RefDivision, 6.0f);
    EXPECT_EQ(r.VmUnitSelected, 0);
    EXPECT_EQ(c.VmUnitSelected, -1);
    EXPECT_EQ(r.VSpan, 0.0f);
    // ARef and VMSpan show that the defaults of the three applications are not one set with
    // another AppKind. A default changed for one of them has to be looked at for the others
    // separately.
    EXPECT_EQ(c.ARef, 5.0f);
    EXPECT_EQ(a.VMSpan, 10.0f);
    EXPECT_EQ(c.EnvImpOption, -1);
    EXPECT_EQ(a.EnvImpOption, 0);
    EXPECT_EQ(a.CPMode, 0);
    EXPECT_EQ(a.CPModeStep, 0);
    EXPECT_EQ(r.OperatorName.trimmed(), QStringLiteral("Operator name"));
    EXPECT_EQ(amplifierNameShown(r), QStringLiteral("TarvoQ70"));
}
