#pragma once
// How a test ended, as its results keep it: the end event ("End": "Test finished", or how and where the
// test stopped short of its last frequency) and, for a test that stopped short, the part of its range it
// did not test ("Not tested", just before the end). A test that did not run to its end states no
// conformity: what was not tested was not tested at all, so no verdict over the range can be given. The
// PDF's first page then says how and where the test ended and what it did not test, and its deviations
// from the method name that part of the range.
//
//   std::vector<model::TestSpan> spans = model::sweepSpans(settings, 1);   // the run starts
//   results.addEvent({.kind = model::kNotTestedEvent, .text = model::untestedText(spans, 0, 112.568f, results)});
//   if (std::optional<model::TestEnding> e = model::endedShort(results)) ... e->text() ...
#include "model/testsettings.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvo::model {

class RunResults;

inline const QString kEndEvent = QStringLiteral("End");
inline const QString kNotTestedEvent = QStringLiteral("Not tested");
// A calibration's "Not tested": the part of its sweep it did not calibrate.
inline const QString kNotCalibratedEvent = QStringLiteral("Not calibrated");
// The end event's text of a test that ran to its end.
inline const QString kTestFinished = QStringLiteral("Test finished");

// A part of a test's frequency range: a sweep from its start to its stop, or a CW frequency (start and
// stop alike); `label` names it among several ("row 2", "second sweep"), empty for a test's one sweep;
// `row`, `sweep` and `position` are what the results' rows of its points hold (ResultPoint::row, ::sweep,
// ::position).
struct TestSpan {
    float startMhz = 0, stopMhz = 0;
    QString label;
    int row = 0, sweep = 0;
    int position = 0;
    bool operator==(const TestSpan&) const = default;
};

// The spans of a single-scan test: its sweep (or CW frequency) `sweeps` times ("first sweep", "second
// sweep" when it sweeps twice).
std::vector<TestSpan> sweepSpans(const TestSettings& s, int sweeps);
// The spans of a multi-scan test: each row in use, in the order the run takes them ("row 1" ...).
std::vector<TestSpan> rowSpans(const TestSettings& s);
// The spans of a calibration: its sweep as set at each of its `positions` ("position 2" among several).
std::vector<TestSpan> positionSpans(const TestSettings& s, int positions);

// What a test did not test when it ended at `endMhz` in span `current` (from 0): the rest of that span
// from `endMhz` on, and every span after it: "112.568 MHz to 200.000 MHz"; "45.000 MHz to 80.000 MHz (row
// 1), 80.000 MHz to 200.000 MHz (row 2)". A frequency that has its row in the results (recordedIn: its
// point was measured whole) is no part of it: the rest begins above it ("above 112.568 MHz to 200.000
// MHz"), and a span measured to its stop has no rest. Empty without spans, or when nothing is left.
QString untestedText(const std::vector<TestSpan>& spans, int current, float endMhz, const RunResults& results);
// Whether the results hold a row of `span` at `mhz` (to the kHz the generator is sent) that tells the EUT's
// state there: a row where its monitor failed does not, so that frequency was not tested.
bool recordedIn(const RunResults& results, const TestSpan& span, float mhz);

// The end event's text of a calibration that did not run to its end: how it ended, with its sweep as it
// was set: "Calibration aborted by the operator at 10.303 MHz (the sweep set from 10.000 MHz to 30.000 MHz)".
QString calibrationEndText(const QString& how, const TestSpan& sweep);

// How a test or a calibration that did not run to its end ended.
struct TestEnding {
    QString how;                 // the end event's text: "Test aborted by the operator at 112.568 MHz"
    std::optional<float> atMhz;  // where it stood
    QString untested;            // "112.568 MHz to 200.000 MHz" (empty: the results do not say)
    bool calibration = false;    // a calibration's: what it left is "Not calibrated"
    // "Test aborted by the operator at 112.568 MHz. Not tested: 112.568 MHz to 200.000 MHz."
    QString text() const;
    // "Not tested: 112.568 MHz to 200.000 MHz"; "Not calibrated: ..."
    QString untestedLine() const;
};
// How the test or calibration of these results stopped short of its last frequency (aborted, stopped by a
// fault or a failed EUT channel, ended by the unattended plan); none for one that ran to its end, or
// results that name no end (a calibration that finished).
std::optional<TestEnding> endedShort(const RunResults& results);

// Why the results allow no statement of conformity over the test's range: the test did not run to its
// end ("the test did not run to its end. Test aborted by the operator at ... Not tested: ..."); empty when
// nothing of the test's end stands against one.
QString noConformityWhy(const RunResults& results);

// The deviations from the prescribed method the run of these results made: its levelling choices
// (levellingDeviations) and, for a test or a calibration that did not run to its end, the range it did not
// test or calibrate ("Not tested: 112.568 MHz to 200.000 MHz (the test did not run to its end)").
QStringList runDeviations(const RunResults& results);

}  // namespace tarvo::model
