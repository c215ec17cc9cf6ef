// Display-settings files: any bytes are read as a display record; a record taken is written back
// to the same bytes, and the names the windows show from it are made.
#include "fuzzfolder.h"
#include "model/displaysetting.h"

#include <cstdlib>

using namespace tarvo;
using namespace tarvo::model;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::FuzzFolder folder;
    static const DisplaySetting defaults = defaultDisplaySetting(App::Conducted);
    const QByteArray file = fuzzing::recordInput(recordBytes(defaults), data, size);
    folder.put(QStringLiteral("Var/Fuzz.cid"), file);
    DisplaySetting rec = defaults;
    const qint16 result = LoadDisplaySetting(QStringLiteral("\\Var\\Fuzz.cid"), rec);
    if (result != DisplayReadOk) {
        if (!(rec == defaults)) std::abort();
        return 0;
    }
    if (recordBytes(rec) != file.left(DisplaySetting::Size)) std::abort();
    (void)amplifierNameShown(rec);
    for (const auto& name : rec.MsLimitFile) (void)isProgramFolderPath(name.trimmed());
    return 0;
}
