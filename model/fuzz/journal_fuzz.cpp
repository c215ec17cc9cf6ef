// A run's results journal, as a kill or a power cut may leave it. Every input is tried two ways:
//
// - As a run's entries: points with their readings and EUT verdicts, events, a point amended once its
//   verdict is learnt, columns that come mid-run (so that the header row comes again), all made of the
//   input's bytes and written through the journal's writer; after them what a kill leaves (the next
//   entry's bytes cut short) or a power cut (bytes of any kind). Every whole entry written reads back, in
//   its order, with its values as the journal's text keeps them, and nothing of a cut entry is read.
// - As the bytes of a journal: the input laid over a valid one (cut anywhere, a row mangled) is read as far
//   as its rows can be, and what is read is kept whole as results: written, read back and written again,
//   the same file, every entry in it.
#include "fuzzfolder.h"
#include "model/results.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>
#include <vector>

using namespace tarvo::model;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// ---- entries made of the input --------------------------------------------------------------------------

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Two bytes, the high one first.
    uint16_t word() {
        const uint8_t high = byte();
        return uint16_t(high << 8 | byte());
    }
    // A finite value: tenths from two bytes (a level as a lab sets it), or any finite float from four.
    float value() {
        if (byte() & 1) {
            uint32_t bits = 0;
            for (int i = 0; i < 4; ++i) bits = bits << 8 | byte();
            float f = 0;
            std::memcpy(&f, &bits, sizeof f);
            if (std::isfinite(f)) return f;
        }
        return float(int16_t(word())) / 10.0f;
    }
    // A value, or none (a reading not taken).
    std::optional<float> maybeValue() { return byte() & 0x80 ? std::nullopt : std::optional<float>(value()); }
    // Up to 31 bytes as UTF-8 text: any letters, commas, quotes, line ends.
    QString text() {
        QByteArray t;
        for (int n = byte() % 32; n > 0; --n) t += char(byte());
        return QString::fromUtf8(t);
    }
    // What is left of the input.
    QByteArray rest() {
        const QByteArray r(reinterpret_cast<const char*>(data_) + at_, qsizetype(size_ - at_));
        at_ = size_;
        return r;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

const ResultReading kReadings[] = {{"Forward", "dBm", {}}, {"Reflected", "dBm", {}}, {"Field", "V/m", {}},
                                   {"Current", "mA", {}},  {"Net power", "W", {}},   {"Probe", "", {}}};
const ResultReading kChannels[] = {{"Supply", "mA", {}}, {"Check", "", {}}, {"Link", "V", {}}};
const QString kVerdicts[] = {EutGo, EutNoGo, EutChannelFailed};
const QString kEventKinds[] = {"Levelling", "Pause", "Event log 1", "Break point 2"};
const ResultReading kThresholdQuantities[] = {{kThresholdRead, "V/m", {}}, {kThresholdScaled, "mA", {}}};

// The readings of the table whose bits `mask` sets, each with a value or none.
std::vector<ResultReading> readingsOf(Bytes& in, const auto& table, uint8_t mask) {
    std::vector<ResultReading> readings;
    for (std::size_t i = 0; i < std::size(table); ++i)
        if (mask & (1u << i)) readings.push_back({table[i].name, table[i].unit, in.maybeValue()});
    return readings;
}

// A run as it measures: its entries at times that go on, its threshold quantity the same all through (the
// results file has one column for it).
class RunOfInput {
public:
    RunOfInput(Bytes& in) : in_(in), quantity_(kThresholdQuantities[in.byte() % 2]) {}

    ResultPoint point() {
        ResultPoint p;
        p.at = nextTime();
        const uint8_t mask = in_.byte(), counts = in_.byte();
        p.freq = in_.value();
        p.level = in_.value();
        p.readings = readingsOf(in_, kReadings, mask);
        p.levelling = LevellingOutcome(in_.byte() % 6);
        p.sweep = counts & 3;
        p.row = counts >> 2 & 3;
        p.position = counts >> 4 & 3;
        if (mask & 0x80) p.eut = eut();
        return p;
    }
    EutResult eut() {
        EutResult e;
        e.verdict = kVerdicts[in_.byte() % 3];
        const uint8_t flags = in_.byte();
        e.channels = readingsOf(in_, kChannels, flags);
        if (flags & 0x10) e.thresholdDbm = in_.maybeValue();
        if (flags & 0x20) e.thresholdBelowDb = in_.maybeValue();
        if (flags & 0x40) e.thresholdQuantity = ResultReading{quantity_.name, quantity_.unit, in_.maybeValue()};
        e.thresholdUnder = flags & 0x80;
        e.comment = in_.text();
        return e;
    }
    ResultEvent event() {
        ResultEvent e;
        e.at = nextTime();
        const uint8_t kind = in_.byte();
        e.kind = (kind & 7) < 4 ? kEventKinds[kind & 3] : in_.text();
        if (e.kind.isEmpty()) e.kind = QStringLiteral("Interlock");  // a row with an empty event is a point's
        if (kind & 0x40) e.freq = in_.value();
        if (kind & 0x80) e.level = in_.value();
        e.text = in_.text();
        return e;
    }

private:
    // Whole seconds (the journal's times) and milliseconds (its elapsed times), never going back.
    ResultTime nextTime() {
        elapsedMs_ += in_.byte() * 97;
        return {QDateTime(QDate(2026, 10, 12), QTime(9, 5, 0)).addSecs(elapsedMs_ / 1000), elapsedMs_ / 1000.0};
    }
    Bytes& in_;
    ResultReading quantity_;
    int elapsedMs_ = 0;
};

// The entries written, in their order, and the journal's bytes.
struct Written {
    std::vector<ResultPoint> points;
    std::vector<ResultEvent> events;
    std::vector<bool> isPoint;  // the order of the entries
    QByteArray journal;
};

enum class Entry { Point, Event, Amends };
Entry entryOf(uint8_t b) { return b % 8 < 4 ? Entry::Point : b % 8 < 6 ? Entry::Event : Entry::Amends; }

// Writes the next entry the input makes: its bytes (with the point amended in `written`, an entry added).
QByteArray writeEntry(Entry kind, RunOfInput& run, ResultsJournalRows& rows, Written& written) {
    if (kind == Entry::Amends && !written.points.empty()) {
        ResultPoint& last = written.points.back();  // its verdict learnt after its row was written
        last.eut = run.eut();
        return rows.point(last, true);
    }
    if (kind == Entry::Event) {
        written.events.push_back(run.event());
        written.isPoint.push_back(false);
        return rows.event(written.events.back());
    }
    written.points.push_back(run.point());
    written.isPoint.push_back(true);
    return rows.point(written.points.back());
}

// ---- what the journal's text keeps of an entry --------------------------------------------------------------

// A value not taken is an empty field, read back as no reading; the readings come back in the order of their
// columns.
void keepValued(std::vector<ResultReading>& readings) {
    std::erase_if(readings, [](const ResultReading& r) { return !r.value; });
    std::sort(readings.begin(), readings.end(), [](const ResultReading& a, const ResultReading& b) {
        return std::tie(a.name, a.unit) < std::tie(b.name, b.unit);
    });
}

ResultPoint kept(ResultPoint p) {
    keepValued(p.readings);
    if (p.eut) {
        keepValued(p.eut->channels);
        if (p.eut->thresholdQuantity && !p.eut->thresholdQuantity->value) p.eut->thresholdQuantity.reset();
        // "under" is told by the figures it bounds
        p.eut->thresholdUnder =
            p.eut->thresholdUnder && (p.eut->thresholdDbm || p.eut->thresholdBelowDb || p.eut->thresholdQuantity);
    }
    return p;
}

// The entries of `read` begin with those written: every point with its values, every event, in their order;
// `exactly`: and there are no others.
void checkEntriesCameBack(const RunResults& read, const Written& written, bool exactly) {
    check(read.points().size() >= written.points.size() && read.events().size() >= written.events.size());
    if (exactly) check(read.points().size() == written.points.size() && read.events().size() == written.events.size());
    for (std::size_t i = 0; i < written.points.size(); ++i) check(kept(read.points()[i]) == kept(written.points[i]));
    for (std::size_t i = 0; i < written.events.size(); ++i) check(read.events()[i] == written.events[i]);
    // in their order: the entries by time (their times never go back, ties in the order read) are those written
    // (bytes after them may add entries of any time: those are passed over)
    const auto isWritten = [&](const RunResults::Entry& e) {
        return e.point ? e.point < read.points().data() + written.points.size()
                       : e.event < read.events().data() + written.events.size();
    };
    std::size_t point = 0, event = 0;
    for (const RunResults::Entry& e : read.byTime()) {
        if (!isWritten(e)) continue;
        const bool isPoint = written.isPoint[point + event];
        check(isPoint ? e.point == &read.points()[point++] : e.event == &read.events()[event++]);
    }
}

// What a power cut may leave after the rows (bytes of any kind); never the row that says the point before is
// replaced, the journal's own word for what follows it.
QByteArray garbageOf(QByteArray bytes) {
    return bytes.replace(kJournalAmends.toUtf8(), QByteArrayLiteral("(amends the point after)"));
}

void entriesComeBack(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    RunOfInput run(in);
    const int entries = in.byte() % 48;
    const uint8_t end = in.byte();
    const uint16_t cutAt = in.word();
    ResultsJournalRows rows;
    Written written;
    for (int i = 0; i < entries; ++i) written.journal += writeEntry(entryOf(in.byte()), run, rows, written);

    // after the whole entries: the next one cut short (a kill while it was appended), bytes of any kind (a
    // power cut), or both
    QByteArray after;
    const Entry next = entryOf(in.byte());
    if (end & 1) {
        Written more = written;
        const QByteArray bytes = writeEntry(next, run, rows, more);
        after = bytes.left(cutAt % bytes.size());
    }
    const bool garbage = (end & 2) && !((end & 1) && next == Entry::Amends);
    if (garbage) after += garbageOf(in.rest());

    RunResults read;
    const bool any = parseResultsJournal(written.journal + after, read);
    check(any == !read.empty());
    checkEntriesCameBack(read, written, !garbage);
}

// ---- any bytes -----------------------------------------------------------------------------------------------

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

void anyBytesReadAsResults(const uint8_t* data, size_t size) {
    static const QByteArray valid = validJournal();
    const QByteArray bytes = tarvo::fuzzing::recordInput(valid, data, size);
    RunResults read;
    if (!parseResultsJournal(bytes, read)) return;
    // the partial results a start keeps of it read as results, and those are kept as they are: written
    // again, the same file (its columns in the order the file gives them)
    RunResults kept;
    check(parseResultsCsv(resultsCsv(read), kept));
    const QByteArray file = resultsCsv(kept);
    RunResults again;
    check(parseResultsCsv(file, again) && resultsCsv(again) == file);
    check(kept.points().size() == read.points().size() && kept.events().size() == read.events().size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    entriesComeBack(data, size);
    anyBytesReadAsResults(data, size);
    return 0;
}
