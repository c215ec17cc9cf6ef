// Each calibration held against the last: the previous table kept in History before it is written over
// (its bytes as they were), the change of each point compared by frequency, the points beyond the lab's
// limit told in one box and added to the report after its own lines; an unchanged table tells nothing.
#include "model/calhistory.h"

#include "model/labprofile.h"
#include "model/leveltables.h"
#include "model/runsteps.h"
#include "platform/files/fileio.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace tarvo;
using namespace tarvo::model;

namespace {

class CalHistory : public model::testing::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        QDir(dir_.path()).mkpath(QStringLiteral("Calibrations"));
        QDir(dir_.path()).mkpath(QStringLiteral("Reports"));
    }
    // A conducted table over 10-30 MHz in 1 % steps: -22 dBm, plus `raised` dB at the points given.
    CondTable table(const std::vector<int>& raisedAt = {}, double raised = 0) {
        CondTable t;
        t.StartFreq = 10;
        t.StopFreq = 30;
        t.Step = 1;
        t.StepType = 1;
        t.Kind.set(QStringLiteral("CND"));
        CondClearTableArray(t);
        for (std::size_t i = 0; i < rows().size(); ++i) {
            const bool up = std::find(raisedAt.begin(), raisedAt.end(), int(i)) != raisedAt.end();
            t.Levels[i] = encodeTableWord(-22 + (i % 5) * 0.3 + (up ? raised : 0));
        }
        return t;
    }
    std::vector<float> rows() const { return CalGrid{10, 30, 1, true}.points(); }
    QString tablePath() const { return path(QStringLiteral("Calibrations/tabc_10.FCT")); }
    QString reportPath() const { return path(QStringLiteral("Reports/tabc_10 14-12-2026 10_00_00.WHL")); }
    // A calibration as the runs make one: keep the previous table, write the new, write the report, tell.
    std::optional<CalibrationChange> calibrate(const CondTable& t, const QDateTime& made = kMade) {
        QString kept;
        files::FileError err;
        EXPECT_TRUE(saveCalibrationTable(tablePath(), t, {made, QFileInfo(reportPath()).fileName()}, &kept, &err))
            << err.text().toStdString();
        EXPECT_TRUE(files::writeTextLines(reportPath(), ownLines));
        return tellChangeAgainstPrevious(kept, tablePath(), reportPath());
    }
    // The tables kept in History (not its record of calibrations).
    QStringList history() const {
        QStringList names;
        for (QDirIterator it(path(QStringLiteral("Calibrations/History")), {QStringLiteral("*.FCT")}, QDir::Files);
             it.hasNext();)
            names << QFileInfo(it.next()).fileName();
        return names;
    }
    static inline const QDateTime kMade{QDate(2026, 12, 14), QTime(10, 0)};
    const QStringList ownLines = {QStringLiteral("Calibration of tabc_10"), QStringLiteral("   10.000   -22.0")};
};

TEST_F(CalHistory, TheFirstCalibrationKeepsNothingAndAddsNothing) {
    EXPECT_FALSE(calibrate(table()).has_value());
    EXPECT_TRUE(history().isEmpty());
    EXPECT_EQ(files::readTextLines(reportPath()), ownLines);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(CalHistory, ThreePointsRaisedByOneAndAHalfDbAreListedAndToldInOneBox) {
    ASSERT_FALSE(calibrate(table()).has_value());
    const QByteArray first = files::readFileWhole(tablePath()).value_or(QByteArray());
    const std::vector<int> raised = {12, 40, 77};
    const std::optional<CalibrationChange> c = calibrate(table(raised, 1.5));
    ASSERT_TRUE(c.has_value());
    // the previous table kept, byte for byte, in History
    ASSERT_EQ(history().size(), 1);
    EXPECT_EQ(files::readFileWhole(path(QStringLiteral("Calibrations/History/")) + history().front()), first);
    EXPECT_TRUE(history().front().startsWith(QStringLiteral("tabc_10 "))) << history().front().toStdString();
    // exactly the three points beyond the limit
    EXPECT_EQ(c->points.size(), rows().size());
    const std::vector<LevelChange> over = c->beyond();
    ASSERT_EQ(over.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(over[i].freq, rows()[std::size_t(raised[i])]);
        EXPECT_NEAR(over[i].changeDb(), 1.5, 0.051);
    }
    // one box, the report's own lines first and unchanged, then the change, the three marked
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("3 points differ from the calibration of ")))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("by more than 1 dB: check cables, amplifier and antenna")));
    const QStringList report = files::readTextLines(reportPath());
    EXPECT_EQ(report.mid(0, ownLines.size()), ownLines);
    EXPECT_EQ(report.filter(QRegularExpression(QStringLiteral("\\*$"))).size(), 3);
    EXPECT_EQ(report.last(), QStringLiteral("3 points beyond 1.0 dB"));
    // the report read back gives the same comparison (the PDF's chart)
    const std::optional<CalibrationChange> back = changeInReport(report);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->points.size(), c->points.size());
    EXPECT_EQ(back->beyond().size(), 3u);
    EXPECT_EQ(back->previousWritten.toString("yyyy-MM-dd HH:mm"), c->previousWritten.toString("yyyy-MM-dd HH:mm"));
    EXPECT_TRUE(c->previousWritten.isValid());
}

TEST_F(CalHistory, AnUnchangedBenchListsNoneAndTheLabsLimitHolds) {
    ASSERT_FALSE(calibrate(table()).has_value());
    const std::optional<CalibrationChange> same = calibrate(table());
    ASSERT_TRUE(same.has_value());
    EXPECT_TRUE(same->beyond().empty());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(files::readTextLines(reportPath()).last(), QStringLiteral("0 points beyond 1.0 dB"));
    // a lab that sets 2 dB hears nothing of 1.5 dB
    LabProfile lab;
    lab.changeLimitDb = 2;
    ASSERT_TRUE(writeLabProfile(lab));
    const std::optional<CalibrationChange> c = calibrate(table({3}, 1.5));
    ASSERT_TRUE(c.has_value());
    EXPECT_TRUE(c->beyond().empty());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(history().size(), 2);
}

// A point that needs less than before (an amplifier that gains more) is as much a change as one that
// needs more.
TEST_F(CalHistory, APointThatFellIsToldAsOneThatRose) {
    ASSERT_FALSE(calibrate(table()).has_value());
    const std::optional<CalibrationChange> c = calibrate(table({5}, -1.5));
    ASSERT_TRUE(c.has_value());
    ASSERT_EQ(c->beyond().size(), 1u);
    EXPECT_NEAR(c->beyond().front().changeDb(), -1.5, 0.051);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(CalHistory, ATableThatCannotBeKeptIsNotWrittenOver) {
    ASSERT_FALSE(calibrate(table()).has_value());
    ASSERT_TRUE(QDir(path(QStringLiteral("Calibrations/History"))).removeRecursively());
    putFile(QStringLiteral("Calibrations/History"), "a file where the folder would be");
    QString kept;
    files::FileError err;
    const QByteArray before = files::readFileWhole(tablePath()).value_or(QByteArray());
    EXPECT_FALSE(saveCalibrationTable(tablePath(), table({1}, 3), {kMade, {}}, &kept, &err));
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_NE(err.number, 0);
    EXPECT_EQ(files::readFileWhole(tablePath()), before) << "the previous table as it was";
}

// Each calibration is entered in the record beside the kept tables by the table's content: the table
// copied later (a file's time is the time of the copy), or under another name, still names the
// calibration that made it and its report; a table whose bytes no calibration wrote names none. The
// table a calibration replaces is kept under the time it was made, and the change is told against that
// calibration, not against the time its file was copied.
TEST_F(CalHistory, EachCalibrationIsRecordedByItsContentAndKeptByTheTimeItWasMade) {
    const QDateTime made(QDate(2026, 12, 15), QTime(8, 17, 3));
    ASSERT_FALSE(calibrate(table(), made).has_value());
    const QString record = path(QStringLiteral("Calibrations/History/Calibrations.txt"));
    ASSERT_EQ(calibrationRecordPath(path(QStringLiteral("Calibrations"))), record);
    const QStringList lines = files::readTextLines(record);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("; Tarvo Fendra calibrations")));
    const QStringList fields = lines[1].split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields.mid(0, 3), (QStringList{QStringLiteral("2026-12-15 08:17:03"), QStringLiteral("tabc_10.FCT"),
                                             QFileInfo(reportPath()).fileName()}));
    EXPECT_EQ(fields[3].size(), 64);

    // copied at 08:41, over itself and as another name: the calibration of 08:17 either way
    QFile(tablePath()).copy(path(QStringLiteral("Calibrations/copy.FCT")));
    for (const QString& copy : {tablePath(), path(QStringLiteral("Calibrations/copy.FCT"))}) {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, 15), QTime(8, 41)), QFileDevice::FileModificationTime));
        f.close();
        const std::optional<CalibrationMade> of = calibrationOfTable(copy);
        ASSERT_TRUE(of.has_value()) << copy.toStdString();
        EXPECT_EQ(of->when, made);
        EXPECT_EQ(of->report, QFileInfo(reportPath()).fileName());
    }
    // bytes no calibration wrote: none
    ASSERT_TRUE(CondSaveTableFile(path(QStringLiteral("Calibrations/edited.FCT")), table({2}, 0.5)));
    EXPECT_FALSE(calibrationOfTable(path(QStringLiteral("Calibrations/edited.FCT"))).has_value());
    EXPECT_FALSE(calibrationOfTable(path(QStringLiteral("Calibrations/none.FCT"))).has_value());

    // the next calibration keeps the table of 08:17 under that time and tells the change against it
    const std::optional<CalibrationChange> c = calibrate(table({4}, 2), QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(history(), QStringList{QStringLiteral("tabc_10 2026-12-15 081703.FCT")});
    EXPECT_EQ(c->previousWritten, QDateTime(QDate(2026, 12, 15), QTime(8, 17, 3)));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(
        boxes.last().text.startsWith(QStringLiteral("1 point differs from the calibration of 2026-12-15 08:17")))
        << boxes.last().text.toStdString();
    EXPECT_EQ(files::readTextLines(record).size(), 3);
}

}  // namespace

// A report read back whose change lines hold a figure that is not a number within its bounds (a figure
// of 400 digits, a limit of 400 digits): that row is skipped and the good rows kept, the limit the lab's
// default.
TEST_F(CalHistory, AReportReadBackSkipsAFigureThatIsNoNumberAndKeepsTheGoodRows) {
    const QString huge = QStringLiteral("1") + QString(399, QLatin1Char('0')) + QStringLiteral(".0");
    const QString good[] = {QStringLiteral("            10.000           -22.0           -22.0            0.0"),
                            QStringLiteral("            10.100           -22.0           -20.5            1.5  *"),
                            QStringLiteral("            10.201           -22.0           -22.1           -0.1")};
    struct Case {
        const char* what;
        QString row, limit;
        std::size_t kept;
    };
    const Case cases[] = {
        {"a frequency of 400 digits", QStringLiteral("  ") + huge + QStringLiteral("  -22.0  -22.0  0.0"),
         QStringLiteral("1.0"), 3},
        {"a level of 400 digits", QStringLiteral("  10.302  -") + huge + QStringLiteral("  -22.0  0.0"),
         QStringLiteral("1.0"), 3},
        {"a limit of 400 digits", QStringLiteral("  10.302  -22.0  -22.0  0.0"), huge, 4},
    };
    for (const Case& c : cases) {
        const QStringList lines = {
            QStringLiteral("Calibration of tabc_10"),
            QStringLiteral(
                "Change against the previous calibration of 2026-11-14 09:30 (Calibrations\\History\\x.FCT):"),
            QStringLiteral("\tLimit: %1 dB").arg(c.limit),
            QStringLiteral("         Freq. MHz     Before(dBm)        Now(dBm)     Change(dB)"),
            good[0],
            good[1],
            c.row,
            good[2]};
        const std::optional<CalibrationChange> back = changeInReport(lines);
        ASSERT_TRUE(back.has_value()) << c.what;
        EXPECT_EQ(back->points.size(), c.kept) << c.what;
        EXPECT_EQ(back->limitDb, 1.0) << c.what;
        for (const LevelChange& p : back->points)
            EXPECT_TRUE(p.freq > 0 && p.freq < 1e6f && std::isfinite(p.beforeDb) && std::isfinite(p.nowDb)) << c.what;
        ASSERT_EQ(back->beyond().size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(back->beyond().front().freq, 10.1f) << c.what;
    }
}

// The limit a report gives reads back as the lab's limit the points were judged by, to its last decimal
// (one decimal as usual, more only when the lab's limit has them): the PDF marks the same points beyond it.
TEST_F(CalHistory, TheReportsLimitReadsBackAsTheLabsLimit) {
    for (const double limit : {1.0, 1.04, 0.15, 2.5, 12.345, 0.1 - 1e-13, 20 + 1e-13}) {
        SCOPED_TRACE(limit);
        CalibrationChange c;
        c.limitDb = limit;
        // levels in tenths of a dB, as a table holds them
        c.points = {{10, -22, -21.9}, {10.1f, -22, -21}, {10.2f, -22, -20.9}, {10.3f, -22, -19.5}, {10.4f, -22, -9.6}};
        const QStringList lines = c.reportLines();
        const std::optional<CalibrationChange> back = changeInReport(lines);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->limitDb, limit) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(back->beyond().size(), c.beyond().size());
    }
    CalibrationChange usual;
    EXPECT_TRUE(usual.reportLines().contains(QStringLiteral("\tLimit: 1.0 dB")));
}

// A table kept in History whose start, stop or step is no frequency (not a number, 3.9e35 MHz, 0) has no
// levels: the calibration after it tells no change, and no frequency is converted out of range.
TEST_F(CalHistory, AKeptTableWhoseGridIsNoFrequencyHasNoLevels) {
    struct Case {
        const char* what;
        float CondTable::*field;
        float value;
    };
    const Case cases[] = {
        {"start not a number", &CondTable::StartFreq, std::numeric_limits<float>::quiet_NaN()},
        {"start 3.9e35 MHz", &CondTable::StartFreq, 3.9e35f},
        {"stop not a number", &CondTable::StopFreq, std::numeric_limits<float>::quiet_NaN()},
        {"step 0", &CondTable::Step, 0},
        {"step infinite", &CondTable::Step, std::numeric_limits<float>::infinity()},
    };
    ASSERT_TRUE(CondSaveTableFile(tablePath(), table()));
    for (const Case& c : cases) {
        CondTable t = table();
        t.*(c.field) = c.value;
        const QString kept = path(QStringLiteral("Calibrations/History/tabc_10 2026-11-14 093000.FCT"));
        QDir().mkpath(QFileInfo(kept).path());
        ASSERT_TRUE(CondSaveTableFile(kept, t));
        const std::optional<std::vector<TableLevel>> levels = tableLevelsOf(kept);
        ASSERT_TRUE(levels.has_value()) << c.what;
        EXPECT_TRUE(levels->empty()) << c.what;
        const std::optional<CalibrationChange> change = tellChangeAgainstPrevious(kept, tablePath(), {});
        ASSERT_TRUE(change.has_value()) << c.what;
        EXPECT_TRUE(change->points.empty()) << c.what;
    }
    EXPECT_EQ(boxes.count(), 0);
}

namespace {

// The record names every table and report as they are, whatever their names hold: a tab, a line end, a
// backslash, a letter the code page has not, a character beyond the plane of the code page. Each
// calibration is found again by its table's content, with its report's name as it is on disk, and each
// entry stays one line of four fields written in the code page. A line a record of before wrote (no
// escape in it) reads as it was written.
TEST_F(CalHistory, TheRecordFindsAndWritesEveryNameAsItIs) {
    const QString names[] = {
        QStringLiteral("tab\tname"),         QStringLiteral("cr\rname"), QStringLiteral("lf\nname"),
        QStringLiteral("back\\slash"),       QStringLiteral("Łódź"),     QStringLiteral("chart \U0001F4C8"),
        QStringLiteral("Zürich 25% \\u{41}")};
    int day = 1;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // a table of its own bytes, named after the name where a file name may hold it
        const QString table = path(QStringLiteral("Calibrations/tabc_%1.FCT").arg(day));
        const QString report = name + QStringLiteral(" 14-12-2026 10_00_00.WHL");
        const QDateTime made(QDate(2026, 12, day), QTime(10, 0));
        QString kept;
        files::FileError err;
        ASSERT_TRUE(saveCalibrationTable(table, this->table({day}, 2), {made, report}, &kept, &err))
            << err.text().toStdString();
        const std::optional<CalibrationMade> found = calibrationOfTable(table);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->when, made);
        EXPECT_EQ(found->report, report);
        EXPECT_EQ(textOfRecordField(recordField(name)), name);
        ++day;
    }
    const QByteArray record = fileBytes(QStringLiteral("Calibrations/History/Calibrations.txt"));
    EXPECT_FALSE(record.contains('?')) << "a letter written as \"?\"";
    const QStringList lines = files::readTextLines(path(QStringLiteral("Calibrations/History/Calibrations.txt")));
    ASSERT_EQ(lines.size(), 1 + int(std::size(names)));
    for (const QString& line : lines.mid(1)) EXPECT_EQ(line.split(QLatin1Char('\t')).size(), 4) << line.toStdString();

    // a line of a record of before: its names as they stand
    const QByteArray key =
        QCryptographicHash::hash(fileBytes(QStringLiteral("Calibrations/tabc_1.FCT")), QCryptographicHash::Sha256)
            .toHex();
    putFile(QStringLiteral("Calibrations/History/Calibrations.txt"),
            "; Tarvo Fendra calibrations\r\n2026-11-02 09:15:00\ttabc_1.FCT\tCAL 50% 11_02_2026 09_15_00.WHL\t" + key +
                "\r\n");
    const std::optional<CalibrationMade> old = calibrationOfTable(path(QStringLiteral("Calibrations/tabc_1.FCT")));
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->report, QStringLiteral("CAL 50% 11_02_2026 09_15_00.WHL"));
}

// A table an aborted calibration made (the points it measured so far) is written whole, the table of its
// name before it kept, but it is not entered in the record of calibrations and is compared with nothing;
// an entry of such a table a record of before holds names no calibration either.
TEST_F(CalHistory, AnAbortedCalibrationsTableIsNotRecorded) {
    ASSERT_FALSE(calibrate(table()).has_value());
    const QString aborted = path(QStringLiteral("Calibrations/tabc_10_Aborted.FCT"));
    const QString record = path(QStringLiteral("Calibrations/History/Calibrations.txt"));
    const QStringList recordBefore = files::readTextLines(record);
    for (int run = 0; run < 2; ++run) {
        QString kept = QStringLiteral("not cleared");
        files::FileError err;
        ASSERT_TRUE(saveCalibrationTable(aborted, table({run}, 3),
                                         {kMade.addDays(run), QStringLiteral("r.WHL"), CalibrationEnd::Aborted}, &kept,
                                         &err));
        EXPECT_TRUE(kept.isEmpty()) << "compared with " << kept.toStdString();
        const auto written = std::make_unique<CondTable>();
        EXPECT_TRUE(
            CondReadTableFile(path(QStringLiteral("Calibrations/")), QStringLiteral("tabc_10_Aborted.FCT"), *written));
        EXPECT_FALSE(calibrationOfTable(aborted).has_value());
        EXPECT_EQ(files::readTextLines(record), recordBefore);
    }
    EXPECT_EQ(history().filter(QStringLiteral("tabc_10_Aborted ")).size(), 1) << "the aborted table before it kept";
    EXPECT_EQ(boxes.count(), 0);

    // a record of before entered it
    const QByteArray key = QCryptographicHash::hash(fileBytes(QStringLiteral("Calibrations/tabc_10_Aborted.FCT")),
                                                    QCryptographicHash::Sha256)
                               .toHex();
    ASSERT_TRUE(files::appendTextLine(
        record, QStringLiteral("2026-12-15 10:00:00\ttabc_10_Aborted.FCT\tr.WHL\t") + QString::fromLatin1(key)));
    EXPECT_FALSE(calibrationOfTable(aborted).has_value());
    for (const char* name : {"CAL4_Aborted", "cal4_aborted.fct", "tab_50_Aborted.A5T", "X_ABORTED.FAC"})
        EXPECT_TRUE(isAbortedTableName(QLatin1String(name))) << name;
    for (const char* name : {"CAL4", "Aborted", "CAL4_Aborted2.FCT", "CAL4_Aborted.txt", "CAL4_Aborted copy.FCT"})
        EXPECT_FALSE(isAbortedTableName(QLatin1String(name))) << name;
}

// A calibration whose table was not made: the one box names the file that failed and says the table was
// not made; its report says so in its last line, or, when the report cannot take the line, it is gone.
TEST_F(CalHistory, ATableNotMadeIsToldAndItsReportSaysSo) {
    const QString table = path(QStringLiteral("Calibrations/CAL4.FCT"));
    ASSERT_TRUE(files::writeTextLines(reportPath(), ownLines));
    files::FileError err{61, QStringLiteral("Disk full")};
    tellTableNotMade(table, table, err, reportPath());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QDir::toNativeSeparators(table) + QStringLiteral("\" could not be written")))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(tableNotMadeText(table)));
    EXPECT_EQ(files::readTextLines(reportPath()), ownLines + QStringList({QString(), tableNotMadeText(table)}));

    // a report the line cannot be written to (a link laid at it: under the program folder nothing is
    // written through one) is taken away, what the link names left as it was
    QTemporaryDir outside;
    const QString lab = outside.filePath(QStringLiteral("lab.WHL"));
    ASSERT_TRUE(files::writeTextLines(lab, ownLines));
    const QString linked = path(QStringLiteral("Reports/CAL5 14-12-2026 10_00_00.WHL"));
    ASSERT_TRUE(QFile::link(lab, linked));
    EXPECT_TRUE(reportTableNotMade(linked, table));
    EXPECT_FALSE(QFileInfo(linked).isSymLink() || QFileInfo::exists(linked));
    EXPECT_EQ(files::readTextLines(lab), ownLines);
    // no report: nothing to say
    EXPECT_TRUE(reportTableNotMade({}, table));
    EXPECT_TRUE(reportTableNotMade(path(QStringLiteral("Reports/none.WHL")), table));
    EXPECT_EQ(boxes.count(), 1);
}

}  // namespace
