// The instrument properties dialog on Qt's offscreen platform, opened from a host main window: its
// layouts, the driver list, the opening to change an instrument, the entry rules and the save.
#include <QApplication>

#include "instrdialogs/instrsprops.h"
#include "instrdialogs/tests/queryfixture.h"
#include "model/instrumentlist.h"

using namespace tarvo;
using namespace tarvo::instrdialogs;
using namespace tarvo::instrdialogs::testing;

namespace {

// A tolerance in twips: at 96 dpi a pixel is 1440 / 96 = 15 twips. Window sizes land on whole
// pixels, so a height of 4585 (305.67 pixels) can only come back as a neighbour such as 4575 or
// 4590.
constexpr double OnePixel = 15;

// Pending layout and paint events are delivered before the grab, otherwise the picture could show
// the state before the last change. QImage::save creates no folder, so the artifacts folder must
// exist already, and a failed write fails the test that asked for the picture.
void saveScreenshot(Form* window, const QString& name) {
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().toImage().save(artifactsFolder() + "/" + name + ".png"));
}

// "tbSN(1)" -> the control.
forms::Control* control(const Form& form, const QString& shown) {
    QString name;
    // Starts at -1, which no control array uses as an index, so a plain name such as "tbSOT" is
    // not mistaken for element 0 if the parser leaves the index alone.
    int index = -1;
    // The callers dereference the result at once, so every name in the case tables must parse and
    // belong to a control of the form.
    if (!forms::parseControlName(shown, &name, &index)) return nullptr;
    return form.find(name, index);
}

// ---- layouts -------------------------------------------------------------------------------------

struct LayoutCase {
    // Serves as the test's name suffix as well as the screenshot's file name. GoogleTest accepts
    // only letters, digits and underscores there, and each name must be unique within its table.
    const char* name;
    // kind is 0 for a generator, 1 for a power meter and 2 for a field meter. app is 0 radiated, 1
    // conducted, 2 automotive. channels counts only for power meters and is 0 in the other cases.
    int kind, app, channels;
    // Tops are in twips. A frame that a layout does not use is moved out of the window rather than
    // hidden: to 10000 or more, below the largest height of 5800, or to -1530, above the top edge.
    // The field meter case has the frequency frame at 11875, which is the generator's 1875 plus
    // 10000, and the probe frame takes the 1875 place instead.
    double height, buttonsTop, freqTop, levelTop, probeTop, pos0Top, pos1Top;
    const char* caption;
    const char* levelUnit;
    // Control names in the form that control() parses, with the array index in brackets. A list
    // names just the controls the case cares about; one that is left out is not checked.
    QStringList enabled, disabled, tabIn, tabOut, hidden;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// DialogTest already brings the test base class, so only the parameter interface is added here;
// TestWithParam would bring in a second one.
class LayoutTest : public DialogTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, LaysTheDialogOutForKindApplicationAndChannels) {
    const LayoutCase& c = GetParam();
    HostWindow host(model::App(c.app));
    InstrsPropsUi* d = showInstrsPropsUi();
    // An assertion that stops the test, because the checks below dereference controls that a
    // dialog built with problems may not have. The problems themselves become the failure text.
    ASSERT_TRUE(d->buildProblems().isEmpty()) << d->buildProblems().join('\n').toStdString();
    // The channel count is given directly here, so the layout does not depend on which drivers are
    // installed. The driver list tests leave the last two arguments out.
    d->initUi(&host, c.kind, c.app, true, c.channels);

    // The one-pixel tolerance still separates the layouts: the one-channel height of 5335 and the
    // two-channel height of 5385 lie 50 twips apart.
    EXPECT_NEAR(d->heightTwips(), c.height, OnePixel);
    EXPECT_NEAR(d->widthTwips(), 5400, OnePixel);
    // Control positions are compared exactly, unlike the window size. Values such as 3610 are no
    // multiple of 15, so top() has to give back the twips that were set and not a position rounded
    // to pixels.
    EXPECT_EQ(d->button("cmdSave")->top(), c.buttonsTop);
    EXPECT_EQ(d->button("cmdClose")->top(), c.buttonsTop);
    EXPECT_EQ(d->frame("frFreq")->top(), c.freqTop);
    EXPECT_EQ(d->frame("frLevel")->top(), c.levelTop);
    EXPECT_EQ(d->frame("frProbe")->top(), c.probeTop);
    EXPECT_EQ(d->frame("frPMPos", 0)->top(), c.pos0Top);
    EXPECT_EQ(d->frame("frPMPos", 1)->top(), c.pos1Top);
    EXPECT_EQ(d->caption(), c.caption);
    EXPECT_EQ(d->label("lbLevUnit")->caption(), c.levelUnit);
    for (const QString& n : c.enabled) EXPECT_TRUE(control(*d, n)->enabled()) << n.toStdString();
    for (const QString& n : c.disabled) EXPECT_FALSE(control(*d, n)->enabled()) << n.toStdString();
    // The tab order is checked apart from the enabled state, because a box in a frame that was
    // moved out of the window must not catch the focus when the operator tabs through the dialog.
    for (const QString& n : c.tabIn) EXPECT_TRUE(InstrsPropsUi::tabStop(control(*d, n))) << n.toStdString();
    for (const QString& n : c.tabOut) EXPECT_FALSE(InstrsPropsUi::tabStop(control(*d, n))) << n.toStdString();
    for (const QString& n : c.hidden) EXPECT_FALSE(control(*d, n)->visible()) << n.toStdString();
    saveScreenshot(d, QStringLiteral("instrument-dialog-%1").arg(c.name));
}

// The boxes of the frequency and level frames. They are in the tab order for generators and in
// power meter cases, where the Probe boxes are out; for a field meter the two groups change
// places.
const QStringList FreqLevel{"tbLFreq", "tbHFreq", "tbLLev", "tbHLev"};
const QStringList Probe{"tbProbeName", "tbLFreqProbe", "tbHFreqProbe", "tbLLevProbe", "tbHLevProbe"};

// The values follow the field order of LayoutCase. For power meters the application decides which
// serial number boxes are open: one channel opens tbSN(1) when radiated but tbSN(0) when
// automotive, and two channels open tbSN(1) and tbSN(2) in both. Conducted meters with one or two
// channels use the other position frame, so frPMPos(1) sits at 1530 and frPMPos(0) at -1530; two
// channels open tbSN(3) and tbSN(6) there, one channel hides them and offers the options. With
// three channels the conducted layout equals the automotive one.
INSTANTIATE_TEST_SUITE_P(instrdialogs, LayoutTest,
                         ::testing::Values(LayoutCase{"Generator",
                                                      0,
                                                      0,
                                                      0,
                                                      4585,
                                                      3610,
                                                      1875,
                                                      2685,
                                                      10000,
                                                      -1530,
                                                      -1530,
                                                      "Fendra - add Generator",
                                                      "dBm",
                                                      {"tbSerialNumber"},
                                                      {"tbSOT"},
                                                      QStringList{"tbSerialNumber"} + FreqLevel,
                                                      Probe + QStringList{"tbSN(0)", "tbSN(1)", "tbSN(2)"},
                                                      {}},
                                           LayoutCase{"FieldMeter",
                                                      2,
                                                      2,
                                                      0,
                                                      5800,
                                                      4870,
                                                      11875,
                                                      12685,
                                                      1875,
                                                      -1530,
                                                      -1530,
                                                      "Fendra - add Field Meter",
                                                      "V/m",
                                                      {"tbProbeName"},
                                                      {"tbSOT", "lbSOT(0)", "lbSOT(1)"},
                                                      QStringList{"tbSerialNumber"} + Probe,
                                                      FreqLevel + QStringList{"tbSN(0)"},
                                                      {}},
                                           LayoutCase{"PowerMeterRadiatedOneChannel",
                                                      1,
                                                      0,
                                                      1,
                                                      5335,
                                                      4390,
                                                      2700,
                                                      3500,
                                                      10000,
                                                      1530,
                                                      -1530,
                                                      "Fendra - add Power Meter",
                                                      "dBm",
                                                      {"tbSN(1)", "lbPos(1)"},
                                                      {"tbSN(0)", "lbPos(0)", "tbSN(2)", "lbPos(2)"},
                                                      QStringList{"tbSN(1)"} + FreqLevel,
                                                      QStringList{"tbSN(0)", "tbSN(2)", "tbSerialNumber"} + Probe,
                                                      {}},
                                           LayoutCase{"PowerMeterAutomotiveOneChannel",
                                                      1,
                                                      2,
                                                      1,
                                                      5335,
                                                      4390,
                                                      2700,
                                                      3500,
                                                      10000,
                                                      1530,
                                                      -1530,
                                                      "Fendra - add Power Meter",
                                                      "dBm",
                                                      {"tbSN(0)", "lbPos(0)"},
                                                      {"tbSN(1)", "lbPos(1)", "tbSN(2)", "lbPos(2)"},
                                                      {"tbSN(0)"},
                                                      {"tbSN(1)", "tbSN(2)"},
                                                      {}},
                                           LayoutCase{"PowerMeterConductedOneChannel",
                                                      1,
                                                      1,
                                                      1,
                                                      5685,
                                                      4690,
                                                      3000,
                                                      3800,
                                                      10000,
                                                      -1530,
                                                      1530,
                                                      "Fendra - add Power Meter",
                                                      "dBm",
                                                      {"optSN(0)", "optSN(1)"},
                                                      {"tbSN(3)", "lbPos(3)", "tbSN(6)", "lbPos(6)"},
                                                      FreqLevel,
                                                      {"tbSN(3)", "tbSN(4)", "tbSN(5)", "tbSN(6)"},
                                                      {"tbSN(3)", "lbPos(3)", "tbSN(6)", "lbPos(6)"}},
                                           LayoutCase{"PowerMeterRadiatedTwoChannels",
                                                      1,
                                                      0,
                                                      2,
                                                      5385,
                                                      4390,
                                                      2700,
                                                      3500,
                                                      10000,
                                                      1530,
                                                      -1530,
                                                      "Fendra - add Power Meter",
                                                      "dBm",
                                                      {"tbSN(1)", "tbSN(2)", "lbPos(2)"},
                                                      {"tbSN(0)", "lbPos(0)"},
                                                      {"tbSN(1)", "tbSN(2)"},
                                                      {"tbSN(0)"},
                                                      {}},
                                           LayoutCase{"PowerMeterAutomotiveTwoChannels",
                                                      1,
                                                      2,
                                                      2,
                                                      5385,
                                                      4390,
                                                      2700,
                                                      3500,
                                                      10000,
                                                      1530,
                                                      -1530,
                                                      "Fendra - add Power Meter",
                                                      "dBm",
                                                      {"tbSN(1)", "tbSN(2)"},
                                                      {"tbSN(0)"},
                                                      {"tbSN(1)", "tbSN(2)"},
                                                      {"tbSN(0)"},
                                                      {}},
                                           LayoutCase{"PowerMeterConductedTwoChannels",
                                                      1,
                                                      1,
                                                      2,
                                                      5685,
                                                      4690,
                                                      3000,
                                                      3800,
                                                      10000,
                                                      -1530,
                                                      1530,
                                                      "Fendra - add Power Meter",
                                                      "dBm",
                                                      {"tbSN(3)", "lbPos(3)", "tbSN(6)", "lbPos(6)"},
                                                      {},
                                                      FreqLevel,
                                                      {"tbSN(3)", "tbSN(6)"},
                                                      {}},
                                           LayoutCase{"PowerMeterThreeChannels",
                                                      1,
                                                      2,
                                                      3,
                                                      5385,
                                                      4390,
                                                      2700,
                                                      3500,
                                                      10000,
                                                      1530,
                                                      -1530,
                                                      "Fendra - add Power Meter",
                                                      "dBm",
                                                      {"tbSN(0)", "tbSN(1)", "tbSN(2)", "lbPos(0)"},
                                                      {},
                                                      {"tbSN(0)", "tbSN(1)", "tbSN(2)"},
                                                      {},
                                                      {}},
                                           LayoutCase{"PowerMeterThreeChannelsConducted",
                                                      1,
                                                      1,
                                                      3,
                                                      5385,
                                                      4390,
                                                      2700,
                                                      3500,
                                                      10000,
                                                      1530,
                                                      -1530,
                                                      "Fendra - add Power Meter",
                                                      "dBm",
                                                      {"tbSN(0)", "tbSN(1)", "tbSN(2)"},
                                                      {},
                                                      {"tbSN(0)"},
                                                      {},
                                                      {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two options each stand for one configuration: option index i gives configuration i + 1 and
// opens box tbSN(4 + i). Clicking option 1 therefore yields configuration 2 and tbSN(5), clicking
// option 0 yields configuration 1 and tbSN(4).
TEST_F(DialogTest, instrdialogs_ConductedOneChannelConfigurationsSwitchTheirBoxes) {
    HostWindow host(model::App::Conducted);
    InstrsPropsUi* d = showInstrsPropsUi();
    d->initUi(&host, 1, 1, true, 1);
    d->option("optSN", 1)->operatorClick();
    EXPECT_TRUE(d->option("optSN", 1)->value());
    EXPECT_FALSE(d->option("optSN", 0)->value());
    EXPECT_EQ(d->dlgPMConfig(), 2);
    EXPECT_TRUE(d->textBox("tbSN", 5)->enabled());
    EXPECT_FALSE(d->textBox("tbSN", 4)->enabled());
    // tbSN(3) belongs to the two-channel conducted layout, so it has to stay hidden whichever
    // option is chosen.
    EXPECT_FALSE(d->textBox("tbSN", 3)->visible());
    // Switching back shows that a click also undoes the other configuration: tbSN(5), opened by
    // the first click, must be closed again.
    d->option("optSN", 0)->operatorClick();
    EXPECT_FALSE(d->option("optSN", 1)->value());
    EXPECT_EQ(d->dlgPMConfig(), 1);
    EXPECT_TRUE(d->textBox("tbSN", 4)->enabled());
    EXPECT_TRUE(d->label("lbPos", 4)->enabled());
    EXPECT_FALSE(d->textBox("tbSN", 5)->enabled());
    saveScreenshot(d, "instrument-dialog-PowerMeterConductedConfiguration1");
}

// ---- the driver list -----------------------------------------------------------------------------

struct ListCase {
    const char* name;
    int kind;
    QStringList files;  // a name ending in "*" is an executable program, the others plain files
    // The expected list in order: upper case, sorted, and without the extension.
    QStringList entries;
    // An index into entries, or -1 when no entry is to be selected.
    int selected;
    QString queried;  // the file a query started ("" none)
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// QueryTest supplies the host window, the temporary driver files and the record of started
// programs, so a query can be observed through what it would have run.
class DriverListTest : public QueryTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(DriverListTest, ListsDriversAndPreselectsTheEntryBeforeTheStub) {
    const ListCase& c = GetParam();
    // Indexed by the instrument kind, so the order must match the kind numbers 0, 1 and 2.
    const QString folders[] = {"Generators", "Power Meters", "Field Meters"};
    // A copy on purpose, since the marker is cut off the name below while the parameter is const.
    for (QString f : c.files) {
        const bool program = f.endsWith('*');
        if (program) f.chop(1);
        putFile(folders[c.kind] + "/" + f, "x");
        // setPermissions replaces the whole set, so the file ends up readable and executable for
        // its owner. The execute bit is what tells a program without an extension, such as "ZGen",
        // from a plain file such as "notes", which must not be listed.
        if (program) QFile::setPermissions(path(folders[c.kind] + "/" + f), QFile::ReadOwner | QFile::ExeOwner);
    }
    InstrsPropsUi* d = showInstrsPropsUi();
    // The driver files are in place before the dialog is opened and set up, because the list is
    // expected to be complete as soon as initUi returns.
    d->initUi(host.get(), c.kind, 1);
    EXPECT_EQ(d->combo("cbDriverName")->items(), c.entries);
    EXPECT_EQ(d->combo("cbDriverName")->listIndex(), c.selected);
    if (c.queried.isEmpty()) {
        EXPECT_TRUE(started.empty());
    } else {
        // Stops the test unless exactly one program was started, since the next line reads the
        // first record.
        ASSERT_EQ(started.size(), 1u);
        // Compares the name as it is on disk. The list shows "AGEN" but the program to start is
        // "AGen.exe", so the entry has to be led back to its file, which matters where file names
        // are case-sensitive.
        EXPECT_EQ(QFileInfo(started[0].program).fileName(), c.queried);
    }
    // Holds in the cases with a started query too: starting one does not by itself make the bus
    // good.
    EXPECT_FALSE(d->busOk());
}

// The selection is the index of the last stub entry minus one. With A, B, STUBM42 the stub is at
// 2, so B at 1 is selected and queried. A stub at 0 gives -1, and so does a list without one. With
// stubs at 2 and 3 the last counts, so entry 2 is queried although it is a stub itself.
// "X.EXE.BAK" is listed because ".EXE" occurs inside the name, and loses its last four characters
// to become "X.EXE".
INSTANTIATE_TEST_SUITE_P(
    instrdialogs, DriverListTest,
    ::testing::Values(ListCase{"EntryBeforeTheStubIsQueried",
                               1,
                               {"A.EXE", "B.EXE", "STUBM42.EXE", "readme.txt"},
                               {"A", "B", "STUBM42"},
                               1,
                               "B.EXE"},
                      ListCase{"StubFirstSelectsNothing", 1, {"STUBM42.EXE", "Z.EXE"}, {"STUBM42", "Z"}, -1, ""},
                      ListCase{"NoStubSelectsNothing", 0, {"TarvoQ51*", "TarvoQ53*"}, {"TARVOQ51", "TARVOQ53"}, -1, ""},
                      ListCase{"ExeInsideTheName", 1, {"X.EXE.BAK"}, {"X.EXE"}, -1, ""},
                      ListCase{"ProgramsWithoutExtensionAndNotes",
                               0,
                               {"AGen.exe", "notes", "stubq53.exe", "ZGen*"},
                               {"AGEN", "STUBQ53", "ZGEN"},
                               0,
                               "AGen.exe"},
                      ListCase{"LastOfTwoStubsCounts",
                               2,
                               {"A.EXE", "STUBHX750.EXE", "B.EXE", "STUBHX750B.EXE"},
                               {"A", "B", "STUBHX750", "STUBHX750B"},
                               2,
                               "STUBHX750.EXE"},
                      ListCase{"NoFolderNoList", 1, {}, {}, -1, ""},
                      // a lab's link in capitals beside the program it names: one name to the program
                      ListCase{"NamesThatDifferInCaseOnlyListedOnce",
                               0,
                               {"TarvoQ51*", "TarvoScpiGen*", "TARVOSCPIGEN*", "b.exe", "B.EXE"},
                               {"B", "TARVOQ51", "TARVOSCPIGEN"},
                               -1,
                               ""}),
    [](const auto& info) { return std::string(info.param.name); });

// PMDUAL sorts before STUBM42, so the stub at index 1 preselects entry 0. No channel count is
// passed; the two-channel layout has to follow from the preselected driver.
TEST_F(QueryTest, instrdialogs_DualDriverBeforeTheStubGivesTheTwoChannelLayout) {
    putFile("Power Meters/PMDUAL.EXE", "x");
    putFile("Power Meters/STUBM42.EXE", "x");
    InstrsPropsUi* d = showInstrsPropsUi();
    d->initUi(host.get(), 1, 0);
    EXPECT_EQ(d->combo("cbDriverName")->text(), "PMDUAL");
    // The layout below is already that of two channels although the bus has not been confirmed, so
    // it does not wait for a driver's answer.
    EXPECT_FALSE(d->busOk());
    // The same height and open boxes as the radiated two-channel case of the layout table.
    EXPECT_NEAR(d->heightTwips(), 5385, OnePixel);
    EXPECT_TRUE(d->textBox("tbSN", 1)->enabled());
    EXPECT_TRUE(d->textBox("tbSN", 2)->enabled());
    EXPECT_FALSE(d->textBox("tbSN", 0)->enabled());
}

// ---- opening to change an instrument -------------------------------------------------------------

model::InstrumentPtr meter(const QString& name, const QString& driver, const QString& serial, const QString& position,
                           qint16 config) {
    // The arguments are positional and the upper limit comes before the lower: 18000 and 10 are
    // the frequencies, 20 and -60 the levels, as the expected texts of the modify cases show. The
    // name is passed twice, second and last.
    return model::PowerMeters().Add("power meter", name, driver, "RS232", 0, 3, 18000, 10, 20, -60, nullptr, "Ostrel",
                                    "", serial, position, 0, config, name);
}

model::InstrumentPtr fieldMeter(const QString& name, const QString& driver, qint16 switchOff) {
    // Takes the same argument order as the power meter, with the switch-off time in seconds just
    // before the configuration. The limits are floats: 0.08f has to appear as "0.08", so it must
    // not be written out with the digits of a double, which would give 0.0799999982.
    return model::FieldMeters().Add("field meter", name, driver, "RS232", 0, 2, 1000, 0.08f, 200, 0.5f, nullptr,
                                    "Ostrel", "EP 601", "FM7", "", switchOff, 0, name);
}

struct ModifyCase {
    const char* name;
    int app;
    // A function and not a finished instrument, so that the instrument is created inside the
    // running test, after the fixture has been set up, and not while the table is built.
    std::function<model::InstrumentPtr()> make;
    int kind;
    std::vector<std::pair<QString, QString>> texts;  // control -> text afterwards
    // chosen and notChosen name option buttons, checked by their value; the other two lists are
    // about the enabled state.
    QStringList enabled, disabled, chosen, notChosen;
};

void PrintTo(const ModifyCase& c, std::ostream* os) { *os << c.name; }

class ModifyTest : public QueryTest, public ::testing::WithParamInterface<ModifyCase> {};

TEST_P(ModifyTest, ShowsTheStoredValuesWithoutAQuery) {
    const ModifyCase& c = GetParam();
    // Under the rule of the driver list, ANY stands right before the stub and would be selected
    // and queried if the dialog were opened to add an instrument. The check for no started program
    // therefore proves something.
    putFile("Power Meters/ANY.EXE", "x");  // a list whose selection would query
    putFile("Power Meters/STUBM42.EXE", "x");
    putFile("Field Meters/ANY.EXE", "x");
    putFile("Field Meters/STUBHX750.EXE", "x");
    const model::InstrumentPtr instr = c.make();
    InstrsPropsUi* d = showInstrsPropsUi();
    // The argument order differs from initUi: the instrument comes before the application.
    d->initModUi(host.get(), c.kind, instr, c.app);
    EXPECT_TRUE(started.empty()) << "opening to change asks no driver";
    EXPECT_TRUE(d->editMode());
    // The name box is locked while an instrument is being changed, and origName keeps the stored
    // name.
    EXPECT_TRUE(d->textBox("tbInstrName")->locked());
    EXPECT_EQ(d->origName(), instr->InstrName);
    EXPECT_TRUE(d->caption().contains("add"));
    // Read through the Qt property, so that text boxes and the driver combo box can share one list
    // of expected texts.
    for (const auto& [name, text] : c.texts)
        EXPECT_EQ(control(*d, name)->property("Text").toString(), text) << name.toStdString();
    for (const QString& n : c.enabled) EXPECT_TRUE(control(*d, n)->enabled()) << n.toStdString();
    for (const QString& n : c.disabled) EXPECT_FALSE(control(*d, n)->enabled()) << n.toStdString();
    for (const QString& n : c.chosen) EXPECT_TRUE(control(*d, n)->property("Value").toBool()) << n.toStdString();
    for (const QString& n : c.notChosen) EXPECT_FALSE(control(*d, n)->property("Value").toBool()) << n.toStdString();
}

// The serial text holds three words that pair up with the three position words, and NULL leaves
// its box empty. Radiated, they go to tbSN(0) to tbSN(2). Conducted with configuration 2, "NULL
// 1234 5678" puts 1234 in tbSN(5) and 5678 in tbSN(6). Switch-off times are stored in seconds and
// shown in minutes: 180 gives "3" and 10800 gives "180". A stored 0 leaves the design text "180",
// and so does a driver outside the HX7 family, where 600 seconds do not become "10". The driver
// name matches in either case, as "hx750" shows.
INSTANTIATE_TEST_SUITE_P(
    instrdialogs, ModifyTest,
    ::testing::Values(ModifyCase{"ConductedDualConfiguration2",
                                 1,
                                 [] { return meter("PM2", "PMDUAL", "NULL 1234 5678", "Null Forward Reverse", 2); },
                                 1,
                                 {{"tbSN(5)", "1234"},
                                  {"tbSN(6)", "5678"},
                                  {"tbSN(4)", ""},
                                  {"cbDriverName", "PMDUAL"},
                                  {"tbLFreq", "10"},
                                  {"tbHFreq", "18000"},
                                  {"tbLLev", "-60"},
                                  {"tbHLev", "20"}},
                                 {"tbSN(5)", "tbSN(6)"},  // the chosen configuration's boxes take the entries
                                 {"tbSN(4)", "tbSN(3)"},
                                 {"optSN(1)"},
                                 {"optSN(0)"}},
                      ModifyCase{"RadiatedForwardOnly",
                                 0,
                                 [] { return meter("PM1", "PM4410", "NULL 1234 NULL", "Null Forward Null", 0); },
                                 1,
                                 {{"tbSN(0)", ""}, {"tbSN(1)", "1234"}, {"tbSN(2)", ""}},
                                 {"tbSN(1)"},
                                 {"tbSN(0)", "tbSN(2)"},
                                 {},
                                 {}},
                      ModifyCase{"ConductedOneChannelClearsTheOptions",
                                 1,
                                 [] { return meter("PM3", "PM4410", "NULL 77 NULL", "Null Forward Null", 2); },
                                 1,
                                 {{"tbSN(5)", "77"}, {"tbSN(4)", ""}},
                                 {},
                                 {},
                                 {},
                                 {"optSN(0)", "optSN(1)"}},
                      ModifyCase{"ConductedMeterWithoutSerial",
                                 1,
                                 [] { return meter("PM4", "PMDUAL", "", "", 0); },
                                 1,
                                 {{"tbSN(4)", ""}, {"tbSN(3)", ""}, {"tbSN(5)", ""}},
                                 {},
                                 {},
                                 {},
                                 {"optSN(0)", "optSN(1)"}},
                      ModifyCase{"FieldMeterHx7ThreeMinutes",
                                 2,
                                 [] { return fieldMeter("FM1", "HX750", 180); },
                                 2,
                                 {{"tbSOT", "3"},
                                  {"tbLFreqProbe", "0.08"},
                                  {"tbHLevProbe", "200"},
                                  {"tbProbeName", "EP 601"},
                                  {"tbSerialNumber", "FM7"},
                                  {"tbLFreq", ""}},
                                 {"tbSOT", "lbSOT(0)", "lbSOT(1)"},
                                 {},
                                 {},
                                 {}},
                      ModifyCase{"FieldMeterHx7ThreeHours",
                                 2,
                                 [] { return fieldMeter("FM2", "hx750", 10800); },
                                 2,
                                 {{"tbSOT", "180"}},
                                 {"tbSOT"},
                                 {},
                                 {},
                                 {}},
                      ModifyCase{"FieldMeterHx7WithoutTimeKeepsTheDesignText",
                                 2,
                                 [] { return fieldMeter("FM3", "HX750", 0); },
                                 2,
                                 {{"tbSOT", "180"}},
                                 {"tbSOT"},
                                 {},
                                 {},
                                 {}},
                      ModifyCase{"FieldMeterOtherDriverKeepsTheBoxDisabled",
                                 2,
                                 [] { return fieldMeter("FM4", "EMR20", 600); },
                                 2,
                                 {{"tbSOT", "180"}},
                                 {},
                                 {"tbSOT", "lbSOT(0)"},
                                 {},
                                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A null instrument is answered with a single message, and the dialog stays as if it had not been
// set up: not in edit mode, not ready and without a caller.
TEST_F(DialogTest, instrdialogs_ChangingWithoutAnInstrumentIsRefused) {
    HostWindow host;
    InstrsPropsUi* d = showInstrsPropsUi();
    d->initModUi(&host, 0, nullptr, 0);
    // Asserted first, because last() needs a recorded message box.
    ASSERT_EQ(boxes.count("MsgBox"), 1);
    EXPECT_EQ(boxes.last().text, "No instrument selected.");
    EXPECT_EQ(boxes.last().title, "Tarvo Fendra");
    EXPECT_EQ(boxes.last().icon, 0);
    EXPECT_FALSE(d->editMode());
    EXPECT_FALSE(d->dlgReady());
    EXPECT_EQ(d->callerForm(), nullptr);
}

// ---- entry rules ---------------------------------------------------------------------------------

TEST_F(DialogTest, instrdialogs_BusTypeEnablesItsAddressBoxesHoweverItChanges) {
    HostWindow host;
    InstrsPropsUi* d = showInstrsPropsUi();
    d->initUi(&host, 0, 0);
    struct Case {
        QString bus;
        bool com, addr;
    };
    // RS232 needs only the port, GPIB only the address, RS485 both and USB neither. The comparison
    // is exact, so "rs232" in small letters counts as an unknown bus and closes both boxes.
    const Case cases[] = {{"RS232", true, false}, {"RS485", true, true}, {"GPIB", false, true},
                          {"USB", false, false},  {"", false, false},    {"rs232", false, false}};
    forms::ComboBox* bus = d->combo("cbBusType");
    for (const Case& c : cases) {
        bus->setText(c.bus);  // typed or set by code
        EXPECT_EQ(d->textBox("tbComPAddr")->enabled(), c.com) << c.bus.toStdString();
        EXPECT_EQ(d->label("lbComPAddr")->enabled(), c.com) << c.bus.toStdString();
        EXPECT_EQ(d->textBox("tbBusAddr")->enabled(), c.addr) << c.bus.toStdString();
        EXPECT_EQ(d->label("lbBusAddr")->enabled(), c.addr) << c.bus.toStdString();
    }
    // The last case above left both boxes disabled, so an enabled address box can only come from
    // this selection. Selecting USB afterwards must close what RS485 opened.
    bus->operatorSelect(2);  // "RS485" picked from the list
    EXPECT_TRUE(d->textBox("tbBusAddr")->enabled());
    bus->operatorSelect(0);  // "USB"
    EXPECT_FALSE(d->textBox("tbComPAddr")->enabled());
}

TEST_F(DialogTest, instrdialogs_LeavingTheComPortAndSwitchOffBoxes) {
    HostWindow host;
    InstrsPropsUi* d = showInstrsPropsUi();
    d->initUi(&host, 2, 0);
    struct Case {
        const char* box;
        QString typed;
        QString message;  // "" none
        // The text expected in the box after it has been left, whether or not a message was shown.
        QString after;
    };
    // The two boxes treat a refused entry differently: the port is replaced by "1", while the
    // switch-off time keeps what was typed. The limits 3 and 180 are themselves allowed, and a
    // decimal comma counts: "180,5" is read as 180.5 and refused, not cut to 180.
    const Case cases[] = {
        {"tbComPAddr", "14", "", "14"},
        {"tbComPAddr", "15", "Comm port number must be below 15.", "1"},
        {"tbComPAddr", "abc", "Comm port number must be below 15.", "1"},
        {"tbComPAddr", "", "Comm port number must be below 15.", "1"},
        {"tbSOT", "2", "The switch Off Time mast be from 3 to 180 minutes.", "2"},
        {"tbSOT", "3", "", "3"},
        {"tbSOT", "180", "", "180"},
        {"tbSOT", "180,5", "The switch Off Time mast be from 3 to 180 minutes.", "180,5"},
        {"tbSOT", "2,5", "The switch Off Time mast be from 3 to 180 minutes.", "2,5"},
    };
    for (const Case& c : cases) {
        forms::TextBox* box = d->textBox(c.box);
        // The field meter layout disables the switch-off box until a matching driver is chosen, so
        // it is opened by hand to be typed in.
        box->setEnabled(true);
        // Puts the focus elsewhere first. Otherwise the focus check at the end could pass merely
        // because the box had never lost it.
        d->textBox("tbInstrName")->setFocus();
        box->operatorType(c.typed);
        // Cleared after typing, so that only messages caused by leaving the box are counted.
        boxes.clearRecords();
        // The event is fired directly and no real focus change takes place, so each case runs the
        // check exactly once.
        box->fire(Event::LostFocus);
        EXPECT_EQ(boxes.count(), c.message.isEmpty() ? 0 : 1) << c.box << " " << c.typed.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(boxes.last().text, c.message);
            EXPECT_EQ(boxes.last().icon, vbExclamation);
        }
        EXPECT_EQ(box->text(), c.after) << c.box << " " << c.typed.toStdString();
        if (QString(c.box) == "tbSOT" && !c.message.isEmpty()) {
            // Asks the window for its focus child, which works even if the window is not active.
            EXPECT_EQ(d->focusWidget(), box->widget()) << "the focus goes back to the switch-off box";
        }
    }
}

// The operator tabs away from a refused switch-off time: one message, and the focus back in the box
// without a second round of checks.
TEST_F(DialogTest, instrdialogs_LeavingARefusedSwitchOffTimeByTheFocus) {
    HostWindow host;
    InstrsPropsUi* d = showInstrsPropsUi();
    d->initUi(&host, 2, 0);
    // QApplication::focusWidget and real focus events depend on an active window, so this must
    // come before the focus is moved.
    QApplication::setActiveWindow(d);
    forms::TextBox* sot = d->textBox("tbSOT");
    // A disabled widget cannot take the focus.
    sot->setEnabled(true);
    sot->widget()->setFocus();
    sot->operatorType("2");
    // A real focus change, unlike the fired event of the previous test. Handing the focus back
    // makes tbProbeName lose it in turn, and that must not start another check.
    d->textBox("tbProbeName")->widget()->setFocus();
    // Gives a focus change that was put off to the event loop the time to happen, along with any
    // second message it might cause.
    QApplication::processEvents();
    ASSERT_EQ(boxes.count("MsgBox"), 1);
    EXPECT_EQ(boxes.last().text, "The switch Off Time mast be from 3 to 180 minutes.");
    EXPECT_EQ(QApplication::focusWidget(), sot->widget());
}

TEST_F(DialogTest, instrdialogs_TypedSerialNumbersAreUpperCased) {
    HostWindow host(model::App::Conducted);
    InstrsPropsUi* d = showInstrsPropsUi();
    // Conducted with two channels; the click on option 0 below opens tbSN(4) for typing.
    d->initUi(&host, 1, 1, true, 2);
    d->option("optSN", 0)->operatorClick();
    d->textBox("tbSN", 4)->operatorType("ab12");
    // Upper case at once, with no LostFocus fired, whereas tbSerialNumber is checked after it has
    // been left.
    EXPECT_EQ(d->textBox("tbSN", 4)->text(), "AB12");
    // The same window is set up again as a generator, which needs no new dialog and brings
    // tbSerialNumber into use.
    d->initUi(&host, 0, 1, true, 0);
    d->textBox("tbSerialNumber")->operatorType("sn-9x");
    d->textBox("tbSerialNumber")->fire(Event::LostFocus);
    EXPECT_EQ(d->textBox("tbSerialNumber")->text(), "SN-9X");
}

// Minutes as text become seconds in a qint16. "0.025" gives 1.5 and is rounded to 2; "546" gives
// 32760 and still fits; "547" would give 32820, so the result is held at 32767 and fits turns
// false. Text without a number gives 0 and counts as fitting, and "30 min" is read up to the
// blank.
TEST_F(DialogTest, instrdialogs_CalcSwitchOFFTime) {
    struct Case {
        QString text;
        qint16 seconds;
        bool fits;
    };
    const Case cases[] = {{"3", 180, true},     {"180", 10800, true},  {"2.5", 150, true},
                          {"2,5", 150, true},   {"0.025", 2, true},    {"abc", 0, true},
                          {"546", 32760, true}, {"547", 32767, false}, {"30 min", 1800, true}};
    for (const Case& c : cases) {
        // Starts with the opposite of the expected value, so the check fails if the function
        // leaves the flag unwritten.
        bool fits = !c.fits;
        EXPECT_EQ(InstrsPropsUi::CalcSwitchOFFTime(c.text, &fits), c.seconds) << c.text.toStdString();
        EXPECT_EQ(fits, c.fits) << c.text.toStdString();
    }
}

// The stored correction is added to the design width: 5400 + 140 = 5540. Added on each of the
// three activations it would give 5820, far outside the tolerance of 15, and a missing correction
// would show just as clearly.
TEST_F(DialogTest, instrdialogs_OneWindowWhoseWidthIsCorrectedOncePerOpening) {
    // Set before the dialog is first shown, so that the correction is known whenever the width is
    // worked out.
    store().FormWidthCorrection = 140;
    HostWindow host;
    InstrsPropsUi* d = showInstrsPropsUi();
    EXPECT_EQ(showInstrsPropsUi(), d);  // opened again while open: the same window
    d->initUi(&host, 0, 0);
    for (int i = 0; i < 3; ++i) d->activate();
    EXPECT_NEAR(d->widthTwips(), 5540, OnePixel);
    d->button("cmdClose")->operatorClick();
    // The window is still read after it was closed, so closing must not delete it at once.
    EXPECT_TRUE(d->closed());
    EXPECT_FALSE(d->editMode());

    InstrsPropsUi* again = showInstrsPropsUi();
    // Activated both before and after initUi this time: the correction must be applied once
    // whichever comes first, and must neither be lost nor pile up on that of the earlier opening.
    again->activate();
    again->initUi(&host, 0, 0);
    again->activate();
    EXPECT_NEAR(again->widthTwips(), 5540, OnePixel);
    EXPECT_FALSE(again->editMode());
    // A new opening starts without a serial number and outside edit mode, with nothing carried
    // over.
    EXPECT_TRUE(again->textBox("tbSerialNumber")->text().isEmpty());
}

}  // namespace
