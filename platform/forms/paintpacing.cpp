/*
 * An event filter on the application sees each UpdateRequest before its target does. Inside a
 * pass, one that comes under IntervalMs after the last repaint let through is swallowed and its
 * target remembered. The single-shot timer then posts a new request to each target still alive.
 */
#include "platform/forms/paintpacing.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace tarvo::forms {

PaintPacer& PaintPacer::instance() {
    static PaintPacer* pacer = new PaintPacer();  // lives as long as the program
    return *pacer;
}

PaintPacer::PaintPacer() {
    releaseTimer_.setSingleShot(true);
    connect(&releaseTimer_, &QTimer::timeout, this, [this] { release(); });
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool PaintPacer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::UpdateRequest) return false;
    const bool recent = sincePaint_.isValid() && sincePaint_.elapsed() < IntervalMs;
    if (depth_ > 0 && recent) {
        if (std::find(held_.begin(), held_.end(), watched) == held_.end()) held_.emplace_back(watched);
        // A repaint 4 ms ago gives a wait of 11 ms; targets held later share the running timer.
        if (!releaseTimer_.isActive())
            releaseTimer_.start(int(std::max<qint64>(1, IntervalMs - sincePaint_.elapsed())));
        return true;  // painted when the interval is over
    }
    sincePaint_.restart();
    return false;
}

void PaintPacer::release() {
    std::vector<QPointer<QObject>> held;
    held.swap(held_);
    sincePaint_.invalidate();  // the held repaints go through at once
    for (const QPointer<QObject>& o : held)
        if (o) QCoreApplication::postEvent(o, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

}  // namespace tarvo::forms
