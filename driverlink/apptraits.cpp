/*
 * Keeps the driver behaviour of the three applications as constant tables and hands out the one
 * for a given App. The wait arrays in these tables and the word list in modulationWord() are
 * indexed by the same modulation number, 0 to 12, so a word added or moved in one needs the same
 * change in the others. The tables last as long as the program, so a caller may keep the reference
 * from traits().
 */
#include "driverlink/apptraits.h"

namespace tarvo::driverlink {

namespace {

constexpr ModWordWaits kSlow{200, true, 200};  // "INT", "INT400HZ", "PULSE", "EXT"
constexpr ModWordWaits kQuick{0, true, 0};     // the others that yield
constexpr ModWordWaits kNoYield{0, false, 0};  // "217PLS8", "1KPLS2" in the conducted copy
// Has the same values as kQuick; the name marks index 0 and the radiated table, where no word has
// waits of its own.
constexpr ModWordWaits kNone{0, true, 0};

// Index:                       0      1      2       3       4      5      6       7       8       9       10        11        12
constexpr std::array<ModWordWaits, 13> kCondWords{kNone,  kSlow,  kQuick, kQuick,   kSlow,    kSlow, kQuick,
                                                  kQuick, kQuick, kQuick, kNoYield, kNoYield, kSlow};
// Differs from the conducted array only at indexes 10 and 11, which yield here.
constexpr std::array<ModWordWaits, 13> kAutoWords{kNone,  kSlow,  kQuick, kQuick, kSlow,  kSlow, kQuick,
                                                  kQuick, kQuick, kQuick, kQuick, kQuick, kSlow};
constexpr std::array<ModWordWaits, 13> kRadWords{kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                                                 kNone, kNone, kNone, kNone, kNone, kNone};

// The QString members are set up at program start, so static initialisers in other files cannot
// count on these tables being ready.
const AppTraits kRadiated{
    .app = App::Radiated,
    .prefix = "Rad",
    .debugLines = false,
    .statusItem = "TxtOk",
    .otherTopicSuffix = "|Form1",
    .generatorStartTail = " ",
    .freqAttempts = 1,
    .resetWindowAfterFreq = true,
    .waitBeforeLevelMs = 0,
    .powerLimit = false,
    .rfOnAfterLevel = false,
    .ilokWaitMs = 300,
    .ilokCalPausesAtOnce = false,
    .rfOffBeforeMs = 0,
    .rfOffAfterMs = 0,
    .rfOnBeforeMs = 200,
    .rfOnAfterMs = 300,
    .modOnOffWaitMs = 0,
    .pulse1HzBeforeSendMs = 0,
    .pulse1HzBeforeRequestMs = 1000,
    .emptyTypeWordFirst = true,
    .modWordWaits = kRadWords,
};
// Conducted alone tries a transfer more than once and keeps the settling window after a new
// frequency.
const AppTraits kConducted{
    .app = App::Conducted,
    .prefix = "Cond",
    .debugLines = true,
    .statusItem = "TxtOK",
    .otherTopicSuffix = "|FORM1",
    .generatorStartTail = " /service ",
    .freqAttempts = 4,
    .resetWindowAfterFreq = false,
    .waitBeforeLevelMs = 0,
    .powerLimit = false,
    .rfOnAfterLevel = false,
    .ilokWaitMs = 0,
    .ilokCalPausesAtOnce = false,
    .rfOffBeforeMs = 300,
    .rfOffAfterMs = 200,
    .rfOnBeforeMs = 200,
    .rfOnAfterMs = 300,
    .modOnOffWaitMs = 200,
    .pulse1HzBeforeSendMs = 200,
    .pulse1HzBeforeRequestMs = 200,
    .emptyTypeWordFirst = false,
    .modWordWaits = kCondWords,
};
// Automotive alone waits before the level poke, checks the power limit and follows a level with RF
// on.
const AppTraits kAutomotive{
    .app = App::Automotive,
    .prefix = "Auto",
    .debugLines = false,
    .statusItem = "TxtOK",
    .otherTopicSuffix = "|FORM1",
    .generatorStartTail = " /service ",
    .freqAttempts = 1,
    .resetWindowAfterFreq = true,
    .waitBeforeLevelMs = 100,
    .powerLimit = true,
    .rfOnAfterLevel = true,
    .ilokWaitMs = 300,
    .ilokCalPausesAtOnce = true,
    .rfOffBeforeMs = 300,
    .rfOffAfterMs = 300,
    .rfOnBeforeMs = 200,
    .rfOnAfterMs = 300,
    .modOnOffWaitMs = 200,
    .pulse1HzBeforeSendMs = 0,
    .pulse1HzBeforeRequestMs = 1000,
    .emptyTypeWordFirst = false,
    .modWordWaits = kAutoWords,
};

}  // namespace

const AppTraits& traits(App app) {
    switch (app) {
        case App::Radiated: return kRadiated;
        case App::Conducted: return kConducted;
        case App::Automotive: return kAutomotive;
    }
    // Reached only by a value that no case names; the conducted table then serves as the default.
    return kConducted;
}

// Index 4 gives "INT400HZ"; index 13 or -1 gives a null string, which compares equal to the "" of
// index 0.
QString modulationWord(int index) {
    static const std::array<const char*, 13> words{"",        "INT",      "INT50HZ", "INT2HZ",   "INT400HZ",
                                                   "PULSE",   "1HZPULSE", "100PLS2", "100PLS24", "200PLS8",
                                                   "217PLS8", "1KPLS2",   "EXT"};
    if (index < 0 || index > 12) return QString();
    return QString::fromLatin1(words[static_cast<size_t>(index)]);
}

}  // namespace tarvo::driverlink
