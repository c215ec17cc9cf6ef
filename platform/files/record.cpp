/*
 * Packs numbers and text into a byte buffer at offsets the caller gives, and reads them back.
 * Writes all end in put(), which cuts at the buffer's end and never grows it; reads all end in
 * get(), which gives a field whole or as zeros. Text takes its width in bytes from fixedWidthText,
 * shared by putText and FixedText::set. Fields may be written in any order; where two overlap, the
 * later one wins.
 */
#include "platform/files/record.h"

#include "platform/files/textcodec.h"

#include <QtEndian>

#include <cstring>

namespace tarvo::files {

namespace {

// Text of exactly `width` bytes: Windows-1252, blank-padded, cut.
QByteArray fixedWidthText(const QString& text, int width) {
    QByteArray bytes = toCp1252(text);
    // Measured after the conversion, so the width counts stored bytes: "AB" in width 4 becomes
    // "AB" and two blanks.
    if (bytes.size() > width)
        bytes.truncate(width);
    else
        bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

}  // namespace

// ---- RecordWriter ---------------------------------------------------------

RecordWriter::RecordWriter(int size) : bytes_(qMax(size, 0), '\0') {}

RecordWriter::RecordWriter(const QByteArray& initial, int size) : bytes_(initial.left(qMax(size, 0))) {
    if (bytes_.size() < size) bytes_.append(QByteArray(size - bytes_.size(), '\0'));
}

void RecordWriter::put(int off, const void* data, int len) {
    // A field that does not fit in the record is a programming error; it is
    // cut rather than written past the end.
    if (off < 0 || len <= 0 || off >= bytes_.size()) return;
    // Four bytes at offset 6 of an 8-byte record: n is 2, so the first two are stored and the rest
    // dropped.
    const int n = qMin(len, int(bytes_.size()) - off);
    std::memcpy(bytes_.data() + off, data, size_t(n));
}

void RecordWriter::putI16(int off, qint16 value) {
    const qint16 le = qToLittleEndian(value);
    put(off, &le, sizeof le);
}

void RecordWriter::putI32(int off, qint32 value) {
    const qint32 le = qToLittleEndian(value);
    put(off, &le, sizeof le);
}

void RecordWriter::putU8(int off, quint8 value) { put(off, &value, 1); }

void RecordWriter::putF32(int off, float value) {
    quint32 bits;
    // The bit pattern is copied, not the value converted; putI32 then sets the byte order. 1.0 is
    // stored as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    putI32(off, qint32(bits));
}

void RecordWriter::putF64(int off, double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    const quint64 le = qToLittleEndian(bits);
    put(off, &le, sizeof le);
}

void RecordWriter::putBytes(int off, const QByteArray& raw) { put(off, raw.constData(), int(raw.size())); }

void RecordWriter::putText(int off, int width, const QString& text) {
    if (width <= 0) return;
    putBytes(off, fixedWidthText(text, width));
}

// ---- RecordReader ---------------------------------------------------------

RecordReader::RecordReader(const QByteArray& bytes) : bytes_(bytes) {}

// The sum is taken in 64 bits, so a large offset plus a length cannot overflow and pass as small.
bool RecordReader::has(int off, int len) const { return off >= 0 && len >= 0 && qint64(off) + len <= bytes_.size(); }

void RecordReader::get(int off, void* data, int len) const {
    // Cleared first because callers pass uninitialised variables; a field only partly in the
    // record reads as zero, never as half a value.
    std::memset(data, 0, size_t(len));
    if (has(off, len)) std::memcpy(data, bytes_.constData() + off, size_t(len));
}

qint16 RecordReader::i16(int off) const {
    qint16 v;
    get(off, &v, sizeof v);
    return qFromLittleEndian(v);
}

qint32 RecordReader::i32(int off) const {
    qint32 v;
    get(off, &v, sizeof v);
    return qFromLittleEndian(v);
}

quint8 RecordReader::u8(int off) const {
    quint8 v;
    get(off, &v, 1);
    return v;
}

float RecordReader::f32(int off) const {
    const quint32 bits = quint32(i32(off));
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double RecordReader::f64(int off) const {
    quint64 bits;
    get(off, &bits, sizeof bits);
    bits = qFromLittleEndian(bits);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QByteArray RecordReader::bytes(int off, int len) const {
    if (len <= 0) return QByteArray();
    // The result has `len` bytes even past the record's end, where they are all zeros.
    QByteArray out(len, '\0');
    get(off, out.data(), len);
    return out;
}

QString RecordReader::text(int off, int width) const { return fromCp1252(bytes(off, width)); }

// ---- FixedText ------------------------------------------------------------

FixedText::FixedText(int width) : raw_(qMax(width, 0), '\0') {}

// raw_ has no separate width beside it: its size is the width, so each setter must keep that size.
void FixedText::set(const QString& text) { raw_ = fixedWidthText(text, width()); }

QString FixedText::value() const { return fromCp1252(raw_); }

QString FixedText::trimmed() const {
    const QString v = value();
    qsizetype begin = 0;
    qsizetype end = v.size();
    auto blankOrNul = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0); };
    while (begin < end && blankOrNul(v.at(begin))) ++begin;
    while (end > begin && blankOrNul(v.at(end - 1))) --end;
    // Blanks inside the text stay; a text of only blanks and NULs comes out empty.
    return v.mid(begin, end - begin);
}

void FixedText::setRaw(const QByteArray& raw) {
    // Read before raw_ is replaced, since width() follows its size.
    const int w = width();
    raw_ = raw.left(w);
    if (raw_.size() < w) raw_.append(QByteArray(w - raw_.size(), '\0'));
}

}  // namespace tarvo::files
