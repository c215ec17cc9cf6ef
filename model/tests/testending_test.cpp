// How a test ended, from its results: the parts of its range it did not test when it stopped short (the rest
// of a sweep, of a multi-scan row and the rows after it, a second sweep), and the rule that such a test
// states no conformity and names the range it left untested among its deviations.
#include "model/testending.h"
#include "model/levellingchoices.h"
#include "model/results.h"

#include <gtest/gtest.h>

#include <array>

namespace tarvo::model {
namespace {

TestSettings singleSweep(float start, float stop) {
    TestSettings s;
    s.StartFreq = start;
    s.StopFreq = stop;
    return s;
}

// Three multi-scan rows: 80-200 MHz, CW at 900 MHz, 1000-2000 MHz.
TestSettings threeRows() {
    TestSettings s = singleSweep(80, 200);
    s.MultiScan = 1;
    s.MsRowCount = 3;
    s.MsStartFreq = {80, 0, 1000};
    s.MsStopFreq = {200, 0, 2000};
    s.MsCWOn = {0, 1, 0};
    s.MsCWFreq = {0, 900, 0};
    return s;
}

TEST(model_TestEnding, WhatATestThatStoppedShortDidNotTest) {
    TestSettings cw = singleSweep(80, 200);
    cw.CWOn = 1;
    cw.CWFreq = 433.92f;
    struct Case {
        const char* name;
        std::vector<TestSpan> spans;
        int current;
        float endMhz;
        const char* untested;
    };
    const Case cases[] = {
        {"a sweep", sweepSpans(singleSweep(80, 200), 1), 0, 112.568f, "112.568 MHz to 200.000 MHz"},
        {"a sweep at its last frequency", sweepSpans(singleSweep(80, 200), 1), 0, 200, "200.000 MHz"},
        {"a sweep before its first frequency went out", sweepSpans(singleSweep(80, 200), 1), 0, 0,
         "80.000 MHz to 200.000 MHz"},
        {"a CW test", sweepSpans(cw, 1), 0, 433.92f, "433.920 MHz"},
        {"the first of two sweeps", sweepSpans(singleSweep(10, 30), 2), 0, 12.5f,
         "12.500 MHz to 30.000 MHz (first sweep), 10.000 MHz to 30.000 MHz (second sweep)"},
        {"the second sweep", sweepSpans(singleSweep(10, 30), 2), 1, 12.5f, "12.500 MHz to 30.000 MHz (second sweep)"},
        {"the first row", rowSpans(threeRows()), 0, 150,
         "150.000 MHz to 200.000 MHz (row 1), 900.000 MHz (row 2), "
         "1000.000 MHz to 2000.000 MHz (row 3)"},
        {"a CW row", rowSpans(threeRows()), 1, 900, "900.000 MHz (row 2), 1000.000 MHz to 2000.000 MHz (row 3)"},
        {"the last row", rowSpans(threeRows()), 2, 1500, "1500.000 MHz to 2000.000 MHz (row 3)"},
        {"no spans known", {}, 0, 112.568f, ""},
    };
    const RunResults nothingRecorded;
    for (const Case& c : cases)
        EXPECT_EQ(untestedText(c.spans, c.current, c.endMhz, nothingRecorded), c.untested) << c.name;
}

// A point measured whole (its row in the results) is tested: the untested range begins above the last
// frequency recorded where the test stood, in the span (sweep, multi-scan row) it stood in; a span measured
// to its stop leaves nothing. A row where the EUT's monitor failed tells nothing of the EUT there: that
// frequency was not tested.
TEST(model_TestEnding, TheUntestedRangeBeginsAfterTheLastPointRecorded) {
    struct Row {
        float mhz;
        int row = 0, sweep = 0;
        const char* eut = nullptr;  // the row's EUT verdict (none: the EUT not watched)
        int position = 0;           // a calibration's
    };
    struct Case {
        const char* name;
        std::vector<TestSpan> spans;
        int current;
        float endMhz;
        std::vector<Row> rows;
        const char* untested;
    };
    TestSettings cw = singleSweep(80, 200);
    cw.CWOn = 1;
    cw.CWFreq = 433.92f;
    // clang-format off
    const Case cases[] = {
        {"ended at a point with its row", sweepSpans(singleSweep(0.15f, 200), 1), 0, 1.216f, {{1.204f}, {1.216f}},
         "above 1.216 MHz to 200.000 MHz"},
        {"ended at a point without its row", sweepSpans(singleSweep(0.15f, 200), 1), 0, 1.228f, {{1.204f}, {1.216f}},
         "1.228 MHz to 200.000 MHz"},
        {"the frequency as sent: a row at the kHz", sweepSpans(singleSweep(80, 200), 1), 0, 112.5683f, {{112.568f}},
         "above 112.568 MHz to 200.000 MHz"},
        {"the last point recorded", sweepSpans(singleSweep(80, 200), 1), 0, 200, {{200}}, ""},
        {"a CW test held whole", sweepSpans(cw, 1), 0, 433.92f, {{433.92f}}, ""},
        {"the first sweep's row is not the second's", sweepSpans(singleSweep(10, 30), 2), 1, 12.5f, {{12.5f, 0, 1}},
         "12.500 MHz to 30.000 MHz (second sweep)"},
        {"the second sweep's own row", sweepSpans(singleSweep(10, 30), 2), 1, 12.5f, {{12.5f, 0, 1}, {12.5f, 0, 2}},
         "above 12.500 MHz to 30.000 MHz (second sweep)"},
        {"the first sweep ended at its stop", sweepSpans(singleSweep(10, 30), 2), 0, 30, {{30, 0, 1}},
         "10.000 MHz to 30.000 MHz (second sweep)"},
        {"a row measured to its stop", rowSpans(threeRows()), 0, 200, {{200, 1}},
         "900.000 MHz (row 2), 1000.000 MHz to 2000.000 MHz (row 3)"},
        {"the EUT told GO at the point", sweepSpans(singleSweep(0.15f, 400), 1), 0, 1.331f,
         {{1.319f, 0, 0, "GO"}, {1.331f, 0, 0, "GO"}}, "above 1.331 MHz to 400.000 MHz"},
        {"the EUT's monitor failed at the point", sweepSpans(singleSweep(0.15f, 400), 1), 0, 1.331f,
         {{1.319f, 0, 0, "GO"}, {1.331f, 0, 0, "channel failed"}}, "1.331 MHz to 400.000 MHz"},
        {"another row's point at the frequency", rowSpans(threeRows()), 2, 1500, {{1500, 1}},
         "1500.000 MHz to 2000.000 MHz (row 3)"},
        {"a calibration's first position, its point measured", positionSpans(singleSweep(80, 84), 3), 0, 80.8f,
         {{80, 0, 0, nullptr, 1}, {80.8f, 0, 0, nullptr, 1}},
         "above 80.800 MHz to 84.000 MHz (position 1), 80.000 MHz to 84.000 MHz (position 2), "
         "80.000 MHz to 84.000 MHz (position 3)"},
        {"another position's point at the frequency", positionSpans(singleSweep(80, 84), 3), 1, 80.8f,
         {{80.8f, 0, 0, nullptr, 1}}, "80.800 MHz to 84.000 MHz (position 2), 80.000 MHz to 84.000 MHz (position 3)"},
        {"a calibration's one sweep", positionSpans(singleSweep(10, 30), 1), 0, 10.201f, {{10.1f, 0, 0, nullptr, 1}},
         "10.201 MHz to 30.000 MHz"},
        {"a test's row is no calibration's", positionSpans(singleSweep(10, 30), 1), 0, 10.1f, {{10.1f}},
         "10.100 MHz to 30.000 MHz"},
    };
    // clang-format on
    for (const Case& c : cases) {
        RunResults results;
        results.begin();
        for (const Row& r : c.rows) {
            ResultPoint p{.at = {},
                          .freq = r.mhz,
                          .level = -10,
                          .readings = {},
                          .row = r.row,
                          .position = r.position,
                          .sweep = r.sweep};
            if (r.eut) p.eut = EutResult{.verdict = QLatin1String(r.eut)};
            results.addPoint(std::move(p));
        }
        EXPECT_EQ(untestedText(c.spans, c.current, c.endMhz, results), QLatin1String(c.untested)) << c.name;
    }
}

RunResults endedWith(const QString& how, const QString& untested = {}, int position = 0) {
    RunResults r;
    r.begin();
    LevellingChoices computed;
    computed.levelling = LevellingMethod::Computed;
    r.addEvent(
        {.at = {}, .kind = kLevellingEvent, .freq = {}, .level = {}, .text = levellingStatementLine(computed, false)});
    r.addPoint({.at = {}, .freq = 80, .level = -10, .readings = {}, .position = position});
    if (!untested.isEmpty())
        r.addEvent({.at = {},
                    .kind = position > 0 ? kNotCalibratedEvent : kNotTestedEvent,
                    .freq = 112.568f,
                    .level = {},
                    .text = untested});
    r.addEvent({.at = {}, .kind = kEndEvent, .freq = 112.568f, .level = {}, .text = how});
    return r;
}

// A test stopped short states no conformity and names what it did not test, from the results in memory
// and from its results file read back alike; one that ran to its end, or results that name no end, do not.
TEST(model_TestEnding, ATestStoppedShortStatesNoConformityAndNamesTheRangeNotTested) {
    struct Case {
        const char* name;
        RunResults results;
        const char* why;
        QStringList deviations;
    };
    const Case cases[] = {
        {"aborted",
         endedWith("Test aborted by the operator at 112.568 MHz", "112.568 MHz to 200.000 MHz"),
         "the test did not run to its end. Test aborted by the operator at 112.568 MHz. Not tested: 112.568 MHz to "
         "200.000 MHz.",
         {"Levelling: computed", "Not tested: 112.568 MHz to 200.000 MHz (the test did not run to its end)"}},
        {"a failed channel",
         endedWith("Test stopped by a fault at 112.568 MHz: The EUT monitor \"Supply\" failed: exit status 0: nan V "
                   "(no number on the first line of its output). The test is stopped.",
                   "112.568 MHz to 200.000 MHz"),
         "the test did not run to its end. Test stopped by a fault at 112.568 MHz: The EUT monitor \"Supply\" "
         "failed: exit status 0: nan V (no number on the first line of its output). The test is stopped. Not "
         "tested: 112.568 MHz to 200.000 MHz.",
         {"Levelling: computed", "Not tested: 112.568 MHz to 200.000 MHz (the test did not run to its end)"}},
        {"ended by the plan, the range not kept",
         endedWith("Test ended by the unattended plan at 112.568 MHz: no operator to continue"),
         "the test did not run to its end. Test ended by the unattended plan at 112.568 MHz: no operator to continue.",
         {"Levelling: computed",
          "The test did not run to its end: Test ended by the unattended plan at 112.568 MHz: no operator to "
          "continue"}},
        {"finished", endedWith(kTestFinished), "", {"Levelling: computed"}},
        {"a calibration aborted",
         endedWith("Calibration aborted by the operator at 112.568 MHz (the sweep set from 80.000 MHz to 200.000 MHz)",
                   "112.568 MHz to 200.000 MHz", 1),
         "the calibration did not run to its end. Calibration aborted by the operator at 112.568 MHz (the sweep set "
         "from "
         "80.000 MHz to 200.000 MHz). Not calibrated: 112.568 MHz to 200.000 MHz.",
         {"Levelling: computed",
          "Not calibrated: 112.568 MHz to 200.000 MHz (the calibration did not run to its end)"}},
        {"no end named", RunResults{}, "", {}},
    };
    for (const Case& c : cases) {
        RunResults read;
        ASSERT_TRUE(parseResultsCsv(resultsCsv(c.results), read)) << c.name;
        for (const RunResults* r : std::array<const RunResults*, 2>{&c.results, &read}) {
            EXPECT_EQ(noConformityWhy(*r), QLatin1String(c.why)) << c.name;
            EXPECT_EQ(runDeviations(*r), c.deviations) << c.name;
            EXPECT_EQ(endedShort(*r).has_value(), QLatin1String(c.why) != QLatin1String("")) << c.name;
        }
    }
}

}  // namespace
}  // namespace tarvo::model
