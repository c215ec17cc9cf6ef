// The lab's previous calibration as a paced radiated calibration reads it to predict a point nothing of
// the run predicts: any bytes for the vector file Temp/tab_10.VEC or for its level file. Every gain it
// gives is a finite number, and the first level a point predicts from it is finite, within the
// generator's limits and never above the stepped start by more than the largest rise one computed setting
// makes; its first reading leaves a finite decision.
#include "model/calvector.h"
#include "model/computedlevel.h"
#include "model/fuzz/fuzzfolder.h"
#include "model/leveltables.h"
#include "radiated/run/previouscalibration.h"

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace tarvo;
using namespace tarvo::model;

namespace {

constexpr float kGenMin = -107, kGenMax = 10;

void check(bool ok) {
    if (!ok) std::abort();
}

// The settings of the run: 80 MHz on in 1 % steps, 10 V/m, constant field (Temp/tab_10.VEC).
TestSettings runSettings() {
    TestSettings s;
    s.StartFreq = 80;
    s.StopFreq = 200;
    s.StepInPercent = -1;
    s.StepPercent = 1;
    s.StepFreq = 1;
    s.TestLevel = 10;
    s.Positions = 4;
    s.CalMethod = -1;
    return s;
}

// A vector of the run's grid and its level file: positions 1 and 2 measured the first points.
struct Previous {
    std::unique_ptr<RadCalVector> vector = std::make_unique<RadCalVector>();
    std::unique_ptr<RadCalLevels> levels = std::make_unique<RadCalLevels>();
    Previous() {
        SetTableHeader(runSettings(), *vector);
        vector->Positions = 2;
        for (auto& position : vector->Readings) position.fill(CalLevelUnset);
        for (int p = 0; p < 2; ++p)
            for (int i = 0; i < 4; ++i) {
                vector->Readings[std::size_t(p)][std::size_t(i)] = qint16(-200 - 10 * p - 5 * i);
                levels->Levels[std::size_t(p)][std::size_t(i)] = 183;
            }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::FuzzFolder folder;
    static const Previous valid;
    static const QByteArray validVector = recordBytes(*valid.vector);
    static const QByteArray validLevels = recordBytes(*valid.levels);
    if (size < 5) return 0;
    // byte 0: which file the rest stands for (bit 2: the level file, else the vector; bit 3: the level
    // file absent); bytes 1-4: the point predicted (position, index) and its stepped start
    const uint8_t which = data[0];
    const int position = 1 + data[1] % CalPositionsMax;
    const int point = ((data[2] << 8) | data[3]) % TablePoints;
    const float steppedStart = kGenMin + float(data[4]) * (kGenMax - kGenMin) / 255.0f;
    data += 5;
    size -= 5;
    QDir().mkpath(folder.path() + QStringLiteral("/Temp"));
    if (which & 4) {
        folder.put(QStringLiteral("Temp/tab_10.VEC"), validVector);
        folder.put(QStringLiteral("Temp/tab_10.VEC.lev"), fuzzing::recordInput(validLevels, data, size));
    } else {
        folder.put(QStringLiteral("Temp/tab_10.VEC"), fuzzing::recordInput(validVector, data, size));
        if (which & 8)
            folder.remove(QStringLiteral("Temp/tab_10.VEC.lev"));
        else
            folder.put(QStringLiteral("Temp/tab_10.VEC.lev"), validLevels);
    }

    const PriorCalibration prior = radiated::readPreviousCalibration(runSettings());
    for (int p = 1; p <= CalPositionsMax; ++p)
        for (int i = 0; i < TablePoints; ++i)
            if (const std::optional<float> gain = prior.gainDb(p, i)) check(std::isfinite(*gain));

    LevelMemory memory;
    memory.takePrior(prior);
    const LevelLimits limits{kGenMin, kGenMax, std::nullopt, std::nullopt, std::nullopt};
    PointLevelling first(Levelled::RadiatedField, AcceptanceRule::fixed({18.0f, 18.6f}), limits, memory, position,
                         point, steppedStart);
    const float level = first.firstLevel();
    check(std::isfinite(level));
    check(level >= kGenMin - 1e-3f && level <= kGenMax + 1e-3f);
    if (first.predicted())
        check(level <= steppedStart + profileOf(Levelled::RadiatedField).largestRiseDb + 1e-3f);
    else
        check(level == steppedStart);
    // its first reading: the field the bench gives at that level, from the input's last byte
    const float benchGainDb = size > 0 ? float(data[size - 1]) - 128.0f : 0.0f;
    const LevelDecision d = first.take(std::pow(10.0f, (level + benchGainDb) / 20.0f));
    check(std::isfinite(d.level));
    return 0;
}
