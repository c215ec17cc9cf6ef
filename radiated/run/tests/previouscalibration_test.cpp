// The lab's previous calibration read from the vector file a radiated calibration leaves in Temp: a
// constant-field vector of the run's grid gives, per position it measured and point with both values set,
// the gain the level reached the field with (a position it did not measure takes its nearest measured
// one, not the copy the table making filled in); a constant-power vector, another grid, a vector without
// its level file or no vector give nothing.
#include "radiated/run/previouscalibration.h"
#include "model/calvector.h"
#include "model/computedlevel.h"
#include "model/leveltables.h"
#include "platform/files/programfolder.h"
#include "radiated/run/tablemaking.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace tarvo::radiated {
namespace {

model::TestSettings runSettings() {
    model::TestSettings s;
    s.StartFreq = 80;
    s.StopFreq = 84;
    s.StepInPercent = -1;
    s.StepPercent = 1;
    s.StepFreq = 1;
    s.TestLevel = 10;
    s.Positions = 2;
    s.CalMethod = -1;
    return s;
}

float gainOf(float levelDbm, float field) { return model::readingDb(field) - levelDbm; }

struct Previous {
    model::RadCalVector vector;
    model::RadCalLevels levels;
};

// Two positions measured: point 0 at -20.0 and -23.0 dBm for 18.3 V/m; point 1 with no field, point 2 with
// no level; the rows past position 2 filled with copies as the table making fills them.
Previous twoPositions() {
    Previous p;
    model::SetTableHeader(runSettings(), p.vector);
    auto set = [&p](int row, int point, qint16 level, qint16 field) {
        p.vector.Readings[std::size_t(row)][std::size_t(point)] = level;
        p.levels.Levels[std::size_t(row)][std::size_t(point)] = field;
    };
    set(0, 0, -200, 183);
    set(1, 0, -230, 183);
    set(0, 1, -210, 0);
    set(0, 2, model::CalLevelUnset, 183);
    fillUnmeasuredPositions(p.vector, p.levels, 2, 2);
    return p;
}

struct VectorCase {
    const char* name;
    std::function<void(Previous&, model::TestSettings&)> change;
    bool read;  // the vector gives the gains of twoPositions()
    bool withLevelFile = true;
};
void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.name; }

class PreviousCalibration : public ::testing::TestWithParam<VectorCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        files::setProgramFolder(dir_.path());
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("Temp")));
    }
    QTemporaryDir dir_;
};

TEST_P(PreviousCalibration, GivesTheGainsOfAConstantFieldVectorOfTheRunsGrid) {
    const VectorCase& c = GetParam();
    Previous previous = twoPositions();
    model::TestSettings s = runSettings();
    if (c.change) c.change(previous, s);
    const QString path = calibrationVectorPath(s);
    ASSERT_TRUE(model::RadSaveCalVector(path, previous.vector, previous.levels));
    if (!c.withLevelFile) {
        ASSERT_TRUE(QFile::remove(model::calLevelsPath(path)));
    }

    const model::PriorCalibration prior = readPreviousCalibration(s);
    EXPECT_EQ(prior.empty(), !c.read);
    if (!c.read) return;
    EXPECT_FLOAT_EQ(*prior.gainDb(1, 0), gainOf(-20.0f, 18.3f));
    EXPECT_FLOAT_EQ(*prior.gainDb(2, 0), gainOf(-23.0f, 18.3f));
    // position 3 was filled with position 1's copy; its nearest measured position is 2
    EXPECT_FLOAT_EQ(*prior.gainDb(3, 0), gainOf(-23.0f, 18.3f));
    EXPECT_FALSE(prior.gainDb(1, 1).has_value()) << "no field";
    EXPECT_FALSE(prior.gainDb(1, 2).has_value()) << "no level";
    EXPECT_FALSE(prior.gainDb(1, 3).has_value()) << "not measured";
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, PreviousCalibration,
    ::testing::Values(
        VectorCase{"OfTheRunsGrid", {}, true},
        VectorCase{"OfAnotherStopAndLevel",
                   [](Previous& p, model::TestSettings&) {
                       p.vector.StopFreq = 200;
                       p.vector.Level = 3;
                   },
                   true},
        VectorCase{"OfTheConstantPower", [](Previous& p, model::TestSettings&) { p.vector.CalMethod = 0; }, false},
        VectorCase{"OfAnotherStart", [](Previous& p, model::TestSettings&) { p.vector.StartFreq = 81; }, false},
        VectorCase{"OfAnotherStep", [](Previous& p, model::TestSettings&) { p.vector.Step = 2; }, false},
        VectorCase{"InMegahertz", [](Previous& p, model::TestSettings&) { p.vector.StepInPercent = 0; }, false},
        VectorCase{"WithoutItsLevelFile", {}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreviousCalibrationFile, NoVectorGivesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    files::setProgramFolder(dir.path());
    EXPECT_TRUE(readPreviousCalibration(runSettings()).empty());
}

}  // namespace
}  // namespace tarvo::radiated
