/*
 * Writes a text as one quoted, escaped word and cuts a line back into words, so that the script
 * and the log share one notation. What quoteText writes, splitWords reads back unchanged, with
 * readEscape undoing the escapes. An escape added to quoteText therefore has to be added to
 * readEscape too. Both walk the line with the same index, which readEscape moves forward for its
 * caller.
 */
#include "testbench/testdriver/quoting.h"

namespace tarvo::testdriver {
namespace {

// error may be null, as in a call of splitWords without a second argument. The constant false lets
// a caller report and return in one statement.
bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

int hexValue(QChar c) {
    const int v = c.unicode();
    if (v >= '0' && v <= '9') return v - '0';
    if (v >= 'a' && v <= 'f') return v - 'a' + 10;
    if (v >= 'A' && v <= 'F') return v - 'A' + 10;
    return -1;
}

// Reads the escape after a backslash at line[i]; advances i past it.
bool readEscape(const QString& line, qsizetype& i, QString* word, QString* error) {
    if (i + 1 >= line.size()) return fail(error, QStringLiteral("backslash at the end of the line"));
    const QChar c = line[i + 1];
    i += 2;
    switch (c.unicode()) {
        case '\\': word->append(QLatin1Char('\\')); return true;
        case '"': word->append(QLatin1Char('"')); return true;
        case 'r': word->append(QLatin1Char('\r')); return true;
        case 'n': word->append(QLatin1Char('\n')); return true;
        case 't': word->append(QLatin1Char('\t')); return true;
        case '0': word->append(QChar(0)); return true;
        case 'x': {
            // A position past the end gives -1 like a bad digit, so a line ending in \x4 is
            // refused. For \x1f the digits are 1 and 15: 1 * 16 + 15 = 31.
            const int high = i < line.size() ? hexValue(line[i]) : -1;
            const int low = i + 1 < line.size() ? hexValue(line[i + 1]) : -1;
            if (high < 0 || low < 0) return fail(error, QStringLiteral("\\x needs two hex digits"));
            word->append(QChar(high * 16 + low));
            i += 2;
            return true;
        }
        default: return fail(error, QStringLiteral("unknown escape \\%1").arg(c));
    }
}

}  // namespace

QString quoteText(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '\\': out += QStringLiteral("\\\\"); break;
            case '"': out += QStringLiteral("\\\""); break;
            case '\r': out += QStringLiteral("\\r"); break;
            case '\n': out += QStringLiteral("\\n"); break;
            case '\t': out += QStringLiteral("\\t"); break;
            case 0: out += QStringLiteral("\\0"); break;
            default:
                if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                    out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
                else
                    out += c;
        }
    }
    return out + QLatin1Char('"');
}

std::optional<QStringList> splitWords(const QString& line, QString* error) {
    QStringList words;
    qsizetype i = 0;
    while (i < line.size()) {
        if (line[i].isSpace()) {
            ++i;
            continue;
        }
        QString word;
        // A quote opens a quoted word only as its first character: ab"c is one plain word with the
        // quote in it, and backslashes in plain words stay as they are.
        if (line[i] != QLatin1Char('"')) {
            while (i < line.size() && !line[i].isSpace()) word += line[i++];
            words << word;
            continue;
        }
        ++i;
        bool closed = false;
        while (i < line.size()) {
            if (line[i] == QLatin1Char('"')) {
                ++i;
                closed = true;
                break;
            }
            if (line[i] == QLatin1Char('\\')) {
                if (!readEscape(line, i, &word, error)) return std::nullopt;
                continue;
            }
            word += line[i++];
        }
        if (!closed) {
            fail(error, QStringLiteral("unterminated quote"));
            return std::nullopt;
        }
        // A quoted word is added even when empty, so "" can stand for an empty text.
        words << word;
    }
    return words;
}

}  // namespace tarvo::testdriver
