#pragma once
// The levelling of whole sweeps on a simulated response, once as the runs level a point today (each
// application's stepped tick, with its own step rules from the runs) and once by the computed levelling
// (model/computedlevel.h), falling back to the stepped tick where it says so. A sweep walks the points
// of each calibration position in order, as the runs do, and counts the levels each mode sends and the
// readings it takes.
#include "model/computedlevel.h"

#include <QtGlobal>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvo::levellingsim {

// What the instruments read at a level: the levelled quantity and, where a forward-power limit applies,
// the forward power.
struct Reading {
    float value = 0;
    float forwardDbm = 0;
};

// The response of a bench: (position, point, level at the generator, the reading's number at this point
// from 1) -> what is read.
using Response = std::function<Reading(int position, int point, float levelDbm, int readingNo)>;

// Which of the runs' stepped levellings a sweep takes.
enum class Stepped {
    Radiated,              // the radiated field levelling (calibration and closed-loop test)
    ConductedCal,          // the conducted calibration branch
    ConductedProbe,        // the conducted closed loop on the current probe (table level ceiling)
    AutomotiveCal,         // bulk current injection table making on the limit
    AutomotiveClosedLoop,  // bulk current injection on the probe against the limit and the forward-power limit
    Stripline,             // the stripline table making on the field
};

// How a point ended.
enum class Ending { InBand, HigherOfPair, AtCeiling, AtPowerLimit, OutOfRange, Stuck };
const char* endingName(Ending e);

struct PointResult {
    Ending ending = Ending::Stuck;
    float level = 0;               // the level the point keeps
    float reading = 0;             // the reading that ended it (in band: the accepted reading)
    int overshoots = 0;            // the point's overshoots when it ended
    int settings = 0;              // levels sent for the point
    int readings = 0;              // readings taken
    float highestLevel = -999;     // the highest level sent to the generator
    float highestForward = -999;   // the highest forward power read
    float firstReading = 0;        // the point's first reading: at its start level (the stepped levelling's)
    float highestSentReading = 0;  // the highest reading at a level the levelling chose (not the start)
    bool fellBack = false;
    model::FallBackReason reason = model::FallBackReason::None;
};

// One levelling: its quantity's rule, limits, the stepped run's parameters.
struct Setup {
    Stepped stepped = Stepped::Radiated;
    model::Levelled levelled = model::Levelled::RadiatedField;
    float target = 0;             // test level (radiated: the levelling target), unit of the quantity
    float tolerance = 0;          // of the band above the target; automotive: the limit's percent
    qint16 toleranceOption = -1;  // automotive: -1 below, 0 centred, 1 above
    float genMinDbm = -40;
    float genMaxDbm = 10;
    int positions = 1;
    int points = 0;
    // per point: the table level (conducted probe ceiling; automotive closed loop start at -6 dB) and the
    // forward-power limit in dBm (automotive closed loop)
    std::function<float(int point)> tableLevel;
    std::function<float(int point)> forwardLimitDbm;
    // The computed levelling acts on no reading the next has not confirmed (PointLevelling::
    // confirmSettling), and this is told when it asks for a slower settling.
    bool confirmSettling = false;
    // ... at the instruments' pace of a calibration (PointLevelling::instrumentsPace).
    bool paced = false;
    std::function<void()> slowerSettling;
    model::AcceptanceRule rule() const;
    model::LevelLimits limits(int point) const;
};

struct SweepResult {
    std::vector<std::vector<PointResult>> points;  // [position - 1][point]
    int settings() const;
    int readings() const;
};

SweepResult steppedSweep(const Setup& setup, const Response& response);
SweepResult computedSweep(const Setup& setup, const Response& response);

}  // namespace tarvo::levellingsim
