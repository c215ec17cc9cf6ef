#pragma once
// Qt's keys, buttons and modifiers as the window code's numbers.

#include "platform/forms/vbconstants.h"

#include <Qt>

class QKeyEvent;

namespace tarvo::forms {

// The key code of a key event (vbKeyReturn, vbKeyLeft, vbKeyA, vbKeyF6 ...); 0 for a key without one.
int vbKeyCode(const QKeyEvent& event);
int vbKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The shift state: vbShiftMask | vbCtrlMask | vbAltMask.
int vbShift(Qt::KeyboardModifiers modifiers);
// vbLeftButton, vbRightButton, vbMiddleButton, or 0.
int vbButton(Qt::MouseButton button);

}  // namespace tarvo::forms
