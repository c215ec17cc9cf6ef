// The device and current-probe dialog on a host main window: type lists, layouts, the factor-file
// choice, the save with its refusals, and changes.
#include <QApplication>

#include "instrdialogs/devcpprops.h"
#include "instrdialogs/tests/dialogtest.h"
#include "instrdialogs/tests/hostwindow.h"
#include "model/leveltables.h"

using namespace tarvo;
using namespace tarvo::instrdialogs;
using namespace tarvo::instrdialogs::testing;
using model::App;

namespace {

// 15 twips make one pixel at 96 dpi (1440 / 96), so sizes that went through whole pixels may
// differ from the twip figures by this much.
constexpr double OnePixel = 15;

// Adds a C.D.N. device with levels 1.5 and -3 and position 99 straight to the list, without the
// dialog. The change test reads these same values back from the boxes, so altering them here
// alters what it must expect.
model::InstrumentPtr addDevice(const QString& name, const QString& serial = "D1") {
    return model::Devices().Add("device", name, "", "C.D.N.", 0, 0, 0, 0, 1.5f, -3, nullptr, "Lab", "", serial, "99", 0,
                                0, name);
}

// Automotive offers B.C.I. alone, the two others offer three types. The type expected to be shown
// at the start is the last of the list in all three cases.
TEST_F(DialogTest, instrdialogs_DeviceTypesByApplication) {
    struct Case {
        App app;
        QStringList types;
        QString shown;
    };
    const Case cases[] = {{App::Automotive, {"B.C.I."}, "B.C.I."},
                          {App::Conducted, {"B.C.I.", "C.D.N.", "Clamp"}, "Clamp"},
                          {App::Radiated, {"B.C.I.", "C.D.N.", "Clamp"}, "Clamp"}};
    for (const Case& c : cases) {
        HostWindow host(c.app);
        DevCPPropsUi* d = showDevCPPropsUi();
        // Kind 3 is the device layout and 4 the probe layout. The last argument is the
        // application's index; the other tests write it as a number, 1 beside a Conducted host and
        // 2 beside an Automotive one.
        d->initUi(&host, 3, model::appIndex(c.app));
        EXPECT_EQ(d->combo("cbType")->items(), c.types);
        EXPECT_EQ(d->combo("cbType")->text(), c.shown);
        // The dialog was given a pointer to this turn's host, so it is closed before the host goes
        // out of scope.
        d->button("cmdClose")->operatorClick();
    }
}

struct DeviceLayoutCase {
    const char* name;
    int kind;
    // True for the device layout: the level frame and type list must then show and the factor-file
    // controls must not; false expects the reverse.
    bool device;
    double buttonsTop, height;
    const char* caption;
};

// GoogleTest finds this overload by the argument's type and prints the case name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const DeviceLayoutCase& c, std::ostream* os) { *os << c.name; }

class DeviceLayoutTest : public DialogTest, public ::testing::WithParamInterface<DeviceLayoutCase> {};

TEST_P(DeviceLayoutTest, LaysOutByKind) {
    const DeviceLayoutCase& c = GetParam();
    // Set to a non-zero amount before the dialog is laid out, so that the width check shows the
    // correction being added: 4800 + 140 = 4940 twips.
    store().FormWidthCorrection = 140;
    HostWindow host(App::Conducted);
    DevCPPropsUi* d = showDevCPPropsUi();
    // Stops here if a control could not be built, since the lines below use the result of find()
    // without checking it.
    ASSERT_TRUE(d->buildProblems().isEmpty()) << d->buildProblems().join('\n').toStdString();
    d->initUi(&host, c.kind, 1);
    for (const char* n : {"frLevel", "lbType", "cbType"}) EXPECT_EQ(d->find(n)->visible(), c.device) << n;
    for (const char* n : {"lbCPFile", "tbCalFileName", "cmdChooseFile"})
        EXPECT_EQ(d->find(n)->visible(), !c.device) << n;
    EXPECT_EQ(d->button("cmdSave")->top(), c.buttonsTop);
    EXPECT_EQ(d->button("cmdClose")->top(), c.buttonsTop);
    // Window sizes are compared within a pixel, while the button tops above must match to the
    // twip.
    EXPECT_NEAR(d->heightTwips(), c.height, OnePixel);
    EXPECT_NEAR(d->widthTwips(), 4800 + 140, OnePixel);
    EXPECT_EQ(d->caption(), c.caption);
    EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    // Lets the queued show and layout events run before the window is grabbed for the screenshot.
    QApplication::processEvents();
    EXPECT_TRUE(d->grab().toImage().save(artifactsFolder() + "/device-dialog-" + c.name + ".png"));
}

INSTANTIATE_TEST_SUITE_P(instrdialogs, DeviceLayoutTest,
                         ::testing::Values(DeviceLayoutCase{"Device", 3, true, 2500, 3450, "Fendra - add Device"},
                                           DeviceLayoutCase{"Probe", 4, false, 1630, 2570, "Fendra - add Probe"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the factor file -----------------------------------------------------------------------------

class ProbeFileTest : public DialogTest {
protected:
    // The base set-up has to run first: it creates the program folder that putFile() writes to and
    // installs the scripted boxes. The dialog then opens as a probe dialog for application index
    // 2, the Automotive one.
    void SetUp() override {
        DialogTest::SetUp();
        putFile("Current Probes/bciprobe.cpf", QByteArray(606, '\0'));
        host = std::make_unique<HostWindow>(App::Automotive);
        d = showDevCPPropsUi();
        d->initUi(host.get(), 4, 2);
    }
    void TearDown() override {
        // The host is destroyed before the base class resets the process state, dialog service and
        // program folder under which it was built.
        host.reset();
        DialogTest::TearDown();
    }
    std::unique_ptr<HostWindow> host;
    // Not owned: it is the pointer showDevCPPropsUi() hands out, and the fixture never deletes it.
    DevCPPropsUi* d = nullptr;
};

// Follows a probe from the file choice to the saved list: the chosen file fills both boxes, the
// operator adds only a serial number, and the save must reach the model, the list on disk and the
// host's grid.
TEST_F(ProbeFileTest, instrdialogs_ChosenFactorFileNamesTheProbe) {
    boxes.queueFile(path("Current Probes/bciprobe.cpf"));
    d->button("cmdChooseFile")->operatorClick();
    EXPECT_EQ(d->textBox("tbCalFileName")->text(), "bciprobe.cpf");
    EXPECT_EQ(d->textBox("tbName")->text(), "bciprobe");
    const CommonDialog& dlg = d->commonDialog();
    EXPECT_EQ(dlg.InitDir, model::currentProbeFolder());
    // A label and a pattern separated by a bar; FilterIndex counts such pairs from 1, so 1 selects
    // this only pair.
    EXPECT_EQ(dlg.Filter, "Table Files (*.cpf)|*.cpf");
    EXPECT_EQ(dlg.FilterIndex, 1);
    EXPECT_EQ(dlg.DialogTitle, "Current Probe Calibration File Browsing && Opening");
    EXPECT_EQ(dlg.Flags, 8194);
    EXPECT_EQ(dlg.DefaultExt, "cpf");
    EXPECT_EQ(boxes.last().defaultText, "");  // the file name starts empty

    d->textBox("tbSN")->operatorType("s 1");
    d->button("cmdSave")->operatorClick();
    EXPECT_TRUE(d->closed());
    // The save turns the name into capitals, bciprobe to BCIPROBE, and the entry is found under
    // that form. The file name and the serial number keep the case they were entered in.
    const model::InstrumentPtr probe = model::CurrentProbes().Item("BCIPROBE");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->InstrName, "BCIPROBE");
    EXPECT_EQ(probe->FileName, "bciprobe.cpf");
    EXPECT_EQ(probe->InstrType, "cprobe");
    EXPECT_EQ(probe->BusType, "");
    EXPECT_EQ(probe->Position, "99");
    EXPECT_EQ(probe->serialNumber(), "s 1");
    EXPECT_FALSE(probe->Modulations);
    const QString list = fileText("Var/AutoInstrumentsData.asc");
    EXPECT_TRUE(list.contains("<POSITION>99"));
    // A probe carries no modulations, so the written list must not hold their tag.
    EXPECT_FALSE(list.contains("<MOD>"));
    // Comparing the whole list shows that the save refreshed the grid once and called nothing else
    // the host records.
    EXPECT_EQ(host->calls, QStringList{"initDevCPGrid"});
    EXPECT_EQ(host->rowTexts(4, 1), (QStringList{"", "BCIPROBE", "s 1", "bciprobe.cpf"}));
}

// Both chosen files lie in Elsewhere. They differ in that SetUp has put a bciprobe.cpf into
// Current Probes, while no other.cpf exists there, and that decides which one is accepted.
TEST_F(ProbeFileTest, instrdialogs_FactorFileOutsideTheProbesFolder) {
    struct Case {
        const char* chosen;
        bool accepted;
    };
    putFile("Elsewhere/other.cpf", "x");
    putFile("Elsewhere/bciprobe.cpf", "x");
    const Case cases[] = {{"Elsewhere/other.cpf", false}, {"Elsewhere/bciprobe.cpf", true}};
    for (const Case& c : cases) {
        // Known old entries, so that a refused choice can be seen to leave both boxes as they
        // were.
        d->textBox("tbCalFileName")->setText("old.cpf");
        d->textBox("tbName")->setText("old");
        boxes.clearRecords();
        boxes.queueFile(path(c.chosen));
        d->button("cmdChooseFile")->operatorClick();
        if (c.accepted) {
            EXPECT_EQ(boxes.count("MsgBox"), 0) << c.chosen;  // only the name is looked up
            EXPECT_EQ(d->textBox("tbCalFileName")->text(), "bciprobe.cpf");
        } else {
            ASSERT_EQ(boxes.count("MsgBox"), 1) << c.chosen;
            EXPECT_EQ(boxes.last().text, "Current Probe Calibration File must be situated in Current Probe directory.");
            EXPECT_EQ(boxes.last().icon, vbCritical);
            EXPECT_EQ(d->textBox("tbCalFileName")->text(), "old.cpf");
            EXPECT_EQ(d->textBox("tbName")->text(), "old");
        }
    }
    // After a cancelled choice the box must still hold the name accepted in the last case.
    boxes.queueFileCancel();
    d->button("cmdChooseFile")->operatorClick();
    EXPECT_EQ(d->textBox("tbCalFileName")->text(), "bciprobe.cpf");
}

// ---- save ----------------------------------------------------------------------------------------

TEST_F(DialogTest, instrdialogs_DeviceSavedWithDecimalCommaLevels) {
    HostWindow host(App::Conducted);
    DevCPPropsUi* d = showDevCPPropsUi();
    d->initUi(&host, 3, 1);
    d->textBox("tbName")->operatorType("cdn m3");
    // The index counts from 0: in the Conducted list B.C.I., C.D.N., Clamp, entry 1 is C.D.N.
    d->combo("cbType")->operatorSelect(1);
    // A comma counts as the decimal sign here: 1,5 must be stored as 1.5 and not cut to 1.
    d->textBox("tbHLev")->operatorType("1,5");
    d->textBox("tbLLev")->operatorType("-3");
    d->textBox("tbBrand")->operatorType("Lab");
    d->button("cmdSave")->operatorClick();
    const model::InstrumentPtr dev = model::Devices().Item("CDN M3");
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->BusType, "C.D.N.");
    EXPECT_FLOAT_EQ(dev->LevHLimit, 1.5f);
    EXPECT_FLOAT_EQ(dev->LevLLimit, -3.0f);
    EXPECT_EQ(dev->FileName, "");
    EXPECT_EQ(dev->Brand, "Lab");
    EXPECT_EQ(dev->Position, "99");
    EXPECT_EQ(dev->InstrType, "device");
    // The application decides the file: a Conducted host writes CondInstrumentsData.asc, an
    // Automotive one AutoInstrumentsData.asc.
    const QString list = fileText("Var/CondInstrumentsData.asc");
    EXPECT_TRUE(list.contains("<NAME>CDN M3"));
    EXPECT_TRUE(list.contains("<POSITION>99"));
    EXPECT_FALSE(list.contains("<MOD>"));
    EXPECT_EQ(host.names(3), QStringList{"CDN M3"});
}

TEST_F(DialogTest, instrdialogs_ChangedDeviceShowsItsValuesAndMovesToTheEnd) {
    // With this default locale a number formatted by locale would read 1,5; the level box must
    // still show 1.5. The base TearDown puts the C locale back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const model::InstrumentPtr first = addDevice("FIRST", "A B C");
    addDevice("SECOND");
    HostWindow host(App::Conducted);
    DevCPPropsUi* d = showDevCPPropsUi();
    d->initModUi(&host, 3, first, 1);
    EXPECT_TRUE(d->editMode());
    EXPECT_EQ(d->textBox("tbName")->text(), "FIRST");
    EXPECT_EQ(d->combo("cbType")->text(), "C.D.N.");
    EXPECT_EQ(d->textBox("tbHLev")->text(), "1.5");
    EXPECT_EQ(d->textBox("tbLLev")->text(), "-3");
    EXPECT_EQ(d->textBox("tbSN")->text(), "A B C");  // shown as stored
    EXPECT_EQ(d->caption(), "Fendra - add Device");
    d->button("cmdSave")->operatorClick();
    // Saving under the unchanged name raises no message: the name being taken by the very entry
    // under change is no clash. The entry is replaced, which is why it now stands after SECOND.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(host.names(3), (QStringList{"SECOND", "FIRST"}));
    EXPECT_EQ(model::Devices().Item("FIRST")->serialNumber(), "A B C");
    EXPECT_FALSE(d->editMode());
}

struct DeviceRefusal {
    const char* name;
    // True opens the dialog on FIRST through initModUi(), false opens it to add a new device.
    bool edit;
    QString typed;
    QString message;
    int icon;
};

TEST_F(DialogTest, instrdialogs_DeviceNameRefusalsKeepEveryEntry) {
    const DeviceRefusal cases[] = {
        {"empty name", false, "", "Instrument name must be typed.", vbExclamation},
        // a taken name is told as the instrument dialog tells it, with the information icon
        {"taken name in another case", false, "second", "second already present.", vbInformation},
        {"renamed onto a taken name", true, "Second", "Second already present.", vbInformation},
    };
    for (const DeviceRefusal& c : cases) {
        // The lists outlive the dialog, so without this reset the devices of the previous turn
        // would still be there and the count of 2 below would not hold.
        resetProcessState();
        boxes.clearRecords();
        const model::InstrumentPtr first = addDevice("FIRST");
        addDevice("SECOND");
        HostWindow host(App::Automotive);
        DevCPPropsUi* d = showDevCPPropsUi();
        if (c.edit)
            d->initModUi(&host, 3, first, 2);
        else
            d->initUi(&host, 3, 2);
        d->textBox("tbName")->setText(c.typed);
        d->button("cmdSave")->operatorClick();
        ASSERT_EQ(boxes.count(), 1) << c.name;
        EXPECT_EQ(boxes.last().text, c.message) << c.name;
        EXPECT_EQ(boxes.last().icon, c.icon) << c.name;
        EXPECT_FALSE(d->closed()) << c.name;
        EXPECT_EQ(d->textBox("tbName")->text(), c.typed) << c.name;
        EXPECT_EQ(model::Devices().Count(), 2) << c.name;
        // Compares the pointers, so an entry removed and added again with equal values would not
        // pass.
        EXPECT_EQ(model::Devices().Item("FIRST"), first) << c.name;
        // The folder is shared by all turns, so this holds only while no refused save has written
        // the list.
        EXPECT_FALSE(QFile::exists(path("Var/AutoInstrumentsData.asc"))) << c.name;
        EXPECT_TRUE(host.calls.isEmpty()) << c.name;
        d->button("cmdClose")->operatorClick();
    }
}

// The dialog, opened to change a device and then, still open, to add one (or a probe): the add
// removes no entry.
TEST_F(DialogTest, instrdialogs_AddingInTheDialogLeftOpenByAChangeRemovesNothing) {
    struct Case {
        const char* name;
        int kind;
        const char* typed;
    };
    const Case cases[] = {{"device", 3, "third"}, {"probe", 4, "probe1"}};
    for (const Case& c : cases) {
        resetProcessState();
        const model::InstrumentPtr first = addDevice("FIRST");
        addDevice("SECOND");
        // A probe named FIRST stands beside the device of that name, so a removal from either list
        // would be noticed.
        model::CurrentProbes().Add("cprobe", "FIRST", "p.cpf", "", 0, 0, 0, 0, 0, 0, nullptr, "", "", "S", "99", 0, 0,
                                   "FIRST");
        HostWindow host(App::Conducted);
        DevCPPropsUi* d = showDevCPPropsUi();
        d->initModUi(&host, 3, first, 1);
        // Opened again without a close in between. This must end the edit mode left by
        // initModUi(), or the save would still take FIRST for the entry to replace.
        showDevCPPropsUi()->initUi(&host, c.kind, 1);
        EXPECT_FALSE(d->editMode()) << c.name;
        d->textBox("tbName")->operatorType(c.typed);
        d->button("cmdSave")->operatorClick();
        EXPECT_TRUE(d->closed()) << c.name;
        EXPECT_TRUE(model::Devices().Item("FIRST")) << c.name;
        EXPECT_TRUE(model::CurrentProbes().Item("FIRST")) << c.name;
        // Two devices and one probe from the set-up plus the one just added make 4, whichever list
        // it went to.
        EXPECT_EQ(model::Devices().Count() + model::CurrentProbes().Count(), 4) << c.name;
    }
}

// The runs read a probe's factor file from \Current Probes under the name the file box holds: a name
// that would reach another folder is refused with the dialog open.
TEST_F(DialogTest, instrdialogs_ProbeFileNameMustStayInTheProbesFolder) {
    struct Case {
        const char* typed;
        bool saved;
    };
    // No bci.cpf is put in the folder, so the save judges the form of the name and not whether the
    // file exists. An empty box passes too: a probe can be saved without a factor file.
    const Case cases[] = {
        {"../Var/AutoDefault.tsa", false}, {"sub/p.cpf", false}, {"..", false}, {"bci.cpf", true}, {"", true}};
    for (const Case& c : cases) {
        resetProcessState();
        boxes.clearRecords();
        HostWindow host(App::Automotive);
        DevCPPropsUi* d = showDevCPPropsUi();
        d->initUi(&host, 4, 2);
        d->textBox("tbName")->operatorType("probe1");
        // Set directly, as the file choice keeps only names it finds in the probes folder and
        // would not let these through.
        d->textBox("tbCalFileName")->setText(c.typed);
        d->button("cmdSave")->operatorClick();
        EXPECT_EQ(bool(model::CurrentProbes().Item("PROBE1")), c.saved) << c.typed;
        EXPECT_EQ(d->closed(), c.saved) << c.typed;
        // An accepted save has already closed the dialog, so the message checks and the close
        // below are for refusals only.
        if (c.saved) continue;
        ASSERT_EQ(boxes.count(), 1) << c.typed;
        EXPECT_EQ(boxes.last().text, QString("Cal. File name not valid: \"%1\"\r\n"
                                             "A name may not be empty or hold \"/\", \"\\\" or \"..\".")
                                         .arg(c.typed));
        EXPECT_FALSE(QFile::exists(path("Var/AutoInstrumentsData.asc"))) << c.typed;
        d->button("cmdClose")->operatorClick();
    }
}

// The new name gives a new key, so the save has to drop OLDPROBE as well as add NEWPROBE. The file
// box is not touched, and its old.cpf must pass to the new entry.
TEST_F(DialogTest, instrdialogs_RenamingAProbeReplacesItsEntry) {
    const model::InstrumentPtr probe = model::CurrentProbes().Add("cprobe", "OLDPROBE", "old.cpf", "", 0, 0, 0, 0, 0, 0,
                                                                  nullptr, "", "", "S", "99", 0, 0, "OLDPROBE");
    HostWindow host(App::Conducted);
    DevCPPropsUi* d = showDevCPPropsUi();
    d->initModUi(&host, 4, probe, 1);
    EXPECT_EQ(d->textBox("tbCalFileName")->text(), "old.cpf");
    d->textBox("tbName")->operatorType("newprobe");
    d->button("cmdSave")->operatorClick();
    EXPECT_FALSE(model::CurrentProbes().Item("OLDPROBE"));
    ASSERT_TRUE(model::CurrentProbes().Item("NEWPROBE"));
    EXPECT_EQ(model::CurrentProbes().Item("NEWPROBE")->FileName, "old.cpf");
    EXPECT_EQ(host.names(4), QStringList{"NEWPROBE"});
}

}  // namespace
