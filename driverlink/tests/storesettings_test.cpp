// The link's view of the store's records.
#include <gtest/gtest.h>

#include "driverlink/storesettings.h"
#include "printers.h"
#include "store/store.h"

using namespace tarvo;
using namespace tarvo::driverlink;

namespace {

TEST(driverlink_StoreSettings, ReadsTheOpenApplicationsFieldsAsStored) {
    resetStore();
    model::TestSettings& c = store().CondSettings;
    c.GenDriver.set("TarvoQ51");
    c.GenBusType.set("USB");
    c.GenComPort = 3;
    c.CondPmDriver.set("M42");
    c.MeterComPort = 5;  // the conducted power meter's port
    c.EnvImpedance = 0;
    store().CondDisplay.FwdCoupling = 40;
    const LinkSettings l = linkSettingsFromStore(App::Conducted);
    EXPECT_EQ(l.generator.driverName, QString("TarvoQ51").leftJustified(20));
    EXPECT_EQ(l.generator.busType, "USB  ");
    EXPECT_EQ(l.generator.comPort, 3);
    EXPECT_EQ(l.meter1.driverName, QString("M42").leftJustified(20));
    EXPECT_EQ(l.meter1.comPort, 5);
    EXPECT_FALSE(l.envImp150);
    EXPECT_EQ(l.fwdCouplingDb, 40);
    // A never-set field reads as blanks, so no driver name ever carries NUL characters.
    EXPECT_EQ(linkSettingsFromStore(App::Automotive).generator.driverName, QString(20, QLatin1Char(' ')));
    resetStore();
}

}  // namespace
