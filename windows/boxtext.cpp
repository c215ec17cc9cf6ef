#include "windows/boxtext.h"

#include "model/numtext.h"
#include "platform/files/vbnum.h"

namespace tarvo::windows {

float readNumber(const QString& text) { return vb::CSng(vb::Val(model::fixedDecimal(text))); }

float readNumber(const QString& text, bool* isNumber) {
    const QString t = model::fixedDecimal(text);
    if (isNumber) {
        // a number starts with a sign, a digit or a point followed by a digit (blanks skipped)
        QString s = t;
        s.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n'));
        if (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-'))) s.remove(0, 1);
        if (s.startsWith(QLatin1Char('.'))) s.remove(0, 1);
        *isNumber = !s.isEmpty() && s.at(0).isDigit();
    }
    return vb::CSng(vb::Val(t));
}

QString masked(float value, const char* mask) {
    return model::fixedDecimal(vb::FormatSingle(value, QLatin1String(mask)));
}

QString plain(float value) { return model::fixedDecimal(vb::StrSingle(value)); }

}  // namespace tarvo::windows
