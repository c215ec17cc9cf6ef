/*
 * Holds the one GlobalStore of the process and answers lookups that depend on it. Both store() and
 * resetStore() reach the same function-local object, built on first use. The settings path and
 * held lab settings are read from it at each call, so they follow a reset.
 */
#include "store/store.h"

#include "model/testsettings.h"
#include "platform/files/programfolder.h"

#include <QFileInfo>

namespace tarvo {

namespace {
GlobalStore& instance() {
    static GlobalStore s;
    return s;
}
}  // namespace

GlobalStore& store() { return instance(); }

// Assigns into the existing object, so references from store() stay valid and see the start
// values.
void resetStore() { instance() = GlobalStore{}; }

QString settingsFileInUse(model::App app) {
    const GlobalStore& g = store();
    const QString& inUse = app == model::App::Radiated    ? g.RadSettingsFile
                           : app == model::App::Conducted ? g.CondSettingsFile
                                                          : g.AutoSettingsFile;
    const QString path = inUse.isEmpty() ? model::defaultSettingsFile(app) : inUse;
    // A relative name is taken from the program folder, not the working directory; the default
    // name passes through here too.
    return QFileInfo(path).isAbsolute() ? path : files::programPath(path);
}

model::LabSettingsHeld& labSettingsHeld(model::App app) {
    return store().HeldLabSettings[std::size_t(model::appIndex(app))];
}

const std::array<QString, 13>& modulationNameList() {
    // Fewer than 13 entries would still compile, leaving null names at the end.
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
