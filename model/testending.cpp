/*
 * Builds and reads back the wording that tells how a run ended and which frequencies it left out.
 * Spans made from the settings describe the planned range; untestedText subtracts from them what
 * the results' points cover, and runEndLine words the cause. Both texts are kept as events in
 * RunResults or as lines in the report's end block, and endedShort, reportEndOf and
 * endedShortByReport recover a TestEnding from them. Writers and readers therefore depend on the
 * same constants: rewording one changes which stored results and reports are still understood. For
 * a run whose program ended, closeResultsKept adds the missing events itself, the untested range
 * before the end event.
 */
#include "model/testending.h"

#include "model/levellingchoices.h"
#include "model/numtext.h"
#include "model/results.h"
#include "model/runsteps.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace tarvo::model {

namespace {

// A frequency to the kHz, as the generator is sent it and the end event names it.
QString mhzText(float mhz) { return QString::number(double(mhz), 'f', 3) + QStringLiteral(" MHz"); }

// A CW span has start and stop equal, so the code after this needs no CW case: spanText then
// prints the one frequency.
TestSpan spanOf(bool cw, float cwMhz, float startMhz, float stopMhz, const QString& label) {
    return cw ? TestSpan{cwMhz, cwMhz, label} : TestSpan{startMhz, stopMhz, label};
}

// The smaller and larger limit are sorted out first, so a span that runs downwards, such as 200 to
// 80 MHz, still contains 112 MHz.
bool within(const TestSpan& s, float mhz) {
    return std::min(s.startMhz, s.stopMhz) <= mhz && mhz <= std::max(s.startMhz, s.stopMhz);
}

// The span from `from` on (`above`: from above it, `from` itself measured) to its stop.
QString spanText(float from, const TestSpan& s, bool above = false) {
    const QString first = above ? QStringLiteral("above ") + mhzText(from) : mhzText(from);
    // The single-frequency form needs an exact match and no "above"; from 80 to 200 in row 2 gives
    // "80.000 MHz to 200.000 MHz (row 2)".
    QString text = from == s.stopMhz && !above ? first : first + QStringLiteral(" to ") + mhzText(s.stopMhz);
    return s.label.isEmpty() ? text : text + QStringLiteral(" (") + s.label + QLatin1Char(')');
}

// Two frequencies the same to the kHz the generator is sent.
bool sameKhz(float a, float b) { return std::abs(double(a) - double(b)) < 0.0005; }

// A text as a sentence: a full stop after it unless it has one.
QString sentence(const QString& text) {
    const QString t = text.trimmed();
    return t.endsWith(QLatin1Char('.')) ? t : t + QLatin1Char('.');
}

const ResultEvent* lastEvent(const RunResults& results, const QString& kind) {
    const std::vector<ResultEvent>& events = results.events();
    // Searched from the back, so when several events of one kind exist the latest counts. The
    // pointer refers into the results' event list; adding an event may invalidate it.
    const auto found =
        std::find_if(events.rbegin(), events.rend(), [&](const ResultEvent& e) { return e.kind == kind; });
    return found == events.rend() ? nullptr : &*found;
}

// "test", "calibration": what the run that ended was.
QString runWord(const TestEnding& e) { return e.calibration ? QStringLiteral("calibration") : QStringLiteral("test"); }

// A row whose EUT monitor failed there tells nothing of the EUT at that frequency: it was not tested.
bool eutToldAt(const ResultPoint& p) { return !p.eut || p.eut->verdict != EutChannelFailed; }

// Written by reportEndBlock and looked for at the start of a line by isEndBlockLine, so a changed
// text would make reports already on disk look as if they had no end.
const QString kEndTestMark = QStringLiteral("End Test - Time: ");
const QString kKeptAsPartialResults = QStringLiteral("kept as its partial results \"");
const QChar kRule = QLatin1Char('-');
const QString kCrLf = QStringLiteral("\r\n");

bool isEndBlockLine(const QString& line) { return line.startsWith(kEndTestMark); }
// Ten dashes are enough although reportEndBlock writes 70; the length test also keeps an empty
// line, where both counts are 0, from passing as a rule.
bool isRule(const QString& line) { return line.size() >= 10 && line.count(kRule) == line.size(); }

// The file a run's end line names as keeping its points ("...: its points are kept as its partial results
// "<name>""); empty when it names none.
QString keptAsIn(const QString& how) {
    // Undoes keptAsPartialResults: from 'kept as its partial results "run1.csv"' it takes
    // run1.csv, the text up to the next quote. Without a closing quote nothing is taken, so a line
    // cut short yields no half name.
    const qsizetype from = how.indexOf(kKeptAsPartialResults);
    if (from < 0) return {};
    const qsizetype begin = from + kKeptAsPartialResults.size();
    const qsizetype end = how.indexOf(QLatin1Char('"'), begin);
    return end < 0 ? QString() : how.mid(begin, end - begin);
}

}  // namespace

QString runEndLine(const TestEnd& end, const QString& run) {
    const QString at = QStringLiteral(" at ") + mhzText(end.freqMhz);
    const QString why = end.reason.isEmpty() ? QString() : QStringLiteral(": ") + end.reason;
    // There is no default label, so the compiler can warn when a new TestEndKind has no wording.
    // Finished leaves the switch for the empty text below, and an operator's abort drops the
    // reason even when one is set.
    switch (end.kind) {
        case TestEndKind::Finished: break;
        case TestEndKind::AbortedByOperator: return run + QStringLiteral(" aborted by the operator") + at;
        case TestEndKind::StoppedByFault: return run + QStringLiteral(" stopped by a fault") + at + why;
        case TestEndKind::EndedByPlan: return run + QStringLiteral(" ended by the unattended plan") + at + why;
        case TestEndKind::ProgramEnded: return run + QStringLiteral(" stopped before its end") + at + why;
    }
    return {};
}

namespace {

// Why a run whose program ended mid-run stopped, and where what it recorded is (`kept`: "kept as its partial
// results "<name>"", empty: nowhere).
QString endedReason(const QString& kept, bool measured) {
    // With a point measured, `kept` ends the sentence unconditionally, so the caller must have a
    // place to name; only the wording for no measured point copes with an empty one.
    if (measured)
        return QStringLiteral(
                   "the program ended after the last point measured (killed, crashed or its power cut); its points "
                   "are ") +
               kept;
    const QString before =
        QStringLiteral("the program ended before its first point (killed, crashed or its power cut)");
    return kept.isEmpty() ? before : before + QStringLiteral("; what it recorded is ") + kept;
}

QString keptAsPartialResults(const QString& keptAs) {
    return keptAs.isEmpty() ? QString() : kKeptAsPartialResults + keptAs + QLatin1Char('"');
}

}  // namespace

QString programEndedReason(const QString& keptAs, bool measured) {
    return endedReason(keptAsPartialResults(keptAs), measured);
}

QString givenUpBeforeFirstPointLine(const QString& why) {
    // simplified() turns line breaks and runs of blanks into single spaces, which keeps a
    // many-line reason on the one line that reportEndOf reads as how the test ended.
    return QStringLiteral("Test given up by the unattended plan before its first point: ") + why.simplified();
}

QString reportEndBlock(const QDateTime& endedAt, float elapsedSeconds, const QStringList& howEnded, bool blankFirst) {
    QString block = blankFirst ? QStringLiteral(" ") + kCrLf : QString();
    block += kEndTestMark + endedAt.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" - Elapsed Time: ") +
             SecondsToHms(elapsedSeconds) + kCrLf;
    // Empty entries are skipped, so a caller may pass the untested line without checking whether
    // there is one.
    for (const QString& line : howEnded)
        if (!line.isEmpty()) block += line + kCrLf;
    // No line break follows the rule. A report that stops right here counts as cut in reportCutWhy
    // until one is written after it.
    return block + QString(70, kRule);
}

bool isReportHeaderLine(const QString& line) { return line.contains(kReportHeaderMark); }

ReportEnd reportEndOf(const QString& reportText) {
    const QStringList lines = QString(reportText).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    // Reading starts at the last header, so the end block of an earlier run in the same report
    // can't pass for the end of a later run that has none.
    qsizetype from = 0;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (isReportHeaderLine(lines[i])) from = i;
    ReportEnd end;
    qsizetype block = -1;
    for (qsizetype i = from; i < lines.size(); ++i)
        if (isEndBlockLine(lines[i])) block = i;
    if (block < 0) return end;
    end.ended = true;
    // Lines are read up to the closing rule or the end of the text. The first non-empty line that
    // isn't the "Not tested:" one becomes `how`; further ones are ignored. A block with no such
    // line leaves `how` empty, which callers take as a finished run.
    for (qsizetype i = block + 1; i < lines.size() && !isRule(lines[i].trimmed()); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(kNotTestedEvent + QLatin1Char(':')))
            end.untested = line.mid(kNotTestedEvent.size() + 1).trimmed();
        else if (end.how.isEmpty())
            end.how = line;
    }
    end.keptAs = keptAsIn(end.how);
    return end;
}

QString reportCutWhy(const QByteArray& bytes) {
    if (bytes.isEmpty()) return QStringLiteral("is empty: its lines never reached the disk");
    // A NUL anywhere or a missing final line break is enough to call the report cut, so this test
    // comes before the header is looked for.
    if (bytes.contains('\0') || !bytes.endsWith('\n'))
        return QStringLiteral("is cut: its last lines never reached the disk whole");
    // Latin-1 maps any byte to a character, so decoding can't fail here, and the header mark
    // sought is plain ASCII.
    const QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    if (!std::any_of(lines.begin(), lines.end(), [](const QString& l) { return isReportHeaderLine(l); }))
        return QStringLiteral("is cut: its header never reached the disk whole");
    return {};
}

std::vector<TestSpan> sweepSpans(const TestSettings& s, int sweeps) {
    static const QString kSweepLabels[] = {QStringLiteral("first sweep"), QStringLiteral("second sweep")};
    std::vector<TestSpan> spans;
    for (int i = 0; i < std::max(sweeps, 1); ++i) {
        // The label table has two entries and is indexed only when sweeps is 2; with three sweeps
        // the labels are "sweep 1" to "sweep 3", and a single sweep has none.
        TestSpan span = spanOf(s.CWOn != 0, s.CWFreq, s.StartFreq, s.StopFreq,
                               sweeps == 2  ? kSweepLabels[i]
                               : sweeps > 2 ? QStringLiteral("sweep %1").arg(i + 1)
                                            : QString());
        // A lone sweep is numbered 0 and several count from 1. recordedIn compares this number
        // exactly, so it must agree with what the points hold.
        span.sweep = sweeps > 1 ? i + 1 : 0;
        spans.push_back(span);
    }
    return spans;
}

std::vector<TestSpan> rowSpans(const TestSettings& s) {
    std::vector<TestSpan> spans;
    for (int row = 0; row < scanRowsInUse(s); ++row) {
        const auto i = std::size_t(row);
        TestSpan span = spanOf(s.MsCWOn[i] != 0, s.MsCWFreq[i], s.MsStartFreq[i], s.MsStopFreq[i],
                               QStringLiteral("row %1").arg(row + 1));
        // Counted from 1, while the settings arrays are indexed from 0; a `row` of 0 is left to
        // spans that belong to no multi-scan row.
        span.row = row + 1;
        spans.push_back(span);
    }
    return spans;
}

std::vector<TestSpan> positionSpans(const TestSettings& s, int positions) {
    std::vector<TestSpan> spans;
    for (int i = 0; i < std::max(positions, 1); ++i) {
        TestSpan span{s.StartFreq, s.StopFreq, positions > 1 ? QStringLiteral("position %1").arg(i + 1) : QString()};
        // Set to 1 even for a single position, unlike `sweep`, because closeResultsKept knows a
        // calibration by a position above 0.
        span.position = i + 1;
        spans.push_back(span);
    }
    return spans;
}

std::vector<TestSpan> testSpansAsSet(const TestSettings& s) { return s.MultiScan ? rowSpans(s) : sweepSpans(s, 1); }

bool recordedIn(const RunResults& results, const TestSpan& span, float mhz) {
    const std::vector<ResultPoint>& points = results.points();
    // Position, row and sweep must match as well as the frequency: 100 MHz measured in row 1
    // doesn't cover 100 MHz in row 2. A point whose monitor failed is passed over, but another
    // good point at the same frequency still counts.
    return std::any_of(points.begin(), points.end(), [&](const ResultPoint& p) {
        return p.position == span.position && p.row == span.row && p.sweep == span.sweep && sameKhz(p.freq, mhz) &&
               eutToldAt(p);
    });
}

QString untestedText(const std::vector<TestSpan>& spans, int current, float endMhz, const RunResults& results) {
    if (spans.empty()) return {};
    // The empty case has to return first, since std::clamp needs an upper bound not below the
    // lower one, and no spans would make it -1.
    const std::size_t at = std::size_t(std::clamp(current, 0, int(spans.size()) - 1));
    const TestSpan& standing = spans[at];
    // the span the test stood in from where it stood (all of it when it stood elsewhere): from above that
    // frequency when its point has its row, nothing when that row is the span's last; then the spans after it
    QStringList parts;
    // For a span of 80 to 200 MHz: ended at 112.568 without a point there, the rest is "112.568
    // MHz to 200.000 MHz"; with the point it is "above 112.568 MHz to 200.000 MHz"; with a point
    // at 200 nothing is added. An end outside the span, such as 50 MHz, leaves all of it.
    if (!within(standing, endMhz)) {
        parts << spanText(standing.startMhz, standing);
    } else if (!recordedIn(results, standing, endMhz)) {
        parts << spanText(endMhz, standing);
    } else if (!sameKhz(endMhz, standing.stopMhz)) {
        parts << spanText(endMhz, standing, true);
    }
    for (std::size_t i = at + 1; i < spans.size(); ++i) parts << spanText(spans[i].startMhz, spans[i]);
    return parts.join(QStringLiteral(", "));
}

QString spanFromText(float fromMhz, float toMhz) {
    return spanText(fromMhz, TestSpan{.startMhz = fromMhz, .stopMhz = toMhz, .label = {}});
}

QString calibrationEndText(const QString& how, const TestSpan& sweep) {
    // arg() applies to the literal alone and not to `how`, so a percent sign in a fault's reason
    // stays as it is.
    return how + QStringLiteral(" (the sweep set from %1 to %2)").arg(mhzText(sweep.startMhz), mhzText(sweep.stopMhz));
}

QString TestEnding::untestedLine() const {
    return (calibration ? kNotCalibratedEvent : kNotTestedEvent) + QStringLiteral(": ") + untested;
}

QString TestEnding::text() const {
    // `how` may already end in a full stop, as a fault's text can; sentence() prevents a second
    // one before the untested line.
    const QString said = sentence(how);
    return untested.isEmpty() ? said : said + QLatin1Char(' ') + untestedLine() + QLatin1Char('.');
}

std::optional<TestEnding> endedShort(const RunResults& results) {
    const ResultEvent* end = lastEvent(results, kEndEvent);
    // Two cases give no ending: results without an end event, and an end event with the finished
    // text. Any other text counts as ended short, so kTestFinished must be stored unchanged.
    if (!end || end->text.trimmed() == kTestFinished) return std::nullopt;
    // a calibration's rows hold their position
    const bool calibration = std::any_of(results.points().begin(), results.points().end(),
                                         [](const ResultPoint& p) { return p.position > 0; });
    const ResultEvent* untested = lastEvent(results, calibration ? kNotCalibratedEvent : kNotTestedEvent);
    return TestEnding{end->text.trimmed(), end->freq, untested ? untested->text.trimmed() : QString(), calibration};
}

std::optional<TestEnding> endedShortByReport(const QString& reportText) {
    if (!reportText.contains(kReportHeaderMark)) return std::nullopt;  // no test's report
    const ReportEnd end = reportEndOf(reportText);
    // An end block without a line of how means the run finished. A block with one gives that line,
    // and a header with no block after it gives the fixed text below. The frequency stays unset in
    // both, as it isn't parsed out of the text.
    if (end.ended && end.how.isEmpty()) return std::nullopt;
    if (end.ended) return TestEnding{end.how, std::nullopt, end.untested, false};
    return TestEnding{QStringLiteral("Test stopped before its end: its report has no end, the program ended during "
                                     "the test (killed, crashed or its power cut)"),
                      std::nullopt,
                      {},
                      false};
}

namespace {

TestEnding closeResultsKept(RunResults& results, const std::vector<TestSpan>& spans, const QString& kept) {
    // Time, frequency and level are worked out before the first addEvent, so the events added
    // below can't influence them. The time is that of the last entry, which may be an event later
    // than the last point.
    const std::vector<RunResults::Entry> entries = results.byTime();
    const ResultPoint* last = results.points().empty() ? nullptr : &results.points().back();
    const ResultTime at = entries.empty()        ? ResultTime{}
                          : entries.back().point ? entries.back().point->at
                                                 : entries.back().event->at;
    TestEnding ending;
    ending.calibration = spans.empty() ? last && last->position > 0 : spans.front().position > 0;
    // Without a point the run is placed at the first span's start. With `current` left at 0 and no
    // row recorded there, untestedText then returns the whole range.
    ending.atMhz = last ? last->freq : spans.empty() ? 0.0f : spans.front().startMhz;
    // the span its last point was measured in
    int current = 0;
    // The last point is matched by row, sweep and position and not by frequency, since the ranges
    // of spans may overlap. If none matches, the first span is used.
    for (std::size_t i = 0; last && i < spans.size(); ++i)
        if (spans[i].row == last->row && spans[i].sweep == last->sweep && spans[i].position == last->position)
            current = int(i);
    ending.untested = untestedText(spans, current, *ending.atMhz, results);
    const TestEnd end{TestEndKind::ProgramEnded, *ending.atMhz, endedReason(kept, last != nullptr)};
    ending.how =
        ending.calibration ? runEndLine(end, QStringLiteral("Calibration")) : runEndLine(end, QStringLiteral("Test"));
    if (ending.calibration && !spans.empty()) ending.how = calibrationEndText(ending.how, spans.front());
    const std::optional<float> level = last ? std::optional<float>(last->level) : std::nullopt;
    // The untested range goes in before the end event, both with the same time, so that the end
    // stays the last event added.
    if (!ending.untested.isEmpty())
        results.addEvent(
            {at, ending.calibration ? kNotCalibratedEvent : kNotTestedEvent, ending.atMhz, level, ending.untested});
    results.addEvent({at, kEndEvent, ending.atMhz, level, ending.how});
    return ending;
}

}  // namespace

TestEnding closeResultsOfProgramEnded(RunResults& results, const std::vector<TestSpan>& spans, const QString& keptAs) {
    return closeResultsKept(results, spans, keptAsPartialResults(keptAs));
}

std::optional<TestEnding> endedShortByJournal(const QByteArray& journal, const QString& name) {
    RunResults results;
    JournalStatements said;
    // A journal that fails to parse is given up only if it stated no range either; with a range,
    // the run can still be described as ended short.
    if (!parseResultsJournal(journal, results, &said) && said.range.empty()) return std::nullopt;
    // A journal that already states its run's end is read as it stands. Otherwise only the local
    // results are closed; the journal's bytes are not changed.
    if (said.runEnded) return endedShort(results);
    return closeResultsKept(results, said.range, QStringLiteral("kept in its results journal \"%1\"").arg(name));
}

QString endingDeviation(const TestEnding& ending) {
    const QString run = runWord(ending);
    // The untested range is the preferred wording. arg() with two texts replaces both marks in one
    // pass, so a "%2" inside the first text isn't filled in by mistake.
    return ending.untested.isEmpty()
               ? QStringLiteral("The %1 did not run to its end: %2").arg(run, ending.how)
               : QStringLiteral("%1 (the %2 did not run to its end)").arg(ending.untestedLine(), run);
}

QString noConformityWhy(const TestEnding& ending) {
    return QStringLiteral("the %1 did not run to its end. ").arg(runWord(ending)) + ending.text();
}

QString noConformityWhy(const RunResults& results) {
    const std::optional<TestEnding> ending = endedShort(results);
    return ending ? noConformityWhy(*ending) : QString();
}

QStringList runDeviations(const RunResults& results) {
    // The levelling deviations come first and the ending last; a run that reached its end adds
    // nothing to them.
    QStringList deviations = levellingDeviations(results);
    if (const std::optional<TestEnding> ending = endedShort(results)) deviations << endingDeviation(*ending);
    return deviations;
}

QString resultsFileOfReport(const QString& reportPath, const QString& reportText) {
    const QString keptAs = reportEndOf(reportText).keptAs;
    // Only a plain file name is joined to the report's folder. A name holding a slash or backslash
    // is ignored, and the csv beside the report is used as if none had been named.
    if (!keptAs.isEmpty() && !keptAs.contains(QLatin1Char('/')) && !keptAs.contains(QLatin1Char('\\')))
        return QFileInfo(reportPath).absolutePath() + QLatin1Char('/') + keptAs;
    return fileBesideReport(reportPath, QStringLiteral("csv"));
}

}  // namespace tarvo::model
