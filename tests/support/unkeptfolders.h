#pragma once
// Table folders the settings record cannot keep (read back, its table folder would name another folder),
// laid out for the windows' tests of table browsing: each with a text of the reason its refusal gives.
//
//   QTemporaryDir outside;
//   for (const testsupport::UnkeptFolder& f : testsupport::unkeptTableFolders(outside.path(), path(""))) ...
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <vector>

namespace tarvo::testsupport {

struct UnkeptFolder {
    QString folder;      // absolute
    const char* reason;  // UTF-8, in the refusal's text
};

// A letter outside Windows-1252, a path of 251 characters (the field holds 250 and the closing "/"), a name
// holding "\" (all three in `outside`), a name beginning with a blank in the program folder `programFolder`.
inline std::vector<UnkeptFolder> unkeptTableFolders(const QString& outside, const QString& programFolder) {
    const QString top = QFileInfo(outside).canonicalFilePath();
    return {
        {top + QStringLiteral("/\u0141\u00f3d\u017a"), "which has no \"\u0141\""},
        {top + "/" + QString(251 - top.size() - 1, 'd'), "251 characters long"},
        {top + "/a\\b", "reads as a separator"},
        {QDir(programFolder).filePath(QStringLiteral(" Tables")), "begins or ends with a blank"},
    };
}

}  // namespace tarvo::testsupport
