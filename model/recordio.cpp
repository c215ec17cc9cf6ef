#include "model/recordio.h"

#include "platform/files/programfolder.h"

#include <QFileInfo>

namespace tarvo::model {

ReadStatus readRecordBytes(const QString& path, int size, QByteArray* bytes, files::FileError* err) {
    const QString resolved = files::resolveNoCase(path);
    if (!QFileInfo(resolved).isFile()) {
        if (err) *err = files::makeFileError(files::ErrFileNotFound);
        return ReadStatus::Missing;
    }
    // The record and one byte more: enough to tell a longer file, whatever its size.
    const std::optional<QByteArray> data = files::readFileStart(resolved, qint64(size) + 1, err);
    if (!data) return ReadStatus::Unreadable;
    if (data->size() < size) {
        if (err) *err = files::makeFileError(files::ErrDeviceIO);
        return ReadStatus::Short;
    }
    *bytes = data->left(size);
    return data->size() == size ? ReadStatus::Ok : ReadStatus::Long;
}

}  // namespace tarvo::model
