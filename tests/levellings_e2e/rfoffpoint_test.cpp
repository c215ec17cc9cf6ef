// A point whose field went off under the run (RF off at the generator as the driver link knows it, the run
// not told) is never recorded as measured: the run stops on it as on a fault, RF off, one box saying at
// which frequency, the points before it kept. The radiated and conducted closed loops record a point when
// its dwell ends; the automotive closed loop records it as its levelling accepts it, and a tick that finds
// RF off there takes it for the interlock and pauses.
#include "levellingbench.h"

#include "runcore/recordpoint.h"
#include "store/store.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvo::levellings {
namespace {

using runcore::RunPhase;

struct RfCase {
    const char* name;
    App app;
    qint16 GlobalStore::*rfState;
};

const RfCase kRfCases[] = {
    {"Radiated", App::Radiated, &GlobalStore::RadRfState},
    {"Conducted", App::Conducted, &GlobalStore::CondRfState},
};

class RfOffPoint : public OnBench<RfCase> {};

TEST_P(RfOffPoint, IsNoRowAndStopsTheRun) {
    const RfCase& c = GetParam();
    ASSERT_TRUE(bench->start(Kind::ClosedLoop, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] {
        return bench->phase() == RunPhase::Idle || (store().PointIndex >= 2 && bench->phase() == RunPhase::Dwelling &&
                                                    !model::theResults().points().empty());
    })) << boxes();
    ASSERT_EQ(bench->phase(), RunPhase::Dwelling) << boxes();
    const std::size_t rows = model::theResults().points().size();
    const int boxesBefore = int(bench->messages().size());
    store().*c.rfState = kFalse;  // the field gone under the run

    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }))
        << runcore::phaseName(bench->phase()) << ": " << boxes();
    EXPECT_EQ(model::theResults().points().size(), rows) << "a row of a point without its field";
    const QStringList told = bench->messages().mid(boxesBefore).filter(QStringLiteral("RF was off while the point"));
    ASSERT_EQ(told.size(), 1) << boxes();
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("RF was off while the point at ")) &&
                told.first().contains(QStringLiteral(" MHz was measured.\r\nThe test is stopped.")))
        << told.first().toStdString();
    EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
}

INSTANTIATE_TEST_SUITE_P(ClosedLoops, RfOffPoint, ::testing::ValuesIn(kRfCases),
                         [](const ::testing::TestParamInfo<RfCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::levellings
