// Level-table files (*.FAC): any bytes are read as a table; every point of a table taken is
// decoded and its frequency computed as the runs do.
#include "fuzzfolder.h"
#include "model/radtable.h"

#include <cstdlib>

using namespace tarvo;
using namespace tarvo::model;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::FuzzFolder folder;
    static const RadTable valid = [] {
        RadTable t;
        t.StartFreq = 80;
        t.StopFreq = 1000;
        t.Step = 1;
        t.StepInPercent = -1;
        t.Level = 10;
        t.Kind.set(QStringLiteral("RAD"));
        for (int i = 0; i < TablePoints; ++i) t.Words[std::size_t(i)] = encodeTableWord(-20 + i % 30);
        return t;
    }();
    const QByteArray file = fuzzing::recordInput(recordBytes(valid), data, size);
    const QString path = folder.put(QStringLiteral("Calibrations/Fuzz.FAC"), file);
    RadTable table = valid;
    if (!readRadTableFile(path, table)) return 0;
    if (recordBytes(table) != file.left(RadTable::Size)) std::abort();
    for (int i = 0; i < TablePoints; ++i) {
        qint16 flag = 0;
        (void)RadUnpackTableWord(table.Words[std::size_t(i)], flag, -30.0f);
        (void)table.pointFreq(i);
    }
    return 0;
}
