#pragma once
// Windows-1252, one byte per character. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the control characters of
// the same number and write back as those bytes, so every byte survives a round
// trip. A character outside the code page is written as "?".
#include <QByteArray>
#include <QChar>
#include <QString>

namespace tarvo::files {

QByteArray toCp1252(const QString& text);
QString fromCp1252(const QByteArray& bytes);

// One character; returns '?' for a character outside the code page.
char charToCp1252(QChar c);
QChar charFromCp1252(unsigned char byte);

// The text in upper case as far as the code page holds it: each character takes its upper case when
// the code page has that character, else it is kept as it is ("é" becomes "É"; "µ" stays "µ", as the
// Greek "Μ" is not in the code page; "ß" stays "ß"). So a name upper-cased here survives a round trip
// through a file whole, and is still found without regard to case.
QString toUpperCp1252(const QString& text);

}  // namespace tarvo::files
