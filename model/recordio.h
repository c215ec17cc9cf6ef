#pragma once
// One field list per record serves both directions: a record type has a
// `template <class Io> void fields(Io& io)` that names every field at its
// on-disk offset, and the writer and reader below walk it.
#include "platform/files/fileio.h"
#include "platform/files/record.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace tarvo::model {

// A fixed text of N bytes that default-constructs (never set = N zero bytes).
template <int N>
class Text : public files::FixedText {
public:
    Text() : files::FixedText(N) {}
    explicit Text(const QString& value) : files::FixedText(N) { set(value); }
    static constexpr int Width = N;
};

class RecordOut {
public:
    explicit RecordOut(int size) : w_(size) {}
    void i16(int off, const qint16& v) { w_.putI16(off, v); }
    void i32(int off, const qint32& v) { w_.putI32(off, v); }
    void u8(int off, const quint8& v) { w_.putU8(off, v); }
    void f32(int off, const float& v) { w_.putF32(off, v); }
    void raw(int off, const QByteArray& v) { w_.putBytes(off, v); }
    void text(int off, const files::FixedText& t) { w_.putBytes(off, t.raw()); }
    const QByteArray& bytes() const { return w_.bytes(); }

private:
    files::RecordWriter w_;
};

class RecordIn {
public:
    explicit RecordIn(const QByteArray& bytes) : r_(bytes) {}
    void i16(int off, qint16& v) { v = r_.i16(off); }
    void i32(int off, qint32& v) { v = r_.i32(off); }
    void u8(int off, quint8& v) { v = r_.u8(off); }
    void f32(int off, float& v) { v = r_.f32(off); }
    void raw(int off, QByteArray& v) { v = r_.bytes(off, int(v.size())); }
    void text(int off, files::FixedText& t) { t.setRaw(r_.bytes(off, t.width())); }

private:
    files::RecordReader r_;
};

// Arrays of a field kind, element after element from `off`.
template <class Io, size_t N>
void f32Array(Io& io, int off, std::array<float, N>& a) {
    for (size_t i = 0; i < N; ++i) io.f32(off + 4 * int(i), a[i]);
}
template <class Io, size_t N>
void i16Array(Io& io, int off, std::array<qint16, N>& a) {
    for (size_t i = 0; i < N; ++i) io.i16(off + 2 * int(i), a[i]);
}
template <class Io, size_t N, int W>
void textArray(Io& io, int off, std::array<Text<W>, N>& a) {
    for (size_t i = 0; i < N; ++i) io.text(off + W * int(i), a[i]);
}

// The record's bytes, exactly R::Size long.
template <class R>
QByteArray recordBytes(const R& rec) {
    RecordOut out(R::Size);
    const_cast<R&>(rec).fields(out);
    return out.bytes();
}

// The record held in the first R::Size bytes.
template <class R>
R recordFromBytes(const QByteArray& bytes) {
    R rec;
    RecordIn in(bytes);
    rec.fields(in);
    return rec;
}

// How a record read ended.
enum class ReadStatus {
    Ok,         // the record was read whole
    Missing,    // no file at the path (nothing was created)
    Short,      // the file is shorter than the record
    Long,       // longer than the record (only the record's bytes were taken)
    Unreadable  // the file exists but could not be read
};

// Reads a record from the start of `path`. The record is only replaced when the
// file holds at least a whole record (Ok or Long); a read never creates a file.
template <class R>
ReadStatus readRecordFile(const QString& path, R& rec, files::FileError* err = nullptr);

// Writes the record whole (temporary file, then rename); exactly R::Size bytes.
template <class R>
bool writeRecordFile(const QString& path, const R& rec, files::FileError* err = nullptr) {
    return files::writeFileWhole(path, recordBytes(rec), err);
}

// Non-template part of readRecordFile: the file's bytes, or the failure.
ReadStatus readRecordBytes(const QString& path, int size, QByteArray* bytes, files::FileError* err);

template <class R>
ReadStatus readRecordFile(const QString& path, R& rec, files::FileError* err) {
    QByteArray bytes;
    const ReadStatus st = readRecordBytes(path, R::Size, &bytes, err);
    if (st == ReadStatus::Ok || st == ReadStatus::Long) rec = recordFromBytes<R>(bytes);
    return st;
}

}  // namespace tarvo::model
