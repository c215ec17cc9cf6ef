// Which scans of a test get the modulation set, by application, method, calibration, "Level on the carrier",
// CW or sweep and the modulation set; and the statements the report's facts and results make of the scans
// that do not get it, read back as a report reads them.
#include "model/levellingchoices.h"
#include "model/methodrules.h"
#include "model/results.h"
#include "model/testfacts.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace tarvo;
using namespace tarvo::model;

namespace {

const std::array<QString, 13>& kNames = model::testing::kModulationNames;

// A scan: its modulation (index, depth) and whether it holds one frequency (CW).
struct Scan {
    qint16 modIndex;
    bool cw = false;
    float depth = 80;
};

// Settings of a single scan (one scan given) or of multi-scan rows (more), their single scan modulated with
// a modulation no row has, which a multi-scan test never runs.
TestSettings settingsOf(const std::vector<Scan>& scans) {
    TestSettings s;
    s.StartFreq = 1;
    s.StopFreq = 400;
    if (scans.size() == 1) {
        s.ModIndex = scans[0].modIndex;
        s.Depth = scans[0].depth;
        s.CWOn = scans[0].cw ? -1 : 0;
        return s;
    }
    s.ModIndex = 4;
    s.Depth = 30;
    s.MultiScan = -1;
    s.MsRowCount = qint16(scans.size());
    for (std::size_t i = 0; i < scans.size(); ++i) {
        s.MsModIndex[i] = scans[i].modIndex;
        s.MsDepth[i] = scans[i].depth;
        s.MsCWOn[i] = scans[i].cw ? -1 : 0;
    }
    return s;
}

constexpr App A = App::Automotive;
constexpr TestMethod Loop = TestMethod::BciClosedLoop;

}  // namespace

// The closed loop on the current probe levels and dwells each swept scan on the carrier (the run switches the
// modulation off before it and never on again), unless "Level on the carrier" sends the modulation for each
// dwell; its CW hold comes on with the modulation set and keeps it. Every other run sends each scan's own.
TEST(model_ModulationApplied, OnlyTheClosedLoopsSweepsWithAModulationSetRunOnTheCarrierWithoutCarrierLevelling) {
    struct Case {
        const char* name;
        App app;
        TestMethod method;
        bool calibration, carrierLevelling;
        std::vector<Scan> scans;
        std::vector<int> notApplied;
    };
    const Case cases[] = {
        {"closed loop, AM sweep", A, Loop, false, false, {{1}}, {0}},
        {"closed loop, pulse sweep", A, Loop, false, false, {{10}}, {0}},
        {"closed loop, external sweep", A, Loop, false, false, {{12}}, {0}},
        {"closed loop, sweep set OFF", A, Loop, false, false, {{0}}, {}},
        {"closed loop, AM in CW", A, Loop, false, false, {{1, true}}, {}},
        {"closed loop, AM sweep levelled on the carrier", A, Loop, false, true, {{1}}, {}},
        {"closed loop, AM in CW levelled on the carrier", A, Loop, false, true, {{1, true}}, {}},
        {"closed loop calibrating", A, Loop, true, false, {{1}}, {}},
        {"closed loop rows", A, Loop, false, false, {{1}, {0}, {1, true}, {10}, {12, false, 30}}, {1, 4, 5}},
        {"closed loop rows levelled on the carrier", A, Loop, false, true, {{1}, {0}, {1, true}, {10}}, {}},
        {"closed loop rows OFF, the single scan AM", A, Loop, false, false, {{0}, {0, true}}, {}},
        {"BCI from the table, AM sweep", A, TestMethod::Bci, false, false, {{1}}, {}},
        {"BCI calibration", A, TestMethod::MakeTable, true, false, {{1}}, {}},
        {"stripline, AM sweep", A, TestMethod::Stripline, false, false, {{1}}, {}},
        {"conducted closed loop on its probe, AM sweep",
         App::Conducted,
         TestMethod::ConductedProbe,
         false,
         false,
         {{1}},
         {}},
        {"radiated, AM sweep", App::Radiated, TestMethod::Conducted, false, false, {{1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModulationRun run{c.app, c.method, c.calibration, c.carrierLevelling};
        EXPECT_EQ(modulationNotAppliedScans(settingsOf(c.scans), run), c.notApplied);
    }
}

// What the facts and the results state of the scans not getting their modulation: the modulation they get
// ("OFF") in place of the one set, the one set kept as not applied (each once), the results' event and the
// deviation from the method; a test whose scans all get theirs states as before, and facts written before the
// key read back with none.
TEST(model_ModulationApplied, TheFactsResultsAndDeviationStateTheModulationGotAndTheOneSetAsNotApplied) {
    struct Case {
        const char* name;
        std::vector<Scan> scans;
        std::vector<int> notApplied;
        const char* modulation;    // the facts' Modulation
        const char* notAppliedAs;  // the facts' ModulationNotApplied
        const char* event;         // the results' event; "": none
        const char* deviation;     // ISO 11452-4 bulk current injection's; "": none
    };
    const char* carrier = "not applied: levelled and dwelt on the unmodulated carrier";
    const Case cases[] = {
        {"an AM sweep not applied",
         {{1}},
         {0},
         "OFF",
         "Int AM 1kHz 80 %",
         "OFF (CW) in its sweep; Int AM 1kHz 80 % set, ",
         "Modulation Int AM 1kHz 80 % set, not applied: levelled and dwelt on the unmodulated carrier (CW)"},
        {"an AM sweep applied", {{1}}, {}, "Int AM 1kHz 80 %", "", "", ""},
        {"rows, two of them not applied",
         {{1}, {1, true}, {10}},
         {1, 3},
         "OFF\nInt AM 1kHz 80 %",
         "Int AM 1kHz 80 %\nInt Pulse 217Hz 1/8",
         "OFF (CW) in its rows 1 and 3; Int AM 1kHz 80 %, Int Pulse 217Hz 1/8 set, ",
         "Modulation Int AM 1kHz 80 %, Int Pulse 217Hz 1/8 set, not applied: levelled and dwelt on the unmodulated "
         "carrier (CW)"},
        {"rows alike, both not applied",
         {{1}, {1}},
         {1, 2},
         "OFF",
         "Int AM 1kHz 80 %",
         "OFF (CW) in its rows 1 and 2; Int AM 1kHz 80 % set, ",
         "Modulation Int AM 1kHz 80 % set, not applied: levelled and dwelt on the unmodulated carrier (CW)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestSettings s = settingsOf(c.scans);
        TestFacts f;
        f.method = budgetMethodText(BudgetMethod::Bci);
        f.modulation = modulationsOfTest(s, kNames, c.notApplied);
        f.modulationNotApplied = modulationsNotApplied(s, c.notApplied, kNames);
        EXPECT_EQ(f.modulation, QString::fromUtf8(c.modulation));
        EXPECT_EQ(f.modulationNotApplied, QString::fromUtf8(c.notAppliedAs));
        const QString event = *c.event ? QString::fromUtf8(c.event) + QLatin1String(carrier) : QString();
        EXPECT_EQ(modulationNotAppliedEventText(s, c.notApplied, kNames), event);
        // as a report reads them back from its facts file
        const TestFactsRead read = parseTestFacts(testFactsBytes(f), QStringLiteral("BCI1.facts"));
        ASSERT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
        EXPECT_EQ(read.facts, f);
        const QStringList deviations = modulationDeviations(read.facts);
        EXPECT_EQ(deviations, *c.deviation ? QStringList{QString::fromUtf8(c.deviation)} : QStringList{});
    }
    // facts of before the key: nothing kept as not applied, nothing said of it
    const TestFactsRead before =
        parseTestFacts("Method = ISO 11452-4 bulk current injection\r\nModulation = Int AM 1kHz 80 %\r\n",
                       QStringLiteral("old.facts"));
    ASSERT_TRUE(before.problem.isEmpty()) << before.problem.toStdString();
    EXPECT_TRUE(before.facts.modulationNotApplied.isEmpty());
    EXPECT_TRUE(modulationDeviations(before.facts).isEmpty());
}

// A run's results hold something of it beyond the statements they begin with (its levelling choices, the
// modulation its scans got) once they hold a point or another event.
TEST(model_ModulationApplied, TheModulationEventIsAStatementNotSomethingTheRunRecorded) {
    RunResults r;
    r.begin();
    r.addEvent({{}, kLevellingEvent, {}, {}, QStringLiteral("Levelling: stepped")});
    r.addEvent({{}, kModulationEvent, {}, {}, QStringLiteral("OFF (CW) in its sweep")});
    EXPECT_FALSE(recordedBeyondItsStatements(r));
    r.addEvent({{}, QStringLiteral("Pause"), 10.0f, -20.0f, {}});
    EXPECT_TRUE(recordedBeyondItsStatements(r));
}
