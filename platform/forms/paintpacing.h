#pragma once
// Repaints asked for while one event pass follows another quickly are held back to one every
// PaintPacer::IntervalMs of real time. A run lets the event loop run several times in each of its
// steps (after every command to a driver); painting the window at each of those passes would cost
// each step far more than the step itself, for states no screen shows apart. What is held is painted
// at the end of the interval, so the window always catches up with the last state.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace tarvo::forms {

class PaintPacer : public QObject {
public:
    static constexpr int IntervalMs = 15;

    static PaintPacer& instance();
    // The event passes of DoEventsOnce: only inside one are repaints held.
    void beginPass() { ++depth_; }
    void endPass() { --depth_; }
    // Repaints held now, waiting for the end of the interval.
    int held() const { return int(held_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaintPacer();
    void release();

    int depth_ = 0;
    QElapsedTimer sincePaint_;
    std::vector<QPointer<QObject>> held_;
    QTimer releaseTimer_;
};

}  // namespace tarvo::forms
