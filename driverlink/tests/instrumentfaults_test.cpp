// Every instrument fault told: RF off tried again before the box while the generator does not confirm it,
// the box naming the driver and its reply, and a fault a resend cured noted in the status line and the
// event log. Against the recording test-double driver.
#include "linkbench.h"

#include <QElapsedTimer>
#include <QRegularExpression>

using namespace tarvo;
using namespace tarvo::driverlink;
using namespace tarvo::driverlink::testing;

namespace {

const QString kStandardText = QStringLiteral("Instruments comunication error is occurred.\r\nTest will be aborted");
const QString kRfOffNotConfirmed =
    QStringLiteral("RF OFF was not confirmed by the generator: switch its RF output off.");

class InstrumentFaults : public LinkBench {
protected:
    QString generator;
    std::unique_ptr<DriverLink> link;
    QStringList eventLog;

    void SetUp() override {
        LinkBench::SetUp();
        services().eventLog = [this](const QString& line) { eventLog << line; };
    }

    void startRun(App app, const QString& generatorScript) {
        generator = installDriver("Generators", "TarvoQ51", generatorScript);
        link = std::make_unique<DriverLink>(app, boxes);
        link->setWindow(&window);
        ASSERT_EQ(link->linkGenerator(), 1);
        store().GenDriverOk = 1;
        store().MeasureActive = store().SweepActive = kTrue;
    }

    int rfOffsSent() const { return static_cast<int>(exchangeOf(generator).count("POKE TxtRFOffON OFF")); }

    // The answer the driver gave to the last request of an item, as its log has it.
    QString lastAnswer(const QString& driver, const QString& item) const {
        QString answer;
        for (const QStringList& r : entries(driver, "REQUEST"))
            if (r.value(0).compare(item, Qt::CaseInsensitive) == 0) answer = r.value(1);
        return answer;
    }

    // The lines noted for a cured fault: the same line in the status line and the event log.
    QStringList curedLines() const {
        static const QRegularExpression form(
            QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \".+\": .+; the resend was accepted$"));
        QStringList lines;
        for (const QString& s : window.statuses)
            if (form.match(s).hasMatch()) lines << s;
        return lines;
    }
};

// Named after the test folder, so that "ctest -R driverlink_" finds it.
using driverlink_InstrumentFaults = InstrumentFaults;

// A level the generator refuses ends the automotive run (one attempt); the RF off of the error routine then
// meets the generator's answers in turn.
struct RfOffCase {
    const char* name;
    const char* statuses;  // the generator's TxtOK answers: the level's, then each RF off's
    double waitScale;      // how long each of the link's waits lasts on the clock
    int rfOffs;            // RF offs sent before the box
    bool confirmed;        // the last one was confirmed
};

void PrintTo(const RfOffCase& c, std::ostream* os) { *os << c.name; }

class RfOffBeforeTheBox : public InstrumentFaults, public ::testing::WithParamInterface<RfOffCase> {};
using driverlink_RfOffBeforeTheBox = RfOffBeforeTheBox;

TEST_P(driverlink_RfOffBeforeTheBox, IsTriedAgainWithinThreeSecondsAndTheBoxSaysWhatWasLeft) {
    const RfOffCase& c = GetParam();
    services().wait = [this, &c](double ms) {
        waits.push_back(ms);
        now += static_cast<qint64>(ms * c.waitScale);
    };
    // the driver's status item holds the level's fault until RF off replaces it
    startRun(App::Automotive, QStringLiteral("item TxtStatus \"the connection to the instrument dropped\"\n"
                                             "on poke TxtRFOffON OFF set TxtStatus \"RF OFF not acknowledged\"\n"
                                             "on request TxtOK reply ") +
                                  c.statuses + "\n");
    int rfOffsAtTheBox = -1;
    QString rfOffAnswerAtTheBox;
    qint64 boxAt = 0;
    services().msgBox = [&](const QString& text, int flags, const QString& title) {
        messages.push_back({title, text, flags});
        rfOffsAtTheBox = rfOffsSent();
        rfOffAnswerAtTheBox = lastAnswer(generator, "TxtOK");
        boxAt = now;
        return vbOK;
    };
    const qint64 start = now;
    QElapsedTimer real;
    real.start();
    EXPECT_EQ(link->setLevel(-20.0f), Outcome::RunEnded);
    EXPECT_LT(real.elapsed(), 3000);

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(rfOffsAtTheBox, c.rfOffs);
    EXPECT_EQ(rfOffsSent(), c.rfOffs) << "nothing is tried after the box";
    EXPECT_EQ(rfOffAnswerAtTheBox == "1", c.confirmed) << "RF off was confirmed before the box opened";
    EXPECT_LE(boxAt - start, 100 * c.waitScale + 3000) << "the level's wait, then at most 3 s of RF off";
    const QString& text = messages[0].text;
    EXPECT_EQ(messages[0].title, pad("TarvoQ51", 20));
    const QString expected = kStandardText + "\r\n\"TarvoQ51\": the connection to the instrument dropped" +
                             (c.confirmed ? QString() : "\r\n" + kRfOffNotConfirmed);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(window.endRuns, 1);
    // A retry that got RF off through is a fault cured by a resend.
    const bool cured = c.confirmed && c.rfOffs > 1;
    EXPECT_EQ(eventLog, curedLines());
    ASSERT_EQ(curedLines().size(), cured ? 1 : 0) << window.statuses.join(" | ").toStdString();
    if (cured) {
        EXPECT_TRUE(curedLines()[0].contains("\"TarvoQ51\": RF OFF not acknowledged")) << curedLines()[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Generator, driverlink_RfOffBeforeTheBox,
                         ::testing::Values(RfOffCase{"ConfirmedAtOnce", "300 1", 1, 1, true},
                                           RfOffCase{"LostTwiceThenConfirmed", "300 303 303 1", 1, 3, true},
                                           RfOffCase{"LostEveryTime", "300 303", 1, 4, false},
                                           // each RF off takes 2 s of waits: a second one could not end within 3 s
                                           RfOffCase{"SlowRfOffLeavesNoTimeForAnother", "300 303", 4, 1, false}),
                         [](const ::testing::TestParamInfo<RfOffCase>& info) { return std::string(info.param.name); });

TEST_F(driverlink_InstrumentFaults, AGeneratorThatHasGoneIsNotAskedAgainAndTheBoxSaysSo) {
    startRun(App::Conducted, "exit-after 2\n");
    EXPECT_EQ(link->setFreq(100.0f), Outcome::Done);
    EXPECT_EQ(link->setLevel(-20.0f), Outcome::RunEnded);  // the interlock query finds the driver gone
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, kStandardText + "\r\n\"TarvoQ51\": the driver is not running\r\n" + kRfOffNotConfirmed);
    EXPECT_EQ(rfOffsSent(), 0);
}

// A generator whose device test did not get through to its instrument: the report names what its driver
// says under the failed line, and its box does not claim RF may be on. Reached later (a frequency it
// confirmed), an RF off it does not confirm is told again.
TEST_F(driverlink_InstrumentFaults, RfOffIsToldUnconfirmedOnlyOfAGeneratorThatWasReached) {
    startRun(App::Automotive,
             "item TxtOK \"\"\n"
             "item TxtStatus \"127.0.0.1:5025: Connection refused\"\n"
             "on poke TxtExpander CHKDEVICE set TxtOK 303\n"
             "on poke TxtRFOffON OFF set TxtOK 303\n"
             "on poke TxtFreq set TxtOK 1 set TxtStatus \"\"\n"
             "on poke TxtLevel set TxtOK 300 set TxtStatus \"no answer to *OPC?\"\n");
    InstrumentView inst;
    inst.chosen = true;
    inst.instrName = "GEN A";
    inst.fileName = "TarvoQ51";
    inst.instrType = "generator";
    const QString report = link->checkChosenInstrument(&inst, false);
    EXPECT_EQ(report,
              "GEN A:\r\nDriver test.....Driver works correctly\r\nDevice test.....LINK failed\r\n"
              "\"TarvoQ51\": 127.0.0.1:5025: Connection refused");
    link->communicationError("Instruments error report", report);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Instruments error report");
    EXPECT_EQ(messages[0].text, report) << "RF was never on: nothing is said of its RF off";
    EXPECT_GE(rfOffsSent(), 1) << "RF off was sent all the same";

    messages.clear();
    ASSERT_EQ(link->linkGenerator(), 1);
    store().GenDriverOk = 1;
    store().MeasureActive = kTrue;
    EXPECT_EQ(link->setFreq(100.0f), Outcome::Done);
    EXPECT_EQ(link->setLevel(-20.0f), Outcome::RunEnded);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, kStandardText + "\r\n\"TarvoQ51\": no answer to *OPC?\r\n" + kRfOffNotConfirmed);
}

// A meter fault's box names the meter's driver and its reply, as the generator's does.
TEST_F(driverlink_InstrumentFaults, AMeterFaultsBoxNamesTheMeterAndItsReply) {
    struct Case {
        const char* name;
        const char* statusItem;  // the meter driver's status item ("" when it has none)
        const char* line;
    } cases[] = {{"a driver with its status", "item TxtStatus \"SENSOR 2 NOT CONNECTED\"\n",
                  "\"TarvoM41\": SENSOR 2 NOT CONNECTED"},
                 {"a driver without one", "", "\"TarvoM41\": no reply from the instrument (status 2)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        startRun(App::Conducted, "");
        installDriver("Power Meters", "TarvoM41",
                      QString::fromLatin1(c.statusItem) + "on poke TxtExpander CHKDEVICE set TxtOK 1\n" +
                          "on poke TxtExpander GETVALUE set TxtOK 2\n");
        window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
        EXPECT_EQ(link->readPowerMeter(false), ReadFailed);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, pad("TarvoM41", 20));
        EXPECT_EQ(messages[0].text, kStandardText + "\r\n" + c.line);
        link->exitDrivers();  // the routine has told them already: nothing more is sent
    }
}

// A command or reading that failed and went through when the link sent it again: one line in the status
// line and in the event log, with the reply the driver gave to the attempt that failed; no box.
TEST_F(driverlink_InstrumentFaults, AFaultCuredByAResendIsNoted) {
    const QString reply = "the instrument reports -221,\"Settings conflict\"";
    struct Case {
        const char* name;
        App app;
        std::function<void()> run;
        const char* driver;
    } cases[] = {
        {"a conducted frequency", App::Conducted, [this] { EXPECT_EQ(link->setFreq(100.0f), Outcome::Done); },
         "TarvoQ51"},
        {"a radiated reading", App::Radiated,
         [this] {
             installDriver("Power Meters", "TarvoM41",
                           "item TxtStatus \"the instrument reports -221,\\\"Settings conflict\\\"\"\n"
                           "item TxtLevel \"0.5 W\"\n"
                           "on poke TxtExpander CHKDEVICE set TxtOK 1\n"
                           "on request TxtOK reply 1 2 1\n");
             window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
             window.linkSettings.meter1IsPowerMeter = true;
             EXPECT_NEAR(link->readFieldMeter(), 5.0f, 1e-4);
         },
         "TarvoM41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.statuses.clear();
        eventLog.clear();
        startRun(c.app,
                 "item TxtStatus \"the instrument reports -221,\\\"Settings conflict\\\"\"\n"
                 "on poke TxtExpander IS_ILOK? set TxtExpander NO_ILOK\n"
                 "on request TxtOK reply 301 1\n");
        c.run();
        EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
        ASSERT_EQ(curedLines().size(), 1) << window.statuses.join(" | ").toStdString();
        EXPECT_TRUE(curedLines()[0].contains("\"" + QString(c.driver) + "\": " + reply))
            << curedLines()[0].toStdString();
        EXPECT_EQ(eventLog, curedLines());
        link->exitDrivers();  // the next case starts its own drivers
    }
}

}  // namespace
