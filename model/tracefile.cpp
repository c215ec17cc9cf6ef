/*
 * Collects a run's trace in memory and turns it into sweep-file bytes and back. A run starts with
 * BeginTrace, which fills the header and empties the lists; the Add functions then append in call
 * order, and that order is kept in the file. Saving builds the whole byte array with ByteSink
 * before the file is written. Loading reads the whole file, takes it apart with ByteSource into a
 * temporary trace and hands that over only if the parse succeeds. Writer and reader must keep the
 * same field order, as the bytes carry no field names or tags.
 */
#include "model/tracefile.h"

#include <cmath>

#include "platform/files/textcodec.h"

#include <QtEndian>
#include <cstring>
#include <limits>

namespace tarvo::model {

// Exact float comparison works here because -9999 has an exact float form and the file keeps a
// float's bits. One real value among the five makes the record an ordinary point.
bool TracePoint::isBreak() const {
    return GenFreq == TraceBreakValue && GenLevel == TraceBreakValue && Forward == TraceBreakValue &&
           Reverse == TraceBreakValue && Monitor == TraceBreakValue;
}

// Built at the first call and handed out by reference, so callers share and change the same trace.
RunTrace& theTrace() {
    static RunTrace trace;
    return trace;
}

// Empties the three lists but leaves the header as it stands; BeginTrace depends on this, as it
// fills the header first.
void ResetTrace(RunTrace& t) {
    t.Limits.clear();
    t.Points.clear();
    t.Events.clear();
}

// Limits, points and events belong after this call: those added before it are dropped by the
// closing ResetTrace.
void BeginTrace(RunTrace& t, const TestSettings& settings, const DisplaySetting& display, float startFreq,
                float stopFreq, int chartUnitKind) {
    TraceHeader& h = t.Header;
    h.AppKind = display.AppKind;
    h.MethodOption = display.MethodOption;
    h.RefDivision = display.RefDivision;
    h.RefLevel = display.RefLevel;
    h.VRef = display.VRef;
    h.ARef = display.ARef;
    h.VMRef = display.VMRef;
    h.LevelSpan = display.LevelSpan;
    h.VSpan = display.VSpan;
    h.ASpan = display.ASpan;
    h.VMSpan = display.VMSpan;
    h.UnitKind = qint16(chartUnitKind);
    h.StartFreq = startFreq;
    h.StopFreq = stopFreq;
    h.StepFreq = settings.StepFreq;
    h.StepPercent = settings.StepPercent;
    ResetTrace(t);
}

void AddTracePoint(RunTrace& t, float genFreq, float genLevel, float forward, float reverse, float monitor) {
    t.Points.push_back(TracePoint{genFreq, genLevel, forward, reverse, monitor});
}

// Goes through AddTracePoint like a measured point, so a break counts in PointCount and takes a
// point's 20 bytes in the file.
void AddTraceBreak(RunTrace& t) {
    const float b = TraceBreakValue;
    AddTracePoint(t, b, b, b, b, b);
}

void AddTraceLimit(RunTrace& t, float startFreq, float stopFreq, float startLevel, float stopLevel) {
    t.Limits.push_back(TraceLimit{startFreq, stopFreq, startLevel, stopLevel});
}

namespace {

// Left-aligned in 12 characters, padded with blanks or cut.
QString field12(const QString& s) {
    return s.left(TraceEventTextWidth).leftJustified(TraceEventTextWidth, QLatin1Char(' '));
}

}  // namespace

// Elapsed time and comment keep their length, as the file stores them with a length of their own;
// the other five texts are brought to 12 characters, so "1.5" gets nine blanks.
void AddTraceEvent(RunTrace& t, const QString& freq, const QString& level, const QString& forward,
                   const QString& reverse, const QString& field, const QString& comment, const QString& elapsed) {
    TraceEvent e;
    e.ElapsedText = elapsed;
    e.FreqText = field12(freq);
    // The order level, forward, reverse, field is the order in which writeEvent stores them.
    e.ValueTexts = {field12(level), field12(forward), field12(reverse), field12(field)};
    e.Comment = comment;
    t.Events.push_back(e);
}

void SetTraceInfo(RunTrace& t, qint16 levelLineLimits, const QString& name, qint16 logScale) {
    t.Header.LevelLineLimits = levelLineLimits;
    t.Header.LimitName.set(name);
    t.Header.LimitLogScale = logScale;
}

void ClearTracePoints(RunTrace& t) { t.Points.clear(); }
void ClearTraceEvents(RunTrace& t) { t.Events.clear(); }
void ClearTraceLimits(RunTrace& t) { t.Limits.clear(); }

namespace {

// Grows one byte array, turning numbers to little-endian first so that the file does not depend on
// the machine's byte order.
class ByteSink {
public:
    void i16(qint16 v) { put(qToLittleEndian(v)); }
    void i32(qint32 v) { put(qToLittleEndian(v)); }
    // The float's bits are copied into an integer of the same size, so the byte order can be set
    // without changing the value: 1.0 becomes the bytes 00 00 80 3F.
    void f32(float v) {
        quint32 u;
        std::memcpy(&u, &v, 4);
        put(qToLittleEndian(u));
    }
    void raw(const QByteArray& b) { out.append(b); }
    // 2-byte length and the bytes (a text longer than 32767 bytes is cut).
    void varText(const QByteArray& b) {
        // The length is a signed 16-bit number; without the cut a longer text would wrap to a
        // wrong or negative length and shift what follows.
        const QByteArray cut = b.left(std::numeric_limits<qint16>::max());
        i16(qint16(cut.size()));
        raw(cut);
    }
    // Cut and padding are counted in bytes after the conversion, so the field takes exactly
    // `width` bytes.
    void fixedText(const QString& s, int width) {
        QByteArray b = files::toCp1252(s).left(width);
        b.append(QByteArray(width - int(b.size()), ' '));
        raw(b);
    }
    QByteArray out;

private:
    template <class T>
    void put(T v) {
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
};

// Reads from the front and remembers failure: once a read does not fit, ok() stays false and later
// reads give zeros or empty bytes without moving on. A caller can therefore read a run of fields
// and check once at the end. It holds a reference, so the byte array must outlive it.
class ByteSource {
public:
    explicit ByteSource(const QByteArray& b) : bytes_(b) {}
    bool ok() const { return ok_; }
    qint64 left() const { return bytes_.size() - pos_; }
    bool need(qint64 n) {
        // Compares with what is left instead of adding to the position, so a huge `n` cannot
        // overflow.
        if (!ok_ || n < 0 || left() < n) ok_ = false;
        return ok_;
    }
    qint16 i16() { return get<qint16>(); }
    qint32 i32() { return get<qint32>(); }
    float f32() {
        const quint32 u = get<quint32>();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    QByteArray raw(qint64 n) {
        if (!need(n)) return {};
        QByteArray r = bytes_.mid(pos_, n);
        pos_ += n;
        return r;
    }
    // A negative length marks the source as failed, and raw() then returns nothing. A length that
    // could not be read comes back as 0 but has already failed the source.
    QByteArray varText() {
        const qint16 n = i16();
        if (n < 0) ok_ = false;
        return raw(n);
    }

private:
    template <class T>
    T get() {
        if (!need(sizeof(T))) return T{};
        T v;
        std::memcpy(&v, bytes_.constData() + pos_, sizeof v);
        pos_ += sizeof v;
        return qFromLittleEndian(v);
    }
    const QByteArray& bytes_;
    qint64 pos_ = 0;
    bool ok_ = true;
};

// The header's fields in file order after the reserved text, one list for
// both directions.
template <class Io, class H>
void headerScalars(Io& io, H& h) {
    io.i16(h.AppKind);
    io.i16(h.MethodOption);
    io.f32(h.StartFreq);
    io.f32(h.StopFreq);
    io.f32(h.StepFreq);
    io.f32(h.StepPercent);
    io.f32(h.RefDivision);
    io.f32(h.RefLevel);
    io.f32(h.VRef);
    io.f32(h.ARef);
    io.f32(h.VMRef);
    io.f32(h.LevelSpan);
    io.f32(h.VSpan);
    io.f32(h.ASpan);
    io.f32(h.AUnitFactor);
    io.f32(h.VMSpan);
    io.i16(h.UnitKind);
    io.i16(h.Spare);
    io.i16(h.LevelLineLimits);
}

// Takes values, so headerScalars can run over a const header when saving.
struct SinkIo {
    ByteSink& s;
    void i16(qint16 v) { s.i16(v); }
    void f32(float v) { s.f32(v); }
};
// Takes references, so the same headerScalars calls fill the header when loading.
struct SourceIo {
    ByteSource& s;
    void i16(qint16& v) { v = s.i16(); }
    void f32(float& v) { v = s.f32(); }
};

// The five fixed texts take 60 bytes and the two lengths 4, which gives SweepEventFixedSize;
// readEvent must follow the same order.
void writeEvent(ByteSink& s, const TraceEvent& e) {
    s.varText(files::toCp1252(e.ElapsedText));
    s.fixedText(e.FreqText, TraceEventTextWidth);
    for (const QString& v : e.ValueTexts) s.fixedText(v, TraceEventTextWidth);
    s.varText(files::toCp1252(e.Comment));
}

TraceEvent readEvent(ByteSource& s) {
    TraceEvent e;
    e.ElapsedText = files::fromCp1252(s.varText());
    e.FreqText = files::fromCp1252(s.raw(TraceEventTextWidth));
    for (QString& v : e.ValueTexts) v = files::fromCp1252(s.raw(TraceEventTextWidth));
    e.Comment = files::fromCp1252(s.varText());
    return e;
}

// Returns false so that a caller can set the reason and leave in one statement; `error` may be
// null.
bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

// With an empty reserved text the header adds up to 2 + 66 + 40 + 2 + 12 + 8 = 130 bytes: length,
// scalars, limit name, log scale, three counts, four flags. The counts come from the lists
// themselves, so they match the records that follow.
QByteArray sweepBytes(const RunTrace& t) {
    ByteSink s;
    const TraceHeader& h = t.Header;
    s.varText(h.ReservedText);
    SinkIo io{s};
    headerScalars(io, h);
    s.raw(h.LimitName.raw());
    s.i16(h.LimitLogScale);
    s.i32(t.LimitCount());
    s.i32(t.PointCount());
    s.i32(t.EventCount());
    for (qint16 flag : {h.TraceHasLevel, h.TraceHasForward, h.TraceHasReverse, h.TraceHasMonitor}) s.i16(flag);
    for (const TraceLimit& l : t.Limits) {
        s.f32(l.StartFreq);
        s.f32(l.StopFreq);
        s.f32(l.StartLevel);
        s.f32(l.StopLevel);
    }
    for (const TracePoint& p : t.Points) {
        s.f32(p.GenFreq);
        s.f32(p.GenLevel);
        s.f32(p.Forward);
        s.f32(p.Reverse);
        s.f32(p.Monitor);
    }
    for (const TraceEvent& e : t.Events) writeEvent(s, e);
    return s.out;
}

// A logarithmic axis has no place for 0 or below, and an infinite end would leave the decades
// without a bound. The order of the two ends is not tested.
bool validChartRange(float startFreq, float stopFreq) {
    return std::isfinite(startFreq) && std::isfinite(stopFreq) && startFreq > 0 && stopFreq > 0;
}

// Works on a local trace, so `out` keeps its old content on each failing path.
bool parseSweep(const QByteArray& bytes, RunTrace& out, QString* error) {
    ByteSource s(bytes);
    RunTrace t;
    TraceHeader& h = t.Header;
    h.ReservedText = s.varText();
    SourceIo io{s};
    headerScalars(io, h);
    h.LimitName.setRaw(s.raw(40));
    h.LimitLogScale = s.i16();
    const qint32 limits = s.i32();
    const qint32 points = s.i32();
    const qint32 events = s.i32();
    for (qint16* flag : {&h.TraceHasLevel, &h.TraceHasForward, &h.TraceHasReverse, &h.TraceHasMonitor}) *flag = s.i16();
    // One check covers the whole header, since a failed read earlier on is remembered.
    if (!s.ok()) return fail(error, QStringLiteral("the file is too short for a sweep header"));
    if (limits < 0 || points < 0 || events < 0)
        return fail(error, QStringLiteral("the file's record counts are not valid"));
    // The chart of a trace with points is drawn over this range (on the logarithmic chart, decade by
    // decade). A trace without points draws nothing: a sweep saved before any run (range 0 - 0) loads.
    if (points > 0 && !validChartRange(h.StartFreq, h.StopFreq))
        return fail(error, QStringLiteral("the chart's frequency range of the file is not valid"));
    // Limits and points have fixed sizes, each event at least its fixed part.
    const qint64 needed =
        qint64(limits) * SweepLimitSize + qint64(points) * SweepPointSize + qint64(events) * SweepEventFixedSize;
    // Made before the lists are sized, so false counts cannot demand huge memory. 2 limits, 3
    // points and 1 event need at least 32 + 60 + 64 = 156 bytes. The sum is 64-bit because large
    // counts times their sizes would overflow 32 bits.
    if (needed > s.left()) return fail(error, QStringLiteral("the file is shorter than its record counts announce"));
    t.Limits.resize(size_t(limits));
    for (TraceLimit& l : t.Limits) {
        l.StartFreq = s.f32();
        l.StopFreq = s.f32();
        l.StartLevel = s.f32();
        l.StopLevel = s.f32();
    }
    t.Points.resize(size_t(points));
    for (TracePoint& p : t.Points) {
        p.GenFreq = s.f32();
        p.GenLevel = s.f32();
        p.Forward = s.f32();
        p.Reverse = s.f32();
        p.Monitor = s.f32();
    }
    t.Events.reserve(size_t(events));
    // The check above did not count the events' variable texts, so reading can still run out here;
    // the loop then stops at the first event that fails.
    for (qint32 i = 0; i < events && s.ok(); ++i) t.Events.push_back(readEvent(s));
    if (!s.ok()) return fail(error, QStringLiteral("the file is shorter than its record counts announce"));
    out = std::move(t);
    return true;
}

bool SaveSweep(const QString& fullPath, const RunTrace& t, files::FileError* err) {
    return files::writeFileWhole(fullPath, sweepBytes(t), err);
}

// `t` goes straight to parseSweep, which assigns it only on success; both failures name the path
// and add the reason on a second line.
bool LoadSweep(const QString& fullPath, RunTrace& t, QString* error) {
    files::FileError err;
    const std::optional<QByteArray> bytes = files::readFileWhole(fullPath, &err);
    if (!bytes)
        return fail(error, QStringLiteral("Cannot load sweep file ") + fullPath + QStringLiteral("\r\n") + err.text());
    QString why;
    if (!parseSweep(*bytes, t, &why))
        return fail(error, QStringLiteral("Cannot load sweep file ") + fullPath + QStringLiteral("\r\n") + why);
    return true;
}

}  // namespace tarvo::model
