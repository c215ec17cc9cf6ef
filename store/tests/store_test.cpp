/*
 * Checks the process-wide store by changing and reading it in place through store(). All tests in
 * the process share that one object, so those that depend on its values call resetStore()
 * themselves and pass in any order. The modulation name list is checked apart from the store's
 * own, initially empty, copy.
 */
#include <gtest/gtest.h>

#include "store/store.h"

using namespace tarvo;

TEST(store_Store, StartValuesOfAFreshProcess) {
    resetStore();
    const GlobalStore& s = store();
    EXPECT_EQ(s.RadDisplayFile, "\\Var\\RadDisplaySetting.rid");
    EXPECT_EQ(s.CondDisplayFile, "\\Var\\CondDisplaySetting.cid");
    EXPECT_EQ(s.AutoDisplayFile, "\\Var\\AutoDisplaySetting.aid");
    EXPECT_FALSE(s.CheckToBool[0]);
    EXPECT_TRUE(s.CheckToBool[1]);
    EXPECT_DOUBLE_EQ(s.Ln10, std::log(10.0));
    EXPECT_EQ(s.DdeLinkMode, 0);
    EXPECT_EQ(s.FormWidthCorrection, 0);  // a window loaded before the launcher's start sees 0
    EXPECT_EQ(s.ControlsEnabled, kTrue);
    for (const QString& name : s.ModulationNames) EXPECT_TRUE(name.isEmpty());
}

TEST(store_Store, ResetDropsEverythingARunLeftBehind) {
    store().PauseRequest = kTrue;
    store().TestLogFile = "/tmp/x.txt";
    // Three default records are enough: the reset has to empty the vector, not just zero its
    // elements.
    store().BciTestValues.resize(3);
    store().LogEventCount = 7;
    resetStore();
    EXPECT_EQ(store().PauseRequest, kFalse);
    EXPECT_TRUE(store().TestLogFile.isEmpty());
    EXPECT_TRUE(store().BciTestValues.empty());
    EXPECT_EQ(store().LogEventCount, 0);
}

TEST(store_Store, ModulationNamesByIndex) {
    const auto& names = modulationNameList();
    EXPECT_EQ(names[0], "OFF");
    EXPECT_EQ(names[7], "Int Pulse 100Hz 1/2");
    // 12 is the last index of the 13-entry array.
    EXPECT_EQ(names[12], "Ext");
}
