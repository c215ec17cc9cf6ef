#pragma once
// Helpers of the model tests: a fresh program folder per test, scripted
// message boxes, and byte images built straight from a field table.
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <array>
#include <cstring>
#include <ostream>

// Readable strings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tarvo::model::testing {

// The modulation names by modulation index, as every main window's load gives them.
inline const std::array<QString, 13> kModulationNames{"OFF",
                                                      "Int AM 1kHz",
                                                      "Int AM 50Hz",
                                                      "Int AM 2Hz",
                                                      "Int AM 400Hz",
                                                      "Int Pulse 200Hz",
                                                      "Int Pulse 1Hz",
                                                      "Int Pulse 100Hz 1/2",
                                                      "Int Pulse 100Hz 1/24",
                                                      "Int Pulse 200Hz 1/8",
                                                      "Int Pulse 217Hz 1/8",
                                                      "Int Pulse 1kHz 1/2",
                                                      "Ext"};

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        files::setProgramFolder(dir_.path());
        QDir(dir_.path()).mkpath(QStringLiteral("Var"));
        QDir(dir_.path()).mkpath(QStringLiteral("Temp"));
        setDialogService(&boxes);
    }
    void TearDown() override {
        setDialogService(nullptr);
        files::setProgramFolder(QString());
    }
    QString path(const QString& rel) const { return dir_.path() + QLatin1Char('/') + rel; }
    QByteArray fileBytes(const QString& rel) const {
        QFile f(path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void putFile(const QString& rel, const QByteArray& bytes) const {
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    bool exists(const QString& rel) const { return QFile::exists(path(rel)); }

    QTemporaryDir dir_;
    ScriptedDialogs boxes;
};

// A byte image of a record, filled field by field at the offsets of the
// record's published field table (not through the record's own writer).
class Image {
public:
    explicit Image(int size) : bytes(size, '\0') {}
    Image& i16(int off, qint16 v) { return put(off, qToLittleEndian(v)); }
    Image& i32(int off, qint32 v) { return put(off, qToLittleEndian(v)); }
    Image& u8(int off, quint8 v) { return put(off, v); }
    Image& f32(int off, float v) {
        quint32 u;
        std::memcpy(&u, &v, 4);
        return put(off, qToLittleEndian(u));
    }
    // ASCII text, blank-padded to the width.
    Image& text(int off, int width, const char* s) {
        QByteArray t(s);
        t = t.left(width).leftJustified(width, ' ');
        std::memcpy(bytes.data() + off, t.constData(), size_t(width));
        return *this;
    }
    QByteArray bytes;

private:
    template <class T>
    Image& put(int off, T v) {
        EXPECT_LE(off + int(sizeof v), bytes.size()) << "field beyond the record at " << off;
        if (off + int(sizeof v) <= bytes.size()) std::memcpy(bytes.data() + off, &v, sizeof v);
        return *this;
    }
};

// First differing offset of two byte arrays (-1 when equal), for messages.
inline int firstDifference(const QByteArray& a, const QByteArray& b) {
    const int n = int(std::min(a.size(), b.size()));
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return i;
    return a.size() == b.size() ? -1 : n;
}

}  // namespace tarvo::model::testing
