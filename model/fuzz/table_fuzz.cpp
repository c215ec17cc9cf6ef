// Level-table files of the three applications (*.FAC, *.FCT, *.A4T/*.A5T) and current-probe
// tables: any bytes are read by the kind's reader; a table taken is written back to the bytes it
// was read from, and its grid is walked as the runs walk it.
#include "fuzzfolder.h"
#include "model/conversions.h"
#include "model/leveltables.h"
#include "model/radtable.h"

#include <cstdlib>
#include <memory>

using namespace tarvo;
using namespace tarvo::model;

namespace {

template <class Table>
Table validTable(float step) {
    Table t;
    t.StartFreq = 80;
    t.StopFreq = 1000;
    t.Step = step;
    return t;
}

template <class Table>
void walkGrid(const Table& table) {
    const TableGrid grid = gridOf(table);
    for (float f : {table.StartFreq, table.StopFreq, (table.StartFreq + table.StopFreq) / 2, 150.0f, -1.0f})
        if (grid.indexOf(f) < 0 || grid.indexOf(f) > 1700) std::abort();
    (void)grid.freqAt(table.StopFreq);
}

// Reads `file` with `read`; a table taken must write back to the file's first bytes.
template <class Table, class Read>
void readTable(const Table& valid, const QByteArray& file, Read read) {
    auto table = std::make_unique<Table>(valid);
    if (!read(*table)) {
        if (!(*table == valid)) std::abort();  // a refused file leaves the table as it was
        return;
    }
    if (recordBytes(*table) != file.left(Table::Size)) std::abort();
    walkGrid(*table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::FuzzFolder folder;
    static const auto rad = std::make_unique<RadTable>(validTable<RadTable>(1));
    static const auto cond = std::make_unique<CondTable>(validTable<CondTable>(1));
    static const auto autoTable = std::make_unique<AutoTable>(validTable<AutoTable>(1));
    if (size == 0) return 0;
    const int kind = data[0] % 4;
    ++data;
    --size;
    switch (kind) {
        case 0: {
            const QByteArray file = fuzzing::recordInput(recordBytes(*rad), data, size);
            const QString path = folder.put(QStringLiteral("Calibrations/Fuzz.FAC"), file);
            readTable(*rad, file, [&](RadTable& t) { return RadReadTableFile(path, t); });
            break;
        }
        case 1: {
            const QByteArray file = fuzzing::recordInput(recordBytes(*cond), data, size);
            folder.put(QStringLiteral("Calibrations/Fuzz.FCT"), file);
            const QString calibrations = folder.path() + QStringLiteral("/Calibrations/");
            readTable(*cond, file,
                      [&](CondTable& t) { return CondReadTableFile(calibrations, QStringLiteral("Fuzz.FCT"), t); });
            break;
        }
        case 2: {
            const QByteArray file = fuzzing::recordInput(recordBytes(*autoTable), data, size);
            folder.put(QStringLiteral("Calibrations/Fuzz.A4T"), file);
            const QString calibrations = folder.path() + QStringLiteral("/Calibrations/");
            readTable(*autoTable, file,
                      [&](AutoTable& t) { return AutoReadTableFile(calibrations, QStringLiteral("Fuzz.A4T"), t); });
            break;
        }
        default: {
            ProbeTable valid;
            for (int i = 0; i < ProbeTable::Points; ++i) valid.Freq[std::size_t(i)] = float(i + 1);
            const QByteArray file = fuzzing::recordInput(recordBytes(valid), data, size);
            folder.put(QStringLiteral("Current Probes/FUZZ.PRB"), file);
            ProbeTable probe = valid;
            const qint16 result = LoadCurrentProbe(QStringLiteral("FUZZ.PRB"), probe);
            if (result == 0 && !(probe == valid)) std::abort();  // not read: left as it was
            break;
        }
    }
    return 0;
}
