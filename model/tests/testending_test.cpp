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

// A run its program left mid-run (its journal read back at the next start) is closed as an abort closes one:
// "Not tested" above its last point (a calibration's "Not calibrated", with its sweep as set) and the end event
// naming where it stopped and where its points are kept, at the last entry's time, frequency and level; the
// end block its report gets says the same, and a report read back gives them again, with the file its points
// are kept in, which its PDF reads.
TEST(model_TestEnding, ARunItsProgramLeftMidRunIsClosedAsAnAbortIsClosed) {
    struct Case {
        const char* name;
        std::vector<TestSpan> spans;
        int sweep, position;
        const char* how;
        const char* untested;
    };
    const char* kept = "T partial results 2026-12-16 18-21-57.csv";
    const Case cases[] = {
        {"a sweep", sweepSpans(singleSweep(10, 30), 1), 0, 0,
         "Test stopped before its end at 14.568 MHz: the program ended after the last point measured (killed, "
         "crashed or its power cut); its points are kept as its partial results \"T partial results 2026-12-16 "
         "18-21-57.csv\"",
         "above 14.568 MHz to 30.000 MHz"},
        {"the first of two sweeps", sweepSpans(singleSweep(10, 30), 2), 1, 0, nullptr,
         "above 14.568 MHz to 30.000 MHz (first sweep), 10.000 MHz to 30.000 MHz (second sweep)"},
        {"a calibration", positionSpans(singleSweep(10, 30), 1), 0, 1, nullptr, "above 14.568 MHz to 30.000 MHz"},
        {"a journal that states no range", {}, 0, 0, nullptr, ""},
    };
    const QDateTime began(QDate(2026, 12, 16), QTime(18, 21, 45));
    for (const Case& c : cases) {
        RunResults r;
        r.addEvent({{began, 0}, kLevellingEvent, {}, {}, "computed"});
        for (int i = 0; i < 3; ++i)
            r.addPoint({.at = {began.addSecs(i + 1), double(i + 1)},
                        .freq = 10.0f + 2.284f * float(i),
                        .level = -10.0f - float(i),
                        .readings = {},
                        .position = c.position,
                        .sweep = c.sweep});
        const TestEnding e = closeResultsOfProgramEnded(r, c.spans, QString::fromLatin1(kept));
        if (c.how) {
            EXPECT_EQ(e.how, QLatin1String(c.how)) << c.name;
        }
        EXPECT_EQ(e.calibration, c.position > 0) << c.name;
        if (c.position > 0) {
            EXPECT_TRUE(e.how.startsWith("Calibration stopped before its end at 14.568 MHz") &&
                        e.how.endsWith("(the sweep set from 10.000 MHz to 30.000 MHz)"))
                << e.how.toStdString();
        }
        EXPECT_EQ(e.untested, QLatin1String(c.untested)) << c.name;
        // the results: read back as an abort's are
        RunResults read;
        ASSERT_TRUE(parseResultsCsv(resultsCsv(r), read)) << c.name;
        const std::optional<TestEnding> ended = endedShort(read);
        ASSERT_TRUE(ended) << c.name;
        EXPECT_EQ(ended->how, e.how) << c.name;
        EXPECT_EQ(ended->untested, e.untested) << c.name;
        const ResultEvent& end = read.events().back();
        EXPECT_EQ(end.at, (ResultTime{began.addSecs(3), 3})) << c.name;
        EXPECT_EQ(end.freq, std::optional<float>(14.568f)) << c.name;
        EXPECT_EQ(end.level, std::optional<float>(-12.0f)) << c.name;
        if (e.calibration) continue;
        // the report's end block, and the report read back
        const QString report =
            QStringLiteral("IEC 61000-4-3") + kReportHeaderMark + " \r\n\r\nTest settings:\r\n\r\n" +
            reportEndBlock(end.at.time, 3, {e.how, e.untested.isEmpty() ? "" : e.untestedLine()}, false) + "\r\n";
        EXPECT_TRUE(report.contains("End Test - Time: 18:21:48 - Elapsed Time: 00:00:03\r\n" + e.how + "\r\n"))
            << report.toStdString();
        const ReportEnd back = reportEndOf(report);
        EXPECT_TRUE(back.ended);
        EXPECT_EQ(back.how, e.how) << c.name;
        EXPECT_EQ(back.untested, e.untested) << c.name;
        EXPECT_EQ(back.keptAs, QLatin1String(kept)) << c.name;
        EXPECT_EQ(resultsFileOfReport("/lab/Reports/T.txt", report), QStringLiteral("/lab/Reports/") + kept);
    }
}

// What a report's text says of its run's end, for the PDF made of it: a report with no end block after its last
// header stopped before its end (its program ended mid-run and nothing closed it), never "none"; one that
// finished, or a text that is no test's report (a calibration's), says nothing; and a report empty or cut by a
// power cut is told as such.
TEST(model_TestEnding, AReportWithNoEndStoppedBeforeItsEnd) {
    const QString header = QStringLiteral("IEC 61000-4-3") + kReportHeaderMark + " \r\n\r\nTest settings:\r\n\r\n";
    const QString finished = header + reportEndBlock(QDateTime::currentDateTime(), 12, {}, true) + "\r\n";
    const QString aborted = header + reportEndBlock(QDateTime::currentDateTime(), 12,
                                                    {"Test aborted by the operator at 20.000 MHz"}, false);
    struct Case {
        const char* name;
        QString text;
        const char* how;  // nullptr: none
    };
    const Case cases[] = {
        {"no end", header + "Event 1 ...\r\n", "Test stopped before its end: its report has no end"},
        {"finished, then a run appended with no end", finished + header,
         "Test stopped before its end: its report has no end"},
        {"finished", finished, nullptr},
        {"aborted", aborted, "Test aborted by the operator at 20.000 MHz"},
        {"a calibration's report", " T a r v o  Fendra - Radiated     Date: 03-07-2024\r\n", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<TestEnding> e = endedShortByReport(c.text);
        ASSERT_EQ(e.has_value(), c.how != nullptr) << c.name;
        if (!e) continue;
        EXPECT_TRUE(e->how.startsWith(QLatin1String(c.how))) << c.name << ": " << e->how.toStdString();
        EXPECT_TRUE(endingDeviation(*e).startsWith("The test did not run to its end: ")) << c.name;
    }
    EXPECT_EQ(reportCutWhy(""), "is empty: its lines never reached the disk");
    EXPECT_EQ(reportCutWhy(header.toLatin1().left(20)), "is cut: its last lines never reached the disk whole");
    EXPECT_EQ(reportCutWhy(header.toLatin1() + QByteArray(4096, '\0')),
              "is cut: its last lines never reached the disk whole");
    EXPECT_EQ(reportCutWhy("Date: 12/12/26\r\n"), "is cut: its header never reached the disk whole");
    EXPECT_EQ(reportCutWhy(header.toLatin1()), "");
}

}  // namespace
}  // namespace tarvo::model
