#pragma once
// The settings boxes of the main windows as a binding table: per box what gaining the focus does,
// what Enter does and what losing the focus does (reading, checking, storing and writing back the
// value). Most boxes are number boxes bound to one record field with a range and a mask; the few
// special boxes bring their own validation.
//
//   attachBoxRules(window, {
//       BoxRule("tbFreqStart").enterMovesTo("tbFreqStop").lostFocus(startFreq),
//       BoxRule("tbDwell").lostFocus(numberBox(window, "tbDwell", NumberBox(dwell, 10, 1000000, "###0"))),
//   });
#include "model/displaysetting.h"
#include "model/testsettings.h"
#include "platform/forms/form.h"

#include <functional>
#include <vector>

namespace tarvo::windows {

enum class Focus { Nothing, SelectAll };
enum class Enter {
    Nothing,
    Validate,             // the character 13 runs the focus-lost handling
    ValidateOnKeyCode,    // the key code 13 runs it
    MoveFocus,            // the character 13 moves the focus to `moveTo` (whose change validates)
    MoveFocusOrValidate,  // as MoveFocus; when the focus does not get there, the focus-lost handling runs
    ReformatOnKeyCode,    // the key code 13 rewrites the text with `reformatMask`
};

// One box's rule, made by a builder:  BoxRule("tbCW").enterOnKeyCode().lostFocus(validateCw)
struct BoxRule {
    explicit BoxRule(const QString& name, int member = -1) : box(name), index(member) {}
    BoxRule& noFocusSelection() {
        focus = Focus::Nothing;
        return *this;
    }
    BoxRule& enterMovesTo(const QString& next) {
        enter = Enter::MoveFocus;
        moveTo = next;
        return *this;
    }
    // Enter moves the focus on; a box the focus does not leave that way (a window without the focus, a
    // next box that cannot take it) is still validated.
    BoxRule& enterMovesOrValidates(const QString& next) {
        enter = Enter::MoveFocusOrValidate;
        moveTo = next;
        return *this;
    }
    BoxRule& enterOnKeyCode() {
        enter = Enter::ValidateOnKeyCode;
        return *this;
    }
    BoxRule& enterReformats(const char* mask) {
        enter = Enter::ReformatOnKeyCode;
        reformatMask = mask;
        return *this;
    }
    BoxRule& lostFocus(std::function<void(int index)> fn) {
        onLostFocus = std::move(fn);
        return *this;
    }

    QString box;
    int index = -1;  // -1: every member of an array
    Focus focus = Focus::SelectAll;
    Enter enter = Enter::Validate;
    QString moveTo;
    const char* reformatMask = nullptr;
    std::function<void(int index)> onLostFocus;  // empty: nothing
};

// Attaches every rule's GotFocus, KeyPress / KeyDown and LostFocus handlers to the window.
void attachBoxRules(Form& window, const std::vector<BoxRule>& rules);

// True for the Enter key as a KeyDown key code.
bool isEnterKeyCode(int keyCode);

// A box bound to a Single field:
//   NumberBox(dwellField, 10, 1000000, "###0").then(setTimer, /*always*/ true)
struct NumberBox {
    NumberBox(std::function<float&()> f, float low, float high, const char* m)
        : field(std::move(f)), min(low), max(high), mask(m) {}
    // A refused value leaves the typed text (else the stored value is written back).
    NumberBox& keepsRefusedText() {
        refusedKeepsText = true;
        return *this;
    }
    // A text that does not begin with a number is refused (else it reads as 0).
    NumberBox& refusesNonNumbers() {
        refusedNonNumber = true;
        return *this;
    }
    // Runs after an accepted value (and, with `always`, after a refused one too).
    NumberBox& then(std::function<void()> fn, bool always = false) {
        after = std::move(fn);
        afterAlways = always;
        return *this;
    }

    std::function<float&()> field;
    float min, max;    // accepted, both included
    const char* mask;  // the box's text after an accepted value
    bool refusedKeepsText = false;
    bool refusedNonNumber = false;
    std::function<void()> after;
    bool afterAlways = false;
};
// The focus-lost handling of a number box: read, check, store, write back.
std::function<void(int)> numberBox(Form& window, const QString& box, NumberBox rule);

// A whole-number entry for a 16-bit field (attenuators): true with the value when the box holds a
// number within -32768..32767 taken to the nearest whole (halves to even).
bool readWhole16(const QString& text, qint16* value);

// The start-delay box: one or more digits, at most 36000 s. On a good value the digits are written
// back without leading zeros into every box of `boxes` and their carets put at the end; otherwise
// "Must be a positive integer number." or "The maximum accepted value is 36000 s" (critical).
void validateStartDelay(Form& window, const QString& box, int index, const std::vector<int>& boxes);

// The start or stop frequency box left: a start not below the stop is refused with its message and
// nothing changes (false); else a value within 0.00001..6000 MHz is stored in `field`, and the box shows
// the field with `mask` (true). `changed` tells whether the field took a new value.
bool storeSweepEdge(const Form& window, bool start, float& field, const char* mask, bool* changed);

// A step typed in percent, taken into what the step box accepts: below 0.13 it becomes 0.15, above 5
// it becomes 5.
float stepPercentWithin(float typed);
// True for a step in MHz that the step box accepts: 0.00001 up to 10.
bool isStepFrequency(float mhz);

// The amplifier box tbAmpliGain left: its text with "." as the decimal point goes back into the box,
// into the label lbAmpliGain and into the display record's amplifier name.
void storeAmplifierName(Form& window, model::DisplaySetting& display);
// The table-name box tbMakeFile left: a name that would leave the table folder, or that the settings cannot
// keep, is refused with its message. A name typed touches nothing else: the settings keep naming the lab's
// table until the calibration's start reads the box and its table of the name is written
// (runcore/labsettings.h), so a calibration aborted or killed before then leaves the lab's table in use.
void checkTypedTableName(const Form& window, const QString& ext);
// The file a calibration's "..." save dialog proposes: the name in tbMakeFile as Start Cal takes it (trimmed,
// without the extension `ext` typed in either case) with `ext` as the dialog spells it ("CAL4.FAC" in the
// box proposes "CAL4.Fac" for the extension "Fac").
QString proposedTableFile(const Form& window, const QString& ext);
// The file name a calibration's "..." save dialog gave (`chosen`, without its folder) read as a table's name
// of the extension `ext` (model::takeTableName: the extension once, nothing trimmed) into the table-name box
// tbMakeFile, followed by two blanks. Refused, the box as it was: one the settings cannot keep (the reason
// told where it is chosen, not at Start Cal), or the name the box already shows (its first eight letters,
// "Files cannot have the same name"). False when refused.
bool takeChosenTableName(Form& window, const QString& chosen, const QString& ext);

}  // namespace tarvo::windows
