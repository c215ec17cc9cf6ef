#pragma once
// Rich-text markup for the report editor: writes a QTextDocument as RTF and reads RTF back.
// The subset is what the editor produces: paragraphs, line breaks and tabs, font name and size,
// bold, italic, underline, strike-through and text colour. Characters of Windows-1252 are written as
// such (\'hh above 127), others as \uN?. The reader skips what it does not know (pictures, style
// sheets, information groups) and never fails on well-formed groups; unbalanced braces are tolerated.

#include <QByteArray>

class QTextDocument;

namespace tarvo::shell {

// True when the bytes start with the RTF group opener "{\rtf" (after blanks and line ends).
bool looksLikeRtf(const QByteArray& bytes);

// The document's complete markup, with no line end after the closing brace.
QByteArray documentToRtf(const QTextDocument& document);

// Replaces the document's content by the RTF text. Returns false (document untouched) when the bytes
// are not RTF at all.
bool rtfToDocument(const QByteArray& rtf, QTextDocument* document);

}  // namespace tarvo::shell
