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

const char* appName(App app) {
    return app == App::Radiated ? "Radiated" : app == App::Conducted ? "Conducted" : "Automotive";
}

}  // namespace tarvo::runbenches
