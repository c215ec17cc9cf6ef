// The small windows: progress, splash, about box, help, and the blocks the event log appends.
#include "guitest.h"

#include "driverlink/hooks.h"
#include "platform/files/textcodec.h"
#include "platform/forms/clock.h"
#include "shell/aboutbox.h"
#include "shell/editor.h"
#include "shell/eventlog.h"

#include <functional>
#include "shell/helpwindow.h"
#include "shell/infodialog.h"
#include "shell/launcher.h"
#include "shell/progresswindow.h"
#include "shell/splash.h"
#include "shell/startup.h"

#include <QFile>
#include <QKeyEvent>

using namespace tarvo;
using namespace tarvo::shell;
using tarvo::shell::testing::ShellGuiTest;

namespace {

class FakeClockTest : public ShellGuiTest {
protected:
    void SetUp() override {
        ShellGuiTest::SetUp();
        setClock(&clock);
    }
    void TearDown() override {
        closeWaitingUi();
        setClock(nullptr);
        ShellGuiTest::TearDown();
    }
    void tick(qint64 ms) {
        clock.advance(ms);
        DoEventsOnce();
    }
    FakeClock clock;
};

QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? files::fromCp1252(f.readAll()) : QString();
}

}  // namespace

// Every window of the shell builds its control table whole: no refused row, no unknown property.
TEST_F(ShellGuiTest, shell_EveryWindowBuildsItsTableWhole) {
    std::vector<std::unique_ptr<Form>> windows;
    windows.push_back(std::make_unique<Launcher>(QStringList{}));
    windows.push_back(std::make_unique<EditorWindow>());
    windows.push_back(std::make_unique<InfoDialog>());
    windows.push_back(std::make_unique<EventLogWindow>());
    windows.push_back(std::make_unique<ProgressWindow>());
    windows.push_back(std::make_unique<AboutBox>());
    windows.push_back(std::make_unique<HelpWindow>());
    windows.push_back(std::make_unique<SplashWindow>(nullptr));
    windows.push_back(std::make_unique<AppWindowStandIn>(App::Conducted));
    for (const auto& w : windows)
        EXPECT_TRUE(w->buildProblems().isEmpty())
            << w->name().toStdString() << ": " << w->buildProblems().join('\n').toStdString();
}

TEST_F(FakeClockTest, shell_ProgressWindowAnimatesUntilARangeIsSet) {
    ProgressWindow* w = WaitingUi();
    EXPECT_EQ(w->barValue(), 0);
    EXPECT_TRUE(w->animating());
    tick(200);
    EXPECT_EQ(w->barValue(), 10);
    tick(200);
    EXPECT_EQ(w->barValue(), 20);
    for (int i = 0; i < 8; ++i) tick(200);
    EXPECT_EQ(w->barValue(), 0);  // the animation starts again from the minimum
    w->SetLimit(0, 20);
    w->SetValue(5);
    tick(1000);
    EXPECT_EQ(w->barValue(), 5);
    EXPECT_FALSE(w->animating());
    w->SetLabel("one");
    w->SetLabel("Start delay...");
    EXPECT_EQ(w->labelText(), "Start delay...");
    EXPECT_FALSE(w->getAbortState());
    w->initSat();
    w->button("cmdAbort")->operatorClick();
    EXPECT_TRUE(w->getAbortState());
    EXPECT_EQ(openWaitingUi(), w);
    closeWaitingUi();
    EXPECT_EQ(openWaitingUi(), nullptr);
    EXPECT_NE(WaitingUi(), nullptr);  // the next use loads it afresh, animating
    EXPECT_TRUE(WaitingUi()->animating());
}

TEST_F(FakeClockTest, shell_SplashOpensTheLauncherAfterTwoSecondsOrAtAKey) {
    int opened = 0;
    {
        SplashWindow splash([&opened] { ++opened; });
        EXPECT_EQ(splash.label("lblVersion")->caption(), splashVersionText(programVersion()));
        tick(1900);
        EXPECT_EQ(opened, 0);
        tick(100);
        EXPECT_EQ(opened, 1);
        tick(2000);
        EXPECT_EQ(opened, 1);
    }
    SplashWindow early([&opened] { ++opened; });
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&early, &key);
    EXPECT_EQ(opened, 2);  // an early key leads to the launcher too
}

TEST_F(ShellGuiTest, shell_AboutBoxLinks) {
    QStringList opened;
    setUrlOpener([&opened](const QString& text) { opened << text; });
    AboutBox* box = showAboutBox();
    EXPECT_EQ(box->caption(), aboutCaption(programVersion()));
    box->label("lbEmail")->fire(Event::Click);
    box->label("lbInternet")->fire(Event::Click);
    EXPECT_EQ(opened, (QStringList{"mailto:" + kSupportMail + "?Subject=Support Tarvo Fendra", kMakerWebSite}));
    EXPECT_TRUE(box->isVisible());
    box->close();
    setUrlOpener({});
}

TEST_F(ShellGuiTest, shell_HelpWindowBookAlternates) {
    HelpWindow w;
    w.setHelpText("help");
    EXPECT_EQ(w.helpText(), "help");
    EXPECT_EQ(w.BookAnim(), 1);
    EXPECT_EQ(w.BookAnim(), 0);
    EXPECT_EQ(w.BookAnim(), 1);
}

TEST_F(ShellGuiTest, shell_EventLogEndAbortAndTableBlocks) {
    store().TestLogFile = path("Run.txt");
    store().TestStartTime = 3725;  // the run replaced it by the elapsed seconds
    EventLogWindow* w = LogUi();
    w->PrintTableCond("CondTab_Modified");
    w->EndTestLog(nullptr);
    store().LogEventCount = 2;
    w->EndTestLog(nullptr);
    const QString text = fileText(store().TestLogFile);
    const QString table = "\r\nModified table after first sweep:\tCondTab_Modified\r\n\r\n\r\n\r\n\r\n\r\n";
    EXPECT_TRUE(text.startsWith(table));
    const QStringList rest = text.mid(table.size()).split("\r\n");
    ASSERT_GE(rest.size(), 5);
    EXPECT_EQ(rest[0], " ");  // no event was logged: a blank line first
    EXPECT_TRUE(rest[1].startsWith("End Test - Time: "));
    EXPECT_TRUE(rest[1].endsWith(" - Elapsed Time: 01:02:05"));
    EXPECT_EQ(rest[2], QString(70, '-'));
    EXPECT_TRUE(rest[3].startsWith("End Test"));  // events were logged: no blank line
    w->close();
}

// The end of a test appends to the report through the event-log window without showing it; the window
// is not left loaded, so the next pause loads it anew and its time is the time of that pause, not the
// end of the previous test. A window the operator has open stays.
TEST_F(ShellGuiTest, shell_EventLogEndOfTestLeavesNoWindowLoaded) {
    store().TestLogFile = path("Run.txt");
    using Append = std::function<void(EventLogWindow*)>;
    const std::vector<std::pair<const char*, Append>> appends = {
        {"EndTestLog", [](EventLogWindow* w) { w->EndTestLog(nullptr); }},
        {"printVurizorTestData", [](EventLogWindow* w) { w->printVurizorTestData(); }},
        {"PrintTableCond", [](EventLogWindow* w) { w->PrintTableCond("CondTab_Modified"); }},
    };
    for (const auto& [name, append] : appends) {
        append(LogUi());
        EXPECT_EQ(existingLogUi(), nullptr) << name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EventLogWindow* shown = LogUi();
    shown->InitLogginCond(nullptr, QString());
    shown->showForm();
    shown->EndTestLog(nullptr);
    EXPECT_EQ(existingLogUi(), shown);
    shown->close();
}

// The driver link's instrument events (a fault a resend cured) reach the running test's report through the
// link's event log; a calibration or a manual measurement has no report to take them.
TEST_F(ShellGuiTest, shell_EventLogTakesTheLinksInstrumentEventsDuringATest) {
    struct Case {
        const char* name;
        bool measuring, makingTable, manual;
        bool written;
    } cases[] = {{"a test", true, false, false, true},
                 {"a calibration", true, true, false, false},
                 {"a manual measurement", true, false, true, false},
                 {"no run", false, false, false, false}};
    const QString line = QStringLiteral(
        "14:02:11 \"TARVOSCPIGEN\": no reply from the instrument (status 303); "
        "the resend was accepted");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().TestLogFile = path(QStringLiteral("%1.txt").arg(c.name));
        QFile::remove(store().TestLogFile);
        store().MeasureActive = c.measuring ? kTrue : kFalse;
        store().MakingTable = c.makingTable ? kTrue : kFalse;
        store().ManualMeasure = c.manual ? kTrue : kFalse;
        driverlink::services().eventLog(line);
        EXPECT_EQ(fileText(store().TestLogFile), c.written ? line + "\r\n" : QString());
    }
}

TEST_F(ShellGuiTest, shell_EventLogAutomotiveTestValues) {
    // the second point's current could not be read: it has no transfer impedance
    store().BciTestValues = {{150.5f, 12.25f, 30, 31, 70.7106f, 2, 100, -10.5f}, {160, 0, 30, 31, 0, 2, 100, -9}, {}};
    const QString heading =
        QString("F reference(MHz)").rightJustified(20) + QString("P Gen.(MHz)").rightJustified(20) +
        QString("I Limit(mA)").rightJustified(20) + QString("I reference(mA)").rightJustified(20) +
        QString("P reference(dBm)").rightJustified(20) + QString("P cw limit(dBm)").rightJustified(20) +
        QString("P reverse(dBm)").rightJustified(20) + QString("Transfer Impedance(ohm)").rightJustified(25);
    const QString row = QString("150.500").rightJustified(20) + QString("-10.50").rightJustified(20) +
                        QString("100.000").rightJustified(20) + QString("12.250").rightJustified(20) +
                        QString("30.00").rightJustified(20) + QString("31.00").rightJustified(20) +
                        QString("2.00").rightJustified(20) + QString("70.71").rightJustified(25);
    const QString noCurrentRow = QString("160.000").rightJustified(20) + QString("-9.00").rightJustified(20) +
                                 QString("100.000").rightJustified(20) + QString("0.000").rightJustified(20) +
                                 QString("30.00").rightJustified(20) + QString("31.00").rightJustified(20) +
                                 QString("2.00").rightJustified(20) + QString("-----").rightJustified(25);
    // every line ends with CR LF; the empty record is not printed
    EXPECT_EQ(testValuesText(0), "Test values:\r\n" + heading + "\r\n" + row + "\r\n" + noCurrentRow + "\r\n");
    store().BciTestValues.pop_back();
    store().BciTestValues.pop_back();
    store().BciTestValues.push_back({});

    store().StripTestValues = {{}, {}};
    const QString stripHeading =
        QString("Frequency(MHz)").rightJustified(20) + QString("P Gen.(dBm)").rightJustified(20) +
        QString("P Forward(dBm)").rightJustified(20) + QString("P Reverse(dBm)").rightJustified(20) +
        QString("Test Net Power(dBm)").rightJustified(20);
    EXPECT_EQ(testValuesText(1), "Test values:\r\n" + stripHeading + "\r\n");  // all rows empty: heading only
    EXPECT_EQ(testValuesText(7), "Test values:\r\n");

    // in the report the block is followed by the line end of its append, as every block is
    store().TestLogFile = path("Run.txt");
    store().AutoDisplay.MethodOption = 0;
    EventLogWindow* w = LogUi();
    w->printVurizorTestData();
    EXPECT_EQ(fileText(store().TestLogFile), "Test values:\r\n" + heading + "\r\n" + row + "\r\n\r\n");
    w->close();
}
