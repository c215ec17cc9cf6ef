#include "model/filestowrite.h"

#include "model/calhistory.h"
#include "model/reportnumber.h"
#include "model/results.h"
#include "model/testfacts.h"
#include "platform/files/programfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace tarvo::model {

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// What the operator does about it: a link is put away, a folder given room or made writable.
QString remedyText(const files::FileError& err) {
    if (!err.link.isEmpty())
        return QStringLiteral(
            "What it measures would be written elsewhere: put a real folder or file in the place of the link, "
            "then start again.");
    return QStringLiteral(
        "What it measures could not be kept: make room in the folder, or make it writable, then start again.");
}

// The folder a probe of `file` writes in: the file's own, or for a folder its writer makes when it is not
// there (nothing at its name, not even a link), the folder it would be made in.
QString probedFolder(const FileToWrite& file) {
    const QString resolved = files::resolveNoCase(file.path);
    const QFileInfo there(resolved);
    if (file.madeIfMissing && !there.exists() && !there.isSymLink()) return there.absolutePath();
    return file.path;
}

}  // namespace

std::vector<FileToWrite> reportFilesOf(const QString& reportPath) {
    // the results and the facts are written beside the report, under its name
    return {{QStringLiteral("its report"), reportPath},
            {QStringLiteral("its results"), fileBesideReport(reportPath, QStringLiteral("csv"))},
            {QStringLiteral("its facts"), testFactsPath(reportPath)}};
}

std::vector<FileToWrite> issueFilesOf(const QString& reportPath, bool givesNumber) {
    // each written whole, never through a link
    const files::Links refused = files::Links::Refuse;
    std::vector<FileToWrite> files{
        {QStringLiteral("its facts"), testFactsPath(reportPath), false, refused},
        {QStringLiteral("the register of issued reports"), issuedRegisterPath(), false, refused},
        {QStringLiteral("the issued PDF"), issuedReportsFolder(), true, refused, true},
    };
    if (givesNumber)
        files.push_back({QStringLiteral("the report-number counter"), reportCounterPath(), false, refused});
    return files;
}

std::vector<FileToWrite> calibrationTableFilesOf(const QString& tablePath) {
    std::vector<FileToWrite> files{{QStringLiteral("its level table"), tablePath}};
    const QFileInfo table(files::resolveNoCase(tablePath));
    const QFileInfo history(historyFolderOf(table.absolutePath()));
    if (!history.exists() && !history.isSymLink()) return files;
    // named as the copy of a table of this moment would be: its name as long as the one kept at the end
    if (table.exists() || table.isSymLink())
        files.push_back({QStringLiteral("the copy of the table it replaces"),
                         history.filePath() + QLatin1Char('/') + table.completeBaseName() +
                             QDateTime::currentDateTime().toString(QStringLiteral(" yyyy-MM-dd HHmmss.")) +
                             table.suffix()});
    files.push_back({QStringLiteral("its record of calibrations"), calibrationRecordPath(table.absolutePath())});
    return files;
}

std::optional<Unwritable> firstUnwritable(const std::vector<FileToWrite>& files) {
    for (const FileToWrite& file : files) {
        files::FileError err;
        const QString probe = file.inFolder ? probedFolder(file) + QStringLiteral("/probe") : file.path;
        if (!files::canWriteWhole(probe, &err, file.links)) return Unwritable{file, err};
    }
    return std::nullopt;
}

QString cannotBeWrittenText(const Unwritable& u) {
    const FileToWrite& file = u.file;
    const QString folder = file.inFolder ? file.path : QFileInfo(file.path).absolutePath();
    const QString written = file.inFolder ? file.what : QStringLiteral("%1 \"%2\"").arg(file.what, native(file.path));
    return QStringLiteral("%1 cannot be written in the folder \"%2\": %3").arg(written, native(folder), u.error.text());
}

bool filesWritable(bool calibration, const std::vector<FileToWrite>& files, const QString& messageTitle) {
    const std::optional<Unwritable> first = firstUnwritable(files);
    if (!first) return true;
    MsgBox(QStringLiteral("The %1 does not start: %2.\r\n%3")
               .arg(calibration ? QStringLiteral("calibration") : QStringLiteral("test"), cannotBeWrittenText(*first),
                    remedyText(first->error)),
           vbOKOnly | vbExclamation, messageTitle);
    return false;
}

}  // namespace tarvo::model
