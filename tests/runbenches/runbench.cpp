#include "runbench.h"

namespace tarvo::runbenches {

std::unique_ptr<RunBench> makeBench(App app) {
    switch (app) {
        case App::Radiated: return makeRadiatedBench();
        case App::Conducted: return makeConductedBench();
        case App::Automotive: return makeAutomotiveBench();
    }
    return nullptr;
}

std::unique_ptr<RunBench> benchOfRun(App app, RunKind kind) {
    std::unique_ptr<RunBench> b = makeBench(app);
    b->setUp();
    if (app == App::Radiated && kind == RunKind::Test) b->useStartFile(RunKind::Test);
    return b;
}

const char* appName(App app) {
    return app == App::Radiated ? "Radiated" : app == App::Conducted ? "Conducted" : "Automotive";
}

}  // namespace tarvo::runbenches
