#include "model/textfiles.h"

#include "model/modelmessages.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/clock.h"
#include "platform/forms/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace tarvo::model {

bool DebugLogOn = false;

void CountdownWait(const std::function<void()>& addOneToProgress, qint32 seconds) {
    for (int i = 0; i < seconds; ++i) {
        Wait(1000);
        if (addOneToProgress) addOneToProgress();
    }
}

void DeleteFileIfAny(const QString& path) { files::removeFile(path); }

namespace {

bool askStartAnew() {
    const QString text = QStringLiteral(
        "Would you like to cancel the old file?\r\nIf NO the new data will be append\r\n"
        "to the end of existing file.");
    return MsgBox(text, vbYesNo | vbExclamation, DefaultMsgTitle) == vbYes;
}

}  // namespace

namespace {

// The file whose last append failed and why: the operator was told, and nothing more is added to it (no
// report without its header or with a gap) until a new start of the file (an append that asks).
struct FailedAppend {
    QString path;
    QString why;
};
FailedAppend& failedAppend() {
    static FailedAppend failed;
    return failed;
}

// The file whose beginning its appends keep (a test's report, from its header on) and the bytes it began
// with: a file that no longer begins with them has lost lines (removed, or replaced, while its run was
// on), as one whose append failed has.
struct Beginning {
    QString path;
    QByteArray bytes;
};
Beginning& watchedBeginning() {
    static Beginning watched;
    return watched;
}

// Why the file begun no longer holds its beginning; empty when it does, or was not begun here.
QString lostBeginning(const QString& resolved) {
    const Beginning& begun = watchedBeginning();
    // a link on its way is refused by the append itself, and told as such
    if (begun.path.isEmpty() || begun.path != resolved || !files::linkOnTheWay(resolved).isEmpty()) return {};
    if (!QFileInfo(resolved).isFile() && !QFileInfo(resolved).isSymLink())
        return QStringLiteral("it is no longer there: removed while its run was on");
    const std::optional<QByteArray> start = files::readFileStart(resolved, begun.bytes.size());
    if (start == std::optional<QByteArray>(begun.bytes)) return {};
    return QStringLiteral("it no longer begins with its first lines: replaced while its run was on");
}

}  // namespace

namespace {

// An append, or with `begun` a new start of the file (its appends given up and its beginning forgotten): anew
// when it is started anew, else after what it holds; its lines on the disk before it returns (`toDisk`) or not.
qint16 appendOrBegin(const QString& path, const QString& text, std::optional<OldFile> begun, bool toDisk = true) {
    const QString resolved = files::resolveNoCase(path);
    FailedAppend& failed = failedAppend();
    if (begun) {
        failed = {};
        if (watchedBeginning().path == resolved) watchedBeginning() = {};
    } else if (!failed.path.isEmpty() && resolved == failed.path) {
        return AppendFailed;
    } else if (const QString lost = lostBeginning(resolved); !lost.isEmpty()) {
        // nothing more goes into it: a report begun again with its last lines only would pass for whole
        failed = {resolved, lost};
        MsgBox(QStringLiteral("The file \"%1\" lost its lines: %2.\r\nNothing more is written to it.")
                   .arg(QDir::toNativeSeparators(resolved), lost),
               vbOKOnly | vbExclamation, DefaultMsgTitle);
        return AppendFailed;
    }
    files::FileError err;
    bool ok;
    if (begun && *begun == OldFile::StartAnew && QFileInfo(resolved).isFile())
        ok = files::writeTextLines(resolved, {text}, &err);  // the old file gives way whole
    else
        ok = toDisk ? files::appendTextLine(resolved, text, &err) : files::appendLogLine(resolved, text, &err);
    if (ok) return AppendOk;
    failed = {resolved, err.text()};
    MsgBox(fileNotSavedText(resolved, err), vbOKOnly, DefaultMsgTitle);
    return AppendFailed;
}

}  // namespace

qint16 AppendToFile(const QString& path, const QString& text, bool ask) {
    if (!ask) return appendOrBegin(path, text, std::nullopt);
    return beginFile(path, text, askAboutOldFile(path));
}

OldFile askAboutOldFile(const QString& path) {
    if (!QFileInfo(files::resolveNoCase(path)).isFile()) return OldFile::None;
    return askStartAnew() ? OldFile::StartAnew : OldFile::Keep;
}

qint16 beginFile(const QString& path, const QString& text, OldFile old) { return appendOrBegin(path, text, old); }

qint16 AppendToLog(const QString& path, const QString& text, bool ask) {
    return appendOrBegin(path, text, ask ? std::optional<OldFile>(askAboutOldFile(path)) : std::nullopt, false);
}

void keepBeginning(const QString& path) {
    const QString resolved = files::resolveNoCase(path);
    const std::optional<QByteArray> bytes = files::readFileWhole(resolved);
    watchedBeginning() = bytes ? Beginning{resolved, *bytes} : Beginning{};
}

bool AppendGivenUp(const QString& path) {
    const QString& failed = failedAppend().path;
    return !failed.isEmpty() && files::resolveNoCase(path) == failed;
}

QString appendGivenUpWhy(const QString& path) {
    return AppendGivenUp(path) ? failedAppend().why : lostBeginning(files::resolveNoCase(path));
}

qint16 DebugAppendToFile(const QString& path, const QString& text, bool ask) {
    if (DebugLogOn) AppendToLog(path, text, ask);
    return 0;
}

QString debugLogPath() { return files::programPath(QStringLiteral("\\Temp\\Log4Debug.txt")); }

void WriteDebugLog(const QString& text) { files::appendLogLine(debugLogPath(), text); }

void ClearDebugLog() { DeleteFileIfAny(debugLogPath()); }

std::array<QString, 2>& TableLogLines() {
    static std::array<QString, 2> lines;
    return lines;
}

namespace {

void logTable(int slot, const char* file, const QString& text, bool asField, bool endOfLine, bool leftAligned,
              bool ask) {
    if (!DebugLogOn) return;
    const QString field = leftAligned ? vb::LSetK(text, LogFieldWidth) : vb::RSetK(text, LogFieldWidth);
    QString& buffer = TableLogLines()[slot];
    if (!endOfLine) {
        buffer += field + QLatin1Char('\t');
        return;
    }
    const QString line = buffer + (asField ? field : text);
    buffer.clear();
    AppendToLog(files::programPath(QLatin1String(file)), line, ask);
}

}  // namespace

void LogCPTable(const QString& text, bool asField, bool endOfLine, bool leftAligned, bool ask) {
    logTable(0, "\\Temp\\CPTableLog.txt", text, asField, endOfLine, leftAligned, ask);
}

void LogCFTable(const QString& text, bool asField, bool endOfLine, bool leftAligned, bool ask) {
    logTable(1, "\\Temp\\CFTableLog.txt", text, asField, endOfLine, leftAligned, ask);
}

}  // namespace tarvo::model
