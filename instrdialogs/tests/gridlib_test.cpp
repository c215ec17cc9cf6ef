// The instrument grids and read-out frames on a host window carrying the controls a main window has.

#include "instrdialogs/gridlib.h"
#include "instrdialogs/tests/dialogtest.h"
#include "instrdialogs/tests/hostwindow.h"
#include "model/instruments.h"

using namespace tarvo;
using namespace tarvo::instrdialogs;
using namespace tarvo::instrdialogs::testing;
using model::App;

namespace {

// Fills the instrument grids and switches the read-out frames on a HostWindow, then compares cell
// texts, widths, row heights and control states with fixed expectations. Instruments enter the
// global model collections through addGen, addMeter or a direct Add; the fill functions read those
// collections and write into the window they are given. GridTest builds a new host for a test once
// the base fixture is set up, and the parameterized classes derive from it. Name lengths behind
// the column widths live in store(), outside the window, so they carry over from one window to the
// next until resetProcessState().
model::InstrumentPtr addGen(const QString& name, const QString& bus = "USB", qint16 addr = 7, qint16 port = 3) {
    return model::Generators().Add("generator", name, "TARVOQ51", bus, addr, port, 1000, 0.009f, 10, -107, nullptr,
                                   "Ostrel", "", "SN1", "", 0, 0, name);
}

// Add takes the upper limit before the lower one: 18000, 10 and then 20, -60 appear in the grid as
// 10, 18000, -60 and 20.
model::InstrumentPtr addMeter(const QString& name, const QString& driver, const QString& serial,
                              const QString& position, const QString& bus = "RS232") {
    return model::PowerMeters().Add("power meter", name, driver, bus, 2, 4, 18000, 10, 20, -60, nullptr, "", "", serial,
                                    position, 0, 0, name);
}

class GridTest : public DialogTest {
protected:
    void SetUp() override {
        // The window is created after the base set-up and destroyed before the base tear-down, so
        // it lives entirely within the state that DialogTest provides.
        DialogTest::SetUp();
        host = std::make_unique<HostWindow>(App::Conducted);
        ASSERT_TRUE(host->buildProblems().isEmpty()) << host->buildProblems().join('\n').toStdString();
    }
    void TearDown() override {
        host.reset();
        DialogTest::TearDown();
    }
    std::unique_ptr<HostWindow> host;
};

// As a tolerance this accepts rounding to either neighbouring pixel: 17 * 55 = 935 twips is no
// multiple of 15, so both 930 and 945 pass.
constexpr double OnePixel = 15;  // widths are kept in whole pixels of 15 twips

TEST_F(GridTest, instrdialogs_EmptyGeneratorGridShowsItsHeaderWithHeaderWidths) {
    FillGeneratorGrid(*host);
    forms::Grid* g = host->grid(0);
    ASSERT_EQ(g->rows(), 1);
    ASSERT_EQ(g->cols(), 10);
    EXPECT_EQ(host->rowTexts(0, 0),
              (QStringList{"Selected", "Name", "S/N", "Bus type", "Bus addr.", "Comm. port", "Start freq. (MHz)",
                           "Stop freq. (MHz)", "Min level (dBm)", "Max level (dBm)"}));
    EXPECT_EQ(g->fixedCols(), 0);
    // With no instruments the header texts set the widths: the 8 characters of "Selected" at 130
    // twips, the 4 of "Name" at 130 giving 520, and the 17 of "Start freq. (MHz)" at 55.
    EXPECT_NEAR(g->colWidth(0), 8 * 130, OnePixel);
    EXPECT_NEAR(g->colWidth(1), 520, OnePixel);
    EXPECT_NEAR(g->colWidth(2), 3 * 500, OnePixel);
    EXPECT_NEAR(g->colWidth(6), 17 * 55, OnePixel);
    EXPECT_NEAR(g->rowHeight(0), 500, OnePixel);
    for (int c = 0; c < 10; ++c) EXPECT_EQ(g->cellForeColor(0, c), GridHeaderColor) << c;
    EXPECT_TRUE(g->wordWrap());
    EXPECT_EQ(g->selectionMode(), 1);  // whole rows
}

// The German locale would write these numbers with a comma, so "0.009" and "-107.5" prove that the
// fill does not take the decimal sign from the locale. GEN B is added first to show that rows are
// not sorted by name.
TEST_F(GridTest, instrdialogs_GeneratorRowsInListOrderWithNumbersWithAPoint) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    addGen("GEN B", "RS485", 12, 5)->LevLLimit = -107.5f;
    addGen("GEN A");
    FillGeneratorGrid(*host);
    ASSERT_EQ(host->grid(0)->rows(), 3);
    EXPECT_EQ(host->rowTexts(0, 1),
              (QStringList{"", "GEN B", "SN1", "RS485", "12", "5", "0.009", "1000", "-107.5", "10"}));
    EXPECT_EQ(host->rowTexts(0, 2).mid(0, 6), (QStringList{"", "GEN A", "SN1", "USB", "X", "X"}));
    // A refill after a removal drops the row (the grid is rebuilt whole).
    model::Generators().Remove("GEN B");
    FillGeneratorGrid(*host);
    ASSERT_EQ(host->grid(0)->rows(), 2);
    EXPECT_EQ(host->grid(0)->textMatrix(1, 1), "GEN A");
}

struct BusCase {
    const char* bus;
    QString busAddr, comPort;
};

// The three instruments hold address 7 and port 3 in each round, so an "X" means that the bus type
// hid a stored number. RS485 shows both, USB neither, GPIB and RS232 just the port.
TEST_F(GridTest, instrdialogs_BusCellsInTheThreeInstrumentGrids) {
    const BusCase cases[] = {{"GPIB", "X", "3"}, {"USB", "X", "X"}, {"RS485", "7", "3"}, {"RS232", "X", "3"}};
    for (const BusCase& c : cases) {
        resetProcessState();
        addGen("G", c.bus, 7, 3);
        addMeter("P", "PMSINGLE", "101", "Forward", c.bus);
        model::PowerMeters().Item("P")->BusAddr = 7;
        model::PowerMeters().Item("P")->ComPNum = 3;
        model::FieldMeters().Add("field meter", "F", "HX750", c.bus, 7, 3, 1000, 0.1f, 200, 0.5f, nullptr, "", "P1",
                                 "12,5", "", 180, 0, "F");
        FillGeneratorGrid(*host);
        FillPowerMeterGrid(*host, 1);
        FillFieldMeterGrid(*host);
        EXPECT_EQ(host->rowTexts(0, 1).mid(4, 2), (QStringList{c.busAddr, c.comPort})) << c.bus;
        // The Position column of the power meter grid moves address and port from columns 4 and 5
        // to columns 5 and 6.
        EXPECT_EQ(host->rowTexts(1, 1).mid(5, 2), (QStringList{c.busAddr, c.comPort})) << c.bus;
        EXPECT_EQ(host->rowTexts(2, 1).mid(4, 2), (QStringList{c.busAddr, c.comPort})) << c.bus;
    }
}

// The 20 characters of the first name give 20 * 130 = 2600 twips. That width must reach a second
// window even though the name has been removed by then. After the reset the 5 characters of SHORT
// count alone and give 650.
TEST_F(GridTest, instrdialogs_NameWidthMemoryOnlyGrowsAcrossWindowsUntilTheReset) {
    addGen("ABCDEFGHIJKLMNOPQRST");  // 20 characters
    FillGeneratorGrid(*host);
    EXPECT_NEAR(host->grid(0)->colWidth(1), 2600, OnePixel);
    model::Generators().Remove("ABCDEFGHIJKLMNOPQRST");
    addGen("SHORT");
    HostWindow other(App::Automotive, "frmOther");  // another main window
    FillGeneratorGrid(other);
    EXPECT_NEAR(other.grid(0)->colWidth(1), 2600, OnePixel);
    EXPECT_NEAR(other.grid(0)->colWidth(3), 3 * 150, OnePixel);  // the longest bus type shown: "USB"
    EXPECT_EQ(store().GridBusTypeLen[0], 3);
    resetProcessState();  // a fresh program start
    addGen("SHORT");
    FillGeneratorGrid(other);
    EXPECT_NEAR(other.grid(0)->colWidth(1), 5 * 130, OnePixel);
}

struct ChannelCase {
    const char* name;
    QString position, serial;
    QString positionCell, serialCell;
    double height;
};

// googletest finds this overload through the argument type and prints the case name on failure;
// without it the struct would be dumped as bytes.
void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }

class PowerMeterRowTest : public GridTest, public ::testing::WithParamInterface<ChannelCase> {};

// Role and serial words are paired by place, and unused pairs are dropped: "Monitor Null Forward"
// with "101 NULL 202" leaves "Monitor Forward" and "101 202". The row is 250 twips high for one
// channel or none, 450 for two and 650 for three.
TEST_P(PowerMeterRowTest, ShowsTheUsedChannelsAndTheirHeight) {
    const ChannelCase& c = GetParam();
    addMeter("PM1", "PMTER", c.serial, c.position);
    FillPowerMeterGrid(*host, 1);
    ASSERT_EQ(host->grid(1)->rows(), 2);
    EXPECT_EQ(host->grid(1)->textMatrix(1, 2), c.positionCell);
    EXPECT_EQ(host->grid(1)->textMatrix(1, 3), c.serialCell);
    EXPECT_NEAR(host->grid(1)->rowHeight(1), c.height, OnePixel);
}

INSTANTIATE_TEST_SUITE_P(
    instrdialogs, PowerMeterRowTest,
    ::testing::Values(
        ChannelCase{"MonitorAndForward", "Monitor Null Forward", "101 NULL 202", "Monitor Forward", "101 202", 450},
        ChannelCase{"ThreeChannels", "Monitor Forward Reverse", "1 2 3", "Monitor Forward Reverse", "1 2 3", 650},
        ChannelCase{"ForwardOnly", "Null Forward Null", "NULL 77 NULL", "Forward", "77", 250},
        ChannelCase{"EmptySerialShowsNothing", "Monitor Forward Null", "", "", "", 250},
        ChannelCase{"NoRoles", "", "1 2 3", "", "", 250},
        // More roles than serial words: the role shows, its serial word is empty.
        ChannelCase{"RoleWithoutSerialWord", "Monitor Forward", "9", "Monitor Forward", "9 ", 450}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridTest, instrdialogs_PowerMeterColumnsAndWidths) {
    addMeter("METER-ONE", "PMDUAL", "NULL 5 6", "Null Forward Reverse", "RS485");
    FillPowerMeterGrid(*host, 1);
    forms::Grid* g = host->grid(1);
    ASSERT_EQ(g->cols(), 11);
    EXPECT_EQ(host->rowTexts(1, 0),
              (QStringList{"Selected", "Name", "Position", "S/N", "Bus type", "Bus addr.", "Comm. port",
                           "Start freq. (MHz)", "Stop freq. (MHz)", "Min level (dBm)", "Max level (dBm)"}));
    EXPECT_EQ(host->rowTexts(1, 1),
              (QStringList{"", "METER-ONE", "Forward Reverse", "5 6", "RS485", "2", "4", "10", "18000", "-60", "20"}));
    EXPECT_NEAR(g->colWidth(1), 9 * 130, OnePixel);
    EXPECT_NEAR(g->colWidth(2), 800, OnePixel);
    EXPECT_NEAR(g->colWidth(3), 1190, OnePixel);
    EXPECT_NEAR(g->colWidth(4), 9 * 100, OnePixel);  // the bus type column follows the name length
    EXPECT_NEAR(g->colWidth(5), 5 * 150, OnePixel);  // the address column the bus type length
}

struct FilterCase {
    const char* name;
    int mode;
    QStringList shown;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class PowerMeterFilterTest : public GridTest, public ::testing::WithParamInterface<FilterCase> {};

// Driver names in mixed and lower case would lose their rows if the filter compared case. Mode 0
// drops PMTER, mode 1 keeps the three meters, mode 2 keeps PMDUAL and PMTER, and mode 5 leaves the
// header alone.
TEST_P(PowerMeterFilterTest, FiltersOnTheDriverNameWithoutCase) {
    addMeter("SINGLE", "Pm4410", "1", "Forward");
    addMeter("LOWTER", "pmter44", "1 2 3", "Monitor Forward Reverse");
    addMeter("LOWDUAL", "pmdual44", "NULL 1 2", "Null Forward Reverse");
    FillPowerMeterGrid(*host, GetParam().mode);
    QStringList shown;
    for (int r = 1; r < host->grid(1)->rows(); ++r) shown << host->grid(1)->textMatrix(r, 1);
    EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(instrdialogs, PowerMeterFilterTest,
                         ::testing::Values(FilterCase{"RadiatedHidesThreeChannelMeters", 0, {"SINGLE", "LOWDUAL"}},
                                           FilterCase{"ConductedShowsEvery", 1, {"SINGLE", "LOWTER", "LOWDUAL"}},
                                           FilterCase{"AutomotiveShowsDualAndTer", 2, {"LOWTER", "LOWDUAL"}},
                                           FilterCase{"OtherModeShowsNone", 5, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Mode 0 hides this meter, so its 30 characters must not be measured; a length taken ahead of the
// filter would widen the column for a row that is not shown.
TEST_F(GridTest, instrdialogs_FilteredMeterLeavesTheWidthMemory) {
    addMeter("A-VERY-LONG-THREE-CHANNEL-NAME", "PMTER", "1 2 3", "Monitor Forward Reverse");
    FillPowerMeterGrid(*host, 0);
    EXPECT_EQ(store().GridNameLen[1], 0);
    EXPECT_EQ(host->grid(1)->rows(), 1);
}

// The serial number "12,5" is shown as "12.5", so the comma becomes a point in this text cell too.
// RS232 hides the address and shows port 2.
TEST_F(GridTest, instrdialogs_FieldMeterGrid) {
    model::FieldMeters().Add("field meter", "PROBE-1", "HX750", "RS232", 0, 2, 18000, 0.08f, 200, 0.5f, nullptr, "",
                             "EP 601", "12,5", "", 180, 0, "PROBE-1");
    FillFieldMeterGrid(*host);
    ASSERT_EQ(host->grid(2)->cols(), 11);
    EXPECT_EQ(host->rowTexts(2, 0).mid(6), (QStringList{"Probe name", "Start freq. (MHz)", "Stop freq. (MHz)",
                                                        "Min level (V/m)", "Max level (V/m)"}));
    EXPECT_EQ(host->rowTexts(2, 1),
              (QStringList{"", "PROBE-1", "12.5", "RS232", "X", "2", "EP 601", "0.08", "18000", "0.5", "200"}));
}

TEST_F(GridTest, instrdialogs_CurrentProbeAndDeviceGrids) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Both kinds share the general Add: the driver argument of the probe comes back in the
    // calibration file column, the bus argument of the device in the Type column.
    model::CurrentProbes().Add("cprobe", "BCIPROBE", "bciprobe.cpf", "", 0, 0, 0, 0, 0, 0, nullptr, "", "", "S7", "99",
                               0, 0, "BCIPROBE");
    model::Devices().Add("device", "CDN-M3", "", "C.D.N.", 0, 0, 0, 0, 1.5f, -3, nullptr, "", "", "D1", "99", 0, 0,
                         "CDN-M3");
    // A remembered length of 30 would give a column of 30 * 150 = 4500 twips. The fill must bring
    // it down to the 6 characters of CDN-M3, whereas the generator grid keeps its longest length
    // across refills.
    store().GridNameLen[3] = 30;
    FillDeviceGrid(*host, 4);
    FillDeviceGrid(*host, 3);
    EXPECT_EQ(host->rowTexts(4, 0), (QStringList{"Selected", "Name", "S/N", "Cal .File"}));
    EXPECT_EQ(host->rowTexts(4, 1), (QStringList{"", "BCIPROBE", "S7", "bciprobe.cpf"}));
    EXPECT_NEAR(host->grid(4)->colWidth(3), 12 * 120, OnePixel);
    EXPECT_NEAR(host->grid(4)->colWidth(2), 1100, OnePixel);
    EXPECT_EQ(host->rowTexts(3, 0),
              (QStringList{"Selected", "Name", "S/N", "Type", "Min level (dBm)", "Max level (dBm)"}));
    // The device levels keep the locale's decimal comma.
    EXPECT_EQ(host->rowTexts(3, 1), (QStringList{"", "CDN-M3", "D1", "C.D.N.", "-3", "1,5"}));
    // Each fill starts the name memory again from the header "Name".
    EXPECT_EQ(store().GridNameLen[3], 6);
    EXPECT_NEAR(host->grid(3)->colWidth(1), 6 * 150, OnePixel);
    EXPECT_NEAR(host->grid(3)->colWidth(4), 15 * 60, OnePixel);
}

TEST_F(GridTest, instrdialogs_PowerMeterRoleIndexIsExact) {
    const std::pair<QString, int> cases[] = {{"Monitor", 0},  {"Forward", 1}, {"Reverse", 2},
                                             {"monitor", -1}, {"Null", -1},   {"", -1}};
    for (const auto& [role, index] : cases) EXPECT_EQ(PowerMeterRoleIndex(role), index) << role.toStdString();
}

struct FrameCase {
    const char* name;
    int frame;  // 0 monitor, 1 forward, 2 reverse
    bool enabled;
    int testMethod;
    qint64 dot;
    QString caption;  // "" untouched
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class FrameTest : public GridTest, public ::testing::WithParamInterface<FrameCase> {};

// The monitor reading needs both the enabled flag and a test method other than 0. Under method 0
// its frame is enabled, yet the dot is grey and the caption shows dashes.
TEST_P(FrameTest, EnablesOrGreysTheReadOut) {
    const FrameCase& c = GetParam();
    model::DisplaySetting display;
    // Different colours reveal which trace style a frame used: 1001 for forward, 1002 for reverse
    // and 1003 for monitor, the same numbers as the dot indexes below.
    for (int i = 0; i < 5; ++i) display.TraceStyles[std::size_t(i)].Color = 1000 + i;
    store().TestMethod = c.testMethod;
    struct Names {
        const char *frame, *label, *original;
        int dot;
    };
    const Names names[] = {{"frMonitor", "lbMonitorMeas", "12.00 V/m", 3},
                           {"frFwd", "lbFwdMeas", "3.00 dBm", 1},
                           {"frRvs", "lbRevMeas", "-7.00 dBm", 2}};
    const Names& n = names[c.frame];
    // Starting from the opposite state makes a show function that does nothing fail the checks.
    host->find(n.frame)->setEnabled(!c.enabled);
    host->find(n.label)->setEnabled(!c.enabled);
    if (c.frame == 0) ShowMonitorFrame(*host, display, c.enabled);
    if (c.frame == 1) ShowForwardFrame(*host, display, c.enabled);
    if (c.frame == 2) ShowReverseFrame(*host, display, c.enabled);
    EXPECT_EQ(host->find(n.frame)->enabled(), c.enabled);
    EXPECT_EQ(host->find(n.label)->enabled(), c.enabled);
    if (c.frame == 0) {
        EXPECT_EQ(host->find("tbMakeMonitor")->enabled(), c.enabled);
    }
    EXPECT_EQ(host->shape("shDotCol", n.dot)->fillColor(), c.dot);
    EXPECT_EQ(host->label(n.label)->caption(), c.caption.isEmpty() ? QString(n.original) : c.caption);
}

INSTANTIATE_TEST_SUITE_P(instrdialogs, FrameTest,
                         ::testing::Values(FrameCase{"ForwardShown", 1, true, 0, 1001, ""},
                                           FrameCase{"ForwardGreyed", 1, false, 0, GreyDotColor, "-----"},
                                           FrameCase{"ReverseShown", 2, true, 2, 1002, ""},
                                           FrameCase{"ReverseGreyed", 2, false, 2, GreyDotColor, "-----"},
                                           FrameCase{"MonitorShown", 0, true, 5, 1003, ""},
                                           FrameCase{"MonitorUnderTestMethodZero", 0, true, 0, GreyDotColor, "-----"},
                                           FrameCase{"MonitorGreyed", 0, false, 3, GreyDotColor, "-----"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The complete host passes for each app first, so the later messages come from the controls
// removed or replaced here. A conducted window is not asked for GridComps(2), the field meter
// grid, while a radiated one reports it ahead of the rest.
TEST_F(GridTest, instrdialogs_CheckGridControlsNamesWhatAWindowLacks) {
    for (App app : model::kApps) EXPECT_EQ(checkGridControls(*host, app), QStringList());
    ControlTable t = hostTable();
    t.remove("GridComps(2)");
    t.replace("frRvs", row::label("frRvs").at(0, 0, 100, 100));
    t.remove("lbRevMeas");
    t.remove("shDotCol(2)");
    Form lacking("frmLacking");
    lacking.build(t);
    EXPECT_EQ(checkGridControls(lacking, App::Conducted),
              (QStringList{"frRvs must be a Frame, not a Label", "lbRevMeas is missing", "shDotCol(2) is missing"}));
    EXPECT_EQ(checkGridControls(lacking, App::Radiated).first(), "GridComps(2) is missing");
}

// The picture is for a person to look at; the test checks that it could be saved. Without field
// meters and devices those two grids show just their headers.
TEST_F(GridTest, instrdialogs_GridsScreenshot) {
    addGen("TARVO Q51 LAB", "RS232", 0, 1);
    addGen("SIGGEN-2", "GPIB", 19, 0);
    addMeter("PM-DUAL", "PMDUAL", "NULL 1234 5678", "Null Forward Reverse", "USB");
    addMeter("PM-TER", "PMTER", "11 22 33", "Monitor Forward Reverse", "RS485");
    model::CurrentProbes().Add("cprobe", "BCIPROBE", "bciprobe.cpf", "", 0, 0, 0, 0, 0, 0, nullptr, "", "", "S7", "99",
                               0, 0, "BCIPROBE");
    FillGeneratorGrid(*host);
    FillPowerMeterGrid(*host, 1);
    FillFieldMeterGrid(*host);
    FillDeviceGrid(*host, 3);
    FillDeviceGrid(*host, 4);
    model::DisplaySetting display;
    display.TraceStyles[1].Color = 0x0000FF;
    ShowForwardFrame(*host, display, true);
    ShowReverseFrame(*host, display, false);
    host->show();
    QApplication::processEvents();
    EXPECT_TRUE(host->grab().toImage().save(artifactsFolder() + "/instrument-grids.png"));
}

}  // namespace
