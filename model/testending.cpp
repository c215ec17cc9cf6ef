#include "model/testending.h"

#include "model/levellingchoices.h"
#include "model/results.h"
#include "model/runsteps.h"

#include <algorithm>
#include <cmath>

namespace tarvo::model {

namespace {

// A frequency to the kHz, as the generator is sent it and the end event names it.
QString mhzText(float mhz) { return QString::number(double(mhz), 'f', 3) + QStringLiteral(" MHz"); }

TestSpan spanOf(bool cw, float cwMhz, float startMhz, float stopMhz, const QString& label) {
    return cw ? TestSpan{cwMhz, cwMhz, label} : TestSpan{startMhz, stopMhz, label};
}

bool within(const TestSpan& s, float mhz) {
    return std::min(s.startMhz, s.stopMhz) <= mhz && mhz <= std::max(s.startMhz, s.stopMhz);
}

// The span from `from` on (`above`: from above it, `from` itself measured) to its stop.
QString spanText(float from, const TestSpan& s, bool above = false) {
    const QString first = above ? QStringLiteral("above ") + mhzText(from) : mhzText(from);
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
    const auto found =
        std::find_if(events.rbegin(), events.rend(), [&](const ResultEvent& e) { return e.kind == kind; });
    return found == events.rend() ? nullptr : &*found;
}

// "test", "calibration": what the run that ended was.
QString runWord(const TestEnding& e) { return e.calibration ? QStringLiteral("calibration") : QStringLiteral("test"); }

// A row whose EUT monitor failed there tells nothing of the EUT at that frequency: it was not tested.
bool eutToldAt(const ResultPoint& p) { return !p.eut || p.eut->verdict != EutChannelFailed; }

}  // namespace

std::vector<TestSpan> sweepSpans(const TestSettings& s, int sweeps) {
    static const QString kSweepLabels[] = {QStringLiteral("first sweep"), QStringLiteral("second sweep")};
    std::vector<TestSpan> spans;
    for (int i = 0; i < std::max(sweeps, 1); ++i) {
        TestSpan span = spanOf(s.CWOn != 0, s.CWFreq, s.StartFreq, s.StopFreq,
                               sweeps == 2  ? kSweepLabels[i]
                               : sweeps > 2 ? QStringLiteral("sweep %1").arg(i + 1)
                                            : QString());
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
        span.row = row + 1;
        spans.push_back(span);
    }
    return spans;
}

std::vector<TestSpan> positionSpans(const TestSettings& s, int positions) {
    std::vector<TestSpan> spans;
    for (int i = 0; i < std::max(positions, 1); ++i) {
        TestSpan span{s.StartFreq, s.StopFreq, positions > 1 ? QStringLiteral("position %1").arg(i + 1) : QString()};
        span.position = i + 1;
        spans.push_back(span);
    }
    return spans;
}

bool recordedIn(const RunResults& results, const TestSpan& span, float mhz) {
    const std::vector<ResultPoint>& points = results.points();
    return std::any_of(points.begin(), points.end(), [&](const ResultPoint& p) {
        return p.position == span.position && p.row == span.row && p.sweep == span.sweep && sameKhz(p.freq, mhz) &&
               eutToldAt(p);
    });
}

QString untestedText(const std::vector<TestSpan>& spans, int current, float endMhz, const RunResults& results) {
    if (spans.empty()) return {};
    const std::size_t at = std::size_t(std::clamp(current, 0, int(spans.size()) - 1));
    const TestSpan& standing = spans[at];
    // the span the test stood in from where it stood (all of it when it stood elsewhere): from above that
    // frequency when its point has its row, nothing when that row is the span's last; then the spans after it
    QStringList parts;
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

QString calibrationEndText(const QString& how, const TestSpan& sweep) {
    return how + QStringLiteral(" (the sweep set from %1 to %2)").arg(mhzText(sweep.startMhz), mhzText(sweep.stopMhz));
}

QString TestEnding::untestedLine() const {
    return (calibration ? kNotCalibratedEvent : kNotTestedEvent) + QStringLiteral(": ") + untested;
}

QString TestEnding::text() const {
    const QString said = sentence(how);
    return untested.isEmpty() ? said : said + QLatin1Char(' ') + untestedLine() + QLatin1Char('.');
}

std::optional<TestEnding> endedShort(const RunResults& results) {
    const ResultEvent* end = lastEvent(results, kEndEvent);
    if (!end || end->text.trimmed() == kTestFinished) return std::nullopt;
    // a calibration's rows hold their position
    const bool calibration = std::any_of(results.points().begin(), results.points().end(),
                                         [](const ResultPoint& p) { return p.position > 0; });
    const ResultEvent* untested = lastEvent(results, calibration ? kNotCalibratedEvent : kNotTestedEvent);
    return TestEnding{end->text.trimmed(), end->freq, untested ? untested->text.trimmed() : QString(), calibration};
}

QString noConformityWhy(const RunResults& results) {
    const std::optional<TestEnding> ending = endedShort(results);
    if (!ending) return {};
    return QStringLiteral("the %1 did not run to its end. ").arg(runWord(*ending)) + ending->text();
}

QStringList runDeviations(const RunResults& results) {
    QStringList deviations = levellingDeviations(results);
    if (const std::optional<TestEnding> ending = endedShort(results)) {
        const QString run = runWord(*ending);
        deviations << (ending->untested.isEmpty()
                           ? QStringLiteral("The %1 did not run to its end: %2").arg(run, ending->how)
                           : QStringLiteral("%1 (the %2 did not run to its end)").arg(ending->untestedLine(), run));
    }
    return deviations;
}

}  // namespace tarvo::model
