#include "runcore/runprogress.h"

#include "model/runtimes.h"
#include "platform/forms/clock.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QWidget>

#include <QRegularExpression>

#include <algorithm>

namespace tarvo::runcore {

// ---- the estimate -------------------------------------------------------------------------------------

qint64 RunProgress::nowMs() const { return Clock::instance().nowMs(); }

void RunProgress::begin(PassKind kind, std::vector<ProgressPass> passes, std::optional<qint64> startMs) {
    *this = RunProgress{};
    begun_ = true;
    kind_ = kind;
    passes_ = std::move(passes);
    startMs_ = startMs.value_or(nowMs());
}

void RunProgress::startPass(int index) {
    if (!begun_ || finished_) return;
    pass_ = std::clamp(index, 0, std::max(0, passes() - 1));
    pointInPass_ = 0;
}

void RunProgress::pointDone() {
    if (!begun_ || finished_ || pointInPass_ >= pointsInPass()) return;
    const qint64 pace = paceMs();
    // what this point took beyond its dwell since the point before: in its pass, what a point takes; the
    // first of a pass after another, that and the move to its pass
    if (lastPointActiveMs_ >= 0) {
        const qint64 beyondDwell = pace - lastPointActiveMs_ - passes_[std::size_t(pass_)].dwellMs;
        if (pointInPass_ == 0) {
            moveSumMs_ += beyondDwell;
            ++moves_;
        } else {
            overheadSumMs_ += beyondDwell;
            ++samples_;
        }
    }
    lastPointActiveMs_ = pace;
    ++pointInPass_;
}

void RunProgress::pause() {
    if (begun_ && !finished_ && pausedAtMs_ < 0) pausedAtMs_ = nowMs();
}

void RunProgress::resume() {
    if (pausedAtMs_ < 0) return;
    pausedMs_ += nowMs() - pausedAtMs_;
    pausedAtMs_ = -1;
}

void RunProgress::beginSearch() {
    if (!begun_ || finished_ || searching()) return;
    searchStartMs_ = activeMs();
    searchSteps_ = 0;
}

void RunProgress::searchStep() {
    if (searching()) ++searchSteps_;
}

void RunProgress::endSearch() {
    if (!searching()) return;
    searchSumMs_ += activeMs() - searchStartMs_;
    searchStartMs_ = -1;
}

void RunProgress::finish() {
    if (!begun_ || finished_) return;
    endSearch();
    resume();
    if (!timeStopped_) endMs_ = nowMs();
    finished_ = true;
    pass_ = std::max(0, passes() - 1);
    pointInPass_ = pointsInPass();
}

void RunProgress::stop() {
    if (!begun_ || finished_) return;
    endSearch();
    resume();
    if (!timeStopped_) endMs_ = nowMs();
    finished_ = true;
    stopped_ = true;
}

void RunProgress::stopTime(qint64 atMs) {
    if (!begun_ || finished_ || timeStopped_) return;
    endSearch();
    resume();
    endMs_ = atMs >= startMs_ ? atMs : nowMs();  // an end before this progress began (a stage after the run's)
    timeStopped_ = true;
}

void RunProgress::timeGoesOn() {
    if (!finished_) timeStopped_ = false;
}

int RunProgress::pointsInPass() const { return passes_.empty() ? 0 : passes_[std::size_t(pass_)].points; }

int RunProgress::done() const {
    int n = pointInPass_;
    for (int i = 0; i < pass_; ++i) n += passes_[std::size_t(i)].points;
    return n;
}

int RunProgress::total() const {
    int n = 0;
    for (const ProgressPass& p : passes_) n += p.points;
    return n;
}

int RunProgress::percent() const {
    const int all = total();
    if (all <= 0) return finished_ ? 100 : 0;
    return int(qint64(done()) * 100 / all);
}

qint64 RunProgress::elapsedMs() const {
    if (!begun_) return 0;
    return std::max<qint64>(0, (finished_ || timeStopped_ ? endMs_ : nowMs()) - startMs_);
}

qint64 RunProgress::activeMs() const {
    const qint64 pausedNow = pausedAtMs_ >= 0 ? nowMs() - pausedAtMs_ : 0;
    return elapsedMs() - pausedMs_ - pausedNow;
}

qint64 RunProgress::searchMs() const { return searchSumMs_ + (searching() ? activeMs() - searchStartMs_ : 0); }

qint64 RunProgress::paceMs() const { return activeMs() - searchMs(); }

qint64 RunProgress::moveMs() const { return moves_ ? std::max<qint64>(0, moveSumMs_ / moves_ - overheadMs()) : 0; }

qint64 RunProgress::pointMs(int pass) const {
    return std::max<qint64>(0, passes_[std::size_t(pass)].dwellMs + overheadMs());
}

std::optional<qint64> RunProgress::remainingMs() const {
    if (!begun_ || total() <= 0 || stopped_) return std::nullopt;
    if (finished_ || done() >= total()) return 0;
    if (timeStopped_) return std::nullopt;  // ended short of its total: nothing is left to come
    // no pace yet (one point or none): a point's dwell alone would promise too little, and the time to the
    // first point holds the start's own work
    if (samples_ + moves_ == 0) return std::nullopt;
    qint64 left = qint64(std::max(0, pointsInPass() - pointInPass_)) * pointMs(pass_);
    int pointsLeft = std::max(0, pointsInPass() - pointInPass_);
    for (int i = pass_ + 1; i < passes(); ++i) {
        left += qint64(passes_[std::size_t(i)].points) * pointMs(i) + moveMs();
        pointsLeft += passes_[std::size_t(i)].points;
    }
    // the points left search as often and as long as the points done did
    if (const int measured = done(); measured > 0) left += searchMs() * pointsLeft / measured;
    return left;
}

// ---- the texts ------------------------------------------------------------------------------------------------

QString durationText(qint64 ms) {
    const qint64 s = model::RunTimes::wholeSeconds(ms);  // the one figure of a time, as the report states it
    const qint64 hours = s / 3600, minutes = s / 60 % 60, seconds = s % 60;
    const QLatin1Char zero('0');
    if (hours == 0) return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, zero);
    return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, zero).arg(seconds, 2, 10, zero);
}

namespace {

QString searchText(const RunProgress& p) {
    return p.searching() ? QStringLiteral(", threshold search step %1").arg(p.searchSteps()) : QString();
}

}  // namespace

QString progressWhere(const RunProgress& p) {
    const QString point = QStringLiteral("%1 of %2").arg(p.pointInPass()).arg(p.pointsInPass()) + searchText(p);
    const QString pass = QStringLiteral("%1 of %2").arg(p.pass() + 1).arg(p.passes());
    switch (p.kind()) {
        case PassKind::Position: return QStringLiteral("Position ") + pass + QStringLiteral(", point ") + point;
        case PassKind::Row: return QStringLiteral("Row ") + pass + QStringLiteral(", point ") + point;
        case PassKind::Saturation: return QStringLiteral("Saturation test, point ") + point;
        case PassKind::Sweep: break;
    }
    return QStringLiteral("Point ") + point;
}

QString progressTimes(const RunProgress& p) {
    QString text = QStringLiteral("%1%   elapsed %2").arg(p.percent()).arg(durationText(p.elapsedMs()));
    if (const auto left = p.remainingMs()) text += QStringLiteral("   left ") + durationText(*left);
    return text;
}

QString progressText(const RunProgress& p) { return progressWhere(p) + QStringLiteral("   ") + progressTimes(p); }

// ---- the run panel ---------------------------------------------------------------------------------------------

namespace {

const QRegularExpression& percentPrefix() {
    static const QRegularExpression prefix(QStringLiteral("^\\d{1,3}% - "));
    return prefix;
}

// The window and the one it sits in (the launcher holds the test windows).
std::vector<QWidget*> titledWindows(Form& window) {
    std::vector<QWidget*> windows{&window};
    if (QWidget* top = window.window(); top && top != &window) windows.push_back(top);
    return windows;
}

constexpr int kMarginPixels = 4;  // between the read-out and the right edge of what shows of the chart
constexpr int kTickMs = 1000;     // the read-out's timer

// The right edge, in the chart's pixels, of what shows of the chart between `top` and `bottom`: its own
// width, cut by each widget it sits in and by every widget stacked over it from its right (the side
// panel of the test windows lies over the chart's right edge).
int visibleRight(const QWidget& chart, int top, int bottom) {
    int right = chart.width();
    const QWidget* level = &chart;
    QPoint origin;  // the chart's top left in the coordinates of `level`'s parent
    while (const QWidget* parent = level->parentWidget()) {
        origin += level->pos();
        right = std::min(right, parent->width() - origin.x());
        const QObjectList& siblings = parent->children();  // in stacking order, the topmost last
        const qsizetype at = siblings.indexOf(const_cast<QWidget*>(level));
        for (qsizetype i = at + 1; at >= 0 && i < siblings.size(); ++i) {
            const auto* over = qobject_cast<const QWidget*>(siblings[i]);
            if (!over || over->isWindow() || !over->isVisibleTo(parent)) continue;
            const QRect r = over->geometry().translated(-origin);
            const bool acrossTheBand = r.top() < bottom && r.bottom() >= top;
            if (acrossTheBand && r.left() > 0 && r.left() < right) right = r.left();
        }
        if (parent->isWindow()) break;
        level = parent;
    }
    return right;
}

// The read-out at the top right of what shows of the chart, as wide as its text; hidden when it is
// empty.
void setProgressLabel(Form& window, const QString& text) {
    forms::Control* label = window.find(QStringLiteral("lbProgress"));
    if (!label) return;
    label->setCaption(text);
    const forms::Control* chart = label->container();
    if (text.isEmpty() || !label->widget() || !chart || !chart->widget()) {
        label->setVisible(false);
        return;
    }
    const int width = label->widget()->fontMetrics().horizontalAdvance(text) + 2;
    const int height = label->widget()->height();
    constexpr int top = 1;
    const int right = visibleRight(*chart->widget(), top, top + height) - kMarginPixels;
    label->widget()->setGeometry(std::max(0, right - width), top, width, height);
    label->setVisible(true);
}

}  // namespace

QString titleWithoutPercent(const QString& title) {
    QString t = title;
    t.remove(percentPrefix());
    return t;
}

QString titleWithPercent(const QString& title, int percent) {
    return QStringLiteral("%1% - ").arg(percent) + titleWithoutPercent(title);
}

void showProgress(Form& window, const RunProgress& p) {
    if (!p.begun()) {
        clearProgress(window);
        return;
    }
    setProgressLabel(window, progressText(p));
    for (QWidget* w : titledWindows(window)) w->setWindowTitle(titleWithPercent(w->windowTitle(), p.percent()));
    keepProgressTicking(window, p);
}

void keepProgressTicking(Form& window, const RunProgress& p, bool ticking) {
    auto* timer = qobject_cast<forms::Timer*>(window.findOptional(QStringLiteral("TimerProgress")));
    if (!timer) return;
    const bool on = ticking && p.running();
    if (on == timer->enabled()) return;
    if (on) timer->setInterval(kTickMs);
    timer->setEnabled(on);
}

void clearProgress(Form& window) {
    setProgressLabel(window, QString());
    clearProgressTitle(window);
    keepProgressTicking(window, RunProgress{}, false);
}

void clearProgressTitle(Form& window) {
    for (QWidget* w : titledWindows(window)) w->setWindowTitle(titleWithoutPercent(w->windowTitle()));
}

}  // namespace tarvo::runcore
