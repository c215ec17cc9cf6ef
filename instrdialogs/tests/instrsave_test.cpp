// Save of the instrument properties dialog on a host main window: the refusals (the dialog stays open
// and nothing is stored or written), the stored instruments with their list file and the caller's
// refilled grid, changes in place, and the failures of the list file and the call-back.
#include "instrdialogs/devcpprops.h"
#include "instrdialogs/instrsprops.h"
#include "instrdialogs/tests/dialogtest.h"
#include "instrdialogs/tests/hostwindow.h"
#include "model/instrumentlist.h"
#include "platform/files/textcodec.h"

using namespace tarvo;
using namespace tarvo::instrdialogs;
using namespace tarvo::instrdialogs::testing;
using model::App;

namespace {

// Drives the properties dialogs as an operator would, with a HostWindow as caller, and checks what
// a click on cmdSave does. A test opens a dialog, fills its boxes, clicks and then looks at the
// recorded message boxes, the global model collections, the list file and the host's record of
// call-backs. A refused save leaves collections, file and caller untouched; an accepted one stores
// the instrument, writes the list, calls the caller back by method name and closes. ListFiles is
// indexed by the app number: 0 radiated, 1 conducted, 2 automotive.
const char* const ListFiles[] = {"Var/RadInstrumentsData.asc", "Var/CondInstrumentsData.asc",
                                 "Var/AutoInstrumentsData.asc"};

// The dialog opened to add an instrument of `kind` with the driver `driver`, named NEW1.
InstrsPropsUi* openToAdd(HostWindow& host, int kind, int app, const QString& driver) {
    InstrsPropsUi* d = showInstrsPropsUi();
    // The last argument is the channel count, which comes from the driver name and matters for
    // power meters (kind 1). initUi prepares the boxes, so driver and name are entered after it.
    d->initUi(&host, kind, app, true, kind == 1 ? InstrsPropsUi::channelsOf(driver) : 0);
    d->combo("cbDriverName")->setText(driver);
    // operatorType replaces the whole text, which lets a test type another name over this one.
    d->textBox("tbInstrName")->operatorType("New1");
    return d;
}

// Index -1 addresses a box that is not part of a control array. The box is enabled by force, so a
// case can fill it in whatever state the dialog left it for the current kind and driver.
void type(InstrsPropsUi& d, const QString& box, int index, const QString& text) {
    forms::TextBox* b = d.textBox(box, index);
    b->setEnabled(true);
    b->operatorType(text);
}

// One modulation is attached so that a change which swapped the collection for an empty one would
// show. Limits are passed upper before lower: 1000, 0.009 and 10, -107.
model::InstrumentPtr addGenerator(const QString& name) {
    auto mods = std::make_shared<model::ModCollection>();
    mods->Add("AM 1kHz", "AM", 1000, "INT", "AM 1kHz");
    return model::Generators().Add("generator", name, "TARVOQ51", "RS232", 0, 2, 1000, 0.009f, 10, -107, mods, "Ostrel",
                                   "", "S1", "", 0, 0, name);
}

// ---- refusals ------------------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    int kind, app;
    QString driver;
    // Runs on a dialog that already has its driver and the name New1, so a case enters just what
    // leads to its refusal.
    std::function<void(InstrsPropsUi&)> fill;
    QString message, title;
    int icon;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public DialogTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, StopsWithItsMessageAndStoresNothing) {
    const RefusalCase& c = GetParam();
    // The TakenNameInAnotherCase row collides with this generator.
    addGenerator("GEN1");
    HostWindow host(App(c.app));
    InstrsPropsUi* d = openToAdd(host, c.kind, c.app, c.driver);
    c.fill(*d);
    // The count is taken and the message records are cleared right before the click, so one box
    // and an unchanged count can be put down to Save and not to opening or filling the dialog.
    const int before = model::instruments().collection(model::InstrKind(c.kind)).Count();
    boxes.clearRecords();

    d->button("cmdSave")->operatorClick();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, c.message);
    EXPECT_EQ(boxes.last().title, c.title);
    EXPECT_EQ(boxes.last().icon, c.icon);
    EXPECT_FALSE(d->closed()) << "the dialog stays open";
    EXPECT_EQ(model::instruments().collection(model::InstrKind(c.kind)).Count(), before);
    EXPECT_FALSE(QFile::exists(path(ListFiles[c.app])));
    EXPECT_TRUE(host.calls.isEmpty());
}

const QString AllBoxes = "All the S/N text boxs enabled must be typed.";

// Two rows turn on 16-bit limits. Address 40000 is above 32767, and 600 minutes are 600 * 60 =
// 36000 seconds, also above it, yet the time is answered with the ordinary message about 3 to 180
// minutes. The meter rows test two rules: the driver's channel count must suit the module, and the
// serial boxes of the channels in use must be filled.
INSTANTIATE_TEST_SUITE_P(
    instrdialogs, RefusalTest,
    ::testing::Values(
        RefusalCase{"EmptyName", 0, 0, "TARVOQ51", [](InstrsPropsUi& d) { d.textBox("tbInstrName")->setText(""); },
                    "Instrument name must be typed.", "Tarvo Fendra", vbExclamation},
        RefusalCase{"TakenNameInAnotherCase", 0, 0, "TARVOQ51",
                    [](InstrsPropsUi& d) { d.textBox("tbInstrName")->setText("gen1"); }, "gen1 already present.",
                    "Tarvo Fendra", vbInformation},
        RefusalCase{"RadiatedThreeChannelMeter", 1, 0, "PMTER",
                    [](InstrsPropsUi& d) {
                        // Filling the three serial boxes leaves the driver's channel count as the
                        // one reason for the refusal.
                        for (int i = 0; i < 3; ++i) type(d, "tbSN", i, "1");
                    },
                    "In this Module is possible to use Driver for one or two Power Meters.", "TARVO FENDRA - RADIATED",
                    vbExclamation},
        RefusalCase{"AutomotiveOneChannelMeter", 1, 2, "pm4410", [](InstrsPropsUi& d) { type(d, "tbSN", 0, "1"); },
                    "In this Module is possible to use Driver for two or tree Power Meter.", "TARVO FENDRA - RADIATED",
                    vbExclamation},
        RefusalCase{"AutomotiveThreeChannelsBlankReverse", 1, 2, "PMTER",
                    [](InstrsPropsUi& d) {
                        type(d, "tbSN", 0, "1");
                        type(d, "tbSN", 1, "2");
                        // Blanks alone count as nothing typed in a serial box, although a single
                        // blank is accepted as an instrument name in the stored cases.
                        type(d, "tbSN", 2, "   ");
                    },
                    AllBoxes, "Tarvo Fendra", vbExclamation},
        RefusalCase{"RadiatedTwoChannelsMissingReverse", 1, 0, "PMDUAL",
                    [](InstrsPropsUi& d) { type(d, "tbSN", 1, "2"); }, AllBoxes, "Tarvo Fendra", vbExclamation},
        RefusalCase{"RadiatedOneChannelEmptyForward", 1, 0, "PM4410", [](InstrsPropsUi&) {},
                    "The S/N text box  enabled must be typed.", "Tarvo Fendra", vbExclamation},
        RefusalCase{"ConductedConfiguration2MissingReverse", 1, 1, "PMDUAL",
                    [](InstrsPropsUi& d) {
                        // Option index 1 selects configuration 2, whose forward and reverse serial
                        // numbers are in boxes 5 and 6. Box 6 stays empty, and the message names
                        // the configuration in front of the usual text.
                        d.option("optSN", 1)->operatorClick();
                        type(d, "tbSN", 5, "A1");
                    },
                    "Configuration 2\r\n" + AllBoxes, "Tarvo Fendra", vbExclamation},
        RefusalCase{"ConductedConfiguration1MissingMonitor", 1, 1, "PM4410",
                    [](InstrsPropsUi& d) { d.option("optSN", 0)->operatorClick(); }, "Configuration 1\r\n" + AllBoxes,
                    "Tarvo Fendra", vbExclamation},
        RefusalCase{"BusAddressNotANumber", 0, 0, "TARVOQ51", [](InstrsPropsUi& d) { type(d, "tbBusAddr", -1, "1a"); },
                    "Bus Addrs must be a whole number from -32768 to 32767.", "Tarvo Fendra", vbExclamation},
        RefusalCase{"BusAddressOver16Bit", 0, 0, "TARVOQ51",
                    [](InstrsPropsUi& d) { type(d, "tbBusAddr", -1, "40000"); },
                    "Bus Addrs must be a whole number from -32768 to 32767.", "Tarvo Fendra", vbExclamation},
        RefusalCase{"ComPortNotANumber", 1, 2, "PMDUAL", [](InstrsPropsUi& d) { type(d, "tbComPAddr", -1, "COM2"); },
                    "Comm Port n must be a whole number from -32768 to 32767.", "Tarvo Fendra", vbExclamation},
        RefusalCase{"SwitchOffTimeOver16Bit", 2, 0, "HX750", [](InstrsPropsUi& d) { type(d, "tbSOT", -1, "600"); },
                    "The switch Off Time mast be from 3 to 180 minutes.", "Tarvo Fendra", vbExclamation},
        RefusalCase{"SwitchOffTimeNotANumber", 2, 0, "HX750", [](InstrsPropsUi& d) { type(d, "tbSOT", -1, "x"); },
                    "The switch Off Time mast be from 3 to 180 minutes.", "Tarvo Fendra", vbExclamation}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- stored instruments --------------------------------------------------------------------------

struct StoreCase {
    const char* name;
    int kind, app;
    QString driver;
    std::function<void(InstrsPropsUi&)> fill;
    // The name as stored, in upper case. The collection, the list file and the grid are searched
    // with it.
    QString key;
    std::function<void(const model::Instrument&)> check;
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class StoreTest : public DialogTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoreTest, StoresWritesTheListAndRefillsTheCallersGrid) {
    const StoreCase& c = GetParam();
    HostWindow host(App(c.app));
    InstrsPropsUi* d = openToAdd(host, c.kind, c.app, c.driver);
    c.fill(*d);
    d->button("cmdSave")->operatorClick();

    // googletest evaluates the streamed text just when the check fails, so last() is not asked for
    // a box when none was shown.
    EXPECT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
    EXPECT_TRUE(d->closed());
    const model::InstrumentPtr in = model::instruments().collection(model::InstrKind(c.kind)).Item(c.key);
    ASSERT_TRUE(in);
    c.check(*in);
    EXPECT_TRUE(fileText(ListFiles[c.app]).contains("<NAME>" + c.key));
    // Comparing the whole list proves a single call-back; a second refill or a call of
    // initDevCPGrid would fail here.
    EXPECT_EQ(host.calls, QStringList{"initComponentsGrid"});
    // The host refills its grid from the collections, so the name can be there just if the
    // instrument was stored before the call-back.
    EXPECT_TRUE(host.names(c.kind).contains(c.key));
}

// Boxes tbSN 0 to 2 hold monitor, forward and reverse when no conducted configuration is involved;
// boxes 4 to 6 hold the same channels within one. An unused channel is stored as NULL in the
// serial text and Null in the position, so the words keep their places and a channel can be found
// by its place.
INSTANTIATE_TEST_SUITE_P(instrdialogs, StoreTest,
                         ::testing::Values(StoreCase{"Generator", 0, 0, "TARVOQ51",
                                                     [](InstrsPropsUi& d) {
                                                         // The lower-case name and serial number must come
                                                         // back as GEN1 and SN-1, because adding stores both
                                                         // in upper case.
                                                         d.textBox("tbInstrName")->setText("gen1");
                                                         d.textBox("tbSerialNumber")->operatorType("sn-1");
                                                         d.combo("cbBusType")->setText("RS232");
                                                         d.textBox("tbComPAddr")->operatorType("3");
                                                         // The decimal comma is accepted; the check below
                                                         // expects 0.009.
                                                         d.textBox("tbLFreq")->operatorType("0,009");
                                                         d.textBox("tbHFreq")->operatorType("1000");
                                                     },
                                                     "GEN1",
                                                     [](const model::Instrument& in) {
                                                         EXPECT_EQ(in.InstrName, "GEN1");
                                                         EXPECT_EQ(in.InstrType, "generator");
                                                         EXPECT_EQ(in.serialNumber(), "SN-1");
                                                         EXPECT_EQ(in.Position, "");
                                                         EXPECT_EQ(in.SwitchOFFTime, 0);
                                                         EXPECT_EQ(in.PMConfig, 0);
                                                         EXPECT_EQ(in.BusType, "RS232");
                                                         EXPECT_EQ(in.ComPNum, 3);
                                                         EXPECT_FLOAT_EQ(in.FreqLLimit, 0.009f);
                                                         // This case does not enter a brand, so the value has
                                                         // to come from the dialog itself.
                                                         EXPECT_EQ(in.Brand, "Ostrel");
                                                         // A new generator gets an empty collection of
                                                         // modulations, not a null pointer.
                                                         ASSERT_TRUE(in.Modulations);
                                                         EXPECT_EQ(in.Modulations->Count(), 0);
                                                     }},
                                           StoreCase{"NameOfOneBlank", 0, 0, "TARVOQ51",
                                                     [](InstrsPropsUi& d) { d.textBox("tbInstrName")->setText(" "); },
                                                     " ",
                                                     [](const model::Instrument& in) { EXPECT_EQ(in.InstrName, " "); }},
                                           StoreCase{"RadiatedOneChannelForward", 1, 0, "PM4410",
                                                     [](InstrsPropsUi& d) { type(d, "tbSN", 1, "1234"); }, "NEW1",
                                                     [](const model::Instrument& in) {
                                                         // The single channel of a radiated meter is the
                                                         // forward one, so the number typed in box 1 becomes
                                                         // the middle word.
                                                         EXPECT_EQ(in.serialNumber(), "NULL 1234 NULL");
                                                         EXPECT_EQ(in.Position, "Null Forward Null");
                                                         EXPECT_EQ(in.PMConfig, 0);
                                                         EXPECT_EQ(in.SwitchOFFTime, 0);
                                                     }},
                                           StoreCase{"ConductedConfiguration2", 1, 1, "PMDUAL",
                                                     [](InstrsPropsUi& d) {
                                                         d.option("optSN", 1)->operatorClick();
                                                         type(d, "tbSN", 5, "a1");
                                                         type(d, "tbSN", 6, "B2");
                                                     },
                                                     "NEW1",
                                                     [](const model::Instrument& in) {
                                                         EXPECT_EQ(in.serialNumber(), "NULL A1 B2");
                                                         EXPECT_EQ(in.Position, "Null Forward Reverse");
                                                         // The stored configuration is the option index plus
                                                         // one: optSN 1 gives 2 and optSN 0 gives 1. A value
                                                         // of 0 means that no option was chosen.
                                                         EXPECT_EQ(in.PMConfig, 2);
                                                     }},
                                           StoreCase{"ConductedConfiguration1OneChannel", 1, 1, "PM4410",
                                                     [](InstrsPropsUi& d) {
                                                         d.option("optSN", 0)->operatorClick();
                                                         type(d, "tbSN", 4, "m9");
                                                     },
                                                     "NEW1",
                                                     [](const model::Instrument& in) {
                                                         EXPECT_EQ(in.serialNumber(), "M9 NULL NULL");
                                                         EXPECT_EQ(in.Position, "Monitor Null Null");
                                                         EXPECT_EQ(in.PMConfig, 1);
                                                     }},
                                           StoreCase{"ConductedWithoutConfigurationIsNotChecked", 1, 1, "PM4410",
                                                     [](InstrsPropsUi&) {}, "NEW1",
                                                     [](const model::Instrument& in) {
                                                         // Without a chosen option the empty serial boxes are
                                                         // accepted, and both texts are stored empty, not as
                                                         // three NULL words.
                                                         EXPECT_EQ(in.serialNumber(), "");
                                                         EXPECT_EQ(in.Position, "");
                                                         EXPECT_EQ(in.PMConfig, 0);
                                                     }},
                                           StoreCase{"ConductedThreeChannels", 1, 1, "PMTER",
                                                     [](InstrsPropsUi& d) {
                                                         for (int i = 0; i < 3; ++i)
                                                             type(d, "tbSN", i, QString::number(i + 1));
                                                     },
                                                     "NEW1",
                                                     [](const model::Instrument& in) {
                                                         EXPECT_EQ(in.serialNumber(), "1 2 3");
                                                         EXPECT_EQ(in.Position, "Monitor Forward Reverse");
                                                     }},
                                           StoreCase{"AutomotiveTwoChannels", 1, 2, "PMDUAL",
                                                     [](InstrsPropsUi& d) {
                                                         type(d, "tbSN", 1, "f");
                                                         type(d, "tbSN", 2, "r");
                                                     },
                                                     "NEW1",
                                                     [](const model::Instrument& in) {
                                                         EXPECT_EQ(in.serialNumber(), "NULL F R");
                                                         EXPECT_EQ(in.Position, "Null Forward Reverse");
                                                     }},
                                           StoreCase{"FieldMeterThirtyMinutes", 2, 2, "HX750",
                                                     [](InstrsPropsUi& d) {
                                                         // The box takes minutes and the instrument keeps
                                                         // seconds: 30 * 60 = 1800.
                                                         type(d, "tbSOT", -1, "30");
                                                         d.textBox("tbProbeName")->operatorType("EP 601");
                                                         d.textBox("tbLFreqProbe")->operatorType("0,1");
                                                         // The unit behind the number does not disturb the
                                                         // reading; 200 is stored.
                                                         d.textBox("tbHLevProbe")->operatorType("200 V/m");
                                                         d.textBox("tbLFreq")->setText(
                                                             "77");  // not a field meter's box
                                                     },
                                                     "NEW1",
                                                     [](const model::Instrument& in) {
                                                         EXPECT_EQ(in.SwitchOFFTime, 1800);
                                                         EXPECT_EQ(in.PMConfig, 0);
                                                         EXPECT_EQ(in.ProbeName, "EP 601");
                                                         // This is the value from tbLFreqProbe. Finding 77
                                                         // here would mean that the frequency box of the
                                                         // other kinds had been read.
                                                         EXPECT_FLOAT_EQ(in.FreqLLimit, 0.1f);
                                                         EXPECT_FLOAT_EQ(in.LevHLimit, 200.0f);
                                                         EXPECT_EQ(in.Position, "");
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- names and serial numbers in upper case, through the list file ------------------------------

// A name or serial number as typed, and as the dialogs store it: upper case as far as Windows-1252, the
// list file's code page, holds it.
struct UpperCase {
    const char* name;
    QString typed, stored;
};

void PrintTo(const UpperCase& c, std::ostream* os) { *os << c.name; }

class UpperCaseTest : public DialogTest, public ::testing::WithParamInterface<UpperCase> {};

// A generator (name and serial number), a three-channel power meter (name and the channels' serial
// numbers) and a device (name) added through their dialogs, the list file written, then read again: each
// is found under its name, holds what it was saved with, and the file holds no "?".
TEST_P(UpperCaseTest, SavedNamesAndSerialNumbersAreFoundAfterAReload) {
    const UpperCase& c = GetParam();
    QString word = c.typed;  // a channel's serial number is one word
    // Blanks separate the channels in a stored serial text. Left as typed, "gen q51-2" in three
    // boxes would give six words where three are expected.
    word.remove(QLatin1Char(' '));
    QString storedWord = c.stored;
    storedWord.remove(QLatin1Char(' '));
    HostWindow host(App::Conducted);

    // The same name is used for a generator, a meter and a device in turn. This does not clash,
    // because a name has to be unique within its own kind.
    InstrsPropsUi* gen = openToAdd(host, 0, 1, "TARVOQ51");
    gen->textBox("tbInstrName")->operatorType(c.typed);
    gen->textBox("tbSerialNumber")->operatorType(c.typed);
    gen->button("cmdSave")->operatorClick();

    InstrsPropsUi* meter = openToAdd(host, 1, 1, "PMTER");
    meter->textBox("tbInstrName")->operatorType(c.typed);
    for (int i = 0; i < 3; ++i) type(*meter, "tbSN", i, word);
    meter->button("cmdSave")->operatorClick();

    DevCPPropsUi* device = showDevCPPropsUi();
    device->initUi(&host, 3, 1);
    device->textBox("tbName")->operatorType(c.typed);
    device->button("cmdSave")->operatorClick();
    ASSERT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();

    const QString list = path(ListFiles[1]);
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are checked because the code page is the point of the test. A "?" would stand
    // for a character that could not be encoded, and none of the cases types one.
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains('?')) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(files::toCp1252("<NAME>" + c.stored + "\r\n")));

    // The reset drops the instruments held in memory, so whatever is found from here on was read
    // from the file.
    resetProcessState();
    ASSERT_TRUE(model::LoadInstrumentsFile(list));
    for (model::InstrKind kind :
         {model::InstrKind::Generator, model::InstrKind::PowerMeter, model::InstrKind::Device}) {
        const model::InstrCollection& instruments = model::instruments().collection(kind);
        const model::InstrumentPtr in = instruments.Item(c.stored);
        ASSERT_TRUE(in) << int(kind);
        EXPECT_EQ(in->InstrName, c.stored) << int(kind);
        // Comparing pointers shows that both spellings lead to one instrument, for accented
        // letters as well as for ASCII.
        EXPECT_EQ(instruments.Item(c.typed), in) << "found as typed, without regard to case: " << int(kind);
    }
    EXPECT_EQ(model::Generators().Item(c.stored)->serialNumber(), c.stored);
    const model::InstrumentPtr pm = model::PowerMeters().Item(c.stored);
    // The channels were given the same word, so the serial text is that word three times.
    // MonitorSN() returns the first one, and GetSN2String() joins the three with a bar instead of
    // a blank.
    EXPECT_EQ(pm->serialNumber(), QStringList(3, storedWord).join(' '));
    EXPECT_EQ(pm->MonitorSN(), storedWord);
    EXPECT_EQ(pm->GetSN2String(), QStringList(3, storedWord).join('|'));
}

// Full Unicode upper case would turn the micro sign into a Greek capital letter that Windows-1252
// lacks, and the sharp s into two letters. Both are expected to stay as typed while their
// neighbours change. The last row has small letters whose capitals do exist in the code page, so
// they are converted.
INSTANTIATE_TEST_SUITE_P(instrdialogs, UpperCaseTest,
                         ::testing::Values(UpperCase{"MicroSign", "\u00B5W-Sensor", "\u00B5W-SENSOR"},
                                           UpperCase{"AccentedE", "Sonde \u00E9", "SONDE \u00C9"},
                                           UpperCase{"PlainAscii", "gen q51-2", "GEN Q51-2"},
                                           UpperCase{"SharpS", "Me\u00DFkopf \u00DF", "ME\u00DFKOPF \u00DF"},
                                           UpperCase{"CapitalsOfTheCodePagesOwn", "\u0153uvre \u00FF \u0161",
                                                     "\u0152UVRE \u0178 \u0160"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- changes -------------------------------------------------------------------------------------

TEST_F(DialogTest, instrdialogs_ChangingKeepsKeyPlaceAndModulations) {
    addGenerator("FIRST");
    const model::InstrumentPtr middle = addGenerator("Q51 lab");  // a name stored in lower case by hand
    addGenerator("LAST");
    HostWindow host(App::Radiated);
    InstrsPropsUi* d = showInstrsPropsUi();
    // Save now writes into this instrument instead of adding one, so a name that is already in the
    // list, its own, is no reason for a refusal.
    d->initModUi(&host, 0, middle, 0);
    d->textBox("tbHFreq")->operatorType("3000");
    d->textBox("tbSerialNumber")->operatorType("new-sn");
    d->button("cmdSave")->operatorClick();

    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(model::Generators().Count(), 3);
    // Item counts from 1, so 2 is the middle of the three. The same pointer in the same place
    // rules out a removal followed by a new entry at the end.
    EXPECT_EQ(model::Generators().Item(2), middle);  // the same instrument, in its place
    EXPECT_EQ(model::Generators().Item("q51 LAB"), middle);
    // The name becomes upper case although the operator did not touch it. The lookup above still
    // works because keys are compared without case.
    EXPECT_EQ(middle->InstrName, "Q51 LAB");
    EXPECT_FLOAT_EQ(middle->FreqHLimit, 3000.0f);
    EXPECT_EQ(middle->serialNumber(), "new-sn");  // a change stores the text as typed
    // The box holds 180 minutes, and 180 * 60 = 10800. An added generator gets 0 here, so the two
    // ways of saving differ in this field.
    EXPECT_EQ(middle->SwitchOFFTime, 10800);      // the design text of the switch-off box
    ASSERT_TRUE(middle->Modulations);
    EXPECT_EQ(middle->Modulations->Count(), 1);
    EXPECT_EQ(host.names(0), (QStringList{"FIRST", "Q51 LAB", "LAST"}));
}

TEST_F(DialogTest, instrdialogs_ChangingAFieldMeterStoresItsSwitchOffTime) {
    const model::InstrumentPtr fm = model::FieldMeters().Add("field meter", "FM1", "HX750", "RS232", 0, 2, 1000, 0.1f,
                                                             200, 0.5f, nullptr, "", "P", "S", "", 180, 0, "FM1");
    HostWindow host(App::Automotive);
    InstrsPropsUi* d = showInstrsPropsUi();
    d->initModUi(&host, 2, fm, 2);
    // The instrument starts with 180 seconds; the typed 30 minutes must replace that with 1800.
    d->textBox("tbSOT")->operatorType("30");
    d->button("cmdSave")->operatorClick();
    EXPECT_EQ(fm->SwitchOFFTime, 1800);
    EXPECT_EQ(fm->PMConfig, 0);
}

struct KeepCase {
    const char* name;
    std::function<void(InstrsPropsUi&)> fill;
    QString serial, position;
    qint16 config;
};

// The meter starts with configuration 2 and just its forward channel. Saving without choosing an
// option must leave serial number, position and configuration alone. Choosing option 0 rebuilds
// all three from box 4, the monitor channel of configuration 1.
TEST_F(DialogTest, instrdialogs_ChangedConductedMeterKeepsItsChannelsUnlessAConfigurationIsChosen) {
    const KeepCase cases[] = {
        {"no configuration chosen", [](InstrsPropsUi&) {}, "NULL 77 NULL", "Null Forward Null", 2},
        {"configuration 1 chosen",
         [](InstrsPropsUi& d) {
             d.option("optSN", 0)->operatorClick();
             d.textBox("tbSN", 4)->operatorType("55");
         },
         "55 Null Null", "Monitor Null Null", 1},  // a change stores the built text as it is
    };
    for (const KeepCase& c : cases) {
        // Both rows add a meter under the key PM1, so the first one has to be gone before the
        // second is added.
        resetProcessState();
        const model::InstrumentPtr pm =
            model::PowerMeters().Add("power meter", "PM1", "PM4410", "USB", 0, 0, 18000, 10, 20, -60, nullptr, "", "",
                                     "NULL 77 NULL", "Null Forward Null", 0, 2, "PM1");
        HostWindow host(App::Conducted);
        InstrsPropsUi* d = showInstrsPropsUi();
        d->initModUi(&host, 1, pm, 1);
        c.fill(*d);
        d->button("cmdSave")->operatorClick();
        EXPECT_EQ(boxes.count(), 0) << c.name;
        EXPECT_EQ(pm->serialNumber(), c.serial) << c.name;
        EXPECT_EQ(pm->Position, c.position) << c.name;
        EXPECT_EQ(pm->PMConfig, c.config) << c.name;
    }
}

// The one dialog, opened to change an instrument and then, still open, to add one: the opening to add
// is an add, so a taken name is refused and no other instrument is overwritten.
TEST_F(DialogTest, instrdialogs_AddingInTheDialogLeftOpenByAChangeIsAnAdd) {
    const model::InstrumentPtr first = addGenerator("FIRST");
    const model::InstrumentPtr second = addGenerator("SECOND");
    HostWindow host(App::Radiated);
    InstrsPropsUi* d = showInstrsPropsUi();
    d->initModUi(&host, 0, first, 0);
    d->textBox("tbHFreq")->operatorType("3000");
    // The dialog handed back is the open one, still holding the first generator and the typed
    // 3000. initUi must leave edit mode and unlock the name, otherwise Save would write into
    // FIRST.
    showInstrsPropsUi()->initUi(&host, 0, 0);
    EXPECT_FALSE(d->editMode());
    EXPECT_FALSE(d->textBox("tbInstrName")->locked());
    d->textBox("tbInstrName")->operatorType("second");
    d->button("cmdSave")->operatorClick();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "second already present.");
    EXPECT_FALSE(d->closed());
    // 1000 is the limit given by addGenerator. The 3000 typed during the abandoned change must
    // reach neither of the two.
    EXPECT_FLOAT_EQ(second->FreqHLimit, 1000.0f);
    EXPECT_FLOAT_EQ(first->FreqHLimit, 1000.0f);
    EXPECT_EQ(model::Generators().Count(), 2);

    // A refused dialog can be corrected and saved again. The box count staying at 1 shows that the
    // second attempt brought no further message.
    d->textBox("tbInstrName")->operatorType("third");
    d->button("cmdSave")->operatorClick();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(host.names(0), (QStringList{"FIRST", "SECOND", "THIRD"}));
    EXPECT_FLOAT_EQ(first->FreqHLimit, 1000.0f);
}

// A switch-off time the box refuses when it is left is not saved either.
TEST_F(DialogTest, instrdialogs_SwitchOffTimeRefusedOnLeavingIsNotSaved) {
    struct Case {
        const char* typed;
        bool saved;
    };
    // Both limits belong to the range: 3 and 180 are saved, 2 and 200 are not. 180,5 is above the
    // upper limit and must not be cut down to 180.
    const Case cases[] = {{"200", false}, {"2", false}, {"180,5", false}, {"180", true}, {"3", true}};
    for (const Case& c : cases) {
        resetProcessState();
        boxes.clearRecords();
        // A refused round ends by saving a generator, which writes this same file. Without the
        // removal the next refused round would find it and fail its check.
        QFile::remove(path("Var/AutoInstrumentsData.asc"));
        HostWindow host(App::Automotive);
        InstrsPropsUi* d = openToAdd(host, 2, 2, "HX750");
        forms::TextBox* sot = d->textBox("tbSOT");
        sot->setEnabled(true);
        // Focus, typing and the LostFocus event copy an operator leaving the box, so the box's own
        // check runs before the one in Save.
        sot->setFocus();
        sot->operatorType(c.typed);
        sot->fire(Event::LostFocus);
        d->button("cmdSave")->operatorClick();
        const model::InstrumentPtr fm = model::FieldMeters().Item("NEW1");
        EXPECT_EQ(bool(fm), c.saved) << c.typed;
        EXPECT_EQ(d->closed(), c.saved) << c.typed;
        if (!c.saved) {
            // The last box is examined and the number of boxes is left open, since the message may
            // come up on leaving the box as well as on saving.
            EXPECT_EQ(boxes.last().text, "The switch Off Time mast be from 3 to 180 minutes.") << c.typed;
            EXPECT_FALSE(QFile::exists(path("Var/AutoInstrumentsData.asc"))) << c.typed;
            // The same open dialog, now adding a generator: the refused time stays behind.
            showInstrsPropsUi()->initUi(&host, 0, 2);
            // initUi has to restore 180 and disable the box. A refused text left in it could
            // otherwise stop the save of a generator, which has no use for the time.
            EXPECT_EQ(sot->text(), "180") << c.typed;
            EXPECT_FALSE(sot->enabled()) << c.typed;
            d->textBox("tbInstrName")->operatorType("gen");
            d->button("cmdSave")->operatorClick();
            EXPECT_TRUE(model::Generators().Item("GEN")) << c.typed;
        }
        // showInstrsPropsUi() would hand out a dialog that is still open again, so it is closed
        // here to keep its contents out of the next round.
        if (!d->closed()) d->button("cmdClose")->operatorClick();
    }
}

// ---- failures around the save --------------------------------------------------------------------

TEST_F(DialogTest, instrdialogs_FailedListFileIsShownAndTheInstrumentKept) {
    QDir(dir.path()).mkpath("Var/RadInstrumentsData.asc");  // a folder where the file must go
    HostWindow host(App::Radiated);
    InstrsPropsUi* d = openToAdd(host, 0, 0, "TARVOQ51");
    d->button("cmdSave")->operatorClick();
    // The write error is reported in a single box and nothing is undone: the instrument stays in
    // memory, the caller's grid is refilled and the dialog closes.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(" - ")) << boxes.last().text.toStdString();
    EXPECT_TRUE(model::Generators().Item("NEW1"));
    EXPECT_EQ(host.names(0), QStringList{"NEW1"});
    EXPECT_TRUE(d->closed());
}

TEST_F(DialogTest, instrdialogs_CallerWithoutTheMethodIsAClearError) {
    // Qt takes the message handler as a plain function pointer, so the lambda cannot capture a
    // local list; a static one needs no capture. It is cleared because it outlives a single run of
    // the test.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler old =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    // The third argument builds the window without its call-back methods. The missing method must
    // cost a warning that names the window and the method, not the stored instrument.
    HostWindow host(App::Radiated, "frmBare", false);
    InstrsPropsUi* d = openToAdd(host, 0, 0, "TARVOQ51");
    d->button("cmdSave")->operatorClick();
    // The previous handler is put back before the checks, so messages from there on go their usual
    // way.
    qInstallMessageHandler(old);
    EXPECT_TRUE(warnings.join('\n').contains("Window 'frmBare' has no method 'initComponentsGrid'"))
        << warnings.join('\n').toStdString();
    EXPECT_TRUE(model::Generators().Item("NEW1"));
    EXPECT_TRUE(d->closed());
}

TEST_F(DialogTest, instrdialogs_CallerClosedMeanwhileIsNotCalled) {
    auto host = std::make_unique<HostWindow>(App::Radiated);
    InstrsPropsUi* d = openToAdd(*host, 0, 0, "TARVOQ51");
    // The caller is destroyed while the dialog is still open. Save must notice this and skip the
    // refill, since a call through the old pointer would be undefined behaviour, and must still
    // store the instrument and close.
    host.reset();
    d->button("cmdSave")->operatorClick();
    EXPECT_TRUE(model::Generators().Item("NEW1"));
    EXPECT_TRUE(d->closed());
}

}  // namespace
