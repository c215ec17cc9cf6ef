// The driver's windows in process, on Qt's offscreen platform: Form1 as the item host, the
// minimised-window rule, the help box, and the scan upload over a real pseudo-terminal.
#include "gendriver/window.h"
#include "bench_rig.h"

#include "platform/forms/dialogs.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::gendriver;
using namespace tarvo::gendriver::testing;

namespace {

// Qt allows one QApplication per process, so it is made on the first call and shared by the tests.
// It keeps references to argc and argv, which is why they are static. The object is not deleted,
// so no Qt teardown runs among the static destructors at exit.
QApplication& app() {
    static int argc = 1;
    static char name[] = "gendriver_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Holds one driver window together with the dialog service that records its boxes. The order in
// the constructor matters: the application must exist before any widget, and the service must be
// set before the window can show a box.
struct WindowRig {
    explicit WindowRig(const QString& switches, const GenModel& model = modelQ51(), const QString& folder = QString()) {
        app();
        setDialogService(&dialogs);
        GeneratorWindow::Setup setup;
        setup.model = &model;
        setup.options = parseSwitches(switches);
        setup.serverName = QStringLiteral("Tarvo") + model.word;
        setup.driverFolder = folder;
        setup.scanFolder = folder;
        window = std::make_unique<GeneratorWindow>(setup);
    }
    // The service is global and points into this rig, so it is taken out before the members go.
    // The window is declared last and therefore destroyed before the dialogs.
    ~WindowRig() { setDialogService(nullptr); }

    ScriptedDialogs dialogs;
    std::unique_ptr<GeneratorWindow> window;
};

}  // namespace

TEST(gendriver_Window, Form1ServesItsBoxesAsItems) {
    WindowRig rig(QStringLiteral(" /info /service"), modelQ53());
    Form& f = rig.window->form1();
    for (Form* built : {&f, &rig.window->form2()})
        EXPECT_TRUE(built->buildProblems().isEmpty()) << built->buildProblems().join('\n').toStdString();
    EXPECT_EQ(f.caption(), QStringLiteral("Tarvo Q53 Rel 1.11 04/16"));
    int count = 0;
    // The start texts are compared before load(), because load() can replace them: with /H it
    // leaves EXIT in TxtExpander.
    const ItemInfo* table = itemTable(&count);
    for (int i = 0; i < count; ++i) {
        // ASSERT rather than EXPECT, since the next line uses the pointer.
        ASSERT_NE(f.textBox(QLatin1String(table[i].name)), nullptr) << table[i].name;
        EXPECT_EQ(f.textBox(QLatin1String(table[i].name))->text(), QLatin1String(table[i].startText));
    }
    ASSERT_NE(f.button(QStringLiteral("Cmd_sendTab"), 0), nullptr);
    EXPECT_EQ(f.button(QStringLiteral("Cmd_sendTab"), 0)->caption(), QStringLiteral("Send Scan"));
    rig.window->load();
    exchange::ItemHost& host = rig.window->itemHost();
    EXPECT_TRUE(host.hasItem(QStringLiteral("TxtOk")));
    EXPECT_TRUE(host.hasItem(QStringLiteral("TxtRFOffON")));
    // Item names are matched without regard to case: the box TxtExpander answers to TXTEXPANDER,
    // and TxtOk to TxtOK below.
    EXPECT_EQ(host.itemText(QStringLiteral("TXTEXPANDER")), QStringLiteral("USB,RS232;0.009,3000;-107,10"));
    host.pokeItem(QStringLiteral("TxtExpander"), QStringLiteral("DRIVER_VER"));
    EXPECT_EQ(host.itemText(QStringLiteral("TxtExpander")), QStringLiteral("1.11 - 04/16"));
    EXPECT_EQ(host.itemText(QStringLiteral("TxtOK")), QStringLiteral("1"));
}

TEST(gendriver_Window, StaysMinimisedUnlessService) {
    struct Case {
        const char* switches;
        bool minimisedAfterRestore;
    };
    const Case cases[] = {{" /info", true}, {" /info /service", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        WindowRig rig(QString::fromLatin1(c.switches));
        rig.window->load();
        QApplication::processEvents();
        EXPECT_TRUE(rig.window->form1().isMinimized());
        rig.window->form1().showNormal();
        // Several passes, so that events posted while others are handled also run before the state
        // is read.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(rig.window->form1().isMinimized(), c.minimisedAfterRestore);
    }
}

TEST(gendriver_Window, HelpShowsTheHelpBoxWithTheBuildsTitle) {
    // Help wins over /INFO: one box is shown and the expander ends as EXIT instead of holding the
    // info text.
    WindowRig rig(QStringLiteral("/H /INFO"));
    rig.window->load();
    ASSERT_EQ(rig.dialogs.count(QStringLiteral("MsgBox")), 1);
    const ScriptedDialogs::Record box = rig.dialogs.last();
    EXPECT_EQ(box.title, QStringLiteral("TarvoQ51"));
    EXPECT_EQ(box.icon, vbInformation);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("/BUS=bus_type\n\tbus_type = RS232;")));
    EXPECT_EQ(rig.window->form1().textBox(QStringLiteral("TxtExpander"))->text(), QStringLiteral("EXIT"));
}

TEST(gendriver_Window, SendScanUploadsTheExchangeFileOverThePort) {
    GenBench bench;  // folder, pseudo-terminal and ports file
    // The idle time given here is short so that the simulator closes the upload, and logs it, soon
    // after the last page.
    ASSERT_TRUE(bench.startSim({QStringLiteral("--upload-idle-ms"), QStringLiteral("300")}));
    const QString folder = bench.path(QStringLiteral("prog/Generators"));
    QFile scan(QDir(folder).filePath(QStringLiteral("SCANQ51.XCG")));
    ASSERT_TRUE(scan.open(QIODevice::WriteOnly));
    QByteArray content;
    for (int i = 0; i < 64; ++i) content += char('a' + i % 26);
    scan.write(content);
    // QFile buffers its writes; closing puts the 64 bytes on disk before the driver reads the
    // file.
    scan.close();

    WindowRig rig(QStringLiteral("/BUS=RS232; COM=1 IEEE=7"), modelQ51(), folder);
    rig.window->load();
    Form& form2 = rig.window->form2();
    // The operator picks "Scan 2" in the modal choice window.
    QTimer picker;
    // The poke below does not return while the choice window is open, so the click has to come
    // from a timer that runs in that window's own event loop. The button is tested too, because
    // the form can be visible without its choice buttons.
    QObject::connect(&picker, &QTimer::timeout, [&] {
        if (form2.isVisible() && form2.button(QStringLiteral("Which"), 1)->visible()) {
            form2.button(QStringLiteral("Which"), 1)->operatorClick();
            picker.stop();
        }
    });
    picker.start(10);
    // The whole upload runs inside this call, so its final status can be read directly afterwards.
    rig.window->itemHost().pokeItem(QStringLiteral("TxtExpander"), QStringLiteral("SEND SCAN"));
    EXPECT_EQ(form2.label(QStringLiteral("PanStat"))->caption(), QStringLiteral("Pages SENT"));
    EXPECT_FALSE(form2.isVisible());
    EXPECT_TRUE(rig.dialogs.records().isEmpty());
    EXPECT_EQ(rig.window->itemHost().itemText(QStringLiteral("TxtOK")), QString());

    // The simulator writes its log on its own time, so the test waits for the UPLOAD line instead
    // of expecting it at once.
    ASSERT_TRUE(GenBench::waitFor([&] { return !bench.simLines(0, QStringLiteral("UPLOAD")).isEmpty(); }));
    // 64 bytes make 64 / 32 + 2 = 4 pages, which is 128 bytes. Scan 2 is number 1 here, as in the
    // command #07X1*.
    EXPECT_EQ(bench.simLines(0, QStringLiteral("UPLOAD")).first().text, QByteArray("scan 1 bytes 128"));
    QByteArray received;
    // The received pieces are joined, so the check does not depend on how the simulator splits its
    // input into lines.
    for (const SimLine& l : bench.simLines(0, QStringLiteral("RX"))) received += l.text;
    EXPECT_EQ(received, "#SRFO OFF*#SMDE 80*#07X1*" + content + QByteArray(64, ' '));  // start-up, then the upload
}

TEST(gendriver_Window, ClosingTheScanChoiceFromItsFrameAborts) {
    GenBench bench;
    ASSERT_TRUE(bench.startSim());
    const QString folder = bench.path(QStringLiteral("prog/Generators"));
    QFile scan(QDir(folder).filePath(QStringLiteral("scanq51.xcg")));
    ASSERT_TRUE(scan.open(QIODevice::WriteOnly));
    // The content does not matter, but the file must exist: without it the driver shows a box and
    // no choice window opens.
    scan.write("table");
    scan.close();

    WindowRig rig(QStringLiteral("/BUS=RS232; COM=1 IEEE=0"), modelQ51(), folder);
    rig.window->load();
    Form& form2 = rig.window->form2();
    // The second round also sends the command in small letters, which must work the same.
    for (int round = 0; round < 2; ++round) {  // the second choice starts afresh, buttons shown
        QTimer closer;
        // As the poke blocks in the modal window, the timer does the checks and the closing from
        // inside it. A new timer per round keeps the rounds apart.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (form2.isVisible()) {
                EXPECT_TRUE(form2.button(QStringLiteral("Which"), 0)->visible());
                EXPECT_EQ(form2.caption(), QStringLiteral("Send SCAN TABLE UTILITY"));
                form2.close();
                closer.stop();
            }
        });
        closer.start(10);
        rig.window->itemHost().pokeItem(QStringLiteral("TxtExpander"),
                                        round ? QStringLiteral("send scan") : QStringLiteral("SEND SCAN"));
        EXPECT_FALSE(form2.isVisible());
        EXPECT_EQ(rig.window->itemHost().itemText(QStringLiteral("TxtOK")), QString());
    }
    // An aborted choice must not reach the port, so no X command follows in either round.
    EXPECT_EQ(bench.simCommands(), (QList<QByteArray>{"#SRFO OFF*", "#SMDE 80*"}));  // the start-up commands only
    EXPECT_TRUE(rig.dialogs.records().isEmpty());
}
