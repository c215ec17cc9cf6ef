// The settle clock: with the prescribed waits (the default) every wait keeps its length whatever was
// confirmed; on confirmation a wait after a confirmed setting lasts what is left of the settle time.
#include <gtest/gtest.h>

#include "driverlink/settling.h"

using namespace tarvo;
using namespace tarvo::driverlink;

namespace {

Settling confirmedAfter(int settleMs) { return {model::SettlingMethod::Confirmed, settleMs}; }

struct WaitCase {
    const char* name;
    Settling settling;
    std::optional<qint64> confirmedAtMs;  // none: the last setting was not confirmed
    qint64 nowMs;
    int prescribedMs;
    int expectedMs;
};

TEST(driverlink_Settling, WaitsByTheChoice) {
    const WaitCase cases[] = {
        {"prescribed, confirmed", {}, 0, 0, 300, 300},
        {"prescribed, unconfirmed", {}, std::nullopt, 0, 300, 300},
        {"confirmed without a settle time: prescribed",
         {model::SettlingMethod::Confirmed, std::nullopt},
         0,
         0,
         300,
         300},
        {"prescribed with a settle time set aside", {model::SettlingMethod::Prescribed, 20}, 0, 0, 300, 300},
        {"on confirmation, just confirmed", confirmedAfter(50), 1000, 1000, 300, 50},
        {"on confirmation, part of the settle time gone", confirmedAfter(50), 1000, 1030, 300, 20},
        {"on confirmation, the settle time gone", confirmedAfter(50), 1000, 1200, 300, 0},
        {"on confirmation, a settle time longer than the wait", confirmedAfter(500), 1000, 1000, 300, 500},
        {"on confirmation, not confirmed: prescribed", confirmedAfter(50), std::nullopt, 1000, 300, 300},
        {"on confirmation, no wait prescribed", confirmedAfter(50), 1000, 1000, 0, 50},
    };
    for (const WaitCase& c : cases) {
        SettleClock clock;
        clock.setSettling(c.settling);
        clock.noteSetting(c.confirmedAtMs.has_value(), c.confirmedAtMs.value_or(0));
        EXPECT_EQ(clock.waitMs(c.prescribedMs, c.nowMs), c.expectedMs) << c.name;
        EXPECT_EQ(clock.intervalMs(c.prescribedMs, c.nowMs), std::max(1, c.expectedMs)) << c.name;
    }
}

TEST(driverlink_Settling, AnUnconfirmedSettingForgetsTheConfirmationBeforeIt) {
    SettleClock clock;
    clock.setSettling(confirmedAfter(50));
    clock.noteSetting(true, 0);
    clock.noteSetting(false, 10);
    EXPECT_EQ(clock.waitMs(300, 10), 300);
    // a new choice forgets it too
    clock.noteSetting(true, 20);
    clock.setSettling(confirmedAfter(50));
    EXPECT_EQ(clock.waitMs(300, 20), 300);
}

TEST(driverlink_Settling, TheReplyWaitIsSparedOnlyForAConfirmingDriverOnConfirmation) {
    SettleClock clock;
    EXPECT_EQ(clock.replyWaitMs(100, true), 100);
    clock.setSettling(confirmedAfter(50));
    EXPECT_EQ(clock.replyWaitMs(100, true), 0);
    EXPECT_EQ(clock.replyWaitMs(100, false), 100);
}

TEST(driverlink_Settling, ThisProgramsDriversConfirm) {
    EXPECT_TRUE(driverConfirmsSettings(QStringLiteral("TarvoQ51            ")));
    EXPECT_TRUE(driverConfirmsSettings(QStringLiteral("TarvoScpiGen")));
    EXPECT_FALSE(driverConfirmsSettings(QStringLiteral("GEN2000")));
    EXPECT_FALSE(driverConfirmsSettings(QString()));
    EXPECT_TRUE(Settling::of({}).method == model::SettlingMethod::Prescribed);
}

}  // namespace

// A run that found its instruments slower lengthens the settle time: the last confirmation stands and a
// wait lasts what is left of the longer time; with the prescribed waits nothing changes.
TEST(driverlink_Settling, ALongerSettleTimeKeepsTheLastConfirmation) {
    SettleClock clock;
    clock.setSettling(confirmedAfter(100));
    clock.noteSetting(true, 1000);
    clock.lengthen(200);
    EXPECT_EQ(clock.settling().settleMs, 200);
    EXPECT_EQ(clock.waitMs(0, 1050), 150);

    SettleClock prescribed;
    prescribed.lengthen(200);
    EXPECT_FALSE(prescribed.settling().settleMs.has_value());
    EXPECT_EQ(prescribed.waitMs(300, 0), 300);
}
