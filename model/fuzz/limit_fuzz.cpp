// Current-limit files (*.lts): any bytes; a record taken is written back to the same bytes.
#include "fuzzfolder.h"
#include "model/limitrecord.h"

#include <cstdlib>

using namespace tarvo;
using namespace tarvo::model;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::FuzzFolder folder;
    static const LimitRecord defaults = defaultLimitRecord();
    const QByteArray file = fuzzing::recordInput(recordBytes(defaults), data, size);
    const QString path = folder.put(QStringLiteral("Fuzz.lts"), file);
    LimitRecord limit = defaults;
    if (!LoadLimitFile(path, limit)) {
        if (!(limit == defaults)) std::abort();
        return 0;
    }
    if (recordBytes(limit) != file) std::abort();
    (void)limit.bandsInUse();
    (void)tolerancePositionText(limit.TolerancePosition);
    return 0;
}
