// The driver capability query through real driver processes over the real exchange: the real
// generator drivers from the add-generator dialog, every reply case on the test double, the failures
// that must leave no process and the drivers in use that must be left alone.
#include "instrdialogs/capabilityquery.h"
#include "driverlink/driverlink.h"
#include "instrdialogs/tests/queryfixture.h"
#include "testbench/testdriver/quoting.h"

using namespace tarvo;
using namespace tarvo::instrdialogs;
using namespace tarvo::instrdialogs::testing;

namespace {

// Same order as the values of a reply: lower and upper frequency, then lower and upper level.
// "USB,RS232;0.009,1000;-107,10" therefore reads back as 0.009, 1000, -107, 10. The tests compare
// by position, so a changed order here changes what each expected list means.
const QStringList LimitBoxes{"tbLFreq", "tbHFreq", "tbLLev", "tbHLev"};
// The boxes a field meter's reply fills, in the same order; generator and power meter replies go
// to LimitBoxes and must leave these as they were.
const QStringList ProbeLimitBoxes{"tbLFreqProbe", "tbHFreqProbe", "tbLLevProbe", "tbHLevProbe"};

QStringList texts(const Form& dialog, const QStringList& boxes) {
    QStringList out;
    for (const QString& b : boxes) out << dialog.textBox(b)->text();
    return out;
}

// What the query may change in the dialog.
struct DialogState {
    QStringList busList;
    QString busText;
    QStringList limits, probeLimits;
    // Compares member by member, so a member added above is checked at once; stateOf and PrintTo
    // have to be extended by hand.
    bool operator==(const DialogState&) const = default;
};

// Copies the texts, so a state taken before a query can be compared with the dialog after it.
DialogState stateOf(const Form& d) {
    return {d.combo("cbBusType")->items(), d.combo("cbBusType")->text(), texts(d, LimitBoxes),
            texts(d, ProbeLimitBoxes)};
}

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of DialogState. A
// failed comparison then shows the texts.
void PrintTo(const DialogState& s, std::ostream* os) {
    *os << "bus [" << s.busList.join(',').toStdString() << "] '" << s.busText.toStdString() << "' limits ["
        << s.limits.join(',').toStdString() << "] probe [" << s.probeLimits.join(',').toStdString() << "]";
}

// The dialog opened to add an instrument of `kind`, with known texts in the boxes the query writes.
InstrsPropsUi* openedFor(Form* host, int kind) {
    // Opens for application 0 (radiated). Markers go in after initUi, so that the opening cannot
    // overwrite them.
    InstrsPropsUi* d = showInstrsPropsUi();
    d->initUi(host, kind, 0);
    // GPIB is not in the bus list the dialog opens with (USB, RS232, RS485). A query that leaves
    // the buses alone keeps this text, while one that rebuilds the list shows the first bus of the
    // reply.
    d->combo("cbBusType")->setText("GPIB");
    int i = 0;
    // The limit boxes get v0 to v3 and the probe boxes v4 to v7. No driver reply here contains
    // such texts, so a box that still holds its marker was not written.
    for (const QString& b : LimitBoxes + ProbeLimitBoxes) d->textBox(b)->setText(QString("v%1").arg(i++));
    return d;
}

// Indexed by the instrument kind: 0 generator, 1 power meter, 2 field meter.
const QString Folders[] = {"Generators", "Power Meters", "Field Meters"};

// ---- the real generator drivers ------------------------------------------------------------------

TEST_F(QueryTest, instrdialogs_RealGeneratorDriversAnswerTheAddGeneratorDialog) {
    installBuiltGenerator("TarvoQ51");
    installBuiltGenerator("TarvoQ53");
    InstrsPropsUi* d = showInstrsPropsUi();
    d->initUi(host.get(), 0, 0);
    forms::ComboBox* drivers = d->combo("cbDriverName");
    // The installed names appear in capitals.
    ASSERT_EQ(drivers->items(), (QStringList{"TARVOQ51", "TARVOQ53"}));
    EXPECT_EQ(drivers->listIndex(), -1);  // no stub in the folder: nothing chosen, nothing asked
    EXPECT_TRUE(started.empty());

    drivers->operatorSelect(0);
    EXPECT_TRUE(d->busOk());
    ASSERT_EQ(started.size(), 1u);
    // Both switches travel as one argument with a space inside, not as two list entries.
    EXPECT_EQ(started[0].arguments, QStringList{"/INFO /SERVICE"});
    EXPECT_EQ(d->combo("cbBusType")->items(), (QStringList{"USB", "RS232"}));
    EXPECT_EQ(d->combo("cbBusType")->text(), "USB");
    EXPECT_EQ(texts(*d, LimitBoxes), (QStringList{"0.009", "1000", "-107", "10"}));
    EXPECT_TRUE(startedProgramsGone()) << "the driver told Exit has ended";

    drivers->operatorSelect(1);
    EXPECT_TRUE(d->busOk());
    // The two drivers differ in the upper frequency, 1000 against 3000, so this shows that the
    // second selection filled the boxes again.
    EXPECT_EQ(texts(*d, LimitBoxes), (QStringList{"0.009", "3000", "-107", "10"}));
    EXPECT_TRUE(startedProgramsGone());
    EXPECT_EQ(boxes.count(), 0);

    // Name and serial number are typed with small letters; the saved instrument, the list file and
    // the grid are expected to show SIG Q53 and A-17.
    d->textBox("tbInstrName")->operatorType("Sig q53");
    d->textBox("tbSerialNumber")->operatorType("a-17");
    d->button("cmdSave")->operatorClick();
    EXPECT_TRUE(d->closed());
    const model::InstrumentPtr saved = model::Generators().Item("SIG Q53");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->FileName, "TARVOQ53");
    EXPECT_EQ(saved->BusType, "USB");
    // The 3000 came from the driver's reply through the limit box into a float field, hence the
    // float comparison.
    EXPECT_FLOAT_EQ(saved->FreqHLimit, 3000.0f);
    EXPECT_TRUE(fileText("Var/RadInstrumentsData.asc").contains("<NAME>SIG Q53"));
    EXPECT_EQ(host->calls, QStringList{"initComponentsGrid"});
    EXPECT_EQ(host->names(0), QStringList{"SIG Q53"});
    // mid(2, 2) takes the texts at index 2 and 3 of the row, the serial number and the bus.
    EXPECT_EQ(host->rowTexts(0, 1).mid(2, 2), (QStringList{"A-17", "USB"}));
}

TEST_F(QueryTest, instrdialogs_AnsweredSelectionLaysTheDialogOutByTheDriversName) {
    // Both field meters send the same reply, and so do both power meters, so a difference in
    // layout can come only from the driver's name.
    installDriver("Field Meters", "Hx750", "item TxtExpander \"RS232;0.1,1000;0.5,200\"\n");
    installDriver("Field Meters", "EMR20", "item TxtExpander \"RS232;0.1,1000;0.5,200\"\n");
    installDriver("Power Meters", "PmDual", "item TxtExpander \"USB;10,18000;-60,20\"\n");
    installDriver("Power Meters", "PmOne", "item TxtExpander \"USB;10,18000;-60,20\"\n");
    InstrsPropsUi* d = showInstrsPropsUi();

    d->initUi(host.get(), 2, 0);
    forms::ComboBox* drivers = d->combo("cbDriverName");
    ASSERT_EQ(drivers->items(), (QStringList{"EMR20", "HX750"}));
    // Index 1 is HX750 although it was installed first, because the list shows EMR20 before it.
    drivers->operatorSelect(1);
    EXPECT_TRUE(d->busOk());
    EXPECT_TRUE(d->textBox("tbSOT")->enabled());  // the model word found whatever its case
    EXPECT_TRUE(d->label("lbSOT", 1)->enabled());
    drivers->operatorSelect(0);
    EXPECT_TRUE(d->busOk());
    EXPECT_FALSE(d->textBox("tbSOT")->enabled());

    // Opened again for another kind without closing, so d and drivers still point to the same
    // window and its controls.
    d->initUi(host.get(), 1, 0);
    ASSERT_EQ(drivers->items(), (QStringList{"PMDUAL", "PMONE"}));
    drivers->operatorSelect(0);
    EXPECT_TRUE(d->busOk());
    EXPECT_TRUE(d->textBox("tbSN", 2)->enabled());  // two channels: forward and reverse
    EXPECT_FALSE(d->textBox("tbSN", 0)->enabled());
    drivers->operatorSelect(1);
    EXPECT_FALSE(d->textBox("tbSN", 2)->enabled());  // one channel: forward only
    EXPECT_TRUE(d->textBox("tbSN", 1)->enabled());
    EXPECT_TRUE(startedProgramsGone());
    // One start for each of the four selections; the two openings started nothing.
    EXPECT_EQ(started.size(), 4u);
}

// ---- every reply on the test double --------------------------------------------------------------

struct ReplyCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    int kind;
    // Buses, frequency range and level range, parted by semicolons, with commas inside each part.
    QString reply;
    // What CheckBus returns. It does not tell whether the dialog changed: an empty reply gives
    // true and changes nothing, while a reply cut short can give false after some boxes were
    // written.
    bool result;
    DialogState after;  // the state after the query; the start state is busList USB RS232 RS485,
                        // text "GPIB", limits v0..v3, probe limits v4..v7
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

const QStringList StartBuses{"USB", "RS232", "RS485"};
// These two lists must match the numbering in openedFor.
const QStringList StartLimits{"v0", "v1", "v2", "v3"};
const QStringList StartProbe{"v4", "v5", "v6", "v7"};

class ReplyTest : public QueryTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyTest, FillsTheDialogAndEndsTheDriver) {
    const ReplyCase& c = GetParam();
    // The reply is quoted for the driver's script, since it may be empty or hold separators. The
    // returned string later finds this driver's exchange log.
    const QString driver =
        installDriver(Folders[c.kind], "TESTDRV", "item TxtExpander " + testdriver::quoteText(c.reply) + "\n");
    InstrsPropsUi* d = openedFor(host.get(), c.kind);
    // Opening the dialog started no program, so what is recorded from here on belongs to CheckBus.
    ASSERT_TRUE(started.empty());

    EXPECT_EQ(d->CheckBus(c.kind, "TESTDRV"), c.result);
    EXPECT_EQ(waits, (QList<double>{200, 200}));  // the driver's time to open its window

    EXPECT_EQ(stateOf(*d), c.after);
    // The driver is told Exit after its one request in every case, also when the reply is refused.
    EXPECT_EQ(exchangeOf(driver),
              (QStringList{"ARGS /INFO /SERVICE", "REQUEST TxtExpander", "POKE TxtExpander Exit", "EXIT"}));
    EXPECT_TRUE(startedProgramsGone());
    EXPECT_EQ(boxes.count(), 0);  // no message belongs to the query
    // Generators use a client box of their own and both meter kinds share the other; the item
    // asked for is TxtExpander either way.
    const QString box = c.kind == 0 ? "TxtExpander" : "TxtPMExpander";
    EXPECT_EQ(driverlink::clientBoxes().box(box).linkTopic(), "TESTDRV|FORM1");
    EXPECT_EQ(driverlink::clientBoxes().box(box).linkItem(), "TxtExpander");
}

// The short replies pin the order of writing. For a generator, "USB,GPIB;5;1,2" sets the buses,
// writes 5 to the lower frequency and fails on the missing second value, so v1 to v3 stay. For a
// field meter, "RS232;1;2,3" writes 1 to the lower probe frequency and fails before the buses are
// touched. Two parts fail for a generator, but for a field meter they rebuild the buses and leave
// the probe boxes alone.
INSTANTIATE_TEST_SUITE_P(
    instrdialogs, ReplyTest,
    ::testing::Values(
        ReplyCase{"GeneratorQ51Reply",
                  0,
                  "USB,RS232;0.009,1000;-107,10",
                  true,
                  {{"USB", "RS232"}, "USB", {"0.009", "1000", "-107", "10"}, StartProbe}},
        ReplyCase{"OneBusName", 0, "RS232;1,2;3,4", true, {{"RS232"}, "RS232", {"1", "2", "3", "4"}, StartProbe}},
        ReplyCase{"EmptyReplyGivesTheThreeBuses", 0, "", true, {StartBuses, "GPIB", StartLimits, StartProbe}},
        ReplyCase{
            "GeneratorReplyWithoutPartsChangesNothing", 0, "USB", true, {StartBuses, "GPIB", StartLimits, StartProbe}},
        ReplyCase{"GeneratorReplyOfTwoPartsFails", 0, "USB;1,2", false, {StartBuses, "GPIB", StartLimits, StartProbe}},
        ReplyCase{"GeneratorFrequencyPartOfOneValueFails",
                  0,
                  "USB,GPIB;5;1,2",
                  false,
                  {{"USB", "GPIB"}, "USB", {"5", "v1", "v2", "v3"}, StartProbe}},
        ReplyCase{"GeneratorLevelPartOfOneValueFails",
                  0,
                  "USB;5,6;-7",
                  false,
                  {{"USB"}, "USB", {"5", "6", "-7", "v3"}, StartProbe}},
        ReplyCase{"PowerMeterReply",
                  1,
                  "GPIB,USB;10,18000;-60,20",
                  true,
                  {{"GPIB", "USB"}, "GPIB", {"10", "18000", "-60", "20"}, StartProbe}},
        ReplyCase{"FieldMeterReplyFillsTheProbeBoxes",
                  2,
                  "RS232,USB;0.1,1000;0.5,200",
                  true,
                  {{"RS232", "USB"}, "RS232", StartLimits, {"0.1", "1000", "0.5", "200"}}},
        ReplyCase{"FieldMeterReplyOfTwoPartsRebuildsTheBuses",
                  2,
                  "RS232;1,2",
                  true,
                  {{"RS232"}, "RS232", StartLimits, StartProbe}},
        ReplyCase{
            "FieldMeterBusListWithoutParts", 2, "USB,RS232", true, {{"USB", "RS232"}, "USB", StartLimits, StartProbe}},
        ReplyCase{"FieldMeterSingleWordChangesNothing", 2, "USB", true, {StartBuses, "GPIB", StartLimits, StartProbe}},
        ReplyCase{"FieldMeterMissingValueFailsBeforeTheBuses",
                  2,
                  "RS232;1;2,3",
                  false,
                  {StartBuses, "GPIB", StartLimits, {"1", "v5", "v6", "v7"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- failures leave nothing behind ---------------------------------------------------------------

struct FailureCase {
    const char* name;
    QString driverName;                     // asked for
    // Takes the base fixture because FailureTest, whose parameter type is this struct, is declared
    // later; the cases cast down to reach its helpers.
    std::function<void(QueryTest&)> setUp;  // lays out the folder
    int linkTimeoutMs = 0;                  // 0: as it is
    int startTimeoutMs = 0;
    // Also true for a file that cannot be run: the attempt is recorded as a start.
    bool starts;  // a program was started
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The using-declarations make the helpers public here, so that the case lambdas, which are not
// members, can call them.
class FailureTest : public QueryTest, public ::testing::WithParamInterface<FailureCase> {
public:
    using QueryTest::installDriver;
    using QueryTest::path;
    using QueryTest::putFile;
};

TEST_P(FailureTest, AnswersFalseSilentlyAndLeavesNoProcess) {
    const FailureCase& c = GetParam();
    // Lays out the folder before the dialog opens, because the opening lists the drivers found
    // there.
    c.setUp(*this);
    if (c.linkTimeoutMs > 0) driverlink::services().linkTimeoutMs = c.linkTimeoutMs;
    if (c.startTimeoutMs > 0) driverlink::services().driverStartTimeoutMs = c.startTimeoutMs;
    InstrsPropsUi* d = openedFor(host.get(), 0);
    const DialogState before = stateOf(*d);

    EXPECT_FALSE(d->CheckBus(0, c.driverName));

    // Unlike a reply cut short, a query that got no reply must leave every box and the bus list as
    // they were.
    EXPECT_EQ(stateOf(*d), before);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(!started.empty(), c.starts);
    EXPECT_TRUE(startedProgramsGone(500));
}

// The two timeouts of 700 ms keep the cases that wait for a driver short. The name with "../" must
// be refused before a program is started.
INSTANTIATE_TEST_SUITE_P(
    instrdialogs, FailureTest,
    ::testing::Values(FailureCase{"MissingProgram", "NOSUCH", [](QueryTest&) {}, 0, 0, false},
                      FailureCase{"NameReachingOutOfTheFolder", "../Var/x", [](QueryTest&) {}, 0, 0, false},
                      FailureCase{
                          "ProgramThatCannotStart", "BROKEN",
                          [](QueryTest& t) { static_cast<FailureTest&>(t).putFile("Generators/BROKEN.EXE", "MZ"); }, 0,
                          0, true},
                      FailureCase{"DriverThatNeverAnswers", "TESTDRV",
                                  [](QueryTest& t) {
                                      static_cast<FailureTest&>(t).installDriver("Generators", "TESTDRV", "silent\n");
                                  },
                                  700, 0, true},
                      FailureCase{"DriverKilledMidRequest", "TESTDRV",
                                  [](QueryTest& t) {
                                      // The reply itself is a complete one, so the failure can
                                      // come only from the driver ending.
                                      static_cast<FailureTest&>(t).installDriver(
                                          "Generators", "TESTDRV", "item TxtExpander \"USB;1,2;3,4\"\nexit-after 0\n");
                                  },
                                  0, 0, true},
                      FailureCase{"ProgramThatNeverServes", "SLEEPER",
                                  [](QueryTest& t) {
                                      auto& f = static_cast<FailureTest&>(t);
                                      // exec replaces the shell by sleep, so the started process
                                      // is the sleeping one and ending it leaves no child behind.
                                      f.putFile("Generators/SLEEPER", "#!/bin/sh\nexec sleep 30\n");
                                      // The file needs the execute right, or the case would test a
                                      // failed start instead of a program that runs without
                                      // serving.
                                      QFile::setPermissions(f.path("Generators/SLEEPER"),
                                                            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                                  },
                                  0, 700, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- drivers in use are left alone ---------------------------------------------------------------

TEST_F(QueryTest, instrdialogs_DriverAlreadyServingTheNameStaysAliveAndLinked) {
    const QString driver = installDriver("Generators", "TESTDRV", "item TxtExpander \"USB;1,2;3,4\"\n");
    // Started by the test itself, not by the query, so it does not count in started.
    const qint64 pid = startServing(driver);
    driverlink::ClientBox& box = driverlink::clientBoxes().box("TxtExpander");
    // The box a generator query would use, linked beforehand as a user of the driver would have
    // it.
    box.setLinkTopic("TESTDRV|FORM1");
    box.setLinkItem("TxtExpander");
    ASSERT_EQ(box.setLinkMode(driverlink::LinkManual), 0);
    InstrsPropsUi* d = openedFor(host.get(), 0);
    const DialogState before = stateOf(*d);

    // Asked for in small letters: the running TESTDRV has to be recognised whatever the case.
    EXPECT_FALSE(d->CheckBus(0, "testdrv"));

    EXPECT_TRUE(started.empty()) << "no second copy started";
    EXPECT_EQ(stateOf(*d), before);
    EXPECT_TRUE(exchange::isProcessAlive(pid));
    EXPECT_TRUE(box.isLinked());
    // A poke through the old link shows that it still works, not merely that it is marked as
    // linked.
    box.setText("CHKDEVICE");
    EXPECT_EQ(box.poke(), 0);
    // The log holds the test's own poke alone: the query sent neither a request nor Exit.
    EXPECT_EQ(exchangeOf(driver), (QStringList{"ARGS", "POKE TxtExpander CHKDEVICE"}));
}

// A run's stand-in: a run is on.
class RunningRun final : public driverlink::RunHooks {
public:
    // This and holdsSettings report the run; the other answers are false and the actions do
    // nothing.
    bool isRunOn() const override { return true; }
    bool holdsSettings() const override { return true; }
    bool isPaused() const override { return false; }
    void holdForExitQuestion() override {}
    void abortForExit() override {}
    bool isTableLevelRun() const override { return false; }
    void endRun() override {}
    void unlockControls() override {}
    void setPause() override {}
    void setDWell2StepEnabled(bool) override {}
    void makeTableAnyway() override {}
    void showReverseFrame(bool) override {}
    bool takesRefusedReading() const override { return false; }
};

class RunningWindow final : public driverlink::LinkWindow {
public:
    // Hands out a reference to its own member, so the window must outlive its time as the link's
    // window.
    driverlink::RunHooks& run() override { return run_; }

private:
    RunningRun run_;
};

TEST_F(QueryTest, instrdialogs_QueryDuringARunLeavesTheRunsLinksAlone) {
    const QString runDriver = installDriver("Generators", "RUNGEN");
    // Its reply is valid, so the refusals below come from the run and not from the driver.
    installDriver("Generators", "TESTDRV", "item TxtExpander \"USB;1,2;3,4\"\n");
    startServing(runDriver);
    // The generator query uses this same box, so a query that went ahead would take the link away
    // from RUNGEN.
    driverlink::ClientBox& box = driverlink::clientBoxes().box("TxtExpander");
    box.setLinkTopic("RUNGEN|FORM1");
    box.setLinkItem("TxtExpander");
    ASSERT_EQ(box.setLinkMode(driverlink::LinkManual), 0);

    // Each way switches one sign of a run on and off by itself, which shows that one alone is
    // enough to block the query.
    struct Way {
        const char* name;
        std::function<void()> runOn, runOff;
    };
    // Declared before the loop and taken out again by runOff, so the link does not keep a pointer
    // to it after the test. The run is in the automotive application although the dialog is open
    // for the radiated one.
    RunningWindow window;
    const Way ways[] = {
        {"run hooks", [&] { driverlink::driverLink(model::App::Automotive).setWindow(&window); },
         [] { driverlink::driverLink(model::App::Automotive).setWindow(nullptr); }},
        {"sweep", [] { store().SweepActive = kTrue; }, [] { store().SweepActive = kFalse; }},
        {"manual measurement", [] { store().MeasureActive = kTrue; }, [] { store().MeasureActive = kFalse; }},
    };
    InstrsPropsUi* d = openedFor(host.get(), 0);
    for (const Way& way : ways) {
        way.runOn();
        EXPECT_TRUE(driverLinksInUse()) << way.name;
        EXPECT_FALSE(d->CheckBus(0, "TESTDRV")) << way.name;
        // Switched off before the remaining checks, so that the next way starts with no other sign
        // of a run set.
        way.runOff();
        EXPECT_TRUE(started.empty()) << way.name;
        EXPECT_EQ(box.linkTopic(), "RUNGEN|FORM1") << way.name;
        EXPECT_TRUE(box.isLinked()) << way.name;
    }
    // With the last way off, the links must count as free again.
    EXPECT_FALSE(driverLinksInUse());
    EXPECT_EQ(exchangeOf(runDriver), QStringList{"ARGS"});  // nothing was poked into the run's driver
}

}  // namespace
