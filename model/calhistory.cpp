/*
 * Keeps the table a calibration is about to replace, records the new one by the SHA-256 of its
 * bytes, and reports how the levels moved. A save runs in a fixed order: keep the old table, write
 * the new one, then enter it in the record. The path of the kept copy then goes to
 * tellChangeAgainstPrevious, which reads both tables, matches their points by frequency and
 * appends the result to the report. changeInReport parses those lines back, so the writer and the
 * reader share one layout. The recorded times also go into the names of kept copies, found by
 * content rather than by file time.
 */
#include "model/calhistory.h"

#include "model/labprofile.h"
#include "model/leveltables.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "model/runsteps.h"
#include "platform/files/programfolder.h"
#include "platform/files/textcodec.h"
#include "platform/files/vbnum.h"
#include "platform/forms/dialogs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>

#include <unistd.h>

namespace tarvo::model {

namespace {

// Written by reportLines and searched for by changeInReport. With other wording here, the change
// lines of reports already on disk would no longer be found.
const QString kHeading = QStringLiteral("Change against the previous calibration of ");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");
// Has no colon, which Windows does not allow in a file name. The stamp pattern in
// tellChangeAgainstPrevious expects this shape, with six digits for the time.
const QString kFileTimeFormat = QStringLiteral("yyyy-MM-dd HHmmss");

// Frequencies are matched as whole steps of 0.0001 MHz, because equal frequencies worked out as
// floats may differ in their last bits: 30.1f is really 30.1000004 and gives 301000. The largest
// frequency taken, 1e6 MHz, gives 1e10, which needs the 64-bit type.
qint64 keyOf(float mhz) { return qRound64(double(mhz) * 1e4); }

// A frequency a table or a report may hold: above 0 and at most MostMhz (so it has a key).
bool frequencyTaken(double mhz) { return mhz > 0 && mhz <= CalibrationChange::MostMhz; }
// A level or a change of one, dB(m): a finite number within MostLevelDb.
bool levelTaken(double db) { return std::isfinite(db) && std::abs(db) <= CalibrationChange::MostLevelDb; }

// The table's points on the grid the calibration measured them on; none on a grid whose start, stop or
// step is not a frequency a table holds (not a number, 0 or below, beyond MostMhz).
template <class T>
std::vector<TableLevel> levelsOf(const T& table, const std::array<qint16, TablePoints>& words) {
    const TableGrid g = gridOf(table);
    std::vector<TableLevel> out;
    // Tested before the grid is asked for its points. A start, stop or step that is not a number
    // fails too, since both comparisons in frequencyTaken are then false.
    if (!frequencyTaken(g.Start) || !frequencyTaken(g.Stop) || !frequencyTaken(g.Step)) return out;
    const std::vector<float> freqs = CalGrid{g.Start, g.Stop, g.Step, g.Percent}.points();
    for (std::size_t i = 0; i < freqs.size() && i < words.size(); ++i) {
        // An empty word is skipped but still uses up its index, so the words after it stay paired
        // with their own frequencies.
        if (tableWordEmpty(words[i])) continue;
        // The words count tenths of a dB: a level of -123 becomes -12.3. Dividing by 10.0 rather
        // than 10 keeps the fraction.
        out.push_back({freqs[i], tableWordLevel(words[i]) / 10.0});
    }
    return out;
}

// The table types name their word array differently (Words, Levels), so the caller passes a
// pointer to the member and one function serves them all.
template <class T>
std::optional<std::vector<TableLevel>> readLevels(const QString& path,
                                                  const std::array<qint16, TablePoints> T::*words) {
    auto table = std::make_unique<T>();
    const ReadStatus st = readRecordFile(path, *table);
    // None means the file could not be read as this table. It differs from an empty list, which is
    // a table that was read but gave no levels.
    if (st != ReadStatus::Ok && st != ReadStatus::Long) return std::nullopt;
    return levelsOf(*table, (*table).*words);
}

QString number(double v, int decimals) { return QString::number(v, 'f', decimals); }

// The limit as the report gives it: to 0.1 dB, with more decimals only when the lab's limit has them, so
// that the report read back (changeInReport) holds the very limit the points were judged by.
QString limitText(double db) {
    // The text is parsed back and compared exactly. 1 gives "1.0", which reads back as 1 and is
    // kept; 0.25 does not survive one decimal, so it is written as "0.25".
    const QString tenths = number(db, 1);
    return tenths.toDouble() == db ? tenths : QString::number(db, 'f', QLocale::FloatingPointShortest);
}

// ---- the record of calibrations ----------------------------------------------------------------------------

const QString kRecordName = QStringLiteral("Calibrations.txt");
// Holds no real tab, only the escapes spelled out, so entryOf sees a single field and passes over
// the line as no calibration.
const QString kRecordHeading = QStringLiteral(
    "; Tarvo Fendra calibrations, a line each: made (yyyy-MM-dd HH:mm:ss), table, report, "
    "SHA-256 of the table's bytes (tab between them; in a name \\\\ \\t \\r \\n and \\u{hex} stand for a "
    "backslash, a tab, a line end and a character outside Windows-1252)");
const QString kMadeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Lower-case hex, 64 characters. Keys are compared as plain text, so the record has to hold them
// in exactly this form.
QString contentKey(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The order of the fields is the one entryOf reads. Both names are escaped, so a tab inside a name
// cannot add a field; the time and the key cannot contain one.
QString recordLine(const CalibrationMade& made, const QString& table, const QString& key) {
    return QStringList{made.when.toString(kMadeFormat), recordField(table), recordField(made.report), key}.join(
        QLatin1Char('\t'));
}

// One calibration a line of the record holds: the table it wrote, by the file name it had, and the SHA-256 of
// the table's bytes; an aborted calibration's table (entered by a record of before) is none.
struct RecordEntry {
    CalibrationMade made;
    QString table;
    QString key;
};
std::optional<RecordEntry> entryOf(const QString& line) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    // The heading, blank lines and damaged lines drop out here or at the date test, without
    // stopping the reading of the rest.
    if (fields.size() != 4) return std::nullopt;
    const QDateTime when = QDateTime::fromString(fields[0], kMadeFormat);
    const QString table = textOfRecordField(fields[1]);
    if (!when.isValid() || isAbortedTableName(table)) return std::nullopt;
    // `made.end` keeps its default, Completed. That holds because the names of aborted tables were
    // turned away just above.
    return RecordEntry{{when, textOfRecordField(fields[2])}, table, fields[3]};
}

// The calibrations a record holds, the last entered first.
std::vector<RecordEntry> entriesOf(const QString& recordPath) {
    // A record that cannot be read counts as one without entries, so callers go on to the next
    // record.
    bool ok = false;
    const QStringList lines = files::readTextLines(recordPath, &ok);
    std::vector<RecordEntry> out;
    if (!ok) return out;
    // New lines are appended at the end, so reading backwards puts the latest entry first. The
    // lookups below rely on this when they take the first match.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (std::optional<RecordEntry> entry = entryOf(*line)) out.push_back(std::move(*entry));
    return out;
}

// The records a table in `tableFolder` is found in: the one beside it, then the program's Calibrations folder's.
QStringList recordsOf(const QString& tableFolder) {
    QStringList records{calibrationRecordPath(tableFolder)};
    const QString programs = calibrationRecordPath(files::programPath(QStringLiteral("\\Calibrations")));
    // When the table lies in the program's Calibrations folder both paths are the same, and its
    // record is read only once. The record beside the table stays first, so its entries come
    // before the program's.
    if (!records.contains(programs)) records << programs;
    return records;
}

// Enters the calibration that wrote the table at `tablePath` in the record beside it.
bool recordCalibration(const QString& tablePath, const CalibrationMade& made, QString* recordPath,
                       files::FileError* err) {
    const QFileInfo table(files::resolveNoCase(tablePath));
    *recordPath = calibrationRecordPath(table.absolutePath());
    // The bytes are read back from the file just written, so the key matches what a later lookup
    // will hash. `recordPath` is set before this point so that the caller can name the record
    // whichever step fails.
    const std::optional<QByteArray> bytes = files::readFileWhole(table.absoluteFilePath(), err);
    if (!bytes) return false;
    if (!files::makeFolder(QFileInfo(*recordPath).absolutePath(), err)) return false;
    // The heading is written only when the record does not exist yet; later calibrations just add
    // their line.
    if (!QFileInfo::exists(*recordPath) && !files::appendTextLine(*recordPath, kRecordHeading, err)) return false;
    return files::appendTextLine(*recordPath, recordLine(made, table.fileName(), contentKey(*bytes)), err);
}

// "<name> <time>.<ext>" in History beside the table, a new name when one of that time is there: the time
// of the calibration that made it, else its file's.
QString historyPathOf(const QFileInfo& table) {
    const QString folder = table.absolutePath() + QStringLiteral("/History");
    // Looks the table up by its present bytes, so this has to run before the new table is written
    // over it.
    const std::optional<CalibrationMade> made = calibrationOfTable(table.absoluteFilePath());
    const QDateTime when = made ? made->when : table.lastModified();
    // Only the last extension is taken off: "CAL4.FCT" made at 10:05:00 becomes "CAL4 2026-12-01
    // 100500", and the extension is put back after the time.
    const QString stem = table.completeBaseName() + QLatin1Char(' ') + when.toString(kFileTimeFormat);
    QString path = folder + QLatin1Char('/') + stem + QLatin1Char('.') + table.suffix();
    // If that name is taken, " (2)" is tried, then " (3)" and so on, so a table kept earlier is
    // not replaced.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + QLatin1Char('/') + stem + QStringLiteral(" (%1).").arg(n) + table.suffix();
    return path;
}

// The escapes of a record's field: a character written as a backslash and a letter.
struct Escape {
    char16_t character;
    char letter;
};
constexpr Escape kEscapes[] = {{u'\\', '\\'}, {u'\t', 't'}, {u'\r', 'r'}, {u'\n', 'n'}};

// A character a field of the record holds as it is: one the code page holds, not a control character.
bool writtenAsItIs(char32_t c) {
    // The upper bound must be tested before the value is narrowed to 16 bits below, or a character
    // beyond 0xFFFF would be mistaken for another one.
    if (c < 0x20 || c == 0x7F || c > 0xFFFF) return false;
    const QChar q{char16_t(c)};
    // A '?' coming back stands for a character the code page lacks, so a real question mark has to
    // be let through by itself.
    return q == QLatin1Char('?') || files::charToCp1252(q) != '?';
}

}  // namespace

QString recordField(const QString& text) {
    QString out;
    for (const char32_t c : text.toUcs4()) {
        const auto escape =
            std::find_if(std::begin(kEscapes), std::end(kEscapes), [c](const Escape& e) { return e.character == c; });
        if (escape != std::end(kEscapes)) {
            out += QLatin1Char('\\');
            out += QLatin1Char(escape->letter);
        } else if (writtenAsItIs(c))
            out += QChar(char16_t(c));
        else
            out += QStringLiteral("\\u{%1}").arg(uint(c), 0, 16);
    }
    return out;
}

QString textOfRecordField(const QString& field) {
    static const QRegularExpression escape(QStringLiteral("\\\\(?:u\\{([0-9a-fA-F]{1,6})\\}|(.))"));
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(field); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Matches are taken from left to right without overlap, so an escaped backslash followed
        // by a plain t is read as a backslash and a t, not as a tab.
        out += field.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        if (m.hasCaptured(1)) {
            const char32_t c = m.captured(1).toUInt(nullptr, 16);
            // Six hex digits reach past the last Unicode code point, 10FFFF. Such a value, or half
            // of a surrogate pair, is no character, and its escape is left as written.
            if (c > QChar::LastValidCodePoint || QChar::isSurrogate(c))
                out += m.captured(0);
            else
                out += QString::fromUcs4(&c, 1);
            continue;
        }
        const QChar letter = m.captured(2).front();
        const auto known = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                        [letter](const Escape& e) { return QLatin1Char(e.letter) == letter; });
        out += known != std::end(kEscapes) ? QString(QChar(known->character)) : m.captured(0);
    }
    // Adds what follows the last escape, including a lone backslash at the very end, which the
    // pattern does not match.
    return out + field.mid(from);
}

QString abortedTableName(const QString& name) { return name + QStringLiteral("_Aborted"); }

bool isAbortedTableName(const QString& name) {
    QString stem = name.trimmed();
    // Only a known table extension is cut off. In "CAL4.1_Aborted" the part after the dot is
    // "1_Aborted", which is none of them, so the name stays whole and is still recognised.
    const QString ext = QFileInfo(stem).suffix();
    for (const QString& table : {RadTableExt, CondTableExt, AutoBciTableExt, AutoStripTableExt})
        if (!ext.isEmpty() && ext.compare(table, Qt::CaseInsensitive) == 0) stem.chop(ext.size() + 1);
    return stem.endsWith(QStringLiteral("_Aborted"), Qt::CaseInsensitive);
}

QString historyFolderOf(const QString& tableFolder) {
    QString folder = tableFolder;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return files::resolveNoCase(folder + QStringLiteral("History"));
}

QString calibrationRecordPath(const QString& tableFolder) {
    return files::resolveNoCase(historyFolderOf(tableFolder) + QLatin1Char('/') + kRecordName);
}

std::optional<CalibrationMade> calibrationOfTable(const QString& tablePath) {
    const QFileInfo table(files::resolveNoCase(tablePath));
    if (!table.isFile()) return std::nullopt;
    const std::optional<QByteArray> bytes = files::readFileWhole(table.absoluteFilePath());
    if (!bytes) return std::nullopt;
    const QString key = contentKey(*bytes);
    // Matches from both records are collected before one is chosen. That way an entry under the
    // table's own name in the second record wins over an entry under another name in the first.
    std::vector<RecordEntry> ofContent;
    for (const QString& record : recordsOf(table.absolutePath()))
        for (RecordEntry& entry : entriesOf(record))
            if (entry.key == key) ofContent.push_back(std::move(entry));
    // its own calibration first: two calibrations may write byte-identical tables under two names
    for (const RecordEntry& entry : ofContent)
        if (entry.table == table.fileName()) return entry.made;
    if (!ofContent.empty()) return ofContent.front().made;  // a copy, or the table renamed
    return std::nullopt;
}

std::optional<QString> tableOfCalibrationReport(const QString& tableFolder, const QString& report) {
    // Entries without a report are passed over, so an empty `report` finds nothing instead of the
    // first calibration that had none. If several entries name the report, the one entered last in
    // the nearer record is returned.
    for (const QString& record : recordsOf(tableFolder))
        for (const RecordEntry& entry : entriesOf(record))
            if (!entry.made.report.isEmpty() && entry.made.report == report) return entry.table;
    return std::nullopt;
}

std::vector<LevelChange> CalibrationChange::beyond() const {
    std::vector<LevelChange> out;
    // The small allowance absorbs binary rounding: 8.3 - 7.3 comes out as 1.0000000000000009,
    // which must not count as more than a limit of 1 dB.
    for (const LevelChange& c : points)
        if (std::abs(c.changeDb()) > limitDb + 1e-9) out.push_back(c);
    return out;
}

QStringList CalibrationChange::reportLines() const {
    QStringList lines{QString(),
                      kHeading + previousWritten.toString(kTimeFormat) + QStringLiteral(" (") +
                          QDir::toNativeSeparators(previousFile) + QStringLiteral("):"),
                      QStringLiteral("\tLimit: %1 dB").arg(limitText(limitDb)),
                      QStringLiteral("         Freq. MHz     Before(dBm)        Now(dBm)     Change(dB)")};
    for (const LevelChange& c : points) {
        // Must stay the same test as in beyond(), or the rows marked "*" would not add up to the
        // count in the last line.
        const bool over = std::abs(c.changeDb()) > limitDb + 1e-9;
        // changeInReport finds a row by its shape: four figures with blanks between them and
        // perhaps a star. One decimal loses nothing of a table's level, which is stored in tenths.
        lines << vb::RSetK(number(c.freq, 3), 18) + vb::RSetK(number(c.beforeDb, 1), 16) +
                     vb::RSetK(number(c.nowDb, 1), 16) + vb::RSetK(number(c.changeDb(), 1), 15) +
                     (over ? QStringLiteral("  *") : QString());
    }
    const std::size_t n = beyond().size();
    lines << QStringLiteral("%1 point%2 beyond %3 dB").arg(n).arg(n == 1 ? "" : "s").arg(limitText(limitDb));
    return lines;
}

QString CalibrationChange::boxText() const {
    const std::vector<LevelChange> over = beyond();
    if (over.empty()) return {};
    QStringList at;
    // Lists at most 20 points to keep the box readable. With 25 beyond the limit it shows 20 and
    // "...", while the sentence above them still says 25.
    for (std::size_t i = 0; i < over.size() && i < 20; ++i)
        at << QStringLiteral("%1 MHz (%2 dB)").arg(number(over[i].freq, 3), number(over[i].changeDb(), 1));
    if (over.size() > 20) at << QStringLiteral("...");
    return QStringLiteral(
               "%1 point%2 differ%3 from the calibration of %4 by more than %5 dB: check cables, "
               "amplifier and antenna")
               .arg(over.size())
               .arg(over.size() == 1 ? "" : "s")
               .arg(over.size() == 1 ? "s" : "")
               .arg(previousWritten.toString(kTimeFormat), QString::number(limitDb)) +
           QStringLiteral("\r\n\r\n") + at.join(QStringLiteral("\r\n"));
}

std::optional<CalibrationChange> changeInReport(const QStringList& lines) {
    // Settles only the shape of a row. The character class also lets through text such as "1-2",
    // so the figures are converted and held to their bounds further down.
    static const QRegularExpression row(
        QStringLiteral("^\\s*([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)(\\s+\\*)?\\s*$"));
    static const QRegularExpression limit(QStringLiteral("^\\s*Limit: ([0-9.]+) dB"));
    qsizetype at = -1;
    // Runs on without stopping, so the last heading wins. Change lines are appended at the end of
    // a report, which makes the last block the newest.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(kHeading)) at = i;
    if (at < 0) return std::nullopt;
    CalibrationChange c;
    const QString when = lines[at].mid(kHeading.size(), kTimeFormat.size());
    c.previousWritten = QDateTime::fromString(when, kTimeFormat);
    // The heading's fixed text and the time hold no " (", so the first one opens the file name; a
    // " (2)" within the kept name comes later. The final "):" is chopped off.
    const qsizetype open = lines[at].indexOf(QStringLiteral(" ("));
    if (open > 0) c.previousFile = lines[at].mid(open + 2).chopped(2);
    for (qsizetype i = at + 1; i < lines.size(); ++i) {
        // a limit beyond the lab's bounds is not the lab's: the default stays
        if (const auto m = limit.match(lines[i]); m.hasMatch()) {
            const std::optional<double> db = finiteNumber(m.captured(1));
            if (db && changeLimitTaken(*db)) c.limitDb = *db;
        }
        const auto m = row.match(lines[i]);
        // Column titles, the limit line and the closing count do not have the shape of a row and
        // are passed over here.
        if (!m.hasMatch()) continue;
        // a row with a figure that is not a number within its bounds is skipped; the others are kept
        const std::optional<double> mhz = finiteNumber(m.captured(1)), before = finiteNumber(m.captured(2)),
                                    now = finiteNumber(m.captured(3));
        if (!mhz || !frequencyTaken(*mhz) || !before || !levelTaken(*before) || !now || !levelTaken(*now)) continue;
        // The fourth figure is not read, because changeDb() works the change out again from the
        // two levels.
        c.points.push_back({float(*mhz), *before, *now});
    }
    return c;
}

CalibrationChange compareLevels(const std::vector<TableLevel>& before, const std::vector<TableLevel>& now,
                                double limitDb) {
    QHash<qint64, double> was;
    // If a frequency comes twice in the earlier table, the later point replaces the first.
    for (const TableLevel& l : before) was.insert(keyOf(l.freq), l.levelDb);
    CalibrationChange c;
    c.limitDb = limitDb;
    for (const TableLevel& l : now) {
        const auto it = was.constFind(keyOf(l.freq));
        // Only frequencies found in both tables give a point, in the order of the new table: with
        // 100 and 200 MHz before and 200 and 300 now, only 200 is compared. The caller fills in
        // the earlier table's time and file.
        if (it != was.constEnd()) c.points.push_back({l.freq, *it, l.levelDb});
    }
    return c;
}

std::optional<std::vector<TableLevel>> tableLevelsOf(const QString& tablePath) {
    const QString ext = QFileInfo(tablePath).suffix().toUpper();
    if (ext == RadTableExt) return readLevels<RadTable>(tablePath, &RadTable::Words);
    if (ext == CondTableExt) return readLevels<CondTable>(tablePath, &CondTable::Levels);
    if (ext == AutoBciTableExt || ext == AutoStripTableExt) return readLevels<AutoTable>(tablePath, &AutoTable::Levels);
    return std::nullopt;
}

bool keepPreviousTable(const QString& tablePath, QString* kept, files::FileError* err) {
    if (kept) kept->clear();
    const QFileInfo table(files::resolveNoCase(tablePath));
    // Nothing to keep counts as success. `kept` stays empty, which is how callers tell this from a
    // table that was kept.
    if (!table.isFile()) return true;
    const QString path = historyPathOf(table);
    if (!files::makeFolder(QFileInfo(path).absolutePath(), err)) return false;
    // a second name for the same bytes: the table written next replaces its own name only
    if (!files::addSecondName(table.absoluteFilePath(), path)) {
        // Reached when no link could be made, for example on a FAT volume, which has no hard
        // links. Where a link was made, whatever saves the table must put a new file under its
        // name: writing into the old file would change the kept copy as well.
        const std::optional<QByteArray> bytes = files::readFileWhole(table.absoluteFilePath(), err);
        if (!bytes || !files::writeFileWhole(path, *bytes, err)) return false;
    }
    if (kept) *kept = path;
    return true;
}

namespace {

// Why the name chosen names the table file there, which it is not letter for letter: "cal4.FCT" or "CAL4.FCT.FCT"
// for "CAL4.FCT".
QString whyTheSameTable(const QFileInfo& table, const QString& chosenName) {
    const QString ext = QLatin1Char('.') + table.suffix();
    if (chosenName.compare(table.fileName() + ext, Qt::CaseInsensitive) == 0)
        return QStringLiteral(
                   "a table's name is taken without its extension \"%1\": given twice, it names the "
                   "table of the name with it once")
            .arg(ext);
    // The reverse case: the name chosen is "CAL4.FCT" and the file there is "CAL4.FCT.FCT".
    if (table.fileName().compare(chosenName + ext, Qt::CaseInsensitive) == 0)
        return QStringLiteral("that table's file is named with its extension \"%1\" twice").arg(ext);
    return QStringLiteral("a name in another letter case is the same table");
}

// "cal4.FCT" would be written as the table "CAL4.FCT" there: the operator's yes.
bool replacingAnotherFileAgreed(const QFileInfo& table, const QString& chosenName) {
    // All the names go into one arg() call, so a "%1" within a file name is not filled in as a
    // placeholder. No is the default button, and any answer but Yes leaves the table alone.
    return MsgBox(QStringLiteral("\"%1\" names the table \"%2\" already in \"%3\" (%4).\r\nReplace \"%2\"? Yes writes "
                                 "the table over it, kept in History first; No writes nothing.")
                      .arg(chosenName, table.fileName(), QDir::toNativeSeparators(table.absolutePath()),
                           whyTheSameTable(table, chosenName)),
                  vbYesNo | vbExclamation | vbDefaultButton2, DefaultMsgTitle) == vbYes;
}

}  // namespace

EditorSave saveEditedTable(const QString& tablePath, const QString& chosenName,
                           const std::function<bool(const QString& path, files::FileError* err)>& write) {
    const QFileInfo table(files::resolveNoCase(tablePath));
    // The names are compared letter for letter, so the same name raises no second question. It is
    // asked before anything is written, so declining leaves no copy in History.
    if (table.isFile() && table.fileName() != chosenName && !replacingAnotherFileAgreed(table, chosenName))
        return EditorSave::Declined;
    QString copy;
    files::FileError err;
    if (!keepPreviousTable(tablePath, &copy, &err)) {
        showFileNotSaved(historyFolderOf(table.absolutePath()), err);
        return EditorSave::Failed;
    }
    if (!write(tablePath, &err)) {
        if (!copy.isEmpty()) files::removeFile(copy);  // the table is still in its place
        showFileFailure(err, tablePath);
        return EditorSave::Failed;
    }
    // An edited table is not entered in the record. Unless its bytes equal those of a recorded
    // table, no calibration is found for it, and its next kept copy is named by the file's time.
    return EditorSave::Saved;
}

namespace {

template <class T, class Save>
bool saveKeeping(const QString& tablePath, const T& table, const CalibrationMade& made, QString* kept,
                 files::FileError* err, Save save) {
    // Cleared at once and set only after a successful write, so a caller that finds a path here
    // has both tables to compare.
    if (kept) kept->clear();
    QString copy;
    if (!keepPreviousTable(tablePath, &copy, err)) return false;
    if (!save(tablePath, table, err)) {
        if (!copy.isEmpty()) files::removeFile(copy);  // the previous table is still in its place
        return false;
    }
    // the points an aborted calibration measured are no calibration: nothing to record or compare
    if (made.end == CalibrationEnd::Aborted) return true;
    if (kept) *kept = copy;
    QString record;
    // Kept apart from `err`, because the table is already saved: a failed entry is told here and
    // the save still counts as done.
    files::FileError recordErr;
    if (!recordCalibration(tablePath, made, &record, &recordErr)) showFileNotSaved(record, recordErr);
    return true;
}

}  // namespace

// The overloads differ only in the function that writes their type of table; the order of the
// steps lies in saveKeeping.
bool saveCalibrationTable(const QString& tablePath, const RadTable& table, const CalibrationMade& made, QString* kept,
                          files::FileError* err) {
    return saveKeeping(tablePath, table, made, kept, err, RadSaveTableFile);
}

bool saveCalibrationTable(const QString& tablePath, const CondTable& table, const CalibrationMade& made, QString* kept,
                          files::FileError* err) {
    return saveKeeping(tablePath, table, made, kept, err, CondSaveTableFile);
}

bool saveCalibrationTable(const QString& tablePath, const AutoTable& table, const CalibrationMade& made, QString* kept,
                          files::FileError* err) {
    return saveKeeping(tablePath, table, made, kept, err, AutoSaveTableFile);
}

std::optional<CalibrationChange> tellChangeAgainstPrevious(const QString& keptPath, const QString& tablePath,
                                                           const QString& reportPath) {
    // Empty when there was no earlier table, and also after an aborted calibration.
    if (keptPath.isEmpty()) return std::nullopt;
    const std::optional<std::vector<TableLevel>> before = tableLevelsOf(keptPath);
    const std::optional<std::vector<TableLevel>> now = tableLevelsOf(files::resolveNoCase(tablePath));
    if (!before || !now) return std::nullopt;
    CalibrationChange c = compareLevels(*before, *now, readLabProfile().profile.changeLimitDb);
    // the previous table's time of writing, as its kept name gives it
    static const QRegularExpression stamp(QStringLiteral(" (\\d{4}-\\d\\d-\\d\\d \\d{6})(?: \\(\\d+\\))?$"));
    // The pattern is tied to the end of the name, so a date within the table's own name is not
    // taken. "CAL4 2026-12-01 100500 (2)" gives 10:05:00 on that day; without a match the time
    // stays invalid.
    if (const auto m = stamp.match(QFileInfo(keptPath).completeBaseName()); m.hasMatch())
        c.previousWritten = QDateTime::fromString(m.captured(1), kFileTimeFormat);
    c.previousFile = QDir(files::programFolder()).relativeFilePath(keptPath);
    if (!reportPath.isEmpty() && QFileInfo::exists(reportPath)) {
        bool ok = false;
        files::FileError err;
        QStringList lines = files::readTextLines(reportPath, &ok, &err);
        if (ok) {
            // Adds to what the report holds, so a second call for the same report appends a second
            // block, and changeInReport then reads that later one.
            lines << c.reportLines();
            ok = files::writeTextLines(reportPath, lines, &err);
        }
        // Covers a failed read as well as a failed write. Neither stops the box or the returned
        // comparison.
        if (!ok) showFileNotSaved(reportPath, err);
    }
    const QString box = c.boxText();
    if (!box.isEmpty()) MsgBox(box, vbOKOnly | vbExclamation, QStringLiteral("Calibration"));
    return c;
}

// ---- a table that was not made ------------------------------------------------------------------------------

QString tableNotMadeText(const QString& tablePath) {
    return QStringLiteral("The level table \"%1\" was not made.").arg(QDir::toNativeSeparators(tablePath));
}

bool reportTableNotMade(const QString& reportPath, const QString& tablePath) {
    // Without a report there is nothing that could give levels of a missing table, so this is a
    // success.
    if (reportPath.isEmpty() || !QFileInfo(files::resolveNoCase(reportPath)).isFile()) return true;
    bool read = false;
    QStringList lines = files::readTextLines(reportPath, &read);
    // A failed read and a failed write both lead to the removal below, so the aim is either a
    // report that carries the line or no report at all.
    if (read) {
        lines << QString() << tableNotMadeText(tablePath);
        if (files::writeTextLines(reportPath, lines)) return true;
    }
    // a report that cannot say it gives no levels of a table that does not exist
    return files::removeFile(reportPath) && !QFileInfo::exists(files::resolveNoCase(reportPath));
}

void tellTableNotMade(const QString& tablePath, const QString& failedPath, const files::FileError& err,
                      const QString& reportPath) {
    // The report is dealt with before the box opens, so it does not depend on when the operator
    // answers.
    reportTableNotMade(reportPath, tablePath);
    MsgBox(fileNotSavedText(failedPath, err) + QStringLiteral("\r\n") + tableNotMadeText(tablePath),
           vbOKOnly | vbExclamation, DefaultMsgTitle);
}

}  // namespace tarvo::model
