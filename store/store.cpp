#include "store/store.h"

namespace tarvo {

namespace {
GlobalStore& instance() {
    static GlobalStore s;
    return s;
}
}  // namespace

GlobalStore& store() { return instance(); }

void resetStore() { instance() = GlobalStore{}; }

const std::array<QString, 13>& modulationNameList() {
    static const std::array<QString, 13> names{
        QStringLiteral("OFF"),
        QStringLiteral("Int AM 1kHz"),
        QStringLiteral("Int AM 50Hz"),
        QStringLiteral("Int AM 2Hz"),
        QStringLiteral("Int AM 400Hz"),
        QStringLiteral("Int Pulse 200Hz"),
        QStringLiteral("Int Pulse 1Hz"),
        QStringLiteral("Int Pulse 100Hz 1/2"),
        QStringLiteral("Int Pulse 100Hz 1/24"),
        QStringLiteral("Int Pulse 200Hz 1/8"),
        QStringLiteral("Int Pulse 217Hz 1/8"),
        QStringLiteral("Int Pulse 1kHz 1/2"),
        QStringLiteral("Ext"),
    };
    return names;
}

}  // namespace tarvo
