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

#include <QByteArray>
#include <QDateTime>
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

// ---- how a run ended, in the one wording its report, its results and its PDF give ------------------------

// Who or what ended a run: it ran to its end; the operator's Abort (the window or the program closed
// mid-run too); a fault's box; the unattended plan; the program itself ended mid-run (killed, crashed, its
// power cut), as the next start finds its results journal.
enum class TestEndKind { Finished, AbortedByOperator, StoppedByFault, EndedByPlan, ProgramEnded };
struct TestEnd {
    TestEndKind kind = TestEndKind::Finished;
    float freqMhz = 0;  // where the run stood: the frequency the generator was last sent (where the EUT failed,
                        // in a pause for it); for a program that ended, the last point measured
    QString reason;     // a fault's box, the unattended plan's why, on one line; what a program that ended left
};

// The line of a run named `run` ("Test", "Calibration") that did not run to its end, saying who ended it and
// where: "Test aborted by the operator at 123.456 MHz", "Test stopped by a fault at 123.456 MHz: why", "Test
// ended by the unattended plan at ...: why", "Test stopped before its end at 14.568 MHz: the program ended
// after the last point measured; ..."; empty for one that finished.
QString runEndLine(const TestEnd& end, const QString& run);

// Why a run whose program ended mid-run stopped, as the next start closes its files (TestEnd::reason): the
// program ended after the last point measured, and where its points are kept (the file's name); for a run
// that measured no point (`measured` false), that it ended before its first point, and where what it recorded
// is kept when anything is (`keptAs` empty: nowhere).
QString programEndedReason(const QString& keptAs, bool measured = true);
// The line of how a test ended that the unattended plan gave up before its first point, its run not started:
// "Test given up by the unattended plan before its first point: <why>" (why on one line).
QString givenUpBeforeFirstPointLine(const QString& why);

// The end block of a test's report: "End Test - Time: 12:34:56 - Elapsed Time: 0:02:05" (the moment it ended,
// and the run's time then), the lines of how it ended when it did not run to its end, and the closing rule;
// `blankFirst`: a blank line before it (a report that logged no event).
QString reportEndBlock(const QDateTime& endedAt, float elapsedSeconds, const QStringList& howEnded, bool blankFirst);

// What a test's report text says of its end: the end block after its last header (a report holds one run's
// lines after each header), and the line of how the run ended in it (empty for one that finished). A report
// without that block has no end: its run stopped before its end (the program ended mid-run) and nothing
// closed it.
struct ReportEnd {
    bool ended = false;
    QString how;       // "Test stopped before its end at ...", "Test aborted by the operator at ..."
    QString untested;  // its "Not tested" line's range, when it has one
    QString keptAs;    // the partial results file its points are kept in, when it names one
};
ReportEnd reportEndOf(const QString& reportText);
// The first line of a test's report header ("<standard>   -   T a r v o  Fendra "): a run's lines begin there.
bool isReportHeaderLine(const QString& line);
inline const QString kReportHeaderMark = QStringLiteral("   -   T a r v o  Fendra");

// Why a test's report cannot be closed as it stands: it "is empty: ...", or it "is cut: ..." (its last line
// never ended, bytes the disk never got, a header that never ended): what a power cut leaves of lines that had
// not reached the disk; empty for one whole.
QString reportCutWhy(const QByteArray& bytes);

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
// The spans of a test as its settings set it, before its run takes them: its multi-scan rows, else its sweep
// once (the run states those it takes: a second sweep).
std::vector<TestSpan> testSpansAsSet(const TestSettings& s);

// What a test did not test when it ended at `endMhz` in span `current` (from 0): the rest of that span
// from `endMhz` on, and every span after it: "112.568 MHz to 200.000 MHz"; "45.000 MHz to 80.000 MHz (row
// 1), 80.000 MHz to 200.000 MHz (row 2)". A frequency that has its row in the results (recordedIn: its
// point was measured whole) is no part of it: the rest begins above it ("above 112.568 MHz to 200.000
// MHz"), and a span measured to its stop has no rest. Empty without spans, or when nothing is left.
QString untestedText(const std::vector<TestSpan>& spans, int current, float endMhz, const RunResults& results);
// The part of a sweep from `fromMhz` to its stop `toMhz`, as "Not tested" names it: "88.200 MHz to 100.000 MHz"
// (the one frequency where they are the same).
QString spanFromText(float fromMhz, float toMhz);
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
// The same of a test by its report's text (its results not at hand, or naming no end): the line of its end
// block, or for a report that has no end, "Test stopped before its end: its report has no end ..."; none for a
// report whose run ran to its end, or a text that is no test's report (no header: a calibration's).
std::optional<TestEnding> endedShortByReport(const QString& reportText);

// ---- the end a start gives a run its program left mid-run ------------------------------------------------

// The results of a run whose program ended mid-run (read back from its journal) closed as an abort closes them:
// the part of its range (`spans`) above its last point measured as "Not tested" ("Not calibrated"), and the end
// event naming it (runEndLine of ProgramEnded, a calibration's with its sweep as set), both at the last
// entry's time, frequency and level; a run that measured no point ended at its range's first frequency, before
// its first point, all of its range not tested. `keptAs`: the file its points are kept in. How it ended.
TestEnding closeResultsOfProgramEnded(RunResults& results, const std::vector<TestSpan>& spans, const QString& keptAs);
// How the run of a results journal no start has kept yet ended (`journal`: its bytes, `name`: its file's name), as
// a start closes it, its points said to be kept in that journal: none when the journal states nothing of a run.
std::optional<TestEnding> endedShortByJournal(const QByteArray& journal, const QString& name);

// Why the results allow no statement of conformity over the test's range: the test did not run to its
// end ("the test did not run to its end. Test aborted by the operator at ... Not tested: ..."); empty when
// nothing of the test's end stands against one.
QString noConformityWhy(const RunResults& results);

// The deviations from the prescribed method the run of these results made: its levelling choices
// (levellingDeviations) and, for a test or a calibration that did not run to its end, the range it did not
// test or calibrate ("Not tested: 112.568 MHz to 200.000 MHz (the test did not run to its end)").
QStringList runDeviations(const RunResults& results);
// The deviation of a test or calibration that did not run to its end: the range it did not test ("Not tested:
// 112.568 MHz to 200.000 MHz (the test did not run to its end)"), or how it ended when that is not known.
QString endingDeviation(const TestEnding& ending);
// Why a run that did not run to its end states no conformity: "the test did not run to its end. " and how.
QString noConformityWhy(const TestEnding& ending);

// The results file of a test's report: the partial results its end names (a run its program's end stopped,
// closed by the next start), else the results beside it (fileBesideReport).
QString resultsFileOfReport(const QString& reportPath, const QString& reportText);

}  // namespace tarvo::model
