#pragma once
// A point's readings, taken one by one, each expected to bring the action in the same place of a list.
#include "model/computedlevel.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <vector>

namespace tarvo::model::pointtests {

// Takes `readings` at `point` in turn, each to bring the action of the same place in `actions`; no level
// it sets over `highestLevel`.
inline void expectActions(PointLevelling& point, const std::vector<float>& readings,
                          const std::vector<LevelAction>& actions,
                          float highestLevel = std::numeric_limits<float>::infinity()) {
    ASSERT_EQ(readings.size(), actions.size());
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const LevelDecision d = point.take(readings[i]);
        EXPECT_EQ(d.action, actions[i]) << "reading " << i << ": " << actionName(d.action);
        if (d.action == LevelAction::Set) {
            EXPECT_LE(d.level, highestLevel) << "a level over the one that read";
        }
    }
}

}  // namespace tarvo::model::pointtests
