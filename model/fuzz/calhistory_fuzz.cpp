// The calibration history read back: the first byte chooses a calibration report's text (its change
// lines, read for the PDF's chart) or a table kept in History (*.FAC, *.FCT, *.A4T, *.A5T, laid over a
// valid table as fuzzfolder.h lays records); what is read holds finite figures within their bounds.
#include "labfileproperties.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tarvo::fuzzing::FuzzFolder folder;
    static const QString history = [] {
        QDir().mkpath(folder.path() + QStringLiteral("/Calibrations/History"));
        return folder.path() + QStringLiteral("/Calibrations/History");
    }();
    const QString broken = tarvo::fuzzing::calibrationHistoryBroken(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), history);
    if (broken.isEmpty()) return 0;
    std::fprintf(stderr, "%s\n", qPrintable(broken));
    std::abort();
}
