/*
 * Binds text boxes to event handlers from a table of rules and holds the checks those handlers run
 * when a box is left. attachBoxRules turns a rule into handlers; on Enter they run the rule's
 * focus-lost function, move the focus so that leaving the box runs it, or only rewrite the text.
 * numberBox makes such a function for a float field, and the other functions serve boxes that need
 * checks of their own. The handlers hold the window by reference, so it must outlive them.
 */
#include "windows/boxrules.h"

#include "model/levelling.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "model/tablenames.h"
#include "platform/files/vbnum.h"
#include "platform/forms/dialogs.h"
#include "windows/boxtext.h"

#include <QApplication>
#include <QRegularExpression>

namespace tarvo::windows {

// Compares a key code, for the KeyDown rules; the KeyPress rules compare the character with 13
// instead.
bool isEnterKeyCode(int keyCode) { return keyCode == vbKeyReturn; }

void attachBoxRules(Form& w, const std::vector<BoxRule>& rules) {
    for (const BoxRule& r : rules) {
        const QString box = r.box;
        // The handlers run long after this loop, so they copy what they need from r. An index of
        // -1 lets any member pass, while a rule for member 2 ignores an event from member 0.
        const int only = r.index;
        auto applies = [only](int index) { return only < 0 || index == only; };
        if (r.focus == Focus::SelectAll)
            w.on(box, Event::GotFocus, [&w, box, applies](EventArgs& a) {
                if (!applies(a.index)) return;
                if (auto* t = w.textBox(box, a.index)) {
                    t->setSelStart(0);
                    t->setSelLength(int(t->text().size()));
                }
            });
        // May be empty, and calling an empty std::function throws, so it is tested before use.
        const auto lost = r.onLostFocus;
        if (lost)
            w.onLostFocus(box, [lost, applies](int index) {
                if (applies(index)) lost(index);
            });
        switch (r.enter) {
            case Enter::Nothing: break;
            case Enter::Validate:
                w.onKeyPress(box, [lost, applies](EventArgs& a) {
                    if (a.keyAscii != 13 || !applies(a.index)) return;
                    a.keyAscii = 0;
                    if (lost) lost(a.index);
                });
                break;
            case Enter::MoveFocus: {
                const QString next = r.moveTo;
                w.onKeyPress(box, [&w, next, applies](EventArgs& a) {
                    if (a.keyAscii != 13 || !applies(a.index)) return;
                    a.keyAscii = 0;
                    // The check is not called here: a focus that really moves raises LostFocus,
                    // whose handler above runs it. Calling it here as well could show a refusal
                    // twice.
                    if (auto* c = w.find(next)) c->setFocus();
                });
                break;
            }
            case Enter::MoveFocusOrValidate: {
                const QString next = r.moveTo;
                w.onKeyPress(box, [&w, next, lost, applies](EventArgs& a) {
                    if (a.keyAscii != 13 || !applies(a.index)) return;
                    a.keyAscii = 0;
                    auto* c = w.find(next);
                    if (c) c->setFocus();
                    // Runs the check by hand only when the focus did not arrive, because the next
                    // box was not found or could not take it. If it did arrive, leaving this box
                    // has already run the check.
                    if (lost && (!c || QApplication::focusWidget() != c->widget())) lost(a.index);
                });
                break;
            }
            case Enter::ValidateOnKeyCode:
                w.on(box, Event::KeyDown, [lost, applies](EventArgs& a) {
                    if (!isEnterKeyCode(a.keyCode) || !applies(a.index)) return;
                    if (lost) lost(a.index);
                });
                break;
            case Enter::ReformatOnKeyCode: {
                // Only the pointer is copied, so the mask must live as long as the handler, as a
                // string literal does.
                const char* mask = r.reformatMask;
                w.on(box, Event::KeyDown, [&w, box, mask, applies](EventArgs& a) {
                    if (!isEnterKeyCode(a.keyCode) || !applies(a.index)) return;
                    if (auto* t = w.textBox(box, a.index)) t->setText(masked(readNumber(t->text()), mask));
                });
                break;
            }
        }
    }
}

std::function<void(int)> numberBox(Form& w, const QString& box, NumberBox rule) {
    return [&w, box, rule](int index) {
        auto* t = w.textBox(box, index);
        if (!t) return;
        bool isNumber = true;
        const float v = readNumber(t->text(), &isNumber);
        // field() is asked at each event, so the value goes into the record that is current then,
        // not the one current at binding.
        float& field = rule.field();
        // With the range 10..1000000 and 500 stored, a typed 5 is refused: the field stays 500,
        // and the next line writes 500 back unless the rule keeps refused text.
        const bool accepted = (isNumber || !rule.refusedNonNumber) && v >= rule.min && v <= rule.max;
        if (accepted) field = v;
        if (accepted || !rule.refusedKeepsText) t->setText(masked(field, rule.mask));
        if (rule.after && (accepted || rule.afterAlways)) rule.after();
    };
}

bool readWhole16(const QString& text, qint16* value) {
    const double v = vb::Val(model::fixedDecimal(text));
    // The first test catches NaN. The limits lie half a unit outside the 16-bit range because
    // rounding follows: -32768.5 goes to the even -32768 and fits, while 32767.5 goes to 32768 and
    // is caught by the overflow flag.
    if (v != v || v < -32768.5 || v > 32767.5) return false;
    bool overflow = false;
    const qint16 whole = vb::CInt(v, &overflow);
    if (overflow) return false;
    *value = whole;
    return true;
}

void validateStartDelay(Form& w, const QString& box, int index, const std::vector<int>& boxes) {
    auto* t = w.textBox(box, index);
    if (!t) return;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString text = t->text();
    if (!digits.match(text).hasMatch()) {
        MsgBox(QStringLiteral("Must be a positive integer number."), vbCritical, DefaultMsgTitle);
        return;
    }
    QString stripped = text;
    while (stripped.size() > 1 && stripped.startsWith(QLatin1Char('0'))) stripped.remove(0, 1);
    // The length is tested first, so toInt sees at most five digits and cannot overflow. "0036000"
    // is stripped to "36000" and passes; "36001" is refused.
    if (stripped.size() > 5 || stripped.toInt() > 36000) {
        MsgBox(QStringLiteral("The maximum accepted value is 36000 s"), vbCritical, DefaultMsgTitle);
        return;
    }
    for (int member : boxes) {
        if (auto* b = w.textBox(box, member)) {
            b->setText(stripped);
            b->setSelStart(int(stripped.size()));
        }
    }
}

bool storeSweepEdge(const Form& window, bool start, float& field, const char* mask, bool* changed) {
    auto text = [&window](const char* box) {
        auto* t = window.textBox(QLatin1String(box));
        return t ? t->text() : QString();
    };
    const float startValue = readNumber(text("tbFreqStart"));
    const float stopValue = readNumber(text("tbFreqStop"));
    if (startValue >= stopValue) {
        MsgBox(start ? QStringLiteral("Start Frequency must be lower than Stop Frequency")
                     : QStringLiteral("Stop Frequency must be higher than Start Frequency"),
               vbOKOnly, DefaultMsgTitle);
        return false;
    }
    // A pair in the right order can still lie outside the range. Then the field keeps its value,
    // the box goes back to it, and the result is true with `changed` false.
    const float value = start ? startValue : stopValue;
    const float before = field;
    if (value >= 0.00001f && value <= 6000) field = value;
    if (auto* box = window.textBox(QLatin1String(start ? "tbFreqStart" : "tbFreqStop")))
        box->setText(masked(field, mask));
    *changed = field != before;
    return true;
}

float stepPercentWithin(float typed) {
    // The limit and the replacement differ: 0.14 passes unchanged, but 0.12 becomes 0.15.
    if (typed < 0.13f) return 0.15f;
    if (typed > 5) return 5;
    return typed;
}

bool isStepFrequency(float mhz) { return mhz >= 9.999e-6f && mhz <= 10; }

void storeAmplifierName(Form& window, model::DisplaySetting& display) {
    auto* box = window.textBox(QStringLiteral("tbAmpliGain"));
    if (!box) return;
    const QString name = model::fixedDecimal(box->text());
    box->setText(name);
    if (auto* label = window.find(QStringLiteral("lbAmpliGain"))) label->setCaption(name);
    display.AmplifierName.set(name);
}

void checkTypedTableName(const Form& window, const QString& ext) {
    auto* box = window.textBox(QStringLiteral("tbMakeFile"));
    if (!box || box->text().trimmed().isEmpty()) return;
    // the refusal told now, as at Start Cal; the name itself is the calibration's, read there
    model::acceptTypedTableName(box->text(), ext);
}

QString proposedTableFile(const Form& window, const QString& ext) {
    auto* box = window.textBox(QStringLiteral("tbMakeFile"));
    const QString typed = box ? box->text().trimmed() : QString();
    return model::tableFileName(model::tableNameOf(typed, ext), ext);
}

bool takeChosenTableName(Form& window, const QString& chosen, const QString& ext) {
    auto* box = window.textBox(QStringLiteral("tbMakeFile"));
    if (!box) return false;
    const model::TableNameRead read = model::takeTableName(chosen, ext);
    if (!read.taken()) return false;
    // The box holds the name followed by two blanks, so these are cut before comparing: "CAL4  "
    // becomes "CAL4".
    QString shown = box->text().left(8);
    while (shown.endsWith(QLatin1Char(' '))) shown.chop(1);
    if (shown == read.name) {
        MsgBox(QStringLiteral("Files cannot have the same name"), vbInformation, DefaultMsgTitle);
        return false;
    }
    box->setText(read.name + QStringLiteral("  "));
    return true;
}

}  // namespace tarvo::windows
