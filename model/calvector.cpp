/*
 * Saves and loads a radiated calibration vector with its companion level file; the vector decides
 * whether a load succeeds, and levels that cannot be read are replaced by the unset mark.
 */
#include "model/calvector.h"

#include <memory>

namespace tarvo::model {

bool RadSaveCalVector(const QString& fullPath, const RadCalVector& vector, const RadCalLevels& levels,
                      files::FileError* err, QString* failedPath) {
    if (!writeRecordFile(fullPath, vector, err)) {
        if (failedPath) *failedPath = fullPath;
        return false;
    }
    if (!writeRecordFile(calLevelsPath(fullPath), levels, err)) {
        if (failedPath) *failedPath = calLevelsPath(fullPath);
        return false;
    }
    return true;
}

qint16 RadLoadCalVector(const QString& fullPath, RadCalVector& vector, RadCalLevels& levels, bool* unreadable) {
    if (unreadable) *unreadable = false;
    // Reading goes into separate heap copies, so a failed read leaves the caller's records
    // untouched.
    auto readVector = std::make_unique<RadCalVector>();
    const ReadStatus st = readRecordFile(fullPath, *readVector);
    if (st == ReadStatus::Missing) return 0;
    if (st != ReadStatus::Ok && st != ReadStatus::Long) {
        if (unreadable) *unreadable = true;
        return 0;
    }
    auto readLevels = std::make_unique<RadCalLevels>();
    const ReadStatus lst = readRecordFile(calLevelsPath(fullPath), *readLevels);
    if (lst != ReadStatus::Ok && lst != ReadStatus::Long) {
        // Every block is reset, so nothing from an incomplete level file is mixed in with the
        // unset marks.
        for (auto& block : readLevels->Levels) block.fill(CalLevelUnset);
    }
    vector = *readVector;
    levels = *readLevels;
    return -1;
}

}  // namespace tarvo::model
