#pragma once
// What the three test applications do differently when they talk to their drivers. The procedures
// are written once; each application's copy is this table of differences.

#include <QString>

#include <array>

#include "model/app.h"

namespace tarvo::driverlink {

using model::App;

// The three groups of hidden client boxes of the launcher.
enum class BoxGroup { Generator, Meter1, Meter2 };

// A modulation type word and the waits around sending it.
struct ModWordWaits {
    int beforeMs = 0;   // wait before the send
    bool yield = true;  // one event-loop pass after the poke
    int afterMs = 0;    // wait after the poke (and yield)
};

struct AppTraits {
    App app;
    QString prefix;              // "Cond", "Auto", "Rad": names in debug lines and messages
    bool debugLines;             // the conducted copy writes debug lines
    QString statusItem;          // name of the driver's status item
    QString otherTopicSuffix;    // topic suffix of every box but the run's first generator box
    QString generatorStartTail;  // switches that end a generator start line
    int freqAttempts;            // tries per frequency/level transfer
    bool resetWindowAfterFreq;   // the settling window is emptied after a new frequency
    int waitBeforeLevelMs;       // non-yielding wait before the level poke
    bool powerLimit;             // a level above GenMaxLevel stops the run
    bool rfOnAfterLevel;         // every accepted level is followed by RF on
    int ilokWaitMs;              // wait between the interlock poke and its request
    bool ilokCalPausesAtOnce;    // first "ILOK" of a calibration calls setPause instead of a request
    int rfOffBeforeMs, rfOffAfterMs;
    int rfOnBeforeMs, rfOnAfterMs;
    int modOnOffWaitMs;                         // before and after switching modulation on or off
    int pulse1HzBeforeSendMs;                   // wait before sending "1HZPULSE"
    int pulse1HzBeforeRequestMs;                // wait before asking whether the driver took it
    bool emptyTypeWordFirst;                    // a new type is preceded by an empty type word
    std::array<ModWordWaits, 13> modWordWaits;  // by modulation index (index 0 unused)
};

const AppTraits& traits(App app);

// The word sent for modulation index 1..12 ("" for 0 and out of range).
QString modulationWord(int index);

}  // namespace tarvo::driverlink
