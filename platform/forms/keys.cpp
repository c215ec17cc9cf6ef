/*
 * Turns Qt input values into the numbers the window code tests. Nothing is stored here: results
 * come from range arithmetic, two constant tables and flag tests. A key event is split into key
 * and modifiers and passed to the lookup that does the work. A key or button with no counterpart
 * gives 0, so callers can treat 0 as no code.
 */
#include "platform/forms/keys.h"

#include <QKeyEvent>

namespace tarvo::forms {

namespace {

struct KeyPair {
    int qt;
    int vb;
};

// Keys whose code is no letter, digit or function key.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, vbKeyBack},
    {Qt::Key_Tab, vbKeyTab},
    {Qt::Key_Backtab, vbKeyTab},
    {Qt::Key_Return, vbKeyReturn},
    {Qt::Key_Enter, vbKeyReturn},
    {Qt::Key_Shift, vbKeyShift},
    {Qt::Key_Control, vbKeyControl},
    {Qt::Key_Alt, vbKeyMenu},
    {Qt::Key_Pause, vbKeyPause},
    {Qt::Key_CapsLock, vbKeyCapital},
    {Qt::Key_Escape, vbKeyEscape},
    {Qt::Key_Space, vbKeySpace},
    {Qt::Key_PageUp, vbKeyPageUp},
    {Qt::Key_PageDown, vbKeyPageDown},
    {Qt::Key_End, vbKeyEnd},
    {Qt::Key_Home, vbKeyHome},
    {Qt::Key_Left, vbKeyLeft},
    {Qt::Key_Up, vbKeyUp},
    {Qt::Key_Right, vbKeyRight},
    {Qt::Key_Down, vbKeyDown},
    {Qt::Key_Insert, vbKeyInsert},
    {Qt::Key_Delete, vbKeyDelete},
    {Qt::Key_NumLock, vbKeyNumlock},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_Apostrophe, 222},
};

// The keys of the numeric keypad that have codes of their own.
constexpr KeyPair kKeypad[] = {
    {Qt::Key_Asterisk, vbKeyMultiply}, {Qt::Key_Plus, vbKeyAdd},      {Qt::Key_Minus, vbKeySubtract},
    {Qt::Key_Period, vbKeyDecimal},    {Qt::Key_Comma, vbKeyDecimal}, {Qt::Key_Slash, vbKeyDivide},
};

}  // namespace

// The order of the tests matters: keypad digits are settled in the first range, and the other
// keypad keys must meet kKeypad before kKeys, since minus, period, comma and slash stand in both.
int vbKeyCode(int key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers & Qt::KeypadModifier;
    // With the keypad flag Key_5 becomes vbKeyNumpad0 + 5, without it vbKey0 + 5.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return (keypad ? vbKeyNumpad0 : vbKey0) + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return vbKeyA + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F16) return vbKeyF1 + (key - Qt::Key_F1);
    // A keypad key not listed here falls through to kKeys: keypad Enter still ends as vbKeyReturn.
    if (keypad)
        for (const KeyPair& k : kKeypad)
            if (k.qt == key) return k.vb;
    for (const KeyPair& k : kKeys)
        if (k.qt == key) return k.vb;
    return 0;
}

int vbKeyCode(const QKeyEvent& event) { return vbKeyCode(event.key(), event.modifiers()); }

int vbShift(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? vbShiftMask : 0) | (m & Qt::ControlModifier ? vbCtrlMask : 0) |
           (m & Qt::AltModifier ? vbAltMask : 0);
}

int vbButton(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return vbLeftButton;
        case Qt::RightButton: return vbRightButton;
        case Qt::MiddleButton: return vbMiddleButton;
        default: return 0;
    }
}

}  // namespace tarvo::forms
