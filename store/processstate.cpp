/*
 * Keeps a list of named reset callbacks and runs them after clearing the store and instrument
 * model directly. Layers above add their callbacks through registerStateReset(), so this code need
 * not know them. The list itself outlives a reset, so later resets run the same callbacks again.
 */
#include "store/processstate.h"

#include <utility>
#include <vector>

#include "model/instruments.h"
#include "model/levelling.h"
#include "model/numtext.h"
#include "model/results.h"
#include "model/textfiles.h"
#include "model/tracefile.h"
#include "store/store.h"

namespace tarvo {

namespace {

struct StateReset {
    QString name;
    std::function<void()> reset;
};

std::vector<StateReset>& registry() {
    static std::vector<StateReset> resets;
    return resets;
}

// The singletons of the instrument model and the store itself.
void resetModelAndStore() {
    resetStore();
    model::instruments() = model::InstrumentSet{};
    model::levelWindow().Reset();
    model::theTrace() = model::RunTrace{};
    model::theResults() = model::RunResults{};
    model::ReadingTexts().fill(QString());
    model::TableLogLines().fill(QString());
    model::DebugLogOn = false;
}

}  // namespace

void resetProcessState() {
    resetModelAndStore();
    // A reset may use another singleton and so register it: walk by index.
    for (size_t i = 0; i < registry().size(); ++i) {
        // Copied, not referenced: a registration made during the call can reallocate the vector
        // and destroy the function being run.
        const std::function<void()> reset = registry()[i].reset;
        if (reset) reset();
    }
}

void registerStateReset(const QString& name, std::function<void()> reset) {
    for (StateReset& r : registry()) {
        if (r.name == name) {
            // The entry keeps its place, so replacing a reset does not change the running order.
            r.reset = std::move(reset);
            return;
        }
    }
    registry().push_back({name, std::move(reset)});
}

QStringList stateResetNames() {
    QStringList names{QStringLiteral("store"), QStringLiteral("instrument model")};
    for (const StateReset& r : registry()) names << r.name;
    return names;
}

}  // namespace tarvo
