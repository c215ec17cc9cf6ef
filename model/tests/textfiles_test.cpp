// Countdown, text appends with their question, and the diagnostic logs.
#include "model/textfiles.h"
#include "model/modelmessages.h"
#include "model/tests/testsupport.h"
#include "platform/files/fileio.h"
#include "platform/forms/clock.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarvo;
using namespace tarvo::model;

// The debug switch and the half-built table log lines are shared by the whole process, so SetUp
// resets both after the base fixture is ready, and TearDown turns the switch off again before the
// base fixture takes its folder away. A test that needs the logs turns the switch on itself.
class model_TextFiles : public tarvo::model::testing::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        DebugLogOn = false;
        // Assigning through the returned reference empties the shared lines, so text a former test
        // left without its line end cannot lead the next line.
        TableLogLines() = {};
    }
    void TearDown() override {
        DebugLogOn = false;
        ProgramFolderTest::TearDown();
    }
};

TEST_F(model_TextFiles, CountdownWaitsOneSecondPerStep) {
    FakeClock clock;
    // The wait runs on the fake clock, so the time checked below is the clock's own and no real
    // seconds need pass.
    setClock(&clock);
    int progress = 0;
    const qint64 start = clock.nowMs();
    CountdownWait([&] { ++progress; }, 3);
    // The clock lives on this test's stack, so it is taken out before the scope ends and leaves
    // the pointer dangling.
    setClock(nullptr);
    EXPECT_EQ(progress, 3);
    // Three steps of 1000 ms give 3000, with one progress call for each step.
    EXPECT_EQ(clock.nowMs() - start, 3000);
}

TEST_F(model_TextFiles, AppendAsksOnlyForAnExistingFile) {
    struct Case {
        bool exists;
        bool ask;
        int answer;
        QByteArray expected;
        int questions;
    };
    const QByteArray old = "old line\r\n";
    // Yes drops the old contents and No keeps them in front of the new line. Without a file there
    // is nothing to ask about even when asking is wanted, and without asking an existing file is
    // simply extended.
    const Case cases[] = {
        {true, true, vbYes, "new line\r\n", 1},
        {true, true, vbNo, old + "new line\r\n", 1},
        {true, false, 0, old + "new line\r\n", 0},
        {false, true, 0, "new line\r\n", 0},
    };
    for (const Case& c : cases) {
        // The file a former row wrote has to go first, or the rows with exists false would find
        // one.
        QFile::remove(path("Temp/report.txt"));
        if (c.exists) putFile("Temp/report.txt", old);
        boxes.clearRecords();
        // An answer of 0 marks a row that expects no question, so none is queued that a later row
        // could take by mistake.
        if (c.answer) boxes.queueAnswer(c.answer);
        EXPECT_EQ(AppendToFile(path("Temp/report.txt"), "new line", c.ask), AppendOk);
        EXPECT_EQ(fileBytes("Temp/report.txt"), c.expected);
        EXPECT_EQ(boxes.count("MsgBox"), c.questions);
        if (c.questions) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("Would you like to cancel the old file?\r\nIf NO the new data "
                                                        "will be append\r\nto the end of existing file."));
            EXPECT_EQ(boxes.last().buttons, vbYesNo);
            EXPECT_EQ(boxes.last().title, QStringLiteral("Tarvo Fendra"));
        }
    }
}

TEST_F(model_TextFiles, AppendIntoAMissingFolderFails) {
    EXPECT_EQ(AppendToFile(path("NoFolder/x.txt"), "line", false), AppendFailed);
    // This is an ASSERT because the lines below read the last box, which must exist.
    ASSERT_EQ(boxes.count("MsgBox"), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("  -  ")));
    EXPECT_EQ(boxes.last().buttons, vbOKOnly);
}

TEST_F(model_TextFiles, TableLogColumns) {
    // Each cell is filled with blanks to 18 characters: "Attempt" (7) gets 11 after it, "PASSED"
    // (6) gets 12 before it. A tab parts the cells, and a longer text is kept whole. The line
    // reaches the file only with the call whose second flag is true.
    DebugLogOn = true;
    LogCFTable("Attempt", false, false, true, false);
    LogCFTable("PASSED", true, true, false, false);
    EXPECT_EQ(fileBytes("Temp/CFTableLog.txt"), QByteArray("Attempt           \t            PASSED\r\n"));
    LogCPTable("Frequency", false, false, true, false);
    LogCPTable("a text longer than eighteen", false, true, true, false);
    EXPECT_EQ(fileBytes("Temp/CPTableLog.txt"), QByteArray("Frequency         \ta text longer than eighteen\r\n"));
    // Once a line is written its held text is empty, so the next line starts clean.
    EXPECT_EQ(TableLogLines()[0], QString());
}

TEST_F(model_TextFiles, LogsAreSilentWithoutTheSwitch) {
    // The dump call returns 0 with the switch off and on alike, so only the absent file shows that
    // nothing was written.
    LogCPTable("x", false, false, true, false);
    LogCFTable("y", true, true, true, false);
    EXPECT_EQ(DebugAppendToFile(path("Temp/dump.txt"), "z", false), 0);
    EXPECT_EQ(TableLogLines()[0], QString());
    EXPECT_FALSE(exists("Temp/CFTableLog.txt"));
    EXPECT_FALSE(exists("Temp/dump.txt"));
    DebugLogOn = true;
    EXPECT_EQ(DebugAppendToFile(path("Temp/dump.txt"), "z", false), 0);
    EXPECT_EQ(fileBytes("Temp/dump.txt"), QByteArray("z\r\n"));
}

// A report's lines are synced as they are appended (the file a first line made with its name in its folder);
// the diagnostic logs (the debug log, the table-making logs, the measurement dump) are written as whole
// lines and never synced: a few lines a point on a disk would cost the run seconds.
TEST_F(model_TextFiles, OnlyTheReportsLinesAreSynced) {
    // The table log and the dump write nothing with the switch off, and their contents are checked
    // below.
    DebugLogOn = true;
    // Appending does not make a missing folder, so the report's folder is made here.
    QDir(dir_.path()).mkpath(QStringLiteral("Reports"));
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const QString& line)> append;
        qint64 fileSyncs, folderSyncs;  // of two lines, the first making the file
    };
    const Case cases[] = {
        {"a report", "Reports/RAD1.txt", [&](const QString& l) { AppendToFile(path("Reports/RAD1.txt"), l, false); }, 2,
         1},
        {"the debug log", "Temp/Log4Debug.txt", [](const QString& l) { WriteDebugLog(l); }, 0, 0},
        {"a table-making log", "Temp/CPTableLog.txt", [](const QString& l) { LogCPTable(l, false, true, true, false); },
         0, 0},
        {"the measurement dump", "Temp/RAD1.fnl",
         [&](const QString& l) { DebugAppendToFile(path("Temp/RAD1.fnl"), l, false); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters run on for the whole process, so each case is judged by the difference
        // around its own two lines.
        const files::SyncCounts before = files::syncsSoFar();
        c.append(QStringLiteral("RadSetLevel 286"));
        // The plus-minus sign is two bytes in UTF-8 but must land in the file as the single byte
        // B1.
        c.append(QString::fromUtf8("3 V/m \u00B1 1 dB"));
        const files::SyncCounts after = files::syncsSoFar();
        EXPECT_EQ(fileBytes(c.file), QByteArray("RadSetLevel 286\r\n3 V/m \xB1 1 dB\r\n"));
        EXPECT_EQ(after.files - before.files, c.fileSyncs);
        EXPECT_EQ(after.folders - before.folders, c.folderSyncs);
    }
    EXPECT_EQ(boxes.count("MsgBox"), 0);
}

TEST_F(model_TextFiles, DebugLogWriteClearAndDelete) {
    // The switch is still off from SetUp, yet the lines are written: WriteDebugLog does not look
    // at it.
    WriteDebugLog("RadSetLevel 286");
    WriteDebugLog("second");
    EXPECT_EQ(fileBytes("Temp/Log4Debug.txt"), QByteArray("RadSetLevel 286\r\nsecond\r\n"));
    ClearDebugLog();
    EXPECT_FALSE(exists("Temp/Log4Debug.txt"));
    ClearDebugLog();  // nothing to delete: no failure
    DeleteFileIfAny(path("Temp/none.txt"));
    EXPECT_FALSE(exists("Temp/none.txt"));
}

TEST_F(model_TextFiles, UnsafeFileNamesAreRefusedWithAMessage) {
    // A dot inside the name is accepted, while separators and parent steps are refused. The first
    // argument is what the message begins with.
    EXPECT_TRUE(acceptFileStem("Table", "CAL.A"));
    EXPECT_EQ(boxes.count("MsgBox"), 0);
    EXPECT_FALSE(acceptFileStem("Table", "../../etc/x"));
    ASSERT_EQ(boxes.count("MsgBox"), 1);
    EXPECT_EQ(boxes.last().icon, vbExclamation);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Tarvo Fendra"));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Table name not valid")));
}
