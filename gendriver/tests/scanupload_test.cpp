/*
 * Runs the scan upload from exchange file to port on fake parts, so no real time passes. A test
 * writes the file into the rig's temporary folder, queues the operator's answer, calls sendScan()
 * and then reads what the fakes recorded: bytes and times at the port, text at the simulated
 * generator, boxes and prompts at the UI. File and answer must be in place before sendScan(),
 * because it returns with the upload finished or given up.
 */
#include "fakes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvo::gendriver;
using namespace tarvo::gendriver::testing;

namespace {

// The folder belongs to the rig, so a test starts without an exchange file and leaves none behind:
// QTemporaryDir deletes it with the rig.
struct UploadRig : DriverRig {
    explicit UploadRig(const GenModel& model = modelQ51(),
                       const QString& switches = QStringLiteral("/BUS=RS232; COM=1 IEEE=7"))
        : DriverRig(model, switches) {}
    void writeScanFile(const QByteArray& content, const QString& name = QString()) {
        QFile f(dir.filePath(name.isEmpty() ? driver->commands().model().scanFile : name));
        // A failed ASSERT leaves this helper, not the calling test, which would go on without a
        // file. The QFile closes as the helper returns, so the bytes are on disk before sendScan()
        // looks for them.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void sendScan() { driver->scanUpload().sendScan(dir.path()); }
    QTemporaryDir dir;
};

}  // namespace

TEST(gendriver_ScanUpload, FilePagesGoOutAfterEachReady) {
    struct Case {
        int fileBytes;
        int pages;
    };
    // The page count is fileBytes / 32 + 2 in whole numbers: 70 / 32 gives 2, so 4 pages or 128
    // bytes go out, the last 58 of them spaces. An empty file still sends 2 blank pages.
    const Case cases[] = {{64, 4}, {70, 4}, {0, 2}, {31, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileBytes);
        UploadRig rig;
        QByteArray content;
        // The 26-letter cycle does not fit evenly into 32 bytes, so neighbouring full pages differ
        // and a swapped or repeated page shows.
        for (int i = 0; i < c.fileBytes; ++i) content += char('A' + i % 26);
        rig.writeScanFile(content);
        rig.ui.scanAnswers = {3};
        rig.sendScan();
        EXPECT_EQ(rig.driver->scanUpload().pageCount(), c.pages);
        // The command carries address 7 as two digits and the scan counted from zero, so answer 3
        // becomes X2.
        EXPECT_EQ(rig.serial.writes.first().bytes, QByteArray("#07X2*"));
        EXPECT_EQ(rig.serial.writes.size(), 1 + c.pages);
        QByteArray expected = content;
        expected += QByteArray(c.pages * 32 - content.size(), ' ');
        EXPECT_EQ(rig.serial.generator.uploadedBytes(), expected);
        EXPECT_EQ(rig.ui.prompts.last(), QStringLiteral("Pages SENT"));
        EXPECT_EQ(rig.ui.captions,
                  (QStringList{QStringLiteral("Send SCAN TABLE UTILITY"), QStringLiteral("Sending Scan #3")}));
        EXPECT_EQ(rig.serial.breaks, (QList<bool>{false, true, false}));
        EXPECT_TRUE(rig.ui.boxes.isEmpty());
        EXPECT_EQ(rig.text(Item::Ok), QString());  // success writes no status
    }
}

// After the last "READY" the line break is held for 2 s of the driver's clock, and nothing else waits:
// the upload ends then.
TEST(gendriver_ScanUpload, BreakIsHeldTwoSecondsAfterTheLastReadyAndTheUploadEndsThen) {
    for (const GenModel* model : {&modelQ51(), &modelQ53()}) {
        SCOPED_TRACE(model->caption.toStdString());
        UploadRig rig(*model);
        rig.writeScanFile(QByteArray(100, 'x'));
        rig.ui.scanAnswers = {1};
        rig.sendScan();
        ASSERT_TRUE(rig.ui.boxes.isEmpty());
        ASSERT_EQ(rig.serial.breaks, (QList<bool>{false, true, false}));
        const qint64 lastReady = rig.serial.writes.last().at;  // the generator answers a page at once
        // The first entry is a release from before the hold and is skipped. The fake clock moves
        // only in waits, so the hold starts at the very time of the last page write.
        EXPECT_EQ(rig.serial.breakTimes.mid(1), (QList<qint64>{lastReady, lastReady + ScanUpload::BreakMs}));
        EXPECT_EQ(rig.timing.now, lastReady + ScanUpload::BreakMs);
    }
}

TEST(gendriver_ScanUpload, AbortOrAClosedWindowSendsNothing) {
    UploadRig rig;
    rig.writeScanFile("0123456789");
    // Answers 1 to 3 pick a scan; 4 is the abort choice.
    rig.ui.scanAnswers = {4};
    rig.sendScan();
    EXPECT_TRUE(rig.serial.writes.isEmpty());
    EXPECT_EQ(rig.ui.prompts, QStringList{modelQ51().scanPrompt});
    EXPECT_EQ(rig.text(Item::Ok), QString());
}

TEST(gendriver_ScanUpload, FailuresStopTheUploadWithTheirBox) {
    struct Case {
        int failPage;
        int silentPage;
        const char* failureWord;
        const char* ready;
        const char* box;
        const char* title;
        int pagesWritten;
    };
    // Pages count from 0 and -1 switches a fault off. 100 bytes make 5 pages, so every row stops
    // early: a failure at page 1 leaves 2 pages written. The failure word is accepted in small
    // letters, but "ready" is not taken for READY and ends the upload before page 0.
    const Case cases[] = {
        {1, -1, "FAILURE", "READY", "Hardware Cannot STORE ", "Q51UP Send page FAILURE", 2},
        {0, -1, "failure", "READY", "Hardware Cannot STORE ", "Q51UP Send page FAILURE", 1},
        {-1, 2, "FAILURE", "READY", "READY not RECEIVED", "Q51 UP Table", 3},
        {-1, -1, "FAILURE", "ready", "READY not RECEIVED", "Q51 UP Table", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        UploadRig rig;
        rig.serial.generator.options().uploadFailPage = c.failPage;
        rig.serial.generator.options().uploadSilentPage = c.silentPage;
        rig.serial.generator.options().failureWord = c.failureWord;
        rig.serial.generator.options().readyWord = c.ready;
        rig.writeScanFile(QByteArray(100, 'x'));
        rig.ui.scanAnswers = {1};
        rig.sendScan();
        ASSERT_EQ(rig.ui.boxes.size(), 1);
        EXPECT_EQ(rig.ui.boxes[0].text, QString::fromLatin1(c.box));
        EXPECT_EQ(rig.ui.boxes[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(rig.serial.writes.size(), 1 + c.pagesWritten);
        EXPECT_EQ(rig.ui.closes, 1);
        EXPECT_EQ(rig.text(Item::Ok), QString());
    }
}

TEST(gendriver_ScanUpload, FileProblemsAreToldAndNothingIsSent) {
    {
        UploadRig rig(modelQ53());
        rig.sendScan();
        ASSERT_EQ(rig.ui.boxes.size(), 1);
        EXPECT_EQ(rig.ui.boxes[0].text, QStringLiteral("Exchange File Not Found"));
        EXPECT_EQ(rig.ui.boxes[0].title, QStringLiteral("SCANQ53.XCG"));
        // The file is looked for before the choice window gets its caption, so a missing file
        // costs the operator no question.
        EXPECT_TRUE(rig.ui.captions.isEmpty());
    }
    {
        UploadRig rig;
        rig.writeScanFile(QByteArray(ScanUpload::MaxFileBytes + 1, 'x'));
        rig.ui.scanAnswers = {1};
        rig.sendScan();
        ASSERT_EQ(rig.ui.boxes.size(), 1);
        EXPECT_TRUE(rig.ui.boxes[0].text.startsWith(QStringLiteral("Exchange File too large")));
        EXPECT_TRUE(rig.serial.writes.isEmpty());
        EXPECT_EQ(rig.ui.scanAnswers.size(), 1);  // never asked
    }
    {
        UploadRig rig;
        rig.writeScanFile(QByteArray(40000, 'x'), QStringLiteral("scanq51.xcg"));  // beyond 32767 bytes, other case
        rig.ui.scanAnswers = {2};
        rig.sendScan();
        EXPECT_TRUE(rig.ui.boxes.isEmpty());
        // 40000 / 32 + 2 is 1252 pages, which also shows that the size is not held in 16 bits.
        EXPECT_EQ(rig.driver->scanUpload().pageCount(), 40000 / 32 + 2);
        EXPECT_EQ(rig.serial.generator.uploadedBytes().left(40000), QByteArray(40000, 'x'));
    }
}

TEST(gendriver_ScanUpload, UsbUploadUsesAddressZero) {
    UploadRig rig(modelQ51(), QStringLiteral("/BUS=USB;"));
    rig.usb.descriptions = {QStringLiteral("Tarvo Q51")};
    tarvo::gensim::SimGenerator generator;
    // The USB fake has no generator of its own, so its writes are fed to one here and the answers
    // queued as input; without a READY the upload would stop after the command.
    rig.usb.onWrite = [&generator](FakeUsb& usb, const QByteArray& bytes) { usb.input += generator.feed(bytes); };
    rig.writeScanFile("abc");
    rig.ui.scanAnswers = {1};
    rig.sendScan();
    EXPECT_TRUE(rig.usb.written.startsWith("#00X0*abc"));
    EXPECT_TRUE(rig.ui.boxes.isEmpty());
}

TEST(gendriver_ScanUpload, ButtonSendsThePagesReadLastIntoScanOne) {
    UploadRig rig;
    rig.writeScanFile(QByteArray(32, 'p'));
    rig.ui.scanAnswers = {2};
    rig.sendScan();
    // With the first upload's writes dropped, what remains is the button's: the command and the 32
    // / 32 + 2 = 3 kept pages, now for X0 although the file went to X1.
    rig.serial.writes.clear();
    rig.driver->sendScanButton();
    ASSERT_FALSE(rig.serial.writes.isEmpty());
    EXPECT_EQ(rig.serial.writes[0].bytes, QByteArray("#07X0*"));
    EXPECT_EQ(rig.serial.writes.size(), 1 + 3);
}
