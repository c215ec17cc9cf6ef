#pragma once
// A meter reading a run cannot use as a value, alike in the three runs. No levelling ever raises the
// level on one: a meter over its range brings the level down 40 dB (never below the generator's lowest
// level) and no level at or above the one it read over range at is sent again at the point, and a
// reading that holds no value (a reply in a form the link cannot read, a reading the
// meter's driver refused, or over range already at the generator's lowest level) stops the step: a test
// pauses with RF off, its operator told once which meter said what (the continue measures the point
// again), and a calibration stops as a meter fault stops it (RF off first, one box naming the meter and
// its reply, the run ended with the points it has).
//
//   const driverlink::MeterReading reading = ctx_.link().powerMeterReading();
//   switch (runcore::useOf(reading)) {
//       case runcore::ReadingUse::Ended: return;
//       case runcore::ReadingUse::Unusable: runcore::stopForUnusableReading(ctx_, run_, reading, calibrating); return;
//       case runcore::ReadingUse::OverRange: ...levelBelowOverRange...
//       case runcore::ReadingUse::Value: break;
//   }
#include "driverlink/hooks.h"
#include "driverlink/meterreading.h"
#include "runcore/runcontext.h"

#include <QString>

#include <optional>

namespace tarvo::runcore {

enum class ReadingUse {
    Value,      // a value the run levels or records
    OverRange,  // the meter reads over its range: the level comes down
    Unusable,   // no value (nothing readable in the reply, or the driver refused it): the step stops
    Ended,      // the communication-error routine ended the run
};
ReadingUse useOf(const driverlink::MeterReading& reading);

// The level a levelling sends after a reading over range: 40 dB down, never below the generator's
// lowest level. None when the level is there already: the reading is unusable then.
std::optional<float> levelBelowOverRange(float level, float genMinLevel);
inline constexpr float OverRangeStepDb = 40.0f;

// At a point, no level at or above one a meter read over range at is sent again (the levels the point was
// read at: RunContext::pointReadings, noted by takeLevellingReading). A levelling tick that would raise
// the level to the lowest level read over range, or above it, sends instead the level halfway between the
// highest level read with a value and that one (in the generator's tenths of a dB); when the level it
// read at is the highest tenth under it, nothing under it reaches the target and the step stops: a test
// pauses, a calibration stops (RF off first, one box naming the meter, the level it read over range at
// and the target). Returns the level to send, or none when the step stopped.
struct LevellingTarget {
    float value = 0;
    QString unit;  // "V/m", "V", "mA"
};
std::optional<float> levelUnderOverRange(RunContext& ctx, driverlink::RunHooks& run, float wanted,
                                         const LevellingTarget& target, bool calibration);
// The point held has read over range: a levelling that caps its climb from the point's start level lets
// the climb back from the 40 dB come down go up to the level read over range (levelUnderOverRange bounds it).
bool pointReadOverRange(RunContext& ctx);
// The operator's text when nothing under the level a meter read over range at reaches the target.
QString overRangeBelowTargetText(const QString& meter, float overRangeDbm, const LevellingTarget& target,
                                 bool calibration);

// What a levelling tick does with its reading, alike in every levelling: level on its value, bring the
// level down to `lowerDbm` (over range: the tick's own coarse step), or nothing more (the step stopped on
// a reading it cannot take, or the run ended). `levelKept`: the point keeps its level whatever it reads (a
// constant-power calibration's later positions), so over range stops the step too. The level held is
// noted for the point: read with a value, or over range.
struct LevellingReading {
    enum class Next { Level, LevelDown, Stop };
    Next next = Next::Stop;
    float lowerDbm = 0;
};
LevellingReading takeLevellingReading(RunContext& ctx, driverlink::RunHooks& run,
                                      const driverlink::MeterReading& reading, bool calibration,
                                      bool levelKept = false);

// The operator's text for a reading a test or a calibration cannot take.
QString unusableReadingText(const driverlink::MeterReading& reading, bool calibration);

// The step stops on an unusable reading: a test pauses (RF off, one box, the continue plays the step
// again), a calibration stops (the communication-error routine with the same text: RF off, one box, the
// run ended). The caller's step stops here either way.
void stopForUnusableReading(RunContext& ctx, driverlink::RunHooks& run, const driverlink::MeterReading& reading,
                            bool calibration);
// A test's step stops on an unusable reading: RF off, one box naming the meter and its reply, the run
// paused; the continue measures the point again.
void pauseForUnusableReading(RunContext& ctx, driverlink::RunHooks& run, const driverlink::MeterReading& reading);

}  // namespace tarvo::runcore
