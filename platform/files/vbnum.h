#pragma once
// Number texts as the program writes and reads them, independent of the
// process locale: "." is always the decimal point.
#include <QString>
#include <QtGlobal>

namespace tarvo::vb {

// Format with "#" / "0" digit placeholders, one ".", "," (thousands grouping
// between integer placeholders; a "," just before the point divides by 1000),
// "%" (times 100), literal characters ("\x" and "quoted" texts too), and up to
// three sections "positive;negative;zero". The value is taken to 15 significant
// digits, then halves round away from zero. A result that rounds to zero shows
// no minus sign. An empty pattern gives Str(value) without its blank (Format(0.5) = ".5").
// "###.0" of 0.5 -> ".5", "###000" of 60 -> "060", "##0.00" of 3.14159 -> "3.14".
// The named format "Fixed" is accepted too (at least one digit before the
// point, two after).
QString Format(double value, const QString& pattern);
// The same for a Single: the value is taken to its 7 significant digits first,
// so a Single that reads 2.675 formats "0.00" as "2.68".
QString FormatSingle(float value, const QString& pattern);

// Shortest text of a Double (up to 15 significant digits): leading blank for a
// value that is not negative, no "0" before ".", exponent form beyond the
// digits: Str(0.5) = " .5", Str(-0.25) = "-.25", Str(12) = " 12", Str(1e20) = " 1E+20".
QString Str(double value);
// The same with the 7 significant digits of a Single.
QString StrSingle(float value);
// CStr of a Double / Single: no leading blank, and a "0" before the point (CStr(0.5) = "0.5").
QString CStr(double value);
QString CStrSingle(float value);

// Leading number of a text: blanks, tabs and line feeds between its characters
// are skipped, a sign, digits, one ".", an optional exponent ("1e3" = 1000,
// "1D2" = 100), "&H1F" hex and "&O17" octal. Anything else reads as 0; reading
// stops at the first character that does not belong ("1,5" = 1).
double Val(const QString& text);

// Round halves to even. A value outside the type's range is clamped and
// *overflow set (it is cleared otherwise).
qint16 CInt(double value, bool* overflow = nullptr);
qint32 CLng(double value, bool* overflow = nullptr);
float CSng(double value, bool* overflow = nullptr);  // beyond a Single: clamped

// Blank-padded fields of width k; a longer text keeps its first k characters.
QString LSetK(const QString& text, int k);  // text on the left
QString RSetK(const QString& text, int k);  // text on the right

}  // namespace tarvo::vb
