// A run's results journal, as a kill or a power cut may leave it (cut anywhere, a row mangled): any bytes
// are read as far as their rows can be, and what is read is kept whole as results: written, read back and
// written again, the same file, every entry in it.
#include "fuzzfolder.h"
#include "model/results.h"

#include <cstdint>
#include <cstdlib>

using namespace tarvo::model;

namespace {

ResultTime at(int seconds, double elapsed) {
    return {QDateTime(QDate(2026, 10, 12), QTime(9, 5, 0)).addSecs(seconds), elapsed};
}

// A watched run's journal: the levelling's event, a point, a point whose verdict came after its row, an
// event with a note.
QByteArray validJournal() {
    ResultsJournalRows rows;
    QByteArray journal = rows.event({at(0, 0), "Levelling", std::nullopt, std::nullopt, "stepped"});
    journal += rows.point({at(1, 1.5), 80, -20.3f, {{"Forward", "dBm", -3.2f}, {"Field", "V/m", 10.1f}}});
    ResultPoint failed{at(2, 2.5), 80.8f, -19.9f, {{"Forward", "dBm", -3.0f}, {"Field", "V/m", 10.2f}}};
    journal += rows.point(failed);
    failed.eut = EutResult{};
    failed.eut->verdict = EutNoGo;
    journal += rows.point(failed, true);
    journal += rows.event({at(3, 3.5), "Event log 1", 80.8f, -19.9f, "a note, \"quoted\"\r\nover two lines"});
    return journal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QByteArray valid = validJournal();
    const QByteArray bytes = tarvo::fuzzing::recordInput(valid, data, size);
    RunResults read;
    if (!parseResultsJournal(bytes, read)) return 0;
    // the partial results a start keeps of it read as results, and those are kept as they are: written
    // again, the same file (its columns in the order the file gives them)
    RunResults kept;
    if (!parseResultsCsv(resultsCsv(read), kept)) std::abort();
    const QByteArray file = resultsCsv(kept);
    RunResults again;
    if (!parseResultsCsv(file, again) || resultsCsv(again) != file) std::abort();
    if (kept.points().size() != read.points().size() || kept.events().size() != read.events().size()) std::abort();
    return 0;
}
