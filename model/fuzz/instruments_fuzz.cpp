// Instrument lists: any bytes are read as a list file; the lists read are written out again and
// read back to the same lists.
#include "fuzzfolder.h"
#include "model/instrumentlist.h"

#include <cstdlib>

using namespace tarvo;
using namespace tarvo::model;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::FuzzFolder folder;
    const QString path = folder.put(QStringLiteral("Var/RadInstrumentsData.asc"),
                                    QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    InstrumentSet set;
    if (!LoadInstrumentsFile(path, set)) return 0;
    const QStringList lines = instrumentLines(set);
    InstrumentSet again;
    parseInstrumentLines(lines, again);
    if (instrumentLines(again) != lines) std::abort();
    return 0;
}
