// Settings files of the three applications: any bytes are read under each application's rules;
// a record taken is written back to the same bytes, and what the runs derive from it is computed.
#include "fuzzfolder.h"
#include "model/settingsload.h"
#include "model/testsettings.h"

#include <cstdlib>

using namespace tarvo;
using namespace tarvo::model;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::FuzzFolder folder;
    static const TestSettings defaults = [] {
        TestSettings s;
        setDefaultSettings(App::Radiated, s, QStringLiteral("\\Var\\RadDisplaySetting.rid"), defaultTablePath());
        return s;
    }();
    const QByteArray file = fuzzing::recordInput(recordBytes(defaults), data, size);
    const QString path = folder.put(QStringLiteral("Var/Fuzz.tst"), file);
    for (App app : {App::Radiated, App::Conducted, App::Automotive}) {
        TestSettings s = defaults;
        if (readSettingsFile(app, path, s) != SettingsRead::Ok) {
            if (!(s == defaults)) std::abort();  // a refused file leaves the record as it was
            continue;
        }
        if (recordBytes(s) != file.left(TestSettings::Size)) std::abort();
        (void)tableFolderOf(s);
        (void)powerReadingFactor(s);
        for (int row = 0; row < 9; ++row) {
            TestSettings copy = s;
            applyMultiScanRow(copy, row);
        }
    }
    // The windows' loaders: the file, or the defaults with a message, never a half-taken record.
    for (App app : {App::Radiated, App::Conducted, App::Automotive}) {
        TestSettings s = defaults;
        DisplaySetting display = defaultDisplaySetting(app);
        const SettingsLoad load = LoadTestSettings({app, s, display, QStringLiteral("\\Var\\Fuzz.rid")}, path);
        if (load.FileTaken && recordBytes(s) != file.left(TestSettings::Size)) std::abort();
        if (!load.FileTaken && !load.DefaultsSet && !(s == defaults)) std::abort();
    }
    return 0;
}
