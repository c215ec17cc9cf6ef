// The stored trace and its sweep files.
#include "model/tracefile.h"
#include "model/tests/testsupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarvo;
using namespace tarvo::model;
using tarvo::model::testing::Image;

namespace {

// Builds the trace most tests share: one limit, two measured points, a break and one event. Its
// stored size is 130 + 16 + 3 * 20 + 72 = 278 bytes, a number the offsets in the tests below
// depend on, so a change here moves them.
RunTrace sampleTrace() {
    RunTrace t;
    TestSettings s;
    s.StepFreq = 1.5f;
    s.StepPercent = 1;
    DisplaySetting d = defaultDisplaySetting(App::Conducted);
    d.VMRef = 7;
    // The settings and scales are copied at this call, so they have to be filled in before it. The
    // presence flags are set after it, on the header it leaves.
    BeginTrace(t, s, d, 0.15f, 230, 2);
    t.Header.AUnitFactor = 1;
    t.Header.TraceHasLevel = -1;
    t.Header.TraceHasMonitor = -1;
    SetTraceInfo(t, -1, "Lim", 0);
    AddTraceLimit(t, 0.15f, 230, 10, 10);
    AddTracePoint(t, 0.15f, -20.5f, 1, 2, 3.25f);
    AddTracePoint(t, 0.16f, -19.5f, 1, 2, 3.5f);
    // A break is stored as a point of its own, which is why the point count is 3 and not 2.
    AddTraceBreak(t);
    AddTraceEvent(t, "0.150 MHz", "-20.50 dBm", "", "", "3.25 V", "", "00:00:05");
    return t;
}

}  // namespace

TEST(model_Trace, BeginCopiesTheScalesAndEmptiesTheArrays) {
    RunTrace t = sampleTrace();
    DisplaySetting d = defaultDisplaySetting(App::Radiated);
    TestSettings s;
    s.StepFreq = 2;
    // The trace is begun anew while it still holds data, so the zero counts below prove that the
    // arrays are emptied.
    BeginTrace(t, s, d, 80, 1000, 1);
    EXPECT_EQ(t.PointCount(), 0);
    EXPECT_EQ(t.EventCount(), 0);
    EXPECT_EQ(t.LimitCount(), 0);
    EXPECT_EQ(t.Header.AppKind, 0);
    EXPECT_EQ(t.Header.LevelSpan, 100.0f);
    EXPECT_EQ(t.Header.StepFreq, 2.0f);
    EXPECT_EQ(t.Header.UnitKind, 1);
    EXPECT_EQ(t.Header.TraceHasLevel, -1) << "presence flags are the test start's business";
    EXPECT_EQ(t.Header.LimitName.trimmed(), QStringLiteral("Lim"));
}

TEST(model_SweepBytes, EmptyTraceIs130Bytes) {
    RunTrace t;
    EXPECT_EQ(sweepBytes(t).size(), 130);
}

TEST(model_SweepBytes, LayoutOfASmallTrace) {
    const RunTrace t = sampleTrace();
    const QByteArray b = sweepBytes(t);
    // Header, one 16-byte limit, three 20-byte points, then the event: 64 fixed bytes plus the 8
    // letters of its time.
    ASSERT_EQ(b.size(), 130 + 16 + 3 * 20 + (64 + 8));
    // The expected header is put together field by field at fixed offsets and compared byte for
    // byte. The limit, point and event counts sit at 110, 114 and 118; the damaged-file test
    // overwrites the last two by offset.
    Image h(130);
    const DisplaySetting d = defaultDisplaySetting(App::Conducted);
    h.i16(0, 0)
        .i16(2, 1)
        .i16(4, 0)
        .f32(6, 0.15f)
        .f32(10, 230)
        .f32(14, 1.5f)
        .f32(18, 1)
        .f32(22, d.RefDivision)
        .f32(26, d.RefLevel)
        .f32(30, d.VRef)
        .f32(34, d.ARef)
        .f32(38, 7)
        .f32(42, d.LevelSpan)
        .f32(46, d.VSpan)
        .f32(50, d.ASpan)
        .f32(54, 1)
        .f32(58, d.VMSpan)
        .i16(62, 2)
        .i16(64, 0)
        .i16(66, -1)
        .text(68, 40, "Lim")
        .i16(108, 0)
        .i32(110, 1)
        .i32(114, 3)
        .i32(118, 1)
        .i16(122, -1)
        .i16(124, 0)
        .i16(126, 0)
        .i16(128, -1);
    EXPECT_EQ(b.left(130), h.bytes);
    // All five floats of a break hold the same four bytes. The third point starts at 130 + 16 + 40
    // = 186.
    const QByteArray breakPattern = QByteArray("\x00\x3C\x1C\xC6", 4).repeated(5);
    EXPECT_EQ(b.mid(130 + 16 + 40, 20), breakPattern);
    // The event follows the last point: 130 + 16 + 60 = 206.
    const QByteArray event = b.mid(206);
    // The time comes first, as a two-byte length and its letters. The literal is split because the
    // hex escape would otherwise swallow the zeros that follow, and its size is given because it
    // holds a NUL byte.
    EXPECT_EQ(event.left(10), QByteArray("\x08\x00"
                                         "00:00:05",
                                         10));
    // The frequency text takes 12 bytes filled with blanks, here 9 letters and 3 blanks. Four
    // value texts of the same width follow, so the comment's length stands at 10 + 5 * 12 = 70.
    EXPECT_EQ(event.mid(10, 12), QByteArray("0.150 MHz   "));
    EXPECT_EQ(event.mid(70, 2), QByteArray("\x00\x00", 2)) << "empty comment";
    EXPECT_TRUE(t.Points[2].isBreak());
}

TEST(model_SweepBytes, LongEventTextsAreCutTo12) {
    RunTrace t;
    // Cutting and padding happen when the event is added, not when it is saved, so a trace in
    // memory already equals the one read back.
    AddTraceEvent(t, "123456789012345", "1", "2", "3", "4", "note", "e");
    EXPECT_EQ(t.Events[0].FreqText, QStringLiteral("123456789012"));
    EXPECT_EQ(t.Events[0].ValueTexts[0], QStringLiteral("1           "));
}

class model_SweepFiles : public tarvo::model::testing::ProgramFolderTest {};

TEST_F(model_SweepFiles, SaveOverALongerFileAndLoadBack) {
    QDir(path("")).mkpath("Sweeps");
    // The old file is longer than the new one, so a save that only wrote over its front would
    // leave 5000 bytes.
    putFile("Sweeps/a.Swc", QByteArray(5000, '\x7f'));
    const RunTrace t = sampleTrace();
    ASSERT_TRUE(SaveSweep(path("Sweeps/a.Swc"), t));
    EXPECT_EQ(fileBytes("Sweeps/a.Swc").size(), 278) << "the file is exactly the trace";
    putFile("Sweeps/b.Swc", fileBytes("Sweeps/a.Swc") + QByteArray(300, '\x55'));
    RunTrace back;
    QString error;
    ASSERT_TRUE(LoadSweep(path("Sweeps/b.Swc"), back, &error)) << error.toStdString();
    EXPECT_EQ(back, t) << "bytes beyond the counted records are ignored";
}

TEST_F(model_SweepFiles, DamagedFilesLeaveTheTraceAsItWas) {
    const QByteArray good = sweepBytes(sampleTrace());
    // Gives a copy of the good file with one 32-bit count replaced, in the little-endian order the
    // file uses.
    auto withCount = [&](int off, qint32 v) {
        QByteArray b = good;
        const qint32 le = qToLittleEndian(v);
        b.replace(off, 4, QByteArray(reinterpret_cast<const char*>(&le), 4));
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The cuts fall in each section: 130 + 16 + 30 ends halfway through the second point. A count
    // of 1000000 would need 20 million bytes, and 0x7fffffff times 20 no longer fits 32 bits, so a
    // count must be held against the file's size without overflowing.
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"header cut", good.left(100)},
        {"last event cut", good.left(good.size() - 3)},
        {"points cut", good.left(130 + 16 + 30)},
        {"point count larger than the file", withCount(114, 1000000)},
        {"huge point count", withCount(114, 0x7fffffff)},
        {"negative event count", withCount(118, -1)},
        {"event comment length beyond the file",
         [&] {
             // The low byte of the comment's length is at 206 + 70 = 276. It now claims 16
             // letters, but the file ends at 278.
             QByteArray b = good;
             b[276] = '\x10';
             return b;
         }()},
    };
    // The held trace differs from the sample, so even a partly taken file would show in the
    // comparison.
    RunTrace held;
    AddTracePoint(held, 1, 2, 3, 4, 5);
    const RunTrace before = held;
    for (const Case& c : cases) {
        putFile("bad.Swr", c.bytes);
        QString error;
        EXPECT_FALSE(LoadSweep(path("bad.Swr"), held, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(held, before) << c.what;
    }
    QString error;
    // A file that is not there fails as well, and trying to load it must not create it.
    EXPECT_FALSE(LoadSweep(path("none.Swr"), held, &error));
    EXPECT_FALSE(exists("none.Swr"));
}

// The chart of a trace with points is drawn from the header's range: one that is no finite positive
// number of MHz (NaN, an infinity, zero or below) is refused with its reason and nothing changes.
TEST_F(model_SweepFiles, AChartRangeThatIsNotFiniteAndPositiveIsRefusedForATraceWithPoints) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Most rows spoil one end and keep the other valid, so each end has to be checked by itself.
    const struct {
        float start, stop;
    } refused[] = {{nan, 1},  {nan, 50},  {80, nan}, {nan, nan}, {-inf, 1000}, {80, inf},
                   {0, 1000}, {-1, 1000}, {80, 0},   {80, -400}, {0, 0}};
    RunTrace held = sampleTrace();
    const RunTrace before = held;
    for (const auto& c : refused) {
        RunTrace onePoint;
        onePoint.Header.StartFreq = c.start;
        onePoint.Header.StopFreq = c.stop;
        // The range is checked only when there are points, so one is needed to provoke the
        // refusal.
        AddTracePoint(onePoint, 100, -20, 1, 0.1f, 3);
        putFile("range.Swr", sweepBytes(onePoint));
        QString error;
        EXPECT_FALSE(LoadSweep(path("range.Swr"), held, &error)) << c.start << " " << c.stop;
        EXPECT_TRUE(error.endsWith("the chart's frequency range of the file is not valid")) << error.toStdString();
        EXPECT_EQ(held, before);
    }
    // The smallest file: 130 bytes, all zero but the start and stop.
    putFile("range.Swr", Image(130).f32(6, 0.15f).f32(10, 230).bytes);
    // The error argument may be left out.
    ASSERT_TRUE(LoadSweep(path("range.Swr"), held));
    EXPECT_EQ(held.Header.StartFreq, 0.15f);
    EXPECT_EQ(held.Header.StopFreq, 230);
}

// A sweep saved before any run has no points and the range 0 - 0: it loads again, as an empty trace,
// and so does any file without points whatever its range (no chart is drawn from it).
TEST_F(model_SweepFiles, ASweepWithoutPointsLoadsWhateverItsRange) {
    RunTrace neverRun;
    SaveSweep(path("empty.Swr"), neverRun);
    RunTrace held = sampleTrace();
    QString error;
    ASSERT_TRUE(LoadSweep(path("empty.Swr"), held, &error)) << error.toStdString();
    EXPECT_EQ(held, neverRun);
    EXPECT_EQ(held.PointCount(), 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // These three ranges are refused in the test above, where the file has a point.
    for (const auto& [start, stop] : {std::pair{nan, 50.0f}, std::pair{-1.0f, 1000.0f}, std::pair{80.0f, 0.0f}}) {
        putFile("range.Swr", Image(130).f32(6, start).f32(10, stop).bytes);
        // The trace is filled again for each range, so a count of 0 proves that the load replaced
        // it.
        held = sampleTrace();
        EXPECT_TRUE(LoadSweep(path("range.Swr"), held, &error)) << start << " " << stop << error.toStdString();
        EXPECT_EQ(held.PointCount(), 0);
    }
}

TEST(model_SweepBytes, EveryCutOfAFileIsRefused) {
    const RunTrace t = sampleTrace();
    const QByteArray good = sweepBytes(t);
    // Sections follow one another without slack and the counts fix their sizes, so each length
    // from 0 to 277 lacks something.
    for (int n = 0; n < good.size(); ++n) {
        RunTrace out;
        ASSERT_FALSE(parseSweep(good.left(n), out)) << n;
    }
    RunTrace out;
    ASSERT_TRUE(parseSweep(good, out));
    EXPECT_EQ(out, t);
}

TEST_F(model_SweepFiles, ZeroEventsLoadAsNone) {
    RunTrace t = sampleTrace();
    ClearTraceEvents(t);
    ASSERT_TRUE(SaveSweep(path("z.Swa"), t));
    // The held trace has an event beforehand, so the load must clear it and not just add none.
    RunTrace held = sampleTrace();
    ASSERT_TRUE(LoadSweep(path("z.Swa"), held));
    EXPECT_EQ(held.EventCount(), 0);
}
