#pragma once
// What the record and list fuzz targets share: a program folder of their own for the run (the
// target's folder, cmake/fuzztargetfolder.h), a scripted dialog service (a reader's message never
// waits for anyone), and the file an input stands for.
#include "cmake/fuzztargetfolder.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>

namespace tarvo::fuzzing {

class FuzzFolder {
public:
    // The folder by its canonical path, so that a target may tell by the path alone what lies in it.
    FuzzFolder() : path_(QFileInfo(fuzzTargetFolder()).canonicalFilePath()) {
        files::setProgramFolder(path_);
        QDir(path_).mkpath(QStringLiteral("Var"));
        setDialogService(&dialogs_);
    }
    ~FuzzFolder() { setDialogService(nullptr); }

    // Writes `bytes` as the file at `relative` under the program folder; its full path.
    QString put(const QString& relative, const QByteArray& bytes) {
        const QString path = QDir(path_).filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
        return path;
    }
    void remove(const QString& relative) { QFile::remove(QDir(path_).filePath(relative)); }
    QString path() const { return path_; }

private:
    QString path_;
    ScriptedDialogs dialogs_;
};

// The file a fuzz input stands for, starting from a valid record so that the mutations reach the
// readers' checks and not only their length test. The first byte chooses:
//   bit 0 clear: the rest of the input is the whole file;
//   bit 0 set:   the valid record with the input from byte 4 laid over it at the offset that
//                bytes 1-3 give (the file grows when the input runs past its end), and with
//                bit 1 set the file is then cut at the end of the laid-over bytes.
inline QByteArray recordInput(const QByteArray& valid, const uint8_t* data, size_t size) {
    if (size == 0) return {};
    const char* bytes = reinterpret_cast<const char*>(data);
    if ((data[0] & 1) == 0) return QByteArray(bytes + 1, qsizetype(size) - 1);
    if (size < 4) return valid;
    const qsizetype offset = ((qsizetype(data[1]) << 16) | (qsizetype(data[2]) << 8) | data[3]) % (valid.size() + 1);
    const QByteArray patch(bytes + 4, qsizetype(size) - 4);
    QByteArray file = valid;
    if (offset + patch.size() > file.size()) file.resize(offset + patch.size());
    file.replace(offset, patch.size(), patch);
    if (data[0] & 2) file.truncate(offset + patch.size());
    return file;
}

}  // namespace tarvo::fuzzing
