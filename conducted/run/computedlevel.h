#pragma once
// The computed levelling of a conducted run (the choice "Levelling = computed"): the calibration on the
// monitor's voltage and the closed-loop test on the current-monitoring probe ask model::PointLevelling
// for each level instead of stepping 0.1 dB at a time, accepted in the band and by the rule of the
// stepped levelling. It keeps what the points levelled so far measured, and the point in hand; a point
// it gives back is levelled on by the stepped tick from the level sent last.
#include "model/computedlevel.h"

#include <optional>

namespace tarvo::conducted {

// What a calibration or closed-loop step levels, as the stepped levelling has it.
struct ConductedLevelling {
    bool probe = false;  // the closed-loop test on the current probe; else the calibration
    float testLevel = 0;
    float tolerance = 0;  // the calibration's band above the test level
    float genMinDbm = -200, genMaxDbm = 200;
    float tableLevel = 0;     // the closed loop's ceiling
    bool windowOpen = false;  // the closed loop levels into the window its first overshoot opens, from the start
};

class ComputedLevel {
public:
    // The run starts: nothing measured yet.
    void begin() {
        memory_.clear();
        point_.reset();
    }
    // The point of a step (its index along the sweep and its frequency): a new one is predicted from the
    // points before, its stepped levelling starting at `steppedStartDbm`. True when it is new.
    bool startPoint(int index, float freq, float steppedStartDbm, const ConductedLevelling& how);
    // The point in hand, while the computed levelling has it (not given back to the stepped levelling,
    // not ended: a step played again after its point was accepted is the stepped levelling's).
    model::PointLevelling* point() { return point_ && !fellBack_ && !point_->done() ? &*point_ : nullptr; }
    // The stepped levelling takes the point on.
    void fallBack() { fellBack_ = true; }
    // The point ended at `levelDbm`, reading `reading`: remembered for the prediction of the next ones
    // (the computed levelling's own figure where it accepted it).
    void remember(float levelDbm, float reading);

private:
    model::LevelMemory memory_;
    std::optional<model::PointLevelling> point_;
    int index_ = -1;
    float freq_ = 0;
    bool fellBack_ = false;
};

}  // namespace tarvo::conducted
