/*
 * Picks an application's bench and counts, afresh on each call, the points in the shared trace or
 * the matching commands in a list.
 */
#include "pointbench.h"

#include "model/tracefile.h"

namespace tarvo::runpoints {

std::unique_ptr<PointBench> makeBench(App app) {
    switch (app) {
        case App::Radiated: return makeRadiatedBench();
        case App::Conducted: return makeConductedBench();
        case App::Automotive: return makeAutomotiveBench();
    }
    return nullptr;
}

int recordedPoints() {
    int n = 0;
    for (const model::TracePoint& p : model::theTrace().Points)
        if (!p.isBreak()) ++n;
    return n;
}

int commandsHolding(const QStringList& commands, const QString& word, int from) {
    int n = 0;
    // With an earlier list's size as `from`, only commands sent since count; at or past the end
    // gives 0.
    for (qsizetype i = from; i < commands.size(); ++i)
        if (commands[i].startsWith(word)) ++n;
    return n;
}

}  // namespace tarvo::runpoints
