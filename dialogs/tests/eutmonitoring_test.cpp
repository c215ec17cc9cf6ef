// The "EUT monitoring" dialog, driven through its controls: it shows the file beside the settings file,
// each channel's kind uses its own boxes, OK writes the file whole and it reads back as filled in; a
// value the record refuses is told, its box gets the focus and nothing is written; Cancel writes
// nothing; a file that cannot be read is shown as monitoring off with its message and kept until OK.
#include "dialogtest.h"

#include "dialogs/eutmonitoring.h"
#include "model/eutmonitoring.h"
#include "shell/launcher.h"
#include "store/store.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

using namespace tarvo;
using namespace tarvo::setup;
using namespace tarvo::setup::testing;
using model::ChannelKind;
using model::Criterion;
using model::OnNogo;

namespace {

// Holds the settings file's path, the monitoring file's path derived from it, and a plain pointer
// to the dialog opened last. Once the dialog has closed, d is stale until open() or a test sets it
// again.
class EutMonitoringTest : public DialogsTest {
public:
    void SetUp() override {
        DialogsTest::SetUp();
        host = openHost(App::Conducted);
        settings = path(QStringLiteral("Var/Lab.TSC"));
        // The dialog only needs the file to exist beside its own. A uniform filling makes it easy
        // to check afterwards that no byte of the settings was touched.
        writeFile(settings, QByteArray(1865, '\x5a'));
        monitoring = model::eutMonitoringPath(settings);
    }
    SetEutMonitoring* open() {
        d = showEutMonitoringDialog(settings);
        bringUp(d);
        return d;
    }
    // Tells whether OK closed the dialog. A refused value keeps it open and gives false; otherwise
    // the deferred deletion carried out by settle turns the guarded pointer null.
    bool pressOk() {
        QPointer<SetEutMonitoring> alive = d;
        d->button("cmdOK")->operatorClick();
        settle();
        return alive.isNull();
    }
    void cancel() {
        d->button("cmdCancel")->operatorClick();
        settle();
    }
    // Typing replaces what the box held: 1500 typed over the default 5000 leaves 1500. The slot
    // picks one channel's box from the boxes sharing a name; the other overload is for boxes that
    // exist once.
    void type(const char* box, int slot, const QString& text) { d->textBox(box, slot)->operatorType(text); }
    void type(const char* box, const QString& text) { d->textBox(box)->operatorType(text); }
    void kind(int slot, SetEutMonitoring::KindItem k) { d->combo("cboKind", slot)->operatorSelect(k); }
    // The enum value is used as the list index, so the combo's items must stand in the order of
    // Criterion.
    void criterion(int slot, Criterion c) { d->combo("cboCriterion", slot)->operatorSelect(int(c)); }
    // The dialog filled as a lab would: a multimeter on the supply, a check program, the operator
    // (channel 4 left unused), checked every 250 ms, a threshold search on NOGO.
    void fillSomething() {
        // The kind is chosen first in each channel because it decides which boxes are enabled, and
        // the criterion before the low and high for the same reason.
        kind(0, SetEutMonitoring::Instrument);
        type("tbName", 0, "Supply");
        type("tbDriver", 0, "TarvoScpiMeter");
        type("tbModel", 0, "GenericScpiMultimeter.scpi");
        type("tbTimeLimit", 0, "1500");
        criterion(0, Criterion::Window);
        type("tbLow", 0, "11.5");
        type("tbHigh", 0, "12.5");
        type("tbUnit", 0, "V");
        kind(1, SetEutMonitoring::Command);
        type("tbName", 1, "Heartbeat");
        type("tbProgram", 1, "/opt/lab/eut check");
        // One argument to a line. The blank lines at the end are there to be dropped: something()
        // expects just two arguments.
        type("tbArguments", 1, "--port\n/dev/ttyUSB1\n\n");
        criterion(1, Criterion::Below);
        // Below has an upper bound only, so the value goes into the high box and the low is left
        // blank.
        type("tbHigh", 1, "0.4");
        kind(2, SetEutMonitoring::Operator);
        type("tbName", 2, "Display");
        // This option enables the interval box typed into next, as the search option further down
        // enables the step, recovery and floor boxes.
        d->option("optWhen", 1)->operatorClick();
        type("tbEvery", "250");
        d->option("optOnNogo", 2)->operatorClick();
        type("tbSearchStep", "1");
        type("tbFineStep", "0.2");
        type("tbRecovery", "2000");
        type("tbFloor", "30");
    }
    // The record that fillSomething() should produce, built without the dialog. The two must be
    // changed together, as the tests compare whole records.
    model::EutMonitoring something() const {
        model::EutMonitoring m;
        model::MonitorChannel supply;
        supply.name = "Supply";
        supply.kind = ChannelKind::Instrument;
        supply.driver = "TarvoScpiMeter";
        supply.model = "GenericScpiMultimeter.scpi";
        supply.timeLimitMs = 1500;
        supply.criterion = Criterion::Window;
        supply.low = 11.5;
        supply.high = 12.5;
        supply.unit = "V";
        // The time limit is left at the model's default, matching the box that fillSomething()
        // does not touch.
        model::MonitorChannel heartbeat;
        heartbeat.name = "Heartbeat";
        heartbeat.kind = ChannelKind::Command;
        heartbeat.program = "/opt/lab/eut check";
        heartbeat.arguments = {"--port", "/dev/ttyUSB1"};
        heartbeat.criterion = Criterion::Below;
        heartbeat.high = 0.4;
        // No kind is set here, so the comparison relies on the operator kind being the model's
        // default.
        model::MonitorChannel display;
        display.name = "Display";
        // The fourth slot of the dialog is unused and leaves no entry, so the list holds three
        // channels, not four with a blank.
        m.channels = {supply, heartbeat, display};
        m.duringDwellEveryMs = 250;
        m.onNogo = OnNogo::ThresholdSearch;
        m.searchStepDb = 1;
        m.fineStepDb = 0.2;
        m.recoveryMs = 2000;
        m.floorDb = 30;
        return m;
    }
    // Which of a channel's boxes are enabled, by name.
    QStringList enabledBoxes(int slot) const {
        // Names come out in the order of the list below, not in the order of the screen, and the
        // expected lists in the tests have to follow it.
        QStringList on;
        for (const char* box : {"tbName", "tbDriver", "tbModel", "tbProgram", "tbArguments", "tbTimeLimit",
                                "cboCriterion", "tbLow", "tbHigh", "tbUnit"})
            if (d->find(QLatin1String(box), slot)->enabled()) on << QLatin1String(box);
        return on;
    }

    RecordingHost* host = nullptr;
    SetEutMonitoring* d = nullptr;
    QString settings, monitoring;
};

TEST_F(EutMonitoringTest, ShowsMonitoringOffWithoutAFileAndEachKindUsesItsOwnBoxes) {
    open();
    EXPECT_EQ(d->caption(), "EUT monitoring");
    // No monitoring file has been written yet, so what shows here are the defaults, with the time
    // limit filled in although its box is disabled.
    for (int slot = 0; slot < SetEutMonitoring::Slots; ++slot) {
        EXPECT_EQ(d->combo("cboKind", slot)->listIndex(), SetEutMonitoring::NotUsed) << slot;
        EXPECT_EQ(enabledBoxes(slot), QStringList()) << slot;
        EXPECT_EQ(d->textBox("tbTimeLimit", slot)->text(), "5000") << "the default time limit, ready";
    }
    EXPECT_TRUE(d->option("optWhen", 0)->value());
    EXPECT_FALSE(d->textBox("tbEvery")->enabled());
    EXPECT_TRUE(d->option("optOnNogo", 0)->value());
    // the search's defaults, shown but not used while NOGO records
    EXPECT_EQ(d->textBox("tbSearchStep")->text(), "2");
    EXPECT_EQ(d->textBox("tbFineStep")->text(), "0.5");
    EXPECT_EQ(d->textBox("tbRecovery")->text(), "1000");
    EXPECT_EQ(d->textBox("tbFloor")->text(), "20");
    EXPECT_FALSE(d->textBox("tbSearchStep")->enabled());

    kind(0, SetEutMonitoring::Instrument);
    // Under the criterion first shown neither bound is in use, so both boxes stay disabled while
    // the unit can already be filled in.
    EXPECT_EQ(enabledBoxes(0), QStringList({"tbName", "tbDriver", "tbModel", "tbTimeLimit", "cboCriterion", "tbUnit"}));
    criterion(0, Criterion::Window);
    EXPECT_EQ(enabledBoxes(0), QStringList({"tbName", "tbDriver", "tbModel", "tbTimeLimit", "cboCriterion", "tbLow",
                                            "tbHigh", "tbUnit"}));
    // Above compares with a lower bound only: the low box stays enabled and the high one goes off.
    criterion(0, Criterion::Above);
    EXPECT_TRUE(d->textBox("tbLow", 0)->enabled());
    EXPECT_FALSE(d->textBox("tbHigh", 0)->enabled());
    // Changing the kind swaps the driver and model boxes for program and arguments but keeps the
    // criterion, so the low box chosen by Above is still enabled.
    kind(0, SetEutMonitoring::Command);
    EXPECT_EQ(enabledBoxes(0),
              QStringList({"tbName", "tbProgram", "tbArguments", "tbTimeLimit", "cboCriterion", "tbLow", "tbUnit"}));
    // The operator judges by eye, so there is nothing to run, time or compare, and just the name
    // remains.
    kind(0, SetEutMonitoring::Operator);
    EXPECT_EQ(enabledBoxes(0), QStringList({"tbName"}));
    d->option("optWhen", 1)->operatorClick();
    EXPECT_TRUE(d->textBox("tbEvery")->enabled());
    d->option("optOnNogo", 2)->operatorClick();
    EXPECT_TRUE(d->textBox("tbFloor")->enabled());
    cancel();
}

TEST_F(EutMonitoringTest, OkWritesTheFileWholeAndItReadsBackAsFilledIn) {
    open();
    fillSomething();
    // Lets pending layout and painting finish, so the picture taken below shows the filled dialog.
    QApplication::processEvents();
    // The environment variable redirects the picture; without it the picture goes under the build
    // folder.
    const QString folder =
        qEnvironmentVariable("TARVO_TEST_ARTIFACTS", QStringLiteral(TARVO_BINARY_DIR "/test-artifacts"));
    QDir().mkpath(folder);
    EXPECT_TRUE(d->grab().toImage().save(folder + "/eut-monitoring.png"));
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(dialogs.count("MsgBox"), 0) << dialogs.last().text.toStdString();
    const model::MonitoringRead r = model::readEutMonitoring(monitoring);
    EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    // Compares the whole record, so a field lost either in writing or in reading fails here.
    EXPECT_EQ(r.monitoring, something());
    EXPECT_EQ(readFile(settings), QByteArray(1865, '\x5a')) << "the settings record keeps every byte";
    // The pattern and the hidden-file filter would also show a leftover temporary file whose name
    // contains the monitoring suffix.
    EXPECT_EQ(QDir(path("Var")).entryList({"*.monitoring*"}, QDir::Files | QDir::Hidden),
              QStringList{"Lab.TSC.monitoring"})
        << "no temporary file left";

    // opened again it shows what was written; a channel taken out and one unused before it close up
    open();
    EXPECT_EQ(d->combo("cboKind", 1)->listIndex(), SetEutMonitoring::Command);
    // The blank lines typed earlier were not stored, so the box comes back without them.
    EXPECT_EQ(d->textBox("tbArguments", 1)->text(), "--port\n/dev/ttyUSB1");
    EXPECT_EQ(d->textBox("tbHigh", 1)->text(), "0.4");
    EXPECT_EQ(d->textBox("tbLow", 1)->text(), "") << "below has no low";
    EXPECT_TRUE(d->option("optOnNogo", 2)->value());
    EXPECT_EQ(d->textBox("tbEvery")->text(), "250");
    // Freeing the first slot and filling the fourth leaves slots 1, 2 and 3 in use. They are
    // written as channels 0, 1 and 2: Heartbeat, Display, Buzzer.
    kind(0, SetEutMonitoring::NotUsed);
    kind(3, SetEutMonitoring::Operator);
    type("tbName", 3, "Buzzer");
    // The first option means no check during the dwell and is stored as an interval of 0,
    // replacing the 250 written before.
    d->option("optWhen", 0)->operatorClick();
    ASSERT_TRUE(pressOk());
    const model::EutMonitoring back = model::readEutMonitoring(monitoring).monitoring;
    ASSERT_EQ(back.channels.size(), 3u);
    EXPECT_EQ(back.channels[0].name, "Heartbeat");
    EXPECT_EQ(back.channels[2].name, "Buzzer");
    EXPECT_EQ(back.duringDwellEveryMs, 0);

    // every channel unused: monitoring off, the file kept with the rest
    open();
    // Without channels monitoring is off, yet the file is still written and keeps the choice for
    // NOGO, so turning channels on again later does not lose it.
    for (int slot = 0; slot < SetEutMonitoring::Slots; ++slot) kind(slot, SetEutMonitoring::NotUsed);
    ASSERT_TRUE(pressOk());
    const model::MonitoringRead off = model::readEutMonitoring(monitoring);
    EXPECT_TRUE(off.problem.isEmpty());
    EXPECT_FALSE(off.monitoring.on());
    EXPECT_EQ(off.monitoring.onNogo, OnNogo::ThresholdSearch);
}

// One way to spoil a correctly filled dialog, with the message and the focus that should follow.
// The name appears only in failure output; a slot of -1 marks a box that exists once rather than
// per channel.
struct Refusal {
    const char* name;
    std::function<void(EutMonitoringTest&)> change;
    const char* told;   // a part of the box's text
    const char* focus;  // the box given the focus
    int slot;
};

TEST_F(EutMonitoringTest, AValueTheRecordRefusesIsToldAndNothingWritten) {
    using T = EutMonitoringTest;
    // Each case changes the filled dialog in one respect, so the refusal can have one cause. Some
    // rest on values from fillSomething(): "supply" clashes with "Supply" because names are
    // compared without regard to case, a low of 13 lies above the high of 12.5, and a fine step of
    // 1.5 exceeds the step of 1.
    const Refusal cases[] = {
        {"no name", [](T& t) { t.type("tbName", 1, " "); }, "Channel 2: it has no name", "tbName", 1},
        {"a name twice", [](T& t) { t.type("tbName", 2, "supply"); }, "Channel 3: the name is that of an earlier",
         "tbName", 2},
        {"a time limit under 100", [](T& t) { t.type("tbTimeLimit", 0, "50"); },
         "Channel 1: the time limit is a whole number of ms from 100 to 60000", "tbTimeLimit", 0},
        {"a time limit not whole", [](T& t) { t.type("tbTimeLimit", 1, "1.5 s"); },
         "Channel 2: the time limit \"1.5 s\" is not a whole number of ms", "tbTimeLimit", 1},
        {"a low that is no number", [](T& t) { t.type("tbLow", 0, "eleven"); },
         "Channel 1: the low \"eleven\" is not a number", "tbLow", 0},
        {"a window upside down", [](T& t) { t.type("tbLow", 0, "13"); },
         "Channel 1: the window's low is above its high", "tbHigh", 0},
        {"a driver path", [](T& t) { t.type("tbDriver", 0, "../TarvoScpiMeter"); },
         "Channel 1: the driver is a program name in \"Monitors\"", "tbDriver", 0},
        {"no program", [](T& t) { t.type("tbProgram", 1, ""); }, "Channel 2: it names no program", "tbProgram", 1},
        {"a unit with parentheses", [](T& t) { t.type("tbUnit", 0, "(V)"); }, "Channel 1: the unit is up to 16",
         "tbUnit", 0},
        {"a check during the dwell under 100 ms", [](T& t) { t.type("tbEvery", "50"); },
         "The check during the dwell is 0 (none) or every 100 to 60000 ms", "tbEvery", -1},
        {"a check during the dwell that is no number", [](T& t) { t.type("tbEvery", ""); },
         "The check during the dwell is every so many ms", "tbEvery", -1},
        {"a fine step over the step", [](T& t) { t.type("tbFineStep", "1.5"); },
         "The fine step is larger than the search step", "tbFineStep", -1},
        {"a floor of 70 dB", [](T& t) { t.type("tbFloor", "70"); }, "The floor is from 1 to 60 dB under the test level",
         "tbFloor", -1},
        {"a recovery time not whole", [](T& t) { t.type("tbRecovery", "1s"); },
         "The recovery time \"1s\" is not a whole number of ms", "tbRecovery", -1},
        // channel 2 unused: channel 3 of the dialog is the record's second, and named as the dialog shows it
        {"told by the frame the operator sees",
         [](T& t) {
             t.kind(1, SetEutMonitoring::NotUsed);
             t.type("tbName", 2, "");
         },
         "Channel 3: it has no name", "tbName", 2},
    };
    // Each pass starts from a new dialog and no monitoring file, because a refused OK writes
    // nothing and the pass ends with Cancel. No case sees what another one typed.
    for (const Refusal& c : cases) {
        open();
        fillSomething();
        c.change(*this);
        // The count runs on through the whole loop, so each case checks for one box more than
        // before its own OK.
        const int before = dialogs.count("MsgBox");
        EXPECT_FALSE(pressOk()) << c.name << ": the dialog stays open";
        ASSERT_EQ(dialogs.count("MsgBox"), before + 1) << c.name;
        EXPECT_TRUE(dialogs.last().text.contains(QString::fromUtf8(c.told)))
            << c.name << ": " << dialogs.last().text.toStdString();
        EXPECT_EQ(dialogs.last().icon, vbExclamation) << c.name;
        ASSERT_NE(d->activeControl(), nullptr) << c.name;
        // A box that exists per channel is named with its slot, as in "tbName(1)", and a single
        // box by its plain name.
        EXPECT_EQ(d->activeControl()->displayName(),
                  c.slot >= 0 ? QStringLiteral("%1(%2)").arg(c.focus).arg(c.slot) : QString(c.focus))
            << c.name;
        EXPECT_FALSE(QFile::exists(monitoring)) << c.name;
        cancel();
    }
}

TEST_F(EutMonitoringTest, CancelWritesNothing) {
    open();
    fillSomething();
    cancel();
    EXPECT_EQ(eutMonitoringDialog(), nullptr);
    EXPECT_FALSE(QFile::exists(monitoring));
}

TEST_F(EutMonitoringTest, AFileThatCannotBeReadIsShownAsOffWithItsMessageAndKeptUntilOk) {
    // The time limit of 50 is under the permitted 100 and stands on the sixth line, which is the
    // line number the message must give. The lines before it are valid, so the test also shows
    // that a half-read channel is not displayed.
    const QByteArray bad =
        "[Channel 1]\r\nName = Supply\r\nKind = instrument\r\nDriver = TarvoScpiMeter\r\n"
        "Model = GenericScpiMultimeter.scpi\r\nTimeLimit = 50\r\n";
    writeFile(monitoring, bad);
    open();
    // The message comes up while the dialog opens, before anything is pressed.
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_EQ(dialogs.last().text, monitoring +
                                       " line 6: Channel 1: the time limit is a whole number of ms from 100 "
                                       "to 60000; EUT monitoring is off");
    EXPECT_EQ(d->combo("cboKind", 0)->listIndex(), SetEutMonitoring::NotUsed) << "off, not half of the file";
    EXPECT_EQ(d->textBox("tbName", 0)->text(), "");
    cancel();
    // Cancel leaves the unreadable file byte for byte, so it can still be corrected by hand.
    EXPECT_EQ(readFile(monitoring), bad);

    open();
    // OK replaces it with what the dialog shows, a readable file without channels, and the earlier
    // text is gone.
    ASSERT_TRUE(pressOk());
    const model::MonitoringRead r = model::readEutMonitoring(monitoring);
    EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    EXPECT_FALSE(r.monitoring.on());
}

// The launcher's Options > "EUT monitoring" > the application opens the dialog of that application's
// settings file in use, as the program wires it.
TEST_F(EutMonitoringTest, TheLaunchersOptionsOpenItForTheSettingsFileInUse) {
    // The hook is shared by the whole process, so it is cleared again below; otherwise later tests
    // would find it still set.
    shell::launcherDialogs().eutMonitoring = [](const QString& path) { showEutMonitoringDialog(path); };
    store().CondSettingsFile = settings;
    model::EutMonitoring m = something();
    // Written directly through the model, so the launcher's route is tested without depending on
    // an earlier OK in the dialog.
    ASSERT_TRUE(model::writeEutMonitoring(monitoring, m));
    // Index 1 is the conducted application, whose settings file in use was set above.
    launcher->menu("mnuEutMonitoringOf", 1)->click();
    settle();
    shell::launcherDialogs().eutMonitoring = nullptr;
    // The launcher opened the dialog, not open(), so the pointer is fetched here for cancel() to
    // use.
    d = eutMonitoringDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->textBox("tbName", 0)->text(), "Supply");
    EXPECT_EQ(d->textBox("tbProgram", 1)->text(), "/opt/lab/eut check");
    cancel();
}

}  // namespace
