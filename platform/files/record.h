#pragma once
// Packed little-endian records, one byte per text character (Windows-1252).
//
// Writers and readers work on fixed offsets. A reader never reads outside the
// bytes it holds: a field beyond the end reads as zero (use has() to check a
// record's length before taking it).
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tarvo::files {

class RecordWriter {
public:
    explicit RecordWriter(int size);
    // Starts from existing bytes (cut or zero-padded to `size`).
    RecordWriter(const QByteArray& initial, int size);

    void putI16(int off, qint16 value);
    void putI32(int off, qint32 value);
    void putU8(int off, quint8 value);
    void putF32(int off, float value);
    void putF64(int off, double value);
    void putBytes(int off, const QByteArray& raw);
    // Windows-1252, blank-padded, cut to `width`.
    void putText(int off, int width, const QString& text);

    int size() const { return int(bytes_.size()); }
    const QByteArray& bytes() const { return bytes_; }

private:
    void put(int off, const void* data, int len);
    QByteArray bytes_;
};

class RecordReader {
public:
    explicit RecordReader(const QByteArray& bytes);

    bool has(int off, int len) const;
    int size() const { return int(bytes_.size()); }
    qint16 i16(int off) const;
    qint32 i32(int off) const;
    quint8 u8(int off) const;
    float f32(int off) const;
    double f64(int off) const;
    QByteArray bytes(int off, int len) const;
    // Raw text: padding and NULs kept.
    QString text(int off, int width) const;

private:
    void get(int off, void* data, int len) const;
    QByteArray bytes_;
};

// A fixed-length text of exactly `width` raw bytes. A text never set holds
// zero bytes.
class FixedText {
public:
    explicit FixedText(int width = 0);

    // Windows-1252, blank-padded, cut to the width.
    void set(const QString& text);
    // Raw: padding and NULs kept.
    QString value() const;
    // Leading and trailing blanks and NULs dropped.
    QString trimmed() const;
    const QByteArray& raw() const { return raw_; }
    // Takes the bytes, cut or zero-padded to the width.
    void setRaw(const QByteArray& raw);
    int width() const { return int(raw_.size()); }

    bool operator==(const FixedText& other) const { return raw_ == other.raw_; }

private:
    QByteArray raw_;
};

}  // namespace tarvo::files
