/*
 * Turns the bytes of a "key = value" file into numbered key lines and a record's texts back into
 * such bytes. Reading goes from readKeyedFile to splitKeyedText, which uses textLines; the key
 * rules are applied later by the caller's table. The writer puts out one line per line of a value,
 * which is the form the reader joins again.
 */
#include "model/keyedtext.h"

#include "platform/files/programfolder.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace tarvo::model {

QStringList textLines(const QString& text) {
    // CR LF stands first in the pattern so that it ends one line, not two; otherwise a blank line
    // would follow each and the line numbers of the problems would be wrong.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    // "a\n" splits into "a" and "", and the last goes. Only one is taken, so "a\n\n" keeps its
    // blank line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool splitKeyedText(const QByteArray& bytes, const QString& source, std::vector<KeyedLine>& out, QString& problem) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        problem = QStringLiteral("%1: it is not UTF-8 text").arg(source);
        return false;
    }
    const QStringList lines = textLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        QString t = lines[i];
        // trimmed() leaves U+FEFF in place, so a mark still there would join the first key or hide
        // a leading ";".
        if (i == 0 && t.startsWith(QChar(0xFEFF))) t.remove(0, 1);
        const QString trimmed = t.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))) continue;
        // The first "=" divides, so a value may hold more of them: "Logo = a=b" gives "a=b".
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq <= 0 || t.left(eq).trimmed().isEmpty()) {
            problem = QStringLiteral("%1 line %2: \"%3\" is not \"key = value\"").arg(source).arg(i + 1).arg(trimmed);
            return false;
        }
        out.push_back({t.left(eq).trimmed(), t.mid(eq + 1).trimmed(), i + 1});
    }
    return true;
}

bool isPlainText(const QString& value) {
    // A line feed is a control character too, so a text of several lines must be checked line by
    // line.
    return std::none_of(value.begin(), value.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool isPlainName(const QString& text, int most) {
    const auto plain = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_');
    };
    return !text.isEmpty() && text.size() <= most && std::all_of(text.begin(), text.end(), plain);
}

bool plainText(const QString& value, const char* what, QString& why, int most) {
    if (value.size() > most) {
        why = QStringLiteral("the %1 is longer than %2 characters").arg(QLatin1String(what)).arg(most);
        return false;
    }
    if (isPlainText(value)) return true;
    why = QStringLiteral("the %1 holds a control character").arg(QLatin1String(what));
    return false;
}

QByteArray keyedTextBytes(const QString& comment, const std::vector<std::pair<QString, QString>>& entries) {
    QString text = comment + QStringLiteral("\r\n");
    for (const auto& [key, value] : entries) {
        // Only a wholly empty value is left out; a blank line inside "A\n\nB" is written as a key
        // with nothing after "=".
        if (value.isEmpty()) continue;
        for (const QString& line : value.split(QLatin1Char('\n')))
            text += key + QStringLiteral(" = ") + line.trimmed() + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

std::optional<QByteArray> readKeyedFile(const QString& path, QString& problem, bool* missing) {
    const QString found = files::resolveNoCase(path);
    if (missing) *missing = !QFileInfo::exists(found);
    // A missing file leaves `problem` untouched, which is how a caller that passes no `missing`
    // tells it from a failed read.
    if (!QFileInfo::exists(found)) return std::nullopt;
    files::FileError err;
    std::optional<QByteArray> bytes = files::readFileWhole(found, &err);
    if (!bytes) problem = QStringLiteral("%1: %2").arg(found, err.text());
    return bytes;
}

}  // namespace tarvo::model
