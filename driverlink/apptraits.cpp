#include "driverlink/apptraits.h"

namespace tarvo::driverlink {

namespace {

constexpr ModWordWaits kSlow{200, true, 200};  // "INT", "INT400HZ", "PULSE", "EXT"
constexpr ModWordWaits kQuick{0, true, 0};     // the others that yield
constexpr ModWordWaits kNoYield{0, false, 0};  // "217PLS8", "1KPLS2" in the conducted copy
constexpr ModWordWaits kNone{0, true, 0};

// Index:                       0      1      2       3       4      5      6       7       8       9       10        11        12
constexpr std::array<ModWordWaits, 13> kCondWords{kNone,  kSlow,  kQuick, kQuick,   kSlow,    kSlow, kQuick,
                                                  kQuick, kQuick, kQuick, kNoYield, kNoYield, kSlow};
constexpr std::array<ModWordWaits, 13> kAutoWords{kNone,  kSlow,  kQuick, kQuick, kSlow,  kSlow, kQuick,
                                                  kQuick, kQuick, kQuick, kQuick, kQuick, kSlow};
constexpr std::array<ModWordWaits, 13> kRadWords{kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                                                 kNone, kNone, kNone, kNone, kNone, kNone};

const AppTraits kRadiated{App::Radiated, "Rad", false, "TxtOk", "|Form1", " ", 1, true, 0,    false, false,
                          300,           false, 0,     0,       200,      300, 0, 0,    1000, true,  kRadWords};
const AppTraits kConducted{App::Conducted, "Cond",    true,  "TxtOK", "|FORM1", " /service ", 4,   false, 0,   false,
                           false,          0,         false, 300,     200,      200,          300, 200,   200, 200,
                           false,          kCondWords};
const AppTraits kAutomotive{App::Automotive,
                            "Auto",
                            false,
                            "TxtOK",
                            "|FORM1",
                            " /service ",
                            1,
                            true,
                            100,
                            true,
                            true,
                            300,
                            true,
                            300,
                            300,
                            200,
                            300,
                            200,
                            0,
                            1000,
                            false,
                            kAutoWords};

}  // namespace

const AppTraits& traits(App app) {
    switch (app) {
        case App::Radiated: return kRadiated;
        case App::Conducted: return kConducted;
        case App::Automotive: return kAutomotive;
    }
    return kConducted;
}

QString modulationWord(int index) {
    static const std::array<const char*, 13> words{"",        "INT",      "INT50HZ", "INT2HZ",   "INT400HZ",
                                                   "PULSE",   "1HZPULSE", "100PLS2", "100PLS24", "200PLS8",
                                                   "217PLS8", "1KPLS2",   "EXT"};
    if (index < 0 || index > 12) return QString();
    return QString::fromLatin1(words[static_cast<size_t>(index)]);
}

}  // namespace tarvo::driverlink
