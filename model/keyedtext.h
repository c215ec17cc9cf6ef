#pragma once
// The small "key = value" text files of the lab's own (the laboratory profile, the facts of a test,
// the report-number counter, the uncertainty budgets): UTF-8 (a byte-order mark or not), CR LF, LF or CR
// alike, a line that starts with ";" a comment, blank lines skipped. A text of several lines is its key given
// once per line, in order. Read strictly: an unknown key, a key given twice that is not a text of
// lines, or a value the key does not take refuses the whole file, naming the line.
//
//     ; Tarvo Fendra laboratory
//     Name = Example EMC Laboratory
//     Address = 1 Test Street
//     Address = 12345 Example Town
//
// Written whole (temporary file, then rename), UTF-8 with CR LF.
#include "platform/files/fileio.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo::model {

// How a key of a file is read into its record T: false, with `why` in the operator's words, for a
// value it does not take. `lines`: the key may be given again, each time one more line of its text.
template <class T>
struct KeyRule {
    const char* name;
    bool lines;
    std::function<bool(const QString& value, T& into, QString& why)> read;
};

// A key and its value as found, with its line number (from 1).
struct KeyedLine {
    QString key;
    QString value;
    int line = 0;
};

// The lines of a text: CR LF, a bare LF and a bare CR each end one; the empty text after a last line end
// is no line.
QStringList textLines(const QString& text);

// The lines of a file's bytes; false with the problem ("<source> line 3: \"x\" is not \"key = value\"").
bool splitKeyedText(const QByteArray& bytes, const QString& source, std::vector<KeyedLine>& out, QString& problem);

// Reads `bytes` into `into` by `rules`; an empty text when taken, else which line of `source` and why.
template <class T>
QString readKeyedText(const QByteArray& bytes, const QString& source, const std::vector<KeyRule<T>>& rules, T& into) {
    std::vector<KeyedLine> found;
    QString problem;
    if (!splitKeyedText(bytes, source, found, problem)) return problem;
    QStringList given;
    for (const KeyedLine& l : found) {
        const KeyRule<T>* rule = nullptr;
        for (const KeyRule<T>& r : rules)
            if (l.key.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0) rule = &r;
        const QString where = QStringLiteral("%1 line %2: ").arg(source).arg(l.line);
        if (!rule) return where + QStringLiteral("\"%1\" is not a key of this file").arg(l.key);
        const QString name = QLatin1String(rule->name);
        if (!rule->lines && given.contains(name)) return where + QStringLiteral("\"%1\" is given again").arg(name);
        given << name;
        QString why;
        if (!rule->read(l.value, into, why)) return where + why;
    }
    return {};
}

// A value is plain text: it holds no control character (a NUL, a carriage return inside the line, a
// tab ...), which no text of these files holds and a report could not show as it stands.
bool isPlainText(const QString& value);
// A name a file gives that another file or a path is made of (a report number, a report prefix): 1 to
// `most` letters, digits, "-" and "_", nothing else (no line end either).
bool isPlainName(const QString& text, int most);

// isPlainText and at most `most` characters, else false with `why` "the <what> holds a control character"
// or "the <what> is longer than <most> characters" (a rule's reason).
bool plainText(const QString& value, const char* what, QString& why, int most);

// A line of text appended to a text of lines (the first makes it).
inline void addLine(QString& text, const QString& line) {
    text = text.isEmpty() ? line : text + QLatin1Char('\n') + line;
}

// The file's bytes: the comment line, then each key with its value, a text of lines once per line
// (an empty text: not written).
QByteArray keyedTextBytes(const QString& comment, const std::vector<std::pair<QString, QString>>& entries);

// The bytes of a file of at most files::MaxWholeFileBytes; none with the problem when it cannot be read
// (a missing file: none, `missing` true, no problem).
std::optional<QByteArray> readKeyedFile(const QString& path, QString& problem, bool* missing = nullptr);

}  // namespace tarvo::model
