#include "driverlink/driverlink_p.h"

namespace tarvo::driverlink {

DriverLink::DriverLink(App app, BoxSet& boxes) : app_(app), traits_(driverlink::traits(app)), boxes_(boxes) {}

DriverLink& driverLink(App app) {
    static DriverLink radiated(App::Radiated, clientBoxes());
    static DriverLink conducted(App::Conducted, clientBoxes());
    static DriverLink automotive(App::Automotive, clientBoxes());
    switch (app) {
        case App::Radiated: return radiated;
        case App::Automotive: return automotive;
        case App::Conducted: break;
    }
    return conducted;
}

}  // namespace tarvo::driverlink
