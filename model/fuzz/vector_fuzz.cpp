// Calibration vector files and their ".lev" level companions: any bytes for either file.
#include "fuzzfolder.h"
#include "model/calvector.h"

#include <cstdlib>
#include <memory>

using namespace tarvo;
using namespace tarvo::model;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::FuzzFolder folder;
    static const QByteArray validVector = recordBytes(RadCalVector{});
    static const QByteArray validLevels = recordBytes(RadCalLevels{});
    if (size == 0) return 0;
    // Byte 0 chooses which file the rest stands for; the other one is whole, absent or short.
    const uint8_t which = data[0];
    ++data;
    --size;
    const QString vectorPath = folder.path() + QStringLiteral("/Temp/tab_10.VEC");
    QDir().mkpath(folder.path() + QStringLiteral("/Temp"));
    if (which & 4) {
        folder.put(QStringLiteral("Temp/tab_10.VEC"), validVector);
        const QByteArray levels = fuzzing::recordInput(validLevels, data, size);
        folder.put(QStringLiteral("Temp/tab_10.VEC.lev"), levels);
    } else {
        folder.put(QStringLiteral("Temp/tab_10.VEC"), fuzzing::recordInput(validVector, data, size));
        if (which & 8)
            folder.put(QStringLiteral("Temp/tab_10.VEC.lev"), validLevels.left(which));
        else
            folder.remove(QStringLiteral("Temp/tab_10.VEC.lev"));
    }
    auto vector = std::make_unique<RadCalVector>();
    auto levels = std::make_unique<RadCalLevels>();
    bool unreadable = false;
    const qint16 result = RadLoadCalVector(vectorPath, *vector, *levels, &unreadable);
    if (result != 0 && result != -1) std::abort();
    return 0;
}
