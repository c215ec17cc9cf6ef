/*
 * Turns a table name, however it was typed, stored or chosen, into one file of a folder. A stored
 * name is first split into its possible readings; findTableFile matches these against the folder's
 * listing and ends with one file, none, or a clash. Choosing the name to keep, the file to write
 * and the file to open all rest on that result, so they agree on which file a name means. No state
 * is kept: each look-up lists the folder anew.
 */
#include "model/tablenames.h"

#include "model/levelling.h"
#include "model/modelmessages.h"
#include "model/testsettings.h"
#include "platform/files/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tarvo::model {

namespace {

// Takes the extension off once only: "CAL4.FAC.FAC" becomes "CAL4.FAC", and a bare ".FAC" becomes
// an empty name, which callers have to expect.
QString withoutExtension(QString name, const QString& ext) {
    const QString end = QLatin1Char('.') + ext;
    if (name.endsWith(end, Qt::CaseInsensitive)) name.chop(end.size());
    return name;
}

// The folder resolved without case, with its closing "/".
QString resolvedFolder(const QString& folder) {
    QString dir = files::resolveNoCase(folder);
    // Callers append the file name directly, so the closing slash has to be there.
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

}  // namespace

QString tableExtension(App app, AutoMethodOption autoOption) {
    switch (app) {
        case App::Radiated: return RadTableExt;
        case App::Conducted: return CondTableExt;
        case App::Automotive: break;
    }
    return autoOption == AutoMethodOption::Stripline ? AutoStripTableExt : AutoBciTableExt;
}

QString tableNameOf(const QString& nameOrPath, const QString& ext) {
    return withoutExtension(QFileInfo(nameOrPath).fileName(), ext);
}

QString storedTableName(const QString& stored, const QString& ext) {
    QString name = stored;
    // NULs go first: trimmed() does not count them as blanks, so NUL padding would shield the
    // blanks before it. The second trim turns "Cal 1 .A4T" into "Cal 1".
    name.remove(QChar(0));
    return withoutExtension(name.trimmed(), ext).trimmed();
}

QString tableFileName(const QString& name, const QString& ext) { return name + QLatin1Char('.') + ext; }

bool sameTableName(const QString& a, const QString& b, const QString& ext) {
    return tableNameOf(a, ext) == tableNameOf(b, ext);
}

namespace {

// The files of a folder (its entries `entries`) that the table name `name` names: the file of exactly the
// name with the extension in either case, else every file of the name in another case.
QStringList filesOfName(const QStringList& entries, const QString& name, const QString& ext) {
    const QString wanted = tableFileName(name, ext);
    QStringList exact, anyCase;
    for (const QString& entry : entries) {
        if (entry.compare(wanted, Qt::CaseInsensitive) != 0) continue;
        anyCase << entry;
        // An exact spelling wins over the others: with "Cal4.FAC" and "CAL4.FAC" present, "Cal4"
        // names the first alone, while "cal4" matches both.
        if (entry.startsWith(name)) exact << entry;  // the name letter for letter, the extension in any case
    }
    return exact.isEmpty() ? anyCase : exact;
}

}  // namespace

QStringList tableNameReadings(const QString& stored, const QString& ext) {
    QString kept = stored;
    kept.remove(QChar(0));
    kept = kept.trimmed();
    // The order matters to callers: front() is the name as kept, back() the one without the
    // extension. The list is never empty; ".FCT" gives only itself, as its shortened form would be
    // empty.
    QStringList readings{kept};
    // the name without its extension letter for letter: "Cal 1 .A4T" is never the table "Cal 1"
    const QString older = withoutExtension(kept, ext);
    if (older != kept && !older.isEmpty()) readings << older;
    return readings;
}

TableFile findTableFile(const QString& folder, const QString& name, const QString& ext) {
    const QString dir = resolvedFolder(folder);
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QStringList matching;
    for (const QString& reading : tableNameReadings(name, ext)) matching << filesOfName(entries, reading, ext);
    // in byte order, as the file system names them
    std::sort(matching.begin(), matching.end(),
              [](const QString& a, const QString& b) { return QFile::encodeName(a) < QFile::encodeName(b); });
    TableFile file;
    // On a clash path and name stay empty and exists stays false, so an empty path is enough for a
    // caller to refuse.
    if (matching.size() > 1) {
        file.clashing = matching;
        return file;
    }
    file.exists = matching.size() == 1;
    // With no file there, the last reading is used so that "CAL4.FAC" leads to a new "CAL4.FAC"
    // and not "CAL4.FAC.FAC".
    file.name = file.exists ? matching.front() : tableFileName(tableNameReadings(name, ext).back(), ext);
    file.path = dir + file.name;
    return file;
}

QString keptTableName(const QString& folder, const QString& stored, const QString& ext) {
    const QStringList readings = tableNameReadings(stored, ext);
    const TableFile file = findTableFile(folder, stored, ext);
    if (file.clash()) return readings.front();
    // With only Run.FCT in the folder, the reading "Run.FCT" would need Run.FCT.FCT and fails, so
    // "Run" is returned. The settings' own spelling is kept, not the folder's.
    for (const QString& reading : readings)
        if (file.exists && file.name.compare(tableFileName(reading, ext), Qt::CaseInsensitive) == 0) return reading;
    return readings.back();
}

QString tableFileToWrite(const QString& folder, const QString& name, const QString& ext) {
    const TableFile file = findTableFile(folder, name, ext);
    if (!file.clash()) return file.path;
    return resolvedFolder(folder) + tableFileName(storedTableName(name, ext), ext);
}

QString writtenTableExtension(App app, const QString& written) {
    if (app != App::Automotive) return tableExtension(app, AutoMethodOption::Bci);
    for (const QString& ext : {AutoBciTableExt, AutoStripTableExt})
        if (written.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive)) return ext;
    return AutoBciTableExt;
}

TableNameRead readTableName(const QString& written, const QString& ext, const QString& folder) {
    using Refusal = TableNameRead::Refusal;
    TableNameRead read;
    read.written = written;
    // Both fields are set before the checks, so a refused name still reports its stem.
    read.stem = read.name = withoutExtension(written, ext);
    if (!isSafeFileStem(read.stem)) {
        read.refusal = Refusal::NoFile;
        return read;
    }
    read.why = tableNameProblem(read.stem);
    if (!read.why.isEmpty()) {
        read.refusal = Refusal::NotKept;
        return read;
    }
    if (folder.isEmpty()) return read;
    read.file = findTableFile(folder, read.stem, ext);
    if (read.file.clash()) {
        read.refusal = Refusal::TwoFiles;
        return read;
    }
    // the file of the name without its extension (as an older version kept it) names the table so
    read.name = withoutExtension(read.file.name, ext);
    // The name now follows the folder's spelling ("cal4" becomes "CAL4" where only CAL4.FAC is),
    // so it is checked again.
    read.why = tableNameProblem(read.name);
    if (!read.why.isEmpty()) read.refusal = Refusal::NotKept;
    return read;
}

TableFile takeTableFile(const QString& folder, const QString& name, const QString& ext) {
    // A missing file is not refused here: its path is filled and exists is false, so the caller
    // must test for it.
    const TableFile file = findTableFile(folder, name, ext);
    if (file.clash()) showTableFilesClash(tableNameReadings(name, ext).front(), folder, file.clashing);
    return file;
}

}  // namespace tarvo::model
